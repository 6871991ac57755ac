// The module's image resources, drawn in code: icon 201 (the control's 32 x 32 clapperboard).
// Built once, immutable afterwards: safe on any thread.
#pragma once

#include "com/control.h"

// The image of resource `id`, or null when the module has none. Not owned: it lives as long
// as the module.
const CanvasImage* LoadIconResource(int id);
