// The pages of the compressor filters, shown in OleCreatePropertyFrame (win/property_frame.h).
//
// The page interfaces themselves are UI-free and live in com/propertypage.h; the frame is
// drawn by whichever host installed a frame handler, without this layer knowing it.
//
// Threads: pages and the frame run on the apartment thread.
#pragma once

#include "com/propertypage.h"
#include "win/property_frame.h"

inline constexpr CLSID CLSID_CompressorConfigPage = MakeGuid("{13A42130-7323-4F39-8E6E-EF71AA1BA165}");
inline constexpr CLSID CLSID_CompressorAboutPage = MakeGuid("{E712C84A-2065-4B13-AB72-00671CCFD910}");
