// IDispatch and the dispatch tables that drive it.
//
// A component describes each dispatch interface once, as an InterfaceInfo: member names,
// DISPIDs, kinds, parameter types, help strings and, for the interfaces it implements, a
// thunk per member that calls the C++ member. Invoke, GetIDsOfNames, type-library
// registration and LoadRegTypeLib all read that one table. Tables are static data of the
// module that declares them; pointers to them stay valid while the module is loaded.
// Threads: the tables are immutable; Invoke runs on the caller's (apartment) thread.
#pragma once

#include <string>
#include <vector>

#include "com/unknown.h"
#include "com/variant.h"

enum class DispKind : WORD {
    Method = DISPATCH_METHOD,
    PropGet = DISPATCH_PROPERTYGET,
    PropPut = DISPATCH_PROPERTYPUT,
    PropPutRef = DISPATCH_PROPERTYPUTREF,
};

enum class ParamDir : uint8_t { In, Out, InOut };

struct DispParam {
    const char* name;
    VARTYPE vt;  // the value's type: VT_I4, VT_R8, VT_BOOL, VT_BSTR, VT_DISPATCH, VT_UNKNOWN, VT_VARIANT
    ParamDir dir = ParamDir::In;
    const char* typeName = nullptr;  // for enumerations and interfaces: "EnumMediaCategory", "IAVICodec"
};

// Arguments of one call, in declaration order, already coerced to the declared types.
// Out-parameters arrive as VARIANTs of their declared type with a zero value; the thunk
// writes them (e.g. &args[1].lVal) and Invoke copies them back to the caller's storage.
// `result` has the member's result type preset and is moved to the caller's result.
struct DispArgs {
    std::vector<VARIANT> args;
    VARIANT result;
    VARIANT& operator[](size_t i) { return args[i]; }
};

using DispThunk = HRESULT (*)(void* self, DispArgs& args);

struct DispMember {
    DISPID id;
    const char* name;
    DispKind kind;
    VARTYPE result;                 // VT_EMPTY for none; a property get's value type
    std::vector<DispParam> params;  // for a put, the value is the last parameter
    const char* help;
    DispThunk thunk = nullptr;  // null in tables of interfaces we only call or receive
    const char* resultTypeName = nullptr;
};

struct InterfaceInfo {
    GUID iid;
    const char* name;
    const char* doc;
    bool dispatchOnly;                // a dispinterface (events); otherwise dual
    std::vector<DispMember> members;  // slot order

    // The first member with this id whose kind is allowed by the flags; null if none.
    const DispMember* Find(DISPID id, WORD flags) const;
    // Case-insensitive, as automation names are.
    const DispMember* FindByName(std::string_view name) const;
};

struct CoClassInfo {
    GUID clsid;
    const char* name;
    const char* doc;
    const InterfaceInfo* defaultInterface;
    const InterfaceInfo* defaultSource;  // null when the class raises no events
    std::vector<const InterfaceInfo*> interfaces;
};

struct TypeLibInfo {
    GUID libid;
    const char* name;
    const char* help;
    WORD major;
    WORD minor;
    LCID lcid;
    std::vector<const InterfaceInfo*> interfaces;
    std::vector<const CoClassInfo*> coclasses;

    const CoClassInfo* FindCoClass(REFCLSID clsid) const;
    const InterfaceInfo* FindInterface(REFIID iid) const;
};

// Type information handed out by IDispatch::GetTypeInfo and IProvideClassInfo: a view of
// one table entry (interface or coclass) of a type library.
struct ITypeInfo : IUnknown {
    static constexpr GUID iid = MakeGuid("{00020401-0000-0000-C000-000000000046}");
    virtual const InterfaceInfo* GetInterfaceInfo() = 0;  // null for a coclass
    virtual const CoClassInfo* GetCoClassInfo() = 0;      // null for an interface
    virtual const TypeLibInfo* GetLibraryInfo() = 0;      // may be null
};

// Makes a type-info object over a table entry (transfer full).
HRESULT CreateTypeInfo(const InterfaceInfo* iface, const TypeLibInfo* lib, ITypeInfo** out);
HRESULT CreateTypeInfo(const CoClassInfo* coclass, const TypeLibInfo* lib, ITypeInfo** out);

struct IDispatch : IUnknown {
    static constexpr GUID iid = MakeGuid("{00020400-0000-0000-C000-000000000046}");
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    // Arguments in pParams->rgvarg are in reverse order. Errors: DISP_E_MEMBERNOTFOUND for an
    // unknown id or a kind the member lacks, DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH and
    // DISP_E_PARAMNOTFOUND (with *puArgErr the index in rgvarg), DISP_E_NONAMEDARGS.
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* pParams, VARIANT* pResult,
                           EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};
inline constexpr const GUID& IID_IDispatch = IDispatch::iid;

// The table-driven Invoke: coerces the arguments, calls the member's thunk with `self`,
// writes out-parameters and the result back.
HRESULT InvokeFromTable(const InterfaceInfo& table, void* self, DISPID id, WORD flags, DISPPARAMS* pParams,
                        VARIANT* pResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
HRESULT GetIDsOfNamesFromTable(const InterfaceInfo& table, LPOLESTR* names, UINT count, DISPID* ids);

// Implements IDispatch for a dual interface Iface from its table. Derive the implementation
// class from DispatchImpl<Iface, Self> (Self: the implementation class, whose member
// functions the thunks call).
template <class Iface, class Self>
class DispatchImpl : public Iface {
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** pp) override
    {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        return CreateTypeInfo(&Self::DispatchTable(), Self::TypeLibrary(), pp);
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return GetIDsOfNamesFromTable(Self::DispatchTable(), names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e, UINT* a) override
    {
        return InvokeFromTable(Self::DispatchTable(), static_cast<Self*>(this), id, flags, p, r, e, a);
    }
};

// Calls a dispatch member by id from C++ (hosts, tests, the automation tool). `args` are in
// declaration order (reversed here as COM demands); out-parameters must be by-reference
// VARIANTs. A put passes DISPID_PROPERTYPUT as its named argument.
HRESULT DispInvoke(IDispatch* target, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result,
                   EXCEPINFO* excep = nullptr);
