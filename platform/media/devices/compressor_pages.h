// The compressor filters' two property pages: the configuration page (the entry's declared
// settings) and the about page (what the encoder is). Created by class id
// (CLSID_CompressorConfigPage / CLSID_CompressorAboutPage, registered in-process).
//
// Ownership: a page holds one reference to the compressor it edits (SetObjects) until
// SetObjects(0) or its release. Threads: apartment thread.
#pragma once

#include <vector>

#include "media/core/property_frame.h"
#include "media/devices/compressor.h"

class CompressorPage : public ComObjectRoot, public IPropertyPage, public IPropertyPageContent {
public:
    explicit CompressorPage(bool about) : m_about(about) {}
    static ComModule& Module();
    void* GetInterface(REFIID riid);

    // IPropertyPage
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT IsPageDirty() override;
    HRESULT Apply() override;
    // IPropertyPageContent
    HRESULT GetSettingCount(LONG* count) override;
    HRESULT GetSettingInfo(LONG index, PROPERTY_SETTING_INFO* info) override;
    HRESULT GetValue(LONG index, LONG* value) override;
    HRESULT SetValue(LONG index, LONG value) override;
    HRESULT GetText(BSTR* text) override;

private:
    bool m_about;
    ComPtr<ICompressorConfig> m_config;
    std::vector<int32_t> m_values;
    bool m_dirty = false;
};

class CompressorConfigPage : public CompressorPage {
public:
    CompressorConfigPage() : CompressorPage(false) {}
};

class CompressorAboutPage : public CompressorPage {
public:
    CompressorAboutPage() : CompressorPage(true) {}
};
