// The table-driven IDispatch: member lookup, argument checks and coercion, out and in/out
// parameters, results, names, and the type-information views.
#include <gtest/gtest.h>

#include <algorithm>

#include "com/dispatch.h"
#include "com_test_util.h"

namespace {

// Checks the table-driven IDispatch on an object whose members are lambdas in a static table. A
// call enters through Invoke, the table entry is chosen by id and kind of call, the arguments are
// coerced into declaration order, the lambda runs, and out values and the result reach the caller
// only if it succeeds. Each lambda goes through Self, which counts calls, so a test can tell a
// refusal made before the body from a failure inside it. The type-information tests expect back
// the very addresses of the table, class and library defined here.
struct ITestObj : IDispatch {
    static constexpr GUID iid = MakeGuid("{6A1D4C5E-0B7F-4E39-9C1A-2F0D8E3B7A61}");
};

class TestObj : public ComObjectRoot, public DispatchImpl<ITestObj, TestObj> {
public:
    // Defined below the tables, whose lambdas need TestObj to be a complete type first.
    static const InterfaceInfo& DispatchTable();
    static const TypeLibInfo* TypeLibrary();
    void* GetInterface(REFIID riid)
    {
        // The cast matters because the pointer leaves as void*: the receiver cannot adjust it, so
        // it must already point at the interface part of the object.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == ITestObj::iid) return static_cast<ITestObj*>(this);
        return nullptr;
    }

    int32_t value = 0;
    // Owns a reference. Tests set it to a CountedDispatch on the stack and clear it before they
    // end, because the fixture releases m_obj only after those locals are gone.
    ComPtr<IDispatch> object;
    int calls = 0;
};

// The bodies receive the object as void*, and the cast back is right only if that pointer was made
// from a TestObj*.
TestObj* Self(void* self)
{
    auto* t = static_cast<TestObj*>(self);
    ++t->calls;
    return t;
}

// clang-format off
const InterfaceInfo kTestTable{ITestObj::iid, "ITestObj", "ITestObj Interface", false, {
    {1, "Value", DispKind::PropGet, VT_I4, {}, "property Value",
     [](void* s, DispArgs& a) { a.result.lVal = Self(s)->value; return S_OK; }},
    {1, "Value", DispKind::PropPut, VT_EMPTY, {{"NewValue", VT_I4}}, "property Value",
     [](void* s, DispArgs& a) { Self(s)->value = a[0].lVal; return S_OK; }},
    {2, "Concat", DispKind::Method, VT_BSTR, {{"Text", VT_BSTR}, {"Number", VT_I4}}, "method Concat",
     [](void* s, DispArgs& a) {
         Self(s);
         // Both arguments already have their declared types, so the body reads bstrVal and lVal
         // without looking at vt.
         a.result.bstrVal = BSTR(a[0].bstrVal.Str() + Utf8ToUtf16(std::to_string(a[1].lVal)));
         return S_OK;
     }},
    {3, "GetFormat", DispKind::Method, VT_EMPTY,
     {{"Index", VT_I4}, {"Bitrate", VT_I4, ParamDir::Out}, {"Description", VT_BSTR, ParamDir::Out},
      {"Codec", VT_DISPATCH, ParamDir::Out}}, "method GetFormat",
     [](void* s, DispArgs& a) {
         TestObj* t = Self(s);
         // The result depends on the index so that a test can tell that the in argument arrived:
         // index 2 gives 128002.
         a[1].lVal = 128000 + a[0].lVal;
         a[2].bstrVal = BSTR(u"stereo");
         // CopyTo adds the reference that ends up with the caller.
         return t->object.CopyTo(&a[3].pdispVal);
     }},
    {4, "Twice", DispKind::Method, VT_EMPTY,
     {{"Number", VT_I4, ParamDir::InOut}, {"Text", VT_BSTR, ParamDir::InOut}}, "method Twice",
     [](void* s, DispArgs& a) {
         Self(s);
         // The slots are changed in place, and the new values are carried to the caller's
         // variables after S_OK.
         a[0].lVal *= 2;
         a[1].bstrVal = BSTR(a[1].bstrVal.Str() + a[1].bstrVal.Str());
         return S_OK;
     }},
    {5, "Missing", DispKind::Method, VT_EMPTY, {}, "method without a body"},
    {6, "Refuse", DispKind::Method, VT_BSTR, {{"Code", VT_I4, ParamDir::Out}}, "method Refuse",
     [](void* s, DispArgs& a) {
         Self(s);
         // The out parameter and the result are both filled before the failure, so that
         // FailureWritesNothingBack can see that neither reaches the caller.
         a[0].lVal = 99;
         a.result.bstrVal = BSTR(u"never seen");
         return E_ACCESSDENIED;
     }},
    {7, "Echo", DispKind::Method, VT_VARIANT, {{"Value", VT_VARIANT}}, "method Echo",
     [](void* s, DispArgs& a) { Self(s); a.result = a[0]; return S_OK; }},
    {8, "Object", DispKind::PropGet, VT_DISPATCH, {}, "property Object",
     [](void* s, DispArgs& a) { return Self(s)->object.CopyTo(&a.result.pdispVal); }},
    {8, "Object", DispKind::PropPutRef, VT_EMPTY, {{"NewObject", VT_DISPATCH}}, "property Object",
     [](void* s, DispArgs& a) { Self(s)->object = a[0].pdispVal; return S_OK; }},
    // An in/out object: the member releases what it was given and hands back its own.
    {9, "Exchange", DispKind::Method, VT_EMPTY, {{"Item", VT_DISPATCH, ParamDir::InOut}}, "method Exchange",
     [](void* s, DispArgs& a) {
         TestObj* t = Self(s);
         if (a[0].pdispVal) a[0].pdispVal->Release();
         // Cleared first, so the slot does not keep a pointer whose reference has just been given
         // up.
         a[0].pdispVal = nullptr;
         return t->object.CopyTo(&a[0].pdispVal);
     }},
}};

const CoClassInfo kTestClass{MakeGuid("{0C3E5A71-9D2B-4F60-8E14-7B5A2C9D0E33}"), "Test", "Test Class", &kTestTable,
                             nullptr, {&kTestTable}};
// Refers to the table and the class by address, so lookups can be checked by comparing pointers.
const TypeLibInfo kTestLib{MakeGuid("{5E2A9C14-7F3B-4D08-A6E1-3C9B0D4F2A75}"), "TESTLib", "Test library", 1, 0, 0x409,
                           {&kTestTable}, {&kTestClass}};
// clang-format on

const InterfaceInfo& TestObj::DispatchTable()
{
    return kTestTable;
}
const TypeLibInfo* TestObj::TypeLibrary()
{
    return &kTestLib;
}

// Every test has a new object, so value and calls start at zero.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestObj* raw = nullptr;
        ASSERT_EQ(ComObject<TestObj>::Create(&raw), S_OK);
        m_obj.Attach(raw);
    }

    // Invokes with `args` in declaration order, as a COM caller lays them out (reversed).
    HRESULT Call(DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result = nullptr,
                 std::vector<DISPID> named = {}, UINT* argErr = nullptr, EXCEPINFO* excep = nullptr)
    {
        // args is the function's own copy, so the caller's list keeps its order. An argErr result
        // is an index into this reversed array: with two arguments, the second declared is 0 and
        // the first is 1.
        std::reverse(args.begin(), args.end());
        DISPPARAMS p;
        p.rgvarg = args.data();
        p.cArgs = static_cast<UINT>(args.size());
        p.rgdispidNamedArgs = named.data();
        p.cNamedArgs = static_cast<UINT>(named.size());
        return m_obj->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, flags, &p, result, excep, argErr);
    }

    ComPtr<TestObj> m_obj;
};

// The result only points at v, which must outlive the call. Through it the callee can replace the
// variable's type as well as its value.
VARIANT ByRefVariant(VARIANT* v)
{
    VARIANT r;
    r.vt = VT_BYREF | VT_VARIANT;
    r.pvarVal = v;
    return r;
}

TEST_F(DispatchTest, RefusedCalls)
{
    // A value no case expects as an index, so it shows that argErr was left alone. Only the type
    // mismatches set it.
    constexpr UINT kUntouched = 12345;
    // Declared before the case table, which holds a reference to it, so that it is destroyed after
    // the table.
    CountedDispatch stranger;
    BSTR text;
    double real = 0;
    IDispatch* codec = nullptr;
    struct Case {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<VARIANT> args;
        std::vector<DISPID> named;
        HRESULT hr;
        // Counted from the end of the declared arguments: Bitrate is the second of GetFormat's
        // four, so it is reported as 4 - 1 - 1 = 2.
        UINT argErr;
    };
    const VARIANT s = VARIANT::Str("a"), one = VARIANT::I4(1), zero = VARIANT::I4(0);
    // clang-format off
    const std::vector<Case> cases = {
        {"unknown id", 99, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, kUntouched},
        {"property called as a method", 1, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, kUntouched},
        {"method read as a property", 2, DISPATCH_PROPERTYGET, {s, one}, {}, DISP_E_MEMBERNOTFOUND, kUntouched},
        {"put on a method", 7, DISPATCH_PROPERTYPUT, {one}, {DISPID_PROPERTYPUT}, DISP_E_MEMBERNOTFOUND, kUntouched},
        {"put where only putref exists", 8, DISPATCH_PROPERTYPUT, {VARIANT::Dispatch(nullptr)}, {DISPID_PROPERTYPUT},
         DISP_E_MEMBERNOTFOUND, kUntouched},
        {"too few", 2, DISPATCH_METHOD, {s}, {}, DISP_E_BADPARAMCOUNT, kUntouched},
        {"too many", 1, DISPATCH_PROPERTYGET, {one}, {}, DISP_E_BADPARAMCOUNT, kUntouched},
        {"out parameters left out", 3, DISPATCH_METHOD, {zero}, {}, DISP_E_BADPARAMCOUNT, kUntouched},
        {"named argument on a method", 2, DISPATCH_METHOD, {s, one}, {0}, DISP_E_NONAMEDARGS, kUntouched},
        {"put with another named argument", 1, DISPATCH_PROPERTYPUT, {one}, {0}, DISP_E_NONAMEDARGS, kUntouched},
        {"text that is no number", 2, DISPATCH_METHOD, {s, VARIANT::Str("x1")}, {}, DISP_E_TYPEMISMATCH, 0},
        {"object for a string", 2, DISPATCH_METHOD, {VARIANT::Dispatch(&stranger), one}, {}, DISP_E_TYPEMISMATCH, 1},
        {"number too large", 2, DISPATCH_METHOD, {s, VARIANT::R8(1e12)}, {}, DISP_E_TYPEMISMATCH, 0},
        {"out parameter by value", 3, DISPATCH_METHOD,
         {zero, zero, VARIANT::ByRef(&text), VARIANT::ByRef(&codec)}, {}, DISP_E_TYPEMISMATCH, 2},
        {"out parameter of another type", 3, DISPATCH_METHOD,
         {zero, VARIANT::ByRef(&real), VARIANT::ByRef(&text), VARIANT::ByRef(&codec)}, {}, DISP_E_TYPEMISMATCH, 2},
        {"in/out parameter by value", 4, DISPATCH_METHOD, {one, VARIANT::ByRef(&text)}, {}, DISP_E_TYPEMISMATCH, 1},
        {"member without a body", 5, DISPATCH_METHOD, {}, {}, E_NOTIMPL, kUntouched},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UINT argErr = kUntouched;
        // A string to start with makes any write to the result visible, even one that only empties
        // it.
        VARIANT result = VARIANT::Str("untouched");
        EXPECT_EQ(Call(c.id, c.flags, c.args, &result, c.named, &argErr), c.hr);
        EXPECT_EQ(argErr, c.argErr);
        EXPECT_EQ(Describe(result), "BSTR:\"untouched\"");
    }
    // The body count covers all the cases together: each refusal has to come before any member
    // runs.
    EXPECT_EQ(m_obj->calls, 0);
    EXPECT_EQ(stranger.References(), 1u);  // only the table's own variant holds it
}

TEST_F(DispatchTest, PropertiesGetAndPut)
{
    VARIANT r;
    EXPECT_EQ(Call(1, DISPATCH_PROPERTYPUT, {VARIANT::I4(7)}, nullptr, {DISPID_PROPERTYPUT}), S_OK);
    EXPECT_EQ(m_obj->value, 7);
    // A put without the named argument is taken as well.
    EXPECT_EQ(Call(1, DISPATCH_PROPERTYPUT, {VARIANT::Str("8")}), S_OK);
    // The string "8" was coerced to the parameter's VT_I4 before the body ran.
    EXPECT_EQ(m_obj->value, 8);
    // VB reads a property with METHOD | PROPERTYGET.
    EXPECT_EQ(Call(1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(Describe(r), "I4:8");
    // DispInvoke takes its arguments in declaration order, so this path does not use the fixture's
    // reversal.
    EXPECT_EQ(DispInvoke(m_obj.Get(), 1, DISPATCH_PROPERTYPUT, {VARIANT::I4(-3)}, nullptr), S_OK);
    EXPECT_EQ(DispInvoke(m_obj.Get(), 1, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(Describe(r), "I4:-3");
}

TEST_F(DispatchTest, InArgumentsArriveInDeclarationOrderCoerced)
{
    BSTR text(u"x");
    int32_t number = 3;
    VARIANT boxed = VARIANT::I4(4);
    struct Case {
        std::vector<VARIANT> args;
        const char* result;
    };
    // Text and Number are coerced separately: 5 becomes "5" and " 12 " becomes 12, which joins to
    // "512". True becomes "True", 2.5 becomes 2, and a null string counts as empty, which leaves
    // just "4". References are followed, also through a boxed VARIANT.
    const Case cases[] = {
        {{VARIANT::Str("n="), VARIANT::I4(7)}, "BSTR:\"n=7\""},
        {{VARIANT::I4(5), VARIANT::Str(" 12 ")}, "BSTR:\"512\""},
        {{VARIANT::Bool(true), VARIANT::R8(2.5)}, "BSTR:\"True2\""},
        {{VARIANT::ByRef(&text), VARIANT::ByRef(&number)}, "BSTR:\"x3\""},
        {{VARIANT::Str(BSTR()), ByRefVariant(&boxed)}, "BSTR:\"4\""},
    };
    for (const Case& c : cases) {
        VARIANT r;
        EXPECT_EQ(DispInvoke(m_obj.Get(), 2, DISPATCH_METHOD, c.args, &r), S_OK);
        EXPECT_EQ(Describe(r), c.result);
    }
    // In parameters passed by reference are read but not written back.
    EXPECT_EQ(text, BSTR(u"x"));
    EXPECT_EQ(number, 3);
}

TEST_F(DispatchTest, VariantParametersReadThroughReferences)
{
    // A VT_VARIANT parameter keeps the argument's own type, but a reference is resolved first, so
    // Echo returns a plain I4 and not a pointer to this local.
    int32_t nine = 9;
    VARIANT r;
    EXPECT_EQ(DispInvoke(m_obj.Get(), 7, DISPATCH_METHOD, {VARIANT::ByRef(&nine)}, &r), S_OK);
    EXPECT_EQ(Describe(r), "I4:9");
    EXPECT_EQ(DispInvoke(m_obj.Get(), 7, DISPATCH_METHOD, {VARIANT::Str("v")}, &r), S_OK);
    EXPECT_EQ(Describe(r), "BSTR:\"v\"");
}

TEST_F(DispatchTest, OutParametersAreWrittenToTheCaller)
{
    CountedDispatch codecObject;
    m_obj->object = &codecObject;
    // The object's count starts at 0, so this one reference is the member variable's.
    ASSERT_EQ(codecObject.References(), 1u);

    int32_t bitrate = -1;
    BSTR description(u"old");
    IDispatch* codec = nullptr;
    EXPECT_EQ(
        DispInvoke(m_obj.Get(), 3, DISPATCH_METHOD,
                   {VARIANT::I4(2), VARIANT::ByRef(&bitrate), VARIANT::ByRef(&description), VARIANT::ByRef(&codec)},
                   nullptr),
        S_OK);
    EXPECT_EQ(bitrate, 128002);
    EXPECT_EQ(description, BSTR(u"stereo"));
    EXPECT_EQ(codec, &codecObject);
    EXPECT_EQ(codecObject.References(), 2u);  // the caller received one reference
    codec->Release();

    // The same through VARIANT storage, as script hosts pass it.
    VARIANT b, d, c;
    // Empty variants are accepted for out parameters and take the declared type of each: I4, BSTR
    // and DISPATCH.
    EXPECT_EQ(Call(3, DISPATCH_METHOD, {VARIANT::I4(1), ByRefVariant(&b), ByRefVariant(&d), ByRefVariant(&c)}), S_OK);
    EXPECT_EQ(Describe(b), "I4:128001");
    EXPECT_EQ(Describe(d), "BSTR:\"stereo\"");
    EXPECT_EQ(Describe(c), "DISPATCH:obj");
    EXPECT_EQ(codecObject.References(), 2u);
    // The variant has its own reference; it must go before the check that the count returns to 0.
    c.Clear();
    m_obj->object = nullptr;
    EXPECT_EQ(codecObject.References(), 0u);
}

TEST_F(DispatchTest, InOutParametersRoundTrip)
{
    int32_t n = 21;
    BSTR s(u"ab");
    EXPECT_EQ(DispInvoke(m_obj.Get(), 4, DISPATCH_METHOD, {VARIANT::ByRef(&n), VARIANT::ByRef(&s)}, nullptr), S_OK);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(s, BSTR(u"abab"));

    // Number arrives as the string "4", is coerced to 4 and doubled, and returns as I4:8: the
    // caller's variable takes the parameter's type, not its old one.
    VARIANT vn = VARIANT::Str("4"), vs = VARIANT::Str("c");
    EXPECT_EQ(Call(4, DISPATCH_METHOD, {ByRefVariant(&vn), ByRefVariant(&vs)}), S_OK);
    EXPECT_EQ(Describe(vn), "I4:8");
    EXPECT_EQ(Describe(vs), "BSTR:\"cc\"");
}

TEST_F(DispatchTest, InOutObjectConsumesTheCallersReference)
{
    CountedDispatch given, returned;
    m_obj->object = &returned;
    IDispatch* item = &given;
    given.AddRef();  // the caller's reference
    EXPECT_EQ(Call(9, DISPATCH_METHOD, {VARIANT::ByRef(&item)}), S_OK);
    EXPECT_EQ(item, &returned);
    // The member's Release used up the caller's only reference, so nothing else on the way may
    // release it again.
    EXPECT_EQ(given.References(), 0u);
    // One reference is held by m_obj->object and one by item, which the test gives back below.
    EXPECT_EQ(returned.References(), 2u);
    item->Release();
    m_obj->object = nullptr;
    EXPECT_EQ(returned.References(), 0u);
}

TEST_F(DispatchTest, FailureWritesNothingBack)
{
    int32_t code = 5;
    VARIANT result = VARIANT::I4(1);
    EXCEPINFO excep;
    EXPECT_EQ(Call(6, DISPATCH_METHOD, {VARIANT::ByRef(&code)}, &result, {}, nullptr, &excep), E_ACCESSDENIED);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(Describe(result), "I4:1");
    // The failure code is reported in the exception record as well as in the return value.
    EXPECT_EQ(excep.scode, E_ACCESSDENIED);
}

TEST_F(DispatchTest, ObjectResultsAreHandedOverOrReleased)
{
    CountedDispatch obj;
    EXPECT_EQ(DispInvoke(m_obj.Get(), 8, DISPATCH_PROPERTYPUTREF, {VARIANT::Dispatch(&obj)}, nullptr), S_OK);
    EXPECT_EQ(obj.References(), 1u);
    EXPECT_EQ(DispInvoke(m_obj.Get(), 8, DISPATCH_PROPERTYGET, {}, nullptr), S_OK);
    EXPECT_EQ(obj.References(), 1u);  // no result variable: released
    {
        // The variant releases its reference at the end of this block, which brings the count back
        // to 1.
        VARIANT r;
        EXPECT_EQ(DispInvoke(m_obj.Get(), 8, DISPATCH_PROPERTYGET, {}, &r), S_OK);
        EXPECT_EQ(r.pdispVal, &obj);
        EXPECT_EQ(obj.References(), 2u);
    }
    EXPECT_EQ(obj.References(), 1u);
    m_obj->object = nullptr;
}

TEST_F(DispatchTest, GetIDsOfNames)
{
    struct Case {
        std::vector<const char16_t*> names;
        HRESULT hr;
        std::vector<DISPID> ids;
    };
    // The first name is the member and gives its id; the rest are its parameters and give their
    // zero-based place in the declaration, so Number is 1 and Text 0. Case is ignored, but a name
    // must match whole. One unknown parameter fails the call and still leaves the other ids filled
    // in; after an unknown member, its parameters are unknown too.
    const Case cases[] = {
        {{u"value"}, S_OK, {1}},
        {{u"CONCAT", u"number", u"Text"}, S_OK, {2, 1, 0}},
        {{u"Value", u"newvalue"}, S_OK, {1, 0}},  // the put's parameter
        {{u"GetFormat", u"Description", u"Bogus", u"codec"}, DISP_E_UNKNOWNNAME, {3, 2, DISPID_UNKNOWN, 3}},
        {{u"Nope", u"Text"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN, DISPID_UNKNOWN}},
        {{u"Valu"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.names[0]));
        // Filled with a number no case expects, so a slot left unwritten would show.
        std::vector<DISPID> ids(c.names.size(), 777);
        std::vector<LPOLESTR> names(c.names.begin(), c.names.end());
        EXPECT_EQ(m_obj->GetIDsOfNames(GUID_NULL, names.data(), static_cast<UINT>(names.size()), LOCALE_USER_DEFAULT,
                                       ids.data()),
                  c.hr);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(DispatchTables, Lookups)
{
    // The get and the put share id 1, so the flags decide which entry is found. METHOD alone does
    // not match a property, although METHOD together with PROPERTYGET does.
    EXPECT_EQ(kTestTable.Find(1, DISPATCH_PROPERTYGET)->kind, DispKind::PropGet);
    EXPECT_EQ(kTestTable.Find(1, DISPATCH_PROPERTYPUT)->kind, DispKind::PropPut);
    EXPECT_EQ(kTestTable.Find(1, DISPATCH_METHOD), nullptr);
    EXPECT_EQ(kTestTable.FindByName("echo")->id, 7);
    EXPECT_EQ(kTestTable.FindByName("ech"), nullptr);
    EXPECT_EQ(kTestLib.FindCoClass(kTestClass.clsid), &kTestClass);
    EXPECT_EQ(kTestLib.FindCoClass(ITestObj::iid), nullptr);
    EXPECT_EQ(kTestLib.FindInterface(ITestObj::iid), &kTestTable);
    EXPECT_EQ(kTestLib.FindInterface(IID_IDispatch), nullptr);
}

TEST_F(DispatchTest, TypeInfoViewsTheTable)
{
    UINT count = 0;
    EXPECT_EQ(m_obj->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(m_obj->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(info->GetInterfaceInfo(), &kTestTable);
    // An object's type information describes its interface, so there is no class behind it.
    EXPECT_EQ(info->GetCoClassInfo(), nullptr);
    EXPECT_EQ(info->GetLibraryInfo(), &kTestLib);
    EXPECT_TRUE(info.As<ITypeInfo>());
    EXPECT_FALSE(info.As<IDispatch>());
    // Index 0 is the only one, in line with the count of 1.
    EXPECT_EQ(m_obj->GetTypeInfo(1, LOCALE_USER_DEFAULT, info.ReleaseAndGetAddressOf()), DISP_E_BADINDEX);

    // Built from a class, the view is the other way round: class set, interface null. The library
    // may be null.
    ASSERT_EQ(CreateTypeInfo(&kTestClass, nullptr, info.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(info->GetCoClassInfo(), &kTestClass);
    EXPECT_EQ(info->GetInterfaceInfo(), nullptr);
    // The cast picks the interface overload; a bare nullptr would fit the class one as well.
    EXPECT_EQ(CreateTypeInfo(static_cast<const InterfaceInfo*>(nullptr), nullptr, info.ReleaseAndGetAddressOf()),
              E_INVALIDARG);
}

}  // namespace
