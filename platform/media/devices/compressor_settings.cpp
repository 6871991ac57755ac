/*
 * Checks compressor settings against their declarations and moves them between memory and the
 * user's registry. Values are matched to settings by position, so values[i] belongs to
 * descriptor.settings[i] throughout. Loading starts from the defaults and replaces them one by
 * one, while saving checks the whole set before the first write.
 */
#include "media/devices/compressor_settings.h"

#include "com/registry.h"

std::string CompressorSettingsKey(const CompressorDescriptor& descriptor)
{
    return std::string("Software\\Morvane\\Compressors\\") + descriptor.friendlyName;
}

bool ValidSettingValue(const CompressorSetting& setting, int32_t value)
{
    switch (setting.kind) {
        case SettingKind::Flag:
            return value == 0 || value == 1;
        case SettingKind::Choice:
            // The value is a zero-based index: three choices accept 0, 1 and 2.
            return value >= 0 && static_cast<size_t>(value) < setting.choices.size();
        case SettingKind::Range:
            // Both ends of the range are allowed.
            return value >= setting.minimum && value <= setting.maximum;
    }
    return false;
}

bool ValidCompressorSettings(const CompressorDescriptor& descriptor, const std::vector<int32_t>& values)
{
    if (values.size() != descriptor.settings.size()) return false;
    for (size_t i = 0; i < values.size(); ++i)
        if (!ValidSettingValue(descriptor.settings[i], values[i])) return false;
    return true;
}

std::vector<int32_t> LoadCompressorSettings(const CompressorDescriptor& descriptor)
{
    std::vector<int32_t> values = descriptor.DefaultSettings();
    if (values.empty()) return values;
    const std::string key = CompressorSettingsKey(descriptor);
    for (size_t i = 0; i < values.size(); ++i) {
        const CompressorSetting& s = descriptor.settings[i];
        if (auto stored = RegistryGetDword(HKEY_CURRENT_USER, key, s.key)) {
            // The registry holds unsigned values: 0xFFFFFFFF reads back as -1, mirroring the cast
            // in SaveCompressorSettings.
            auto value = static_cast<int32_t>(*stored);
            // A value that no longer fits its declaration is passed over, and the other settings
            // still load.
            if (ValidSettingValue(s, value)) values[i] = value;
        }
    }
    return values;
}

HRESULT SaveCompressorSettings(const CompressorDescriptor& descriptor, const std::vector<int32_t>& values)
{
    if (!ValidCompressorSettings(descriptor, values)) return E_INVALIDARG;
    const std::string key = CompressorSettingsKey(descriptor);
    for (size_t i = 0; i < values.size(); ++i)
        if (!RegistrySetDword(HKEY_CURRENT_USER, key, descriptor.settings[i].key, static_cast<DWORD>(values[i])))
            return REGDB_E_WRITEREGDB;
    return S_OK;
}
