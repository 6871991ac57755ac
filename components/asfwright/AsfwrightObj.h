// AsfwrightObj, the WMV encoder control (coclass Asfwright). It keeps the settings of one
// job as the host writes them, owns the profile table (index 0 the custom slot, then the
// predefined profiles of WmvProfileTable.h), announces its codecs and audio formats, and
// runs one conversion at a time (AsfConversion) through the encoders' shared job runner.
//
// Events, all on the apartment thread:
//   CodecFound, AudioFormatFound  raised inside ListCodecs and ListAudioFormats, before they
//                                 return.
//   AboutToRun, Error, Complete   as common/encoder_job.h orders them (AboutToRun inside
//                                 StartConversion; a stop's Complete before StopConversion
//                                 returns). A start the checks of common/encoder_start.h
//                                 refuse returns the refusal's code, and its Error and
//                                 Complete follow after the call.
// A StartConversion while a job is current is refused (VFW_E_WRONG_STATE) and raises nothing.
//
// Ownership: created by the class factory, lives while references exist, holds the module
// lock meanwhile; owns one reference to each profile of its table, one to the object last
// given to CustomProfile, and its job runner (the hidden message window and the current
// conversion, stopped and joined without events when the control goes). Threads: every call
// on the thread that created it (its apartment); the conversion's worker reaches it only by
// posting to its window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AsfConversion.h"
#include "IAsfwrightObj.h"
#include "WmvProfile.h"
#include "com/stock_control.h"
#include "com/unknown.h"
#include "common/encoder_job.h"

class AsfwrightObj : public ComObjectRoot,
                     public DispatchImpl<IAsfwrightObj, AsfwrightObj>,
                     public StockControl<AsfwrightObj> {
public:
    static ComModule& Module();
    static const InterfaceInfo& DispatchTable();
    static const TypeLibInfo* TypeLibrary();
    static const CoClassInfo& ClassInfo();
    static const CanvasImage* Icon();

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
    // Kind 0 only (audio); another kind or an identifier of no available codec raises nothing.
    HRESULT ListAudioFormats(LONG Kind, const BSTR& CodecId) override;
    // Kind 0: the audio codecs; any other kind: the video codecs. Only codecs the linked
    // FFmpeg can encode are announced.
    HRESULT ListCodecs(LONG Kind) override;
    // Builds the table once; later calls keep it (and the custom slot) as it is. Every other
    // profile member and StartConversion build it as well when it is not built yet.
    HRESULT ListProfiles() override;
    HRESULT get_TimeElapsed(double* pVal) override;
    HRESULT put_StartTime(double newVal) override;
    HRESULT put_EndTime(double newVal) override;
    HRESULT put_CustomProfile(IDispatch* newVal) override;
    HRESULT get_Profile(LONG Index, IDispatch** pVal) override;
    HRESULT get_ProfileName(LONG Index, BSTR* pVal) override;
    HRESULT get_ProfileCount(LONG* pVal) override;

protected:
    AsfwrightObj();
    ~AsfwrightObj();

private:
    void EnsureProfileTable();
    // The table entry at `index`, or null outside the table (not a new reference).
    WmvProfile* ProfileAt(LONG index);
    // What the next job encodes with, from ProfileIndex and the custom profile.
    bool ResolveSettings(WmvEncodeSettings* settings, WmvSettingsError* error);

    BSTR m_bstrSourceFile;
    BSTR m_bstrOutputFile;
    LONG m_nProfileIndex = 0;  // 0: the custom profile
    double m_dStartTime = 0.0;
    double m_dEndTime = 0.0;
    ComPtr<IDispatch> m_pCustomProfile;          // as the host gave it; may be null
    std::vector<ComPtr<WmvProfile>> m_profiles;  // [0] the custom slot, made in FinalConstruct
    bool m_bProfilesBuilt = false;

    EncoderJobRunner m_jobs;  // its window made in FinalConstruct
};
