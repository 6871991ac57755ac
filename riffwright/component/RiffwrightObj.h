// RiffwrightObj: the Riffwright control (coclass Riffwright). A host sets the job's
// properties, calls StartConversion, polls the progress properties and receives AboutToRun,
// Complete and Error through the _IRiffwrightObjEvents connection point. The control draws
// its icon and is invisible at run time.
//
// Ownership: made by its class factory as ComObject<RiffwrightObj> (aggregatable); owns one
// CConversionEngine, created with it and destroyed first when it goes, and its two
// connection points, which count on the control's identity. Codec objects it hands out view
// entries of the engine's catalogue.
// Threads: apartment model; every call and every event on the thread that created it.
#pragma once

#include <memory>
#include <optional>

#include "com/connection.h"
#include "com/control.h"
#include "com/stream.h"
#include "component/interfaces.h"

class CConversionEngine;

class RiffwrightObj : public ComObjectRoot,
                      public DispatchImpl<IRiffwrightObj, RiffwrightObj>,
                      public IViewObject,
                      public IOleObject,
                      public IPersistStreamInit,
                      public IConnectionPointContainer,
                      public IPersistStorage,
                      public IProvideClassInfo2 {
public:
    RiffwrightObj();
    ~RiffwrightObj();

    static ComModule& Module();
    static const InterfaceInfo& DispatchTable();
    static const TypeLibInfo* TypeLibrary();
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

    // IViewObject: the icon at the top-left corner of `bounds`.
    HRESULT Draw(DWORD aspect, ICanvas* canvas, const RECT* bounds) override;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** out) override;
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT Close(DWORD saveOption) override;

    // IPersist, IPersistStreamInit and IPersistStorage: the 12-byte state.
    HRESULT GetClassID(CLSID* out) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULONGLONG* size) override;
    HRESULT InitNew() override;
    HRESULT InitNew(IStorage* storage) override;
    HRESULT Load(IStorage* storage) override;
    HRESULT Save(IStorage* storage, BOOL sameAsLoad) override;
    HRESULT SaveCompleted(IStorage* storage) override;
    HRESULT HandsOffStorage() override;

    // IConnectionPointContainer: IPropertyNotifySink and _IRiffwrightObjEvents.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override;

    // IProvideClassInfo2
    HRESULT GetClassInfo(ITypeInfo** out) override;
    HRESULT GetGUID(DWORD kind, GUID* out) override;

    // For the engine, on the apartment thread: the three events, and the start stamp that
    // TimeElapsed counts from.
    void Fire_AboutToRun();
    void Fire_Complete();
    void Fire_Error(LONG errorNumber, const BSTR& errorMessage);
    void StampStartTime();

private:
    HRESULT MakeCodecView(EnumMediaCategory category, LONG index, IAVICodec** out);
    void FireEvent(DISPID id, std::vector<VARIANT> args);
    HRESULT SaveState(IStream* stream);
    HRESULT LoadState(IStream* stream);
    std::vector<ConnectionPoint*> ConnectionPoints();

    BSTR m_bstrSourceFile;
    BSTR m_bstrOutputFile;
    BSTR m_bstrVideoCodec;
    BSTR m_bstrAudioCodec;
    LONG m_tStart = 0;  // wall-clock seconds; 0: never started
    double m_dLastProgress = 0.0;
    const CanvasImage* m_hIcon = nullptr;  // the module's icon resource, not owned
    std::unique_ptr<CConversionEngine> m_pEngine;

    // Control state: extents in HIMETRIC, position in pixels.
    SIZEL m_sizeExtent;
    SIZEL m_sizeNatural;
    bool m_bAutoSize = false;
    RECT m_rcPos;
    bool m_bRequiresSave = false;
    ComPtr<IOleClientSite> m_spClientSite;
    std::optional<ConnectionPoint> m_cpPropertyNotify;  // made once the identity exists
    std::optional<ConnectionPoint> m_cpEvents;
};
