/*
 * Serves the settings page and the about page from one class, with m_about choosing between them.
 * SetObjects copies the compressor's values, SetValue edits that copy, and Apply hands the whole
 * set back to be used and stored. GetSettingCount gives 0 on the about page or with no compressor
 * attached, and the indexed methods rely on it to refuse every index then.
 */
#include "media/devices/compressor_pages.h"

#include "media/core/media_module.h"
#include "media/devices/compressor_settings.h"

ComModule& CompressorPage::Module()
{
    return MediaModule();
}

void* CompressorPage::GetInterface(REFIID riid)
{
    // IUnknown always goes through the same base, since COM compares that pointer to tell whether
    // two interfaces belong to one object.
    if (riid == IID_IUnknown || riid == IID_IPropertyPage) return static_cast<IPropertyPage*>(this);
    if (riid == IID_IPropertyPageContent) return static_cast<IPropertyPageContent*>(this);
    return nullptr;
}

HRESULT CompressorPage::GetPageInfo(PROPPAGEINFO* info)
{
    if (!info) return E_POINTER;
    info->pszTitle = BSTR(m_about ? u"About" : u"Settings");
    info->size = SIZEL{250, 150};
    info->pszDocString = BSTR(u"");
    return S_OK;
}

HRESULT CompressorPage::SetObjects(ULONG count, IUnknown** objects)
{
    // Detaching releases the compressor and discards edits that were not applied.
    if (count == 0) {
        m_config = nullptr;
        m_values.clear();
        m_dirty = false;
        return S_OK;
    }
    if (!objects || !objects[0]) return E_POINTER;
    ComPtr<ICompressorConfig> config;
    HRESULT hr = objects[0]->QueryInterface(IID_ICompressorConfig, config.ReleaseAndGetVoidAddressOf());
    if (FAILED(hr) || !config) return E_NOINTERFACE;
    // Values are fetched into a local first, so if the new object fails, the page keeps its
    // previous compressor and edits.
    std::vector<int32_t> values;
    hr = config->GetSettings(&values);
    if (FAILED(hr)) return hr;
    m_config = config;
    m_values = std::move(values);
    m_dirty = false;
    return S_OK;
}

HRESULT CompressorPage::IsPageDirty()
{
    return m_dirty ? S_OK : S_FALSE;
}

HRESULT CompressorPage::Apply()
{
    if (!m_config) return E_UNEXPECTED;
    if (m_about || !m_dirty) return S_OK;
    HRESULT hr = m_config->SetSettings(m_values, TRUE);
    // After a failed save the page stays dirty, so Apply can be tried again.
    if (SUCCEEDED(hr)) m_dirty = false;
    return hr;
}

HRESULT CompressorPage::GetSettingCount(LONG* count)
{
    if (!count) return E_POINTER;
    *count = (m_about || !m_config) ? 0 : static_cast<LONG>(m_config->Descriptor()->settings.size());
    return S_OK;
}

HRESULT CompressorPage::GetSettingInfo(LONG index, PROPERTY_SETTING_INFO* info)
{
    if (!info) return E_POINTER;
    LONG count = 0;
    GetSettingCount(&count);
    // This check also protects the use of m_config below: without a compressor the count is 0 and
    // no index passes.
    if (index < 0 || index >= count) return E_INVALIDARG;
    const CompressorSetting& s = m_config->Descriptor()->settings[index];
    *info = PROPERTY_SETTING_INFO();
    info->name = BSTR::FromUtf8(s.key);
    info->label = BSTR::FromUtf8(s.label);
    info->unit = BSTR::FromUtf8(s.unit ? s.unit : "");
    switch (s.kind) {
        case SettingKind::Range:
            info->kind = PageSettingKind::Range;
            info->minimum = s.minimum;
            info->maximum = s.maximum;
            break;
        case SettingKind::Choice:
            info->kind = PageSettingKind::Choice;
            info->minimum = 0;
            // The value is an index into the choices, so three choices give the range 0 to 2.
            info->maximum = static_cast<LONG>(s.choices.size()) - 1;
            for (const auto& c : s.choices) info->choices.push_back(BSTR::FromUtf8(c.label));
            break;
        case SettingKind::Flag:
            info->kind = PageSettingKind::Flag;
            info->minimum = 0;
            info->maximum = 1;
            break;
    }
    return S_OK;
}

HRESULT CompressorPage::GetValue(LONG index, LONG* value)
{
    if (!value) return E_POINTER;
    LONG count = 0;
    GetSettingCount(&count);
    if (index < 0 || index >= count) return E_INVALIDARG;
    *value = m_values[index];
    return S_OK;
}

HRESULT CompressorPage::SetValue(LONG index, LONG value)
{
    LONG count = 0;
    GetSettingCount(&count);
    if (index < 0 || index >= count) return E_INVALIDARG;
    // Refuses a bad value at once, before it enters the copy that Apply sends.
    if (!ValidSettingValue(m_config->Descriptor()->settings[index], value)) return E_INVALIDARG;
    // Only a real change marks the page dirty. Going from 5 to 7 and back to 5 still leaves it
    // dirty, as the applied value is not compared.
    if (m_values[index] != value) {
        m_values[index] = value;
        m_dirty = true;
    }
    return S_OK;
}

HRESULT CompressorPage::GetText(BSTR* text)
{
    if (!text) return E_POINTER;
    // The settings page, or a page with no compressor, succeeds with empty text.
    if (!m_about || !m_config) {
        *text = BSTR(u"");
        return S_OK;
    }
    *text = BSTR::FromUtf8(CompressorAboutText(*m_config->Descriptor()));
    return S_OK;
}
