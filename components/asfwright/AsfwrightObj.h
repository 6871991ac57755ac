// AsfwrightObj, the WMV encoder control (coclass Asfwright). It keeps the settings of one
// job as the host writes them, owns the profile table (index 0 the custom slot, then the
// predefined profiles of WmvProfileTable.h), announces its codecs and audio formats, and
// runs one conversion at a time on worker threads (AsfConversion).
//
// Events, all on the apartment thread:
//   CodecFound, AudioFormatFound  raised inside ListCodecs and ListAudioFormats, before they
//                                 return.
//   AboutToRun                    inside StartConversion, once the job is set up and just
//                                 before it runs.
//   Error, Complete               a job that fails to start: StartConversion returns the
//                                 failure and Error then Complete follow from the message
//                                 queue (after the call returned, so a host marks its job
//                                 first). A job that ends by itself: the file is closed first,
//                                 then Error (only when it failed) and Complete arrive from
//                                 the message queue. StopConversion during a job: the file
//                                 is closed as it stands and Complete is raised before
//                                 StopConversion returns. Every started job gets exactly one
//                                 Complete; a StopConversion with no job raises nothing.
// A StartConversion while a job runs is refused (VFW_E_WRONG_STATE) and raises nothing.
//
// Ownership: created by the class factory, lives while references exist, holds the module
// lock meanwhile; owns one reference to each profile of its table, one to the object last
// given to CustomProfile, its hidden message window and the running conversion (stopped and
// joined, without events, when the control goes). Threads: every call on the thread that
// created it (its apartment); the conversion's workers reach it only by posting to its window.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "AsfConversion.h"
#include "IAsfwrightObj.h"
#include "WmvProfile.h"
#include "com/unknown.h"
#include "common/stock_control.h"
#include "win/messages.h"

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
    AsfwrightObj() = default;
    ~AsfwrightObj();

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* context);

    void EnsureProfileTable();
    // The table entry at `index`, or null outside the table (not a new reference).
    WmvProfile* ProfileAt(LONG index);
    // What the next job encodes with, from ProfileIndex and the custom profile.
    bool ResolveSettings(WmvEncodeSettings* settings, WmvSettingsError* error);
    // A start that failed: Error and Complete are posted for after the call.
    HRESULT FailStart(HRESULT hr, std::string message);
    void OnJobDone(WPARAM serial);
    void OnStartFailed();
    // Takes the job out (joined) and freezes its progress and time.
    void RetireJob();
    double RunningSeconds() const;

    BSTR m_bstrSourceFile;
    BSTR m_bstrOutputFile;
    LONG m_nProfileIndex = 0;  // 0: the custom profile
    double m_dStartTime = 0.0;
    double m_dEndTime = 0.0;
    ComPtr<IDispatch> m_pCustomProfile;          // as the host gave it; may be null
    std::vector<ComPtr<WmvProfile>> m_profiles;  // [0] the custom slot, made in FinalConstruct
    bool m_bProfilesBuilt = false;

    HWND m_wndNotify = nullptr;
    std::unique_ptr<AsfConversion> m_pJob;                       // the running conversion, or null
    WPARAM m_nJobSerial = 0;                                     // of m_pJob; stale completion messages differ
    std::deque<std::pair<HRESULT, std::string>> m_failedStarts;  // Error texts waiting to be raised
    double m_dProgress = 0.0;                                    // of the last job, once it ended
    double m_dDuration = 0.0;
    double m_dElapsed = 0.0;
    std::chrono::steady_clock::time_point m_started;
};
