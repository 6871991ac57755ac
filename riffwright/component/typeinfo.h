// Riffwright's type library RIFFWRIGHTLib: one table describing IRiffwrightObj, IAVICodec,
// _IRiffwrightObjEvents and the coclasses Riffwright and AVICodec. Invoke and
// GetIDsOfNames of both classes, IProvideClassInfo, registration and LoadRegTypeLib all
// read it. The tables are static data of this module, registered as its type-library
// resource 1 while the module is loaded; immutable, so any thread may read them.
#pragma once

#include "com/dispatch.h"

const TypeLibInfo& RiffwrightTypeLib();
const InterfaceInfo& IRiffwrightObjTable();
const InterfaceInfo& IAVICodecTable();
const InterfaceInfo& RiffwrightEventsTable();
const CoClassInfo& RiffwrightCoClass();
const CoClassInfo& AVICodecCoClass();
