// AVICodec: a view of one entry of a control's codec catalogue, or of none. It holds no copy:
// reads show the entry's current contents and string writes change the shared entry for
// every view of it. A view of no entry (an index outside the list, or an entry whose control
// is gone) answers every member but the FormatCount put with S_OK and writes nothing.
//
// Ownership: made by its class factory as ComObject<AVICodec> (aggregatable); holds a weak
// reference to its entry, which the catalogue owns. The control points a new view at its
// entry through IAVICodecBinding.
// Threads: apartment thread of the control whose catalogue it views.
#pragma once

#include <memory>

#include "com/connection.h"
#include "component/interfaces.h"

class AVICodec : public ComObjectRoot,
                 public DispatchImpl<IAVICodec, AVICodec>,
                 public IConnectionPointContainer,
                 public IAVICodecBinding {
public:
    static ComModule& Module();
    static const InterfaceInfo& DispatchTable();
    static const TypeLibInfo* TypeLibrary();
    void* GetInterface(REFIID riid);

    // IAVICodec
    HRESULT get_Guid(BSTR* pVal) override;
    HRESULT put_Guid(const BSTR& newVal) override;
    HRESULT get_CodecName(BSTR* pVal) override;
    HRESULT put_CodecName(const BSTR& newVal) override;
    HRESULT get_FormatCount(LONG* pVal) override;
    HRESULT put_FormatCount(LONG newVal) override;
    HRESULT get_Ident(BSTR* pVal) override;
    HRESULT put_Ident(const BSTR& newVal) override;
    HRESULT get_BestFormat(LONG* pVal) override;
    HRESULT put_BestFormat(LONG newVal) override;
    HRESULT GetFormat(LONG Index, LONG* Bitrate, LONG* Channels, LONG* Samples, BSTR* Description) override;
    HRESULT get_HasConfigPage(VARIANT_BOOL* pVal) override;
    HRESULT get_HasAboutPage(VARIANT_BOOL* pVal) override;
    HRESULT get_CurrentFormat(LONG* pVal) override;
    HRESULT put_CurrentFormat(LONG newVal) override;

    // IConnectionPointContainer: no points.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override;

    // IAVICodecBinding
    void BindEntry(std::weak_ptr<CodecEntry> entry) override;

private:
    std::weak_ptr<CodecEntry> m_entry;
};
