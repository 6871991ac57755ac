// AsfwrightObj, the WMV encoder control (coclass Asfwright). It keeps the settings of one
// job as the host writes them and owns the profile table, whose index 0 is the custom slot:
// one persistent profile that the host fills and hands back through CustomProfile. The
// predefined profiles, the codec and format lists and the encoding are not built yet: the
// table holds only the custom slot, the lists announce nothing, and StartConversion reports
// E_NOTIMPL rather than success.
// Ownership: created by the class factory, lives while references exist, holds the module
// lock meanwhile; owns one reference to each profile of its table and one to the object
// last given to CustomProfile. Threads: every call on the thread that created it.
#pragma once

#include <vector>

#include "IAsfwrightObj.h"
#include "WmvProfile.h"
#include "com/unknown.h"
#include "common/stock_control.h"

class AsfwrightObj : public ComObjectRoot,
                     public DispatchImpl<IAsfwrightObj, AsfwrightObj>,
                     public StockControl<AsfwrightObj> {
public:
    static ComModule& Module();
    static const InterfaceInfo& DispatchTable();
    static const TypeLibInfo* TypeLibrary();
    static const CoClassInfo& ClassInfo();
    static const CanvasImage& Icon();

    HRESULT FinalConstruct();
    void* GetInterface(REFIID riid);

    HRESULT StartConversion() override;
    HRESULT StopConversion() override;
    HRESULT get_Progress(double* pVal) override;
    HRESULT get_Duration(double* pVal) override;
    HRESULT put_SourceFile(const BSTR& newVal) override;
    HRESULT put_OutputFile(const BSTR& newVal) override;
    HRESULT put_ProfileIndex(LONG newVal) override;
    // Profile lookups answer DISP_E_BADINDEX for an index outside 0 .. ProfileCount - 1.
    HRESULT get_ProfileDescription(LONG Index, BSTR* pVal) override;
    HRESULT ListAudioFormats(LONG Kind, const BSTR& CodecId) override;
    HRESULT ListCodecs(LONG Kind) override;
    HRESULT ListProfiles() override;
    HRESULT get_TimeElapsed(double* pVal) override;
    HRESULT put_StartTime(double newVal) override;
    HRESULT put_EndTime(double newVal) override;
    HRESULT put_CustomProfile(IDispatch* newVal) override;
    HRESULT get_Profile(LONG Index, IDispatch** pVal) override;
    HRESULT get_ProfileName(LONG Index, BSTR* pVal) override;
    HRESULT get_ProfileCount(LONG* pVal) override;

protected:
    AsfwrightObj() = default;
    ~AsfwrightObj() = default;

private:
    // The table entry at `index`, or null outside the table (not a new reference).
    WmvProfile* ProfileAt(LONG index) const;

    BSTR m_bstrSourceFile;
    BSTR m_bstrOutputFile;
    LONG m_nProfileIndex = 0;  // 0: the custom profile
    double m_dStartTime = 0.0;
    double m_dEndTime = 0.0;
    ComPtr<IDispatch> m_pCustomProfile;          // as the host gave it; may be null
    std::vector<ComPtr<WmvProfile>> m_profiles;  // [0] the custom slot, made in FinalConstruct
};
