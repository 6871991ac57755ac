// Typing of literals by declared parameter type, and the printed form of values and events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AutomateValues.h"

using namespace automate;

namespace {

// An object to print as <object>.
class StubDispatch : public ComObjectRoot, public IDispatch {
public:
    // The cast fixes which base address goes into the void pointer. The caller will read it as the
    // interface it asked for, so a plain this could point at the wrong base.
    void* GetInterface(REFIID riid)
    {
        return riid == IID_IUnknown || riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
    }
    // This method and the three below refuse every call, so the <object> text expected later
    // cannot depend on asking the object anything.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

ValueToken Bare(const char* text)
{
    return {false, text};
}
ValueToken Quoted(const char* text)
{
    return {true, text};
}

// The declared type goes in as vt and the type of the result is expectedVt. They differ only for
// VT_VARIANT, where the form of the literal picks the type: 7 becomes VT_I4, 7.5 becomes VT_R8 and
// a quoted text becomes VT_BSTR.
struct TypingCase {
    ValueToken token;
    VARTYPE vt;
    bool ok;
    VARTYPE expectedVt = VT_EMPTY;
    const char* expected = "";  // FormatValue of the result, or a part of the error
};

// Literals are not converted between kinds: a quoted "1" is no integer and a bare abc is no
// string. The integer rows sit on both sides of the 32-bit limits, with 2147483647 accepted and
// 2147483648 refused. A boolean may be -1, the numeric value of VARIANT_TRUE, but not 1.
TEST(AutomateValues, LiteralsAreTypedByTheDeclaredType)
{
    const TypingCase cases[] = {
        {Bare("42"), VT_I4, true, VT_I4, "42"},
        {Bare("-2147483648"), VT_I4, true, VT_I4, "-2147483648"},
        {Bare("2147483647"), VT_I4, true, VT_I4, "2147483647"},
        {Bare("2147483648"), VT_I4, false, 0, "does not fit"},
        {Bare("-2147483649"), VT_I4, false, 0, "does not fit"},
        {Bare("1.5"), VT_I4, false, 0, "is not an integer"},
        {Bare("0x10"), VT_I4, false, 0, "is not an integer"},
        {Bare("true"), VT_I4, false, 0, "is not an integer"},
        {Quoted("1"), VT_I4, false, 0, R"("1" is not an integer)"},
        {Bare("23.976"), VT_R8, true, VT_R8, "23.975999999999999"},
        {Bare("-0.5"), VT_R8, true, VT_R8, "-0.5"},
        {Bare("7"), VT_R8, true, VT_R8, "7"},
        {Bare("1e-3"), VT_R8, true, VT_R8, "0.001"},
        {Bare("1e400"), VT_R8, false, 0, "does not fit"},
        {Bare("12,5"), VT_R8, false, 0, "is not a real"},
        {Bare("abc"), VT_R8, false, 0, "is not a real"},
        {Bare("true"), VT_BOOL, true, VT_BOOL, "true"},
        {Bare("-1"), VT_BOOL, true, VT_BOOL, "true"},
        {Bare("false"), VT_BOOL, true, VT_BOOL, "false"},
        {Bare("0"), VT_BOOL, true, VT_BOOL, "false"},
        {Bare("1"), VT_BOOL, false, 0, "is not a boolean"},
        {Bare("yes"), VT_BOOL, false, 0, "is not a boolean"},
        {Quoted("true"), VT_BOOL, false, 0, "is not a boolean"},
        {Quoted(R"(C:\x "y")"), VT_BSTR, true, VT_BSTR, R"("C:\\x \"y\"")"},
        {Quoted(""), VT_BSTR, true, VT_BSTR, R"("")"},
        {Bare("abc"), VT_BSTR, false, 0, "is not a string in double quotes"},
        {Bare("null"), VT_DISPATCH, true, VT_DISPATCH, "null"},
        {Bare("0"), VT_DISPATCH, false, 0, "only null"},
        {Quoted("null"), VT_DISPATCH, false, 0, "only null"},
        {Bare("null"), VT_UNKNOWN, true, VT_UNKNOWN, "null"},
        {Quoted("s"), VT_VARIANT, true, VT_BSTR, R"("s")"},
        {Bare("7"), VT_VARIANT, true, VT_I4, "7"},
        {Bare("7.5"), VT_VARIANT, true, VT_R8, "7.5"},
        {Bare("false"), VT_VARIANT, true, VT_BOOL, "false"},
        {Bare("null"), VT_VARIANT, true, VT_DISPATCH, "null"},
        {Bare("what"), VT_VARIANT, false, 0, "is not a value"},
        {Bare("1"), VT_I2, false, 0, "cannot be given"},
    };
    for (const TypingCase& c : cases) {
        // The type appears as its VARTYPE number, which tells apart rows that give the same
        // literal to different types.
        SCOPED_TRACE((c.token.quoted ? "quoted " : "bare ") + c.token.text + " as " + std::to_string(c.vt));
        VARIANT v;
        std::string error;
        ASSERT_EQ(TypeValue(c.token, c.vt, &v, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(v.vt, c.expectedVt);
            // Reals print with up to 17 significant digits, enough to restore the same double.
            // That is why 23.976 comes back as 23.975999999999999 while -0.5, which is exact in
            // binary, stays short.
            EXPECT_EQ(FormatValue(v), c.expected);
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        }
    }
}

TEST(AutomateValues, ValuesPrintAsTheHostShowsThem)
{
    // Declared before the table, so it is destroyed after it and the object row never holds a dead
    // pointer.
    ComPtr<StubDispatch> object;
    StubDispatch* raw = nullptr;
    ASSERT_EQ(ComObject<StubDispatch>::Create(&raw), S_OK);
    object.Attach(raw);

    // The by-reference rows hold the addresses of these locals, so the locals must outlive the
    // table and keep their values until the loop has run.
    int32_t n = -7;
    double d = 0.1;
    VARIANT_BOOL b = VARIANT_TRUE;
    BSTR s = BSTR::FromUtf8(R"(q"\)");
    IDispatch* none = nullptr;
    VARIANT inner = VARIANT::I4(5);
    VARIANT refToVariant;
    // A variant that points to another variant. The printed form has to follow the pointer and
    // show the inner value, 5, not the reference.
    refToVariant.vt = VT_BYREF | VT_VARIANT;
    refToVariant.pvarVal = &inner;
    VARIANT real4;
    // Widening the float to double exposes its rounding, so 23.976f prints as 23.97599983215332,
    // the same as the R8 row that is cast through float.
    real4.vt = VT_R4;
    real4.fltVal = 23.976f;

    // The lowest integer is written as -2147483647 - 1 because 2147483648 alone does not fit an
    // int before the minus is applied. A default BSTR prints as an empty string in quotes, not as
    // null or empty.
    const std::pair<VARIANT, const char*> cases[] = {
        {VARIANT::I4(0), "0"},
        {VARIANT::I4(-2147483647 - 1), "-2147483648"},
        {VARIANT::R8(static_cast<float>(23.976)), "23.97599983215332"},
        {VARIANT::R8(0.0), "0"},
        {VARIANT::R8(1e21), "1e+21"},
        {VARIANT::R8(0.1), "0.10000000000000001"},
        {real4, "23.97599983215332"},
        {VARIANT::Bool(true), "true"},
        {VARIANT::Bool(false), "false"},
        {VARIANT::Str(BSTR()), R"("")"},
        {VARIANT::Str(std::string_view(R"(a"b\c)")), R"("a\"b\\c")"},
        {VARIANT::Str(std::string_view("caf\xC3\xA9")), "\"caf\xC3\xA9\""},
        {VARIANT::Dispatch(nullptr), "null"},
        {VARIANT::Dispatch(object.Get()), "<object>"},
        {VARIANT::ByRef(&n), "-7"},
        {VARIANT::ByRef(&d), "0.10000000000000001"},
        {VARIANT::ByRef(&b), "true"},
        {VARIANT::ByRef(&s), R"("q\"\\")"},
        {VARIANT::ByRef(&none), "null"},
        {refToVariant, "5"},
        {VARIANT(), "empty"},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(FormatValue(value), expected);
    }
}

TEST(AutomateValues, EventsShowTheirArgumentsInDeclarationOrder)
{
    // The parameters are listed in declaration order, number first and message second, which is
    // the order the printed event must follow.
    const DispMember error{
        3, "Error", DispKind::Method, VT_EMPTY, {{"ErrorNumber", VT_I4}, {"ErrorMessage", VT_BSTR}}, "Methode Error"};
    const DispMember complete{2, "Complete", DispKind::Method, VT_EMPTY, {}, "Methode Complete"};

    // COM passes the arguments last first.
    VARIANT reversed[] = {VARIANT::Str(std::string_view("Cannot render")), VARIANT::I4(-2147467259)};
    // Index 0 holds the last declared parameter, so printing runs from cArgs - 1 down to 0. The
    // number -2147467259 is 0x80004005 read as a signed value.
    DISPPARAMS params;
    params.rgvarg = reversed;
    params.cArgs = 2;
    EXPECT_EQ(FormatEvent(&error, 3, &params), R"(event Error(-2147467259, "Cannot render"))");

    // An event without arguments may come with an empty DISPPARAMS or with no pointer at all, and
    // both print the same empty parentheses.
    DISPPARAMS none;
    EXPECT_EQ(FormatEvent(&complete, 2, &none), "event Complete()");
    EXPECT_EQ(FormatEvent(&complete, 2, nullptr), "event Complete()");

    VARIANT one[] = {VARIANT::Bool(true)};
    DISPPARAMS single;
    single.rgvarg = one;
    single.cArgs = 1;
    // With no member description the dispatch id stands in for the name, so an undeclared event
    // still shows up with its arguments.
    EXPECT_EQ(FormatEvent(nullptr, 42, &single), "event 42(true)");
}

// Bytes become two lowercase digits each, in stored order and with no separator. Status codes are
// padded to eight digits, so S_OK prints as 0x00000000.
TEST(AutomateValues, HexAndStatusCodes)
{
    EXPECT_EQ(HexBytes({}), "");
    EXPECT_EQ(HexBytes({0x00, 0x03, 0x00, 0x00, 0x4f, 0x03, 0xab, 0xff}), "000300004f03abff");
    EXPECT_EQ(FormatHresult(E_FAIL), "0x80004005");
    EXPECT_EQ(FormatHresult(S_OK), "0x00000000");
    EXPECT_EQ(FormatHresult(DISP_E_MEMBERNOTFOUND), "0x80020003");
}

}  // namespace
