// PswrightObj, the MPEG and disc encoder control (coclass Pswright). It keeps the settings of
// one job as the host writes them, probes sources (PswrightProbe.h) and runs one job at a time
// (PswrightJob.h, what a job makes: PswrightTarget.h) through the encoders' shared job runner
// (common/encoder_job.h: the events and their order; the start checks: common/encoder_start.h).
// Complete follows every job, also one that failed to start or was stopped.
// Ownership: created by the class factory, lives while references exist, holds the module
// lock meanwhile; owns its job runner, which owns the hidden message window and the current
// job. Threads: every call on the thread that created it (apartment model).
#pragma once

#include <memory>

#include "IPswrightObj.h"
#include "PswrightJob.h"
#include "com/stock_control.h"
#include "com/unknown.h"
#include "common/encoder_job.h"

class PswrightObj : public ComObjectRoot,
                    public DispatchImpl<IPswrightObj, PswrightObj>,
                    public StockControl<PswrightObj> {
public:
    static ComModule& Module();
    static const InterfaceInfo& DispatchTable();
    static const TypeLibInfo* TypeLibrary();
    static const CoClassInfo& ClassInfo();
    static const CanvasImage* Icon();

    HRESULT FinalConstruct();
    void* GetInterface(REFIID riid);

    HRESULT put_AudioBitrate(LONG newVal) override;
    HRESULT put_Multiplex(VARIANT_BOOL newVal) override;
    HRESULT get_Duration(double* pVal) override;
    HRESULT ProbeSourceFile(const BSTR& Path, double* FrameRate, double* Duration, VARIANT_BOOL* Ok,
                            VARIANT_BOOL* HasAudio, LONG* Width, LONG* Height, LONG* Bitrate,
                            BSTR* Description) override;
    HRESULT get_OutputFile(BSTR* pVal) override;
    HRESULT put_OutputFile(const BSTR& newVal) override;
    HRESULT put_OutputFrameRate(double newVal) override;
    HRESULT put_OutputHeight(LONG newVal) override;
    HRESULT put_Quality(LONG newVal) override;
    HRESULT put_TargetType(LONG newVal) override;
    HRESULT put_OutputWidth(LONG newVal) override;
    HRESULT get_Progress(double* pVal) override;
    HRESULT put_AlternateMode(VARIANT_BOOL newVal) override;
    HRESULT put_SourceFile(const BSTR& newVal) override;
    HRESULT StartConversion(VARIANT_BOOL* pStarted) override;
    HRESULT put_StartTime(double newVal) override;
    HRESULT put_EndTime(double newVal) override;
    HRESULT StopConversion() override;
    HRESULT get_TimeElapsed(double* pVal) override;
    HRESULT put_VariableBitrate(VARIANT_BOOL newVal) override;
    HRESULT put_VideoBitrate(LONG newVal) override;

protected:
    PswrightObj();
    ~PswrightObj();

private:
    // The job as the host set it; 0 (or false, or none) until written. A size, rate or
    // bitrate of 0 means "as the source" or "as the target type's standard".
    LONG m_nAudioBitrate = 0;
    LONG m_nVideoBitrate = 0;
    bool m_bMultiplex = false;
    bool m_bAlternateMode = false;
    bool m_bVariableBitrate = false;
    LONG m_nQuality = 0;     // 0..100, with variable bitrate
    LONG m_nTargetType = 0;  // 0 MPEG-1, 3 MPEG-2, 1/2 VCD, 4/5 SVCD, 6/7 DVD (NTSC/PAL)
    LONG m_nOutputWidth = 0;
    LONG m_nOutputHeight = 0;
    double m_dOutputFrameRate = 0.0;
    double m_dStartTime = 0.0;
    double m_dEndTime = 0.0;
    BSTR m_bstrSourceFile;
    BSTR m_bstrOutputFile;

    EncoderJobRunner m_jobs;  // its window made in FinalConstruct
};
