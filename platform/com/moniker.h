// Monikers, bind contexts and property bags.
// MkParseDisplayName hands a display name to the parser registered for its prefix (the media
// layer registers "@device:"). Threads: any thread; the parser table is locked internally.
#pragma once

#include <map>
#include <string>

#include "com/bstr.h"
#include "com/unknown.h"
#include "com/variant.h"

struct IErrorLog;  // never dereferenced: property bags accept and ignore it

struct IPropertyBag : IUnknown {
    static constexpr GUID iid = MakeGuid("{55272A00-42CB-11CE-8135-00AA004BB851}");
    // *value's vt on entry is the type wanted (VT_EMPTY: any); E_INVALIDARG for an unknown name.
    virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
    virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;
};

struct IBindCtx : IUnknown {
    static constexpr GUID iid = MakeGuid("{0000000E-0000-0000-C000-000000000046}");
    // Objects registered for the duration of a bind, by key.
    virtual HRESULT RegisterObjectParam(LPCOLESTR key, IUnknown* object) = 0;
    virtual HRESULT GetObjectParam(LPCOLESTR key, IUnknown** out) = 0;
};

struct IMoniker : IUnknown {
    static constexpr GUID iid = MakeGuid("{0000000F-0000-0000-C000-000000000046}");
    virtual HRESULT BindToObject(IBindCtx* ctx, IMoniker* left, REFIID riid, void** ppv) = 0;
    // For device monikers, IPropertyBag gives the device's properties ("FriendlyName", ...).
    virtual HRESULT BindToStorage(IBindCtx* ctx, IMoniker* left, REFIID riid, void** ppv) = 0;
    virtual HRESULT GetDisplayName(IBindCtx* ctx, IMoniker* left, BSTR* name) = 0;
};

struct IEnumMoniker : IUnknown {
    static constexpr GUID iid = MakeGuid("{00000102-0000-0000-C000-000000000046}");
    // S_FALSE when fewer than `count` were left.
    virtual HRESULT Next(ULONG count, IMoniker** out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMoniker** out) = 0;
};

HRESULT CreateBindCtx(DWORD reserved, IBindCtx** out);

// Parses a display name into a moniker; *eaten tells how many characters were used.
// MK_E_SYNTAX when no parser takes the name's prefix.
HRESULT MkParseDisplayName(IBindCtx* ctx, LPCOLESTR name, ULONG* eaten, IMoniker** out);
using MonikerParser = HRESULT (*)(IBindCtx* ctx, const std::u16string& name, ULONG* eaten, IMoniker** out);
// Registers (or with nullptr removes) the parser for a prefix; the longest matching prefix wins.
void RegisterMonikerParser(const std::u16string& prefix, MonikerParser parser);

// A property bag over a name -> value map (names case-insensitive). (transfer full)
HRESULT CreatePropertyBag(const std::map<std::u16string, VARIANT>& initial, IPropertyBag** out);
