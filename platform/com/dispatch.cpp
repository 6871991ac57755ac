// The table-driven IDispatch: lookups, type-info views and Invoke.
#include "com/dispatch.h"

#include <algorithm>

namespace {

// Turns automation calls into plain C++ calls by reading an interface's member table. Names are
// resolved to ids first, then an invoke picks the member by id and kind, coerces the caller's
// reversed arguments into declaration order, runs the member's thunk and copies out-parameters and
// the result back. Failures before or inside the thunk leave the caller's out-storage and result
// unwritten. The same tables are also wrapped in small type-info objects, which hold bare pointers
// and so rely on the tables outliving them.
char LowerAscii(char c)
{
    // Plain arithmetic on A to Z keeps the result independent of the process locale; bytes outside
    // that range, UTF-8 sequences included, compare exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NameEquals(const char* tableName, std::string_view name)
{
    // A table entry without a name matches nothing, so unnamed parameters can't be looked up.
    if (!tableName) return false;
    std::string_view t(tableName);
    // Equal lengths are required before the loop, which indexes both strings with one counter.
    if (t.size() != name.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (LowerAscii(t[i]) != LowerAscii(name[i])) return false;
    return true;
}

// A view of one table entry, handed out as ITypeInfo.
class TableTypeInfo : public ComObjectRoot, public ITypeInfo {
public:
    TableTypeInfo(const InterfaceInfo* iface, const CoClassInfo* coclass, const TypeLibInfo* lib)
        : m_iface(iface), m_coclass(coclass), m_lib(lib)
    {
    }
    void* GetInterface(REFIID riid)
    {
        // The cast matters: callers turn the void pointer back into an ITypeInfo pointer, and with
        // two base classes that address can differ from the object's own.
        if (riid == IID_IUnknown || riid == ITypeInfo::iid) return static_cast<ITypeInfo*>(this);
        return nullptr;
    }
    const InterfaceInfo* GetInterfaceInfo() override { return m_iface; }
    const CoClassInfo* GetCoClassInfo() override { return m_coclass; }
    const TypeLibInfo* GetLibraryInfo() override { return m_lib; }

private:
    const InterfaceInfo* m_iface;
    const CoClassInfo* m_coclass;
    const TypeLibInfo* m_lib;
};

// Shared by both CreateTypeInfo overloads, which pass null for the kind they don't describe. The
// out pointer is cleared before the other checks, so a refused call leaves null behind; a null
// library is accepted.
HRESULT MakeTypeInfo(const InterfaceInfo* iface, const CoClassInfo* coclass, const TypeLibInfo* lib, ITypeInfo** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!iface && !coclass) return E_INVALIDARG;
    return ComObject<TableTypeInfo>::CreateInstance(nullptr, ITypeInfo::iid, reinterpret_cast<void**>(out), iface,
                                                    coclass, lib);
}

// A zero (or null) value of a declared type; VT_VARIANT and VT_EMPTY start empty.
VARIANT ZeroOf(VARTYPE vt)
{
    VARIANT v;
    if (vt != VT_VARIANT && vt != VT_EMPTY) v.vt = vt;
    return v;
}

// The value an in-parameter declared VT_VARIANT receives: by-reference forms are read
// through, so the member never sees the caller's storage.
HRESULT ValueOf(const VARIANT& src, VARIANT& out)
{
    // One level of VARIANT reference is followed first. A plain value found there is copied as it
    // is; a typed reference such as VT_BYREF | VT_I4 is converted to its base type, here VT_I4.
    const VARIANT* v = &src;
    if (src.vt == (VT_BYREF | VT_VARIANT)) {
        if (!src.pvarVal) return DISP_E_TYPEMISMATCH;
        v = src.pvarVal;
    }
    if (!(v->vt & VT_BYREF)) {
        out = *v;
        return S_OK;
    }
    return VariantChangeType(&out, v, 0, v->vt & VT_TYPEMASK);
}

// The current value of an in/out parameter's storage, as the declared type.
HRESULT CurrentValue(const VARIANT& caller, VARTYPE declared, VARIANT& out)
{
    // Relies on the storage check in InvokeFromTable: for a declared VT_VARIANT the caller's
    // argument can only be a non-null VARIANT reference, so it is dereferenced without a test.
    if (declared == VT_VARIANT) {
        out = *caller.pvarVal;
        return S_OK;
    }
    return VariantChangeType(&out, &caller, 0, declared);
}

// Hands an out-parameter's value to the caller's storage. Objects move: the caller receives
// the reference the member gave (for in/out, the reference it passed in is consumed, as COM
// demands of in/out parameters).
void WriteBack(const VARIANT& caller, ParamDir dir, VARIANT& value)
{
    // The switch follows the caller's storage, not the declared type. A VT_I4 parameter passed in
    // a VARIANT reference therefore hands over the whole VARIANT, while a VT_I4 reference receives
    // just the 32-bit value.
    const VARTYPE base = caller.vt & VT_TYPEMASK;
    if (base == VT_VARIANT) {
        *caller.pvarVal = std::move(value);
        return;
    }
    switch (base) {
        // Signed and unsigned types of one width share a case, since the stored bits are the same.
        case VT_I2:
        case VT_UI2:
            *static_cast<int16_t*>(caller.byref) = value.iVal;
            break;
        case VT_UI1:
            *static_cast<uint8_t*>(caller.byref) = value.bVal;
            break;
        case VT_I4:
        case VT_INT:
            *caller.plVal = value.lVal;
            break;
        case VT_UI4:
        case VT_UINT:
            *static_cast<uint32_t*>(caller.byref) = value.ulVal;
            break;
        case VT_ERROR:
            *static_cast<HRESULT*>(caller.byref) = value.scode;
            break;
        case VT_I8:
        case VT_UI8:
            *static_cast<int64_t*>(caller.byref) = value.llVal;
            break;
        case VT_R4:
            *caller.pfltVal = value.fltVal;
            break;
        case VT_R8:
            *caller.pdblVal = value.dblVal;
            break;
        case VT_BOOL:
            *caller.pboolVal = value.boolVal;
            break;
        case VT_BSTR:
            *caller.pbstrVal = std::move(value.bstrVal);
            break;
        case VT_DISPATCH: {
            // The old pointer is read for in/out parameters alone. A pure out slot may hold
            // garbage, so it must be neither read nor released.
            IDispatch* old = dir == ParamDir::InOut ? *caller.ppdispVal : nullptr;
            *caller.ppdispVal = value.pdispVal;
            value.vt = VT_EMPTY;  // detached: the caller owns it now
            value.llVal = 0;
            // Released after the slot has its new pointer, so code run by the release doesn't find
            // the old one there.
            if (old) old->Release();
            break;
        }
        case VT_UNKNOWN: {
            IUnknown* old = dir == ParamDir::InOut ? *caller.ppunkVal : nullptr;
            *caller.ppunkVal = value.punkVal;
            // Without this detachment the local VARIANT would still refer to the object now owned
            // by the caller.
            value.vt = VT_EMPTY;
            value.llVal = 0;
            if (old) old->Release();
            break;
        }
        default:
            break;
    }
}

}  // namespace

// A property's get and put share an id, so the flags choose between them. Flags may be combined:
// with method and property-get both set, whichever entry comes first in the table wins. Zero flags
// match nothing.
const DispMember* InterfaceInfo::Find(DISPID id, WORD flags) const
{
    for (const DispMember& m : members)
        if (m.id == id && (static_cast<WORD>(m.kind) & flags)) return &m;
    return nullptr;
}

const DispMember* InterfaceInfo::FindByName(std::string_view name) const
{
    for (const DispMember& m : members)
        if (NameEquals(m.name, name)) return &m;
    return nullptr;
}

const CoClassInfo* TypeLibInfo::FindCoClass(REFCLSID clsid) const
{
    // Null entries in the list are skipped. The result points at the table's own entry, so the
    // caller must not free it.
    for (const CoClassInfo* c : coclasses)
        if (c && c->clsid == clsid) return c;
    return nullptr;
}

const InterfaceInfo* TypeLibInfo::FindInterface(REFIID iid) const
{
    for (const InterfaceInfo* i : interfaces)
        if (i && i->iid == iid) return i;
    return nullptr;
}

HRESULT CreateTypeInfo(const InterfaceInfo* iface, const TypeLibInfo* lib, ITypeInfo** out)
{
    return MakeTypeInfo(iface, nullptr, lib, out);
}

HRESULT CreateTypeInfo(const CoClassInfo* coclass, const TypeLibInfo* lib, ITypeInfo** out)
{
    return MakeTypeInfo(nullptr, coclass, lib, out);
}

// Checks run from the outside in: the argument block, the member, named arguments, the count, then
// each argument. A member without a thunk is reported after that, so bad arguments to it still
// give their own error.
HRESULT InvokeFromTable(const InterfaceInfo& table, void* self, DISPID id, WORD flags, DISPPARAMS* pParams,
                        VARIANT* pResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (!pParams) return E_INVALIDARG;
    if ((pParams->cArgs && !pParams->rgvarg) || (pParams->cNamedArgs && !pParams->rgdispidNamedArgs))
        return E_INVALIDARG;
    const DispMember* member = table.Find(id, flags);
    if (!member) return DISP_E_MEMBERNOTFOUND;

    // The only named argument automation allows is the value of a put.
    const bool isPut = member->kind == DispKind::PropPut || member->kind == DispKind::PropPutRef;
    // A put that names no argument also passes; its value is then simply the last declared
    // parameter.
    if (pParams->cNamedArgs > 0) {
        if (!isPut || pParams->cNamedArgs != 1 || pParams->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_NONAMEDARGS;
    }
    const UINT count = pParams->cArgs;
    // The match is exact: there are no optional or default parameters, so a caller must supply
    // every declared one.
    if (count != member->params.size()) return DISP_E_BADPARAMCOUNT;

    auto fail = [&](UINT argIndex) {
        if (puArgErr) *puArgErr = argIndex;
        return DISP_E_TYPEMISMATCH;
    };

    DispArgs call;
    call.args.resize(count);
    for (UINT i = 0; i < count; ++i) {
        const DispParam& param = member->params[i];
        // With three arguments, declared parameter 0 is read from rgvarg[2] and parameter 2 from
        // rgvarg[0]. Errors report this reversed index.
        const UINT argIndex = count - 1 - i;  // rgvarg is in reverse order
        const VARIANT& arg = pParams->rgvarg[argIndex];
        if (param.dir == ParamDir::In) {
            HRESULT hr = param.vt == VT_VARIANT ? ValueOf(arg, call.args[i])
                                                : VariantChangeType(&call.args[i], &arg, 0, param.vt);
            if (FAILED(hr)) return fail(argIndex);
            continue;
        }
        // An out-parameter needs a non-null reference to its exact type or to a VARIANT. A VT_I4
        // parameter refuses a VT_R8 reference, because WriteBack stores without converting.
        const bool storageOk = (arg.vt == (VT_BYREF | param.vt) || arg.vt == (VT_BYREF | VT_VARIANT)) && arg.byref;
        if (!storageOk) return fail(argIndex);
        if (param.dir == ParamDir::InOut) {
            // An in/out value is real input, so one that can't be converted fails the call; for a
            // pure out-parameter the same failure just gives a zero start.
            if (FAILED(CurrentValue(arg, param.vt, call.args[i]))) return fail(argIndex);
        } else if (param.vt == VT_DISPATCH || param.vt == VT_UNKNOWN ||
                   FAILED(CurrentValue(arg, param.vt, call.args[i]))) {
            // A plain out-value starts as the caller's, so a member that leaves it alone
            // leaves the caller's variable as it was; an object slot starts null, since the
            // caller owes it nothing.
            call.args[i] = ZeroOf(param.vt);
        }
    }

    call.result = ZeroOf(member->result);
    if (!member->thunk) return E_NOTIMPL;
    // Success codes other than S_OK are passed through to the caller unchanged.
    const HRESULT hr = member->thunk(self, call);
    if (FAILED(hr)) {
        if (pExcepInfo) pExcepInfo->scode = hr;
        return hr;
    }
    // Out-parameters are written on success only, as COM callers expect.
    for (UINT i = 0; i < count; ++i) {
        const DispParam& param = member->params[i];
        if (param.dir != ParamDir::In) WriteBack(pParams->rgvarg[count - 1 - i], param.dir, call.args[i]);
    }
    if (pResult) *pResult = std::move(call.result);
    return hr;
}

// Ids are set to DISPID_UNKNOWN up front, so failed names stay marked. If the member is found but
// a parameter name isn't, the call returns DISP_E_UNKNOWNNAME with the other ids still filled in.
HRESULT GetIDsOfNamesFromTable(const InterfaceInfo& table, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (count == 0) return S_OK;
    if (!names || !ids) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (!names[0]) return DISP_E_UNKNOWNNAME;
    const std::string memberName = Utf16ToUtf8(names[0]);
    const DispMember* member = table.FindByName(memberName);
    if (!member) return DISP_E_UNKNOWNNAME;
    ids[0] = member->id;

    // Further names are that member's parameters, numbered by position. A property's get
    // and put may name their parameters differently, so every entry of the member counts.
    HRESULT hr = S_OK;
    for (UINT n = 1; n < count; ++n) {
        const std::string paramName = names[n] ? Utf16ToUtf8(names[n]) : std::string();
        for (const DispMember& m : table.members) {
            if (m.id != member->id || !NameEquals(m.name, memberName)) continue;
            // The id is the zero-based position: a name matching the third parameter gives 2. The
            // loop stops at the first match.
            for (size_t p = 0; p < m.params.size() && ids[n] == DISPID_UNKNOWN; ++p)
                if (NameEquals(m.params[p].name, paramName)) ids[n] = static_cast<DISPID>(p);
            if (ids[n] != DISPID_UNKNOWN) break;
        }
        if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// The vector is taken by value, so reversing it leaves the caller's own order alone, and its
// storage outlives the call that points into it. The index of a bad argument is not passed on.
HRESULT DispInvoke(IDispatch* target, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result,
                   EXCEPINFO* excep)
{
    if (!target) return E_POINTER;
    std::reverse(args.begin(), args.end());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = args.empty() ? nullptr : args.data();
    params.cArgs = static_cast<UINT>(args.size());
    // Without a value there is nothing to name, so an empty put goes out with no named arguments.
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && !args.empty()) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    UINT argErr = 0;
    return target->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, excep, &argErr);
}
