// RiffwrightObj: the Riffwright control (coclass Riffwright). A host sets the job's
// properties, calls StartConversion, polls the progress properties and receives AboutToRun,
// Complete and Error through the _IRiffwrightObjEvents connection point. The control draws
// its icon and is invisible at run time.
//
// Ownership: made by its class factory as ComObject<RiffwrightObj> (aggregatable); owns one
// CConversionEngine, created with it and destroyed first when it goes, and (through the stock
// control base, com/stock_control.h) its two connection points, which count on the control's
// identity. Codec objects it hands out view
// entries of the engine's catalogue.
// Threads: apartment model; every call and every event on the thread that created it.
#pragma once

#include <memory>
#include <optional>

#include "com/stock_control.h"
#include "component/interfaces.h"

class CConversionEngine;

class RiffwrightObj
    : public ComObjectRoot,
      public DispatchImpl<IRiffwrightObj, RiffwrightObj>,
      public StockControl<RiffwrightObj, StockControlOptions{.persistStorage = true, .propertyNotifyPoint = true}> {
public:
    RiffwrightObj();
    ~RiffwrightObj();

    static ComModule& Module();
    static const InterfaceInfo& DispatchTable();
    static const TypeLibInfo* TypeLibrary();
    static const CoClassInfo& ClassInfo();
    static const CanvasImage* Icon();  // the module's icon resource
    HRESULT FinalConstruct();
    void* GetInterface(REFIID riid);

    // IRiffwrightObj
    HRESULT StopConversion() override;
    HRESULT StartConversion() override;
    HRESULT get_CurrentAudioCodec(IAVICodec** pVal) override;
    HRESULT put_CurrentAudioCodec(IAVICodec* newVal) override;
    HRESULT ListAVICompressionCodecs(EnumMediaCategory category) override;
    HRESULT ShowCodecAboutBox(LONG HwndParent, const BSTR& CodecGuid) override;
    HRESULT ShowCodecConfigBox(LONG HwndParent, const BSTR& CodecGuid) override;
    HRESULT get_SourceFile(BSTR* pVal) override;
    HRESULT put_SourceFile(const BSTR& newVal) override;
    HRESULT get_OutputFile(BSTR* pVal) override;
    HRESULT put_OutputFile(const BSTR& newVal) override;
    HRESULT get_OutputWidth(LONG* pVal) override;
    HRESULT put_OutputWidth(LONG newVal) override;
    HRESULT get_OutputHeight(LONG* pVal) override;
    HRESULT put_OutputHeight(LONG newVal) override;
    HRESULT get_OutputFPS(double* pVal) override;
    HRESULT put_OutputFPS(double newVal) override;
    HRESULT get_TimeElapsed(double* pVal) override;
    HRESULT get_EstTimeRemaining(double* pVal) override;
    HRESULT get_EncodeFramerate(LONG* pVal) override;
    HRESULT get_StartTime(double* pVal) override;
    HRESULT put_StartTime(double newVal) override;
    HRESULT get_EndTime(double* pVal) override;
    HRESULT put_EndTime(double newVal) override;
    HRESULT FindSpecialCodec(const BSTR& Name, BSTR* pstrResult) override;
    HRESULT get_CodecCount(EnumMediaCategory category, LONG* pVal) override;
    HRESULT get_AudioCodec(LONG Index, IAVICodec** pVal) override;
    HRESULT get_VideoCodec(LONG Index, IAVICodec** pVal) override;
    HRESULT get_CurrentVideoCodecGuid(BSTR* pVal) override;
    HRESULT put_CurrentVideoCodecGuid(const BSTR& newVal) override;
    HRESULT get_CurrentAudioCodecGuid(BSTR* pVal) override;
    HRESULT put_CurrentAudioCodecGuid(const BSTR& newVal) override;
    HRESULT get_CurrentVideoCodec(IAVICodec** pVal) override;
    HRESULT put_CurrentVideoCodec(IAVICodec* newVal) override;
    HRESULT get_Duration(double* pVal) override;
    HRESULT get_Progress(double* pVal) override;

    // For the engine, on the apartment thread: the three events, and the start stamp that
    // TimeElapsed counts from.
    void Fire_AboutToRun();
    void Fire_Complete();
    void Fire_Error(LONG errorNumber, const BSTR& errorMessage);
    void StampStartTime();

private:
    HRESULT MakeCodecView(EnumMediaCategory category, LONG index, IAVICodec** out);

    BSTR m_bstrSourceFile;
    BSTR m_bstrOutputFile;
    BSTR m_bstrVideoCodec;
    BSTR m_bstrAudioCodec;
    LONG m_tStart = 0;  // wall-clock seconds; 0: never started
    double m_dLastProgress = 0.0;
    std::unique_ptr<CConversionEngine> m_pEngine;
};
