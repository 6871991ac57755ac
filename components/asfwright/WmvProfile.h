// WmvProfile, one entry of the WMV encoder's profile table (interface IWmvProfile).
// Besides the values a host reads and writes, an entry has a name and a description that
// the control lists; those are fixed when the entry is made.
// Ownership: made by the control, which keeps one reference for its table; hosts get their
// own references through Profile(i). Holds the module lock while it lives.
// Threads: the apartment thread of the control that made it.
#pragma once

#include "IAsfwrightObj.h"
#include "com/unknown.h"

class WmvProfile : public ComObjectRoot, public DispatchImpl<IWmvProfile, WmvProfile> {
public:
    static ComModule& Module();
    static const InterfaceInfo& DispatchTable();
    static const TypeLibInfo* TypeLibrary();

    void* GetInterface(REFIID riid);

    const BSTR& Name() const { return m_bstrName; }
    const BSTR& Description() const { return m_bstrDescription; }

    HRESULT get_KeyFrameInterval(LONG* pVal) override;
    HRESULT put_KeyFrameInterval(LONG newVal) override;
    HRESULT get_VideoQuality(LONG* pVal) override;
    HRESULT put_VideoQuality(LONG newVal) override;
    HRESULT get_VideoFrameRate(double* pVal) override;
    HRESULT put_VideoFrameRate(double newVal) override;
    HRESULT get_VideoCodecId(BSTR* pVal) override;
    HRESULT put_VideoCodecId(const BSTR& newVal) override;
    HRESULT get_AudioCodecId(BSTR* pVal) override;
    HRESULT put_AudioCodecId(const BSTR& newVal) override;
    HRESULT get_AudioFormat(LONG* pVal) override;
    HRESULT put_AudioFormat(LONG newVal) override;
    HRESULT get_Unlisted(VARIANT_BOOL* pVal) override;

protected:
    WmvProfile(BSTR name, BSTR description, bool unlisted);
    ~WmvProfile() = default;

private:
    BSTR m_bstrName;
    BSTR m_bstrDescription;
    bool m_bUnlisted;
    LONG m_nKeyFrameInterval = 0;
    LONG m_nVideoQuality = 0;
    double m_dVideoFrameRate = 0.0;
    BSTR m_bstrVideoCodecId;
    BSTR m_bstrAudioCodecId;
    LONG m_nAudioFormat = 0;
};
