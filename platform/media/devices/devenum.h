// The system device enumerator and its device monikers.
//
//   CoCreateInstance(CLSID_SystemDeviceEnum, ..., ICreateDevEnum) -> CreateClassEnumerator
//   (category) -> one IMoniker per usable compressor of the category, in the fixed order of
//   compressor_catalog.h. A moniker's display name is "@device:cm:{category}\<name>" (codecs)
//   or "@device:sw:{category}\<name>" (filters); MkParseDisplayName gives the same moniker
//   back from it. BindToStorage(IPropertyBag) gives "FriendlyName", "CLSID" and, for video
//   codecs, "FccHandler" (the FOURCC); BindToObject(IBaseFilter) gives a new compressor filter.
//
// The classes are registered in-process when the media library loads (no registry entry).
// Ownership: as unknown.h; each bind makes a new object for the caller. Threads: any thread.
#pragma once

#include "com/moniker.h"
#include "media/core/mediatypes.h"

inline constexpr CLSID CLSID_SystemDeviceEnum = MakeGuid("{62BE5D10-60EB-11D0-BD3B-00A0C911CE86}");

// Selects the kinds of device listed: filters (sw) and/or compression-manager codecs (cm);
// 0 lists every kind.
constexpr DWORD CDEF_DEVMON_FILTER = 0x0001;
constexpr DWORD CDEF_DEVMON_CMGR_DEVICE = 0x0002;

struct ICreateDevEnum : IUnknown {
    static constexpr GUID iid = MakeGuid("{29840822-5B84-11D0-BD3B-00A0C911CE86}");
    // S_OK with an enumerator; S_FALSE and *out null when the category has no device (or is
    // not one this layer knows), as DirectShow answers.
    virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** out, DWORD flags) = 0;
};
inline constexpr const GUID& IID_ICreateDevEnum = ICreateDevEnum::iid;

// Parses "@device:cm:{category}\<name>" / "@device:sw:{category}\<name>" (the parser that
// MkParseDisplayName uses for "@device:"). MK_E_SYNTAX for a name of another form,
// MK_E_NOOBJECT for a well-formed name no usable device has. (transfer full)
HRESULT ParseDeviceDisplayName(IBindCtx* ctx, const std::u16string& name, ULONG* eaten, IMoniker** out);
