// A compressor's settings: one value per declared setting (compressor_catalog.h), kept in the
// user's registry under HKCU\Software\Morvane\Compressors\<friendly name>, one 32-bit value per
// setting key. A new compressor instance starts from what is stored there.
// Threads: any thread (the registry locks itself).
#pragma once

#include <string>
#include <vector>

#include "media/devices/compressor_catalog.h"

// "Software\Morvane\Compressors\<friendly name>" (below HKEY_CURRENT_USER).
std::string CompressorSettingsKey(const CompressorDescriptor& descriptor);

// The stored values, each checked against its declaration; a missing or out-of-range value
// gives the default.
std::vector<int32_t> LoadCompressorSettings(const CompressorDescriptor& descriptor);
// E_INVALIDARG when the values do not fit the declarations (nothing written);
// REGDB_E_WRITEREGDB when the registry refuses.
HRESULT SaveCompressorSettings(const CompressorDescriptor& descriptor, const std::vector<int32_t>& values);

// True when there is one value per setting, each within its declaration.
bool ValidCompressorSettings(const CompressorDescriptor& descriptor, const std::vector<int32_t>& values);
bool ValidSettingValue(const CompressorSetting& setting, int32_t value);
