// WmvProfile, one entry of the WMV encoder's profile table (interface IWmvProfile).
// Besides the values a host reads and writes, an entry has a name and a description that
// the control lists; those are fixed when the entry is made. The entries of predefined
// profiles are read-only (a put answers E_ACCESSDENIED): their values describe the table,
// which a host cannot change. The custom slot takes every put.
// Ownership: made by the control, which keeps one reference for its table; hosts get their
// own references through Profile(i). Holds the module lock while it lives.
// Threads: the apartment thread of the control that made it.
#pragma once

#include "IAsfwrightObj.h"
#include "com/unknown.h"

// The values of a profile as IWmvProfile exposes them. KeyFrameInterval is in seconds;
// AudioFormat is an index into the audio codec's formats (WmvCodecs.h).
struct WmvProfileValues {
    LONG keyFrameInterval = 0;
    LONG videoQuality = 0;
    double videoFrameRate = 0.0;
    BSTR videoCodecId;
    BSTR audioCodecId;
    LONG audioFormat = 0;
};

class WmvProfile : public ComObjectRoot, public DispatchImpl<IWmvProfile, WmvProfile> {
public:
    static ComModule& Module();
    static const InterfaceInfo& DispatchTable();
    static const TypeLibInfo* TypeLibrary();

    void* GetInterface(REFIID riid);

    const BSTR& Name() const { return m_bstrName; }
    const BSTR& Description() const { return m_bstrDescription; }
    bool Unlisted() const { return m_bUnlisted; }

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
    WmvProfile(BSTR name, BSTR description, bool unlisted, WmvProfileValues values = {}, bool readOnly = false);
    ~WmvProfile() = default;

private:
    BSTR m_bstrName;
    BSTR m_bstrDescription;
    bool m_bUnlisted;
    bool m_bReadOnly;
    WmvProfileValues m_values;
};
