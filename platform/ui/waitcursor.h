// CWaitCursor lives with the file dialogs (filedialog.h).
#pragma once

#include "ui/filedialog.h"
