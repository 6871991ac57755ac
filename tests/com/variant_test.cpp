// VARIANT ownership (strings copied, objects counted, by-reference forms owning nothing)
// and the automation coercions.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "com/variant.h"
#include "com_test_util.h"

namespace {

TEST(Variant, ObjectReferenceCounts)
{
    // A local object whose count starts at 0 and may return to 0 and rise again, so it must
    // outlive the VARIANTs; the inner block ensures that.
    CountedDispatch obj;
    {
        VARIANT a = VARIANT::Dispatch(&obj);
        EXPECT_EQ(obj.References(), 1u);
        VARIANT b = a;
        EXPECT_EQ(obj.References(), 2u);
        // A move hands over the reference without touching the count and leaves the source
        // VT_EMPTY, so its destructor has nothing to release.
        VARIANT c = std::move(b);
        EXPECT_EQ(obj.References(), 2u);
        EXPECT_EQ(b.vt, VT_EMPTY);
        c = a;  // same object again: one released, one added
        EXPECT_EQ(obj.References(), 2u);
        // Assigning a number must first release the object held before; only a still refers to it
        // afterwards.
        c = VARIANT::I4(1);
        EXPECT_EQ(obj.References(), 1u);
        a = a;  // self-assignment keeps the reference
        EXPECT_EQ(obj.References(), 1u);
        // VT_UNKNOWN owns a reference just as VT_DISPATCH does, and VariantClear gives it back.
        VARIANT u = VARIANT::Unknown(&obj);
        EXPECT_EQ(obj.References(), 2u);
        EXPECT_EQ(VariantClear(&u), S_OK);
        EXPECT_EQ(obj.References(), 1u);
        VARIANT d;
        EXPECT_EQ(VariantCopy(&d, &a), S_OK);
        EXPECT_EQ(obj.References(), 2u);
        VariantInit(&d);  // starting afresh releases what was held
        EXPECT_EQ(obj.References(), 1u);
        a.Clear();
        EXPECT_EQ(obj.References(), 0u);
        EXPECT_EQ(a.vt, VT_EMPTY);
        // Left uncleared on purpose, so that the count of 0 after the block depends on the
        // destructor.
        VARIANT last = VARIANT::Dispatch(&obj);
    }
    EXPECT_EQ(obj.References(), 0u);
}

TEST(Variant, ByReferenceOwnsNothing)
{
    CountedDispatch obj;
    // A raw pointer that adds no reference, so a count other than 0 at the end could come only
    // from the VARIANTs.
    IDispatch* held = &obj;
    BSTR text(u"kept");
    {
        VARIANT r = VARIANT::ByRef(&held);
        // Copying a by-reference VARIANT copies the address, so both point at the caller's
        // variable and neither adds a reference.
        VARIANT copy = r;
        EXPECT_EQ(copy.vt, VT_BYREF | VT_DISPATCH);
        EXPECT_EQ(copy.ppdispVal, &held);
        VARIANT s = VARIANT::ByRef(&text);
        VARIANT s2 = s;
        EXPECT_EQ(s2.pbstrVal, &text);
    }
    EXPECT_EQ(obj.References(), 0u);
    // Destroying s and s2 must not free or clear the caller's string.
    EXPECT_EQ(text, BSTR(u"kept"));
}

TEST(Variant, StringsCopyWithTheirNullState)
{
    // A null BSTR and an empty one are different values, and both copies and moves have to
    // preserve which one it was.
    VARIANT null = VARIANT::Str(BSTR());
    VARIANT empty = VARIANT::Str(BSTR(u""));
    VARIANT copyNull = null, copyEmpty = empty;
    EXPECT_EQ(Describe(copyNull), "BSTR:null");
    EXPECT_EQ(Describe(copyEmpty), "BSTR:\"\"");
    VARIANT moved = std::move(copyEmpty);
    EXPECT_EQ(Describe(moved), "BSTR:\"\"");
    // The moved-from VARIANT loses its tag and its string, so nothing is left to be freed twice.
    EXPECT_EQ(copyEmpty.vt, VT_EMPTY);
    EXPECT_TRUE(copyEmpty.bstrVal.IsNull());
    // The bytes C3 A9 are one accented letter in UTF-8. Clearing the source before looking at the
    // copy proves that the copy has its own text.
    VARIANT s = VARIANT::Str("h\xC3\xA9");
    VARIANT t = s;
    s.Clear();
    EXPECT_EQ(Describe(t), "BSTR:\"h\xC3\xA9\"");
}

TEST(Variant, TypedFactories)
{
    EXPECT_EQ(Describe(VARIANT::I4(-7)), "I4:-7");
    EXPECT_EQ(Describe(VARIANT::R8(2.5)), "R8:2.5");
    // Automation's true is -1, all bits set, not 1.
    EXPECT_EQ(Describe(VARIANT::Bool(true)), "BOOL:-1");
    EXPECT_EQ(Describe(VARIANT::Bool(false)), "BOOL:0");
    EXPECT_EQ(Describe(VARIANT::Dispatch(nullptr)), "DISPATCH:null");
    int32_t i = 0;
    double d = 0;
    VARIANT_BOOL b = 0;
    // The pointer's type alone selects the tag, so passing a pointer to a different integer type
    // changes what the VARIANT claims to refer to.
    EXPECT_EQ(VARIANT::ByRef(&i).vt, VT_BYREF | VT_I4);
    EXPECT_EQ(VARIANT::ByRef(&d).vt, VT_BYREF | VT_R8);
    EXPECT_EQ(VARIANT::ByRef(&b).vt, VT_BYREF | VT_BOOL);
}

// Builds integer types by writing the widest member. Narrower types rely on sharing its storage: a
// VT_UI4 reads back the low 32 bits, which is enough for 4000000000.
VARIANT Typed(VARTYPE vt, int64_t bits)
{
    VARIANT v;
    v.vt = vt;
    v.llVal = bits;
    return v;
}

// Keeps the value in single precision, so the table can show what widening does: 23.976f becomes
// 23.97599983215332 as R8 but prints as 23.976 when turned into a string directly.
VARIANT R4(float f)
{
    VARIANT v;
    v.vt = VT_R4;
    v.fltVal = f;
    return v;
}

// Runs each row through VariantChangeType and checks the code, the resulting value and, at the
// end, the object's reference count. Text must be a complete decimal number apart from surrounding
// blanks: "  12 " passes, while "12abc", "0x10" and "inf" are mismatches. An empty string is a
// mismatch too, whereas a VT_EMPTY value converts to 0.
TEST(VariantChangeType, Table)
{
    CountedDispatch obj;
    struct Case {
        VARIANT from;
        VARTYPE to;
        HRESULT hr;
        const char* result;  // Describe() of the result when hr is S_OK
    };
    // VT_NULL is not VT_EMPTY: it refuses to become a number instead of giving 0.
    VARIANT nullVariant;
    nullVariant.vt = VT_NULL;
    // Range checks sit at the exact edge: 2147483647.0 fits an I4, 2147483648.0 does not, and
    // 9.3e18 is above the I8 limit of about 9.22e18. Rounding to even gives 2 for 2.5 and 4 for
    // 3.5, also when the number comes from text. Booleans test for nonzero without rounding, so
    // 0.25 is true. The text 9223372036854775807 must be parsed as an integer, since a double
    // would round it up to 2^63 and overflow.
    const Case cases[] = {
        // numbers among each other; reals round half to even
        {VARIANT::I4(5), VT_R8, S_OK, "R8:5"},
        {VARIANT::R8(2.5), VT_I4, S_OK, "I4:2"},
        {VARIANT::R8(3.5), VT_I4, S_OK, "I4:4"},
        {VARIANT::R8(-2.5), VT_I4, S_OK, "I4:-2"},
        {VARIANT::R8(2.6), VT_I2, S_OK, "I2:3"},
        {VARIANT::R8(3e9), VT_I4, DISP_E_OVERFLOW, nullptr},
        {VARIANT::R8(3e9), VT_UI4, S_OK, "UI4:3000000000"},
        {VARIANT::R8(3e9), VT_I8, S_OK, "I8:3000000000"},
        {VARIANT::R8(9.3e18), VT_I8, DISP_E_OVERFLOW, nullptr},
        {VARIANT::R8(2147483647.0), VT_I4, S_OK, "I4:2147483647"},
        {VARIANT::R8(2147483648.0), VT_I4, DISP_E_OVERFLOW, nullptr},
        {VARIANT::I4(-1), VT_UI4, DISP_E_OVERFLOW, nullptr},
        {VARIANT::I4(70000), VT_I2, DISP_E_OVERFLOW, nullptr},
        {VARIANT::I4(-32768), VT_I2, S_OK, "I2:-32768"},
        {Typed(VT_UI4, 4000000000), VT_I4, DISP_E_OVERFLOW, nullptr},
        {Typed(VT_UI4, 4000000000), VT_I8, S_OK, "I8:4000000000"},
        {Typed(VT_I8, int64_t(1) << 40), VT_I4, DISP_E_OVERFLOW, nullptr},
        {VARIANT::R8(1e300), VT_R4, DISP_E_OVERFLOW, nullptr},
        {VARIANT::R8(23.976), VT_R4, S_OK, "R4:23.976"},
        {R4(23.976f), VT_R8, S_OK, "R8:23.97599983215332"},
        // booleans are -1 / 0
        {VARIANT::Bool(true), VT_I4, S_OK, "I4:-1"},
        {VARIANT::Bool(false), VT_R8, S_OK, "R8:0"},
        {VARIANT::I4(5), VT_BOOL, S_OK, "BOOL:-1"},
        {VARIANT::I4(0), VT_BOOL, S_OK, "BOOL:0"},
        {VARIANT::R8(0.25), VT_BOOL, S_OK, "BOOL:-1"},
        // strings, parsed in the C locale
        {VARIANT::Str("True"), VT_BOOL, S_OK, "BOOL:-1"},
        {VARIANT::Str(" false "), VT_BOOL, S_OK, "BOOL:0"},
        {VARIANT::Str("0"), VT_BOOL, S_OK, "BOOL:0"},
        {VARIANT::Str("-3"), VT_BOOL, S_OK, "BOOL:-1"},
        {VARIANT::Str("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, nullptr},
        {VARIANT::Str("  12 "), VT_I4, S_OK, "I4:12"},
        {VARIANT::Str("+12"), VT_I4, S_OK, "I4:12"},
        {VARIANT::Str("-12"), VT_I2, S_OK, "I2:-12"},
        {VARIANT::Str("2.5"), VT_I4, S_OK, "I4:2"},
        {VARIANT::Str("1e3"), VT_I4, S_OK, "I4:1000"},
        {VARIANT::Str("1.5"), VT_R8, S_OK, "R8:1.5"},
        {VARIANT::Str(".5"), VT_R8, S_OK, "R8:0.5"},
        {VARIANT::Str("9223372036854775807"), VT_I8, S_OK, "I8:9223372036854775807"},
        {VARIANT::Str("-9223372036854775808"), VT_I8, S_OK, "I8:-9223372036854775808"},
        {VARIANT::Str("9223372036854775808"), VT_I8, DISP_E_OVERFLOW, nullptr},
        {VARIANT::Str("99999999999"), VT_I4, DISP_E_OVERFLOW, nullptr},
        {VARIANT::Str("1e999"), VT_R8, DISP_E_OVERFLOW, nullptr},
        {VARIANT::Str("1,5"), VT_R8, DISP_E_TYPEMISMATCH, nullptr},
        {VARIANT::Str("0x10"), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {VARIANT::Str("inf"), VT_R8, DISP_E_TYPEMISMATCH, nullptr},
        {VARIANT::Str("12abc"), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {VARIANT::Str("-"), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {VARIANT::Str(""), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {VARIANT::Str(BSTR()), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        // to strings
        {VARIANT::I4(-42), VT_BSTR, S_OK, "BSTR:\"-42\""},
        {VARIANT::R8(0.1), VT_BSTR, S_OK, "BSTR:\"0.1\""},
        {VARIANT::R8(1e20), VT_BSTR, S_OK, "BSTR:\"1E+20\""},
        {R4(23.976f), VT_BSTR, S_OK, "BSTR:\"23.976\""},
        {VARIANT::Bool(true), VT_BSTR, S_OK, "BSTR:\"True\""},
        {VARIANT::Bool(false), VT_BSTR, S_OK, "BSTR:\"False\""},
        {VARIANT::Str(BSTR()), VT_BSTR, S_OK, "BSTR:null"},
        {VARIANT(), VT_BSTR, S_OK, "BSTR:\"\""},
        // empty and null
        {VARIANT(), VT_I4, S_OK, "I4:0"},
        {VARIANT(), VT_BOOL, S_OK, "BOOL:0"},
        {VARIANT(), VT_DISPATCH, S_OK, "DISPATCH:null"},
        {VARIANT::I4(3), VT_EMPTY, S_OK, "EMPTY"},
        {nullVariant, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        // objects
        {VARIANT::Dispatch(&obj), VT_UNKNOWN, S_OK, "UNKNOWN:obj"},
        {VARIANT::Unknown(&obj), VT_DISPATCH, S_OK, "DISPATCH:obj"},
        {VARIANT::Dispatch(&obj), VT_I4, DISP_E_TYPEMISMATCH, nullptr},
        {VARIANT::I4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, nullptr},
        {VARIANT::Str("x"), VT_UNKNOWN, DISP_E_TYPEMISMATCH, nullptr},
        // targets that are no value type
        {VARIANT::I4(1), VT_VARIANT, DISP_E_BADVARTYPE, nullptr},
        {VARIANT::I4(1), VT_BYREF | VT_I4, DISP_E_BADVARTYPE, nullptr},
    };
    // Taken after the table is built, because the three rows made from obj hold references of
    // their own for as long as the table lives.
    const ULONG baseline = obj.References();
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.from) + " -> vt " + std::to_string(c.to));
        // The destination starts with an owned string, so success has to replace it and failure
        // has to leave it as it was.
        VARIANT out = VARIANT::Str("untouched");
        EXPECT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.hr);
        // A null result marks a failing row, for which the original string is expected back.
        EXPECT_EQ(Describe(out), c.result ? c.result : "BSTR:\"untouched\"");
    }
    EXPECT_EQ(obj.References(), baseline);  // every conversion released what it made
}

TEST(VariantChangeType, ReadsThroughReferences)
{
    int32_t i = 7;
    BSTR s(u"41");
    VARIANT inner = VARIANT::Str("5");
    // A reference to another VARIANT, which is followed to its string "5" before the conversion to
    // 5.
    VARIANT viaVariant;
    viaVariant.vt = VT_BYREF | VT_VARIANT;
    viaVariant.pvarVal = &inner;
    // The tag promises a reference but no address is ever set. The conversion must answer
    // E_INVALIDARG and not read through it.
    VARIANT dangling;
    dangling.vt = VT_BYREF | VT_I4;
    struct Case {
        VARIANT from;
        VARTYPE to;
        HRESULT hr;
        const char* result;
    };
    // Asking for VT_I4 from a reference to an I4 still yields a plain value, so a matching base
    // type is no reason to skip the dereference.
    const Case cases[] = {
        {VARIANT::ByRef(&i), VT_R8, S_OK, "R8:7"},  {VARIANT::ByRef(&i), VT_I4, S_OK, "I4:7"},
        {VARIANT::ByRef(&s), VT_I4, S_OK, "I4:41"}, {viaVariant, VT_I4, S_OK, "I4:5"},
        {dangling, VT_I4, E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        VARIANT out;
        EXPECT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.hr);
        if (c.result) {
            EXPECT_EQ(Describe(out), c.result);
        }
    }
    // Conversion only reads through the reference; the caller's variables keep their values and
    // types.
    EXPECT_EQ(i, 7);
    EXPECT_EQ(s, BSTR(u"41"));
}

TEST(VariantChangeType, InPlaceAndFailureLeavesDestination)
{
    VARIANT v = VARIANT::Str("17");
    // Source and destination are the same VARIANT, so the number has to be worked out before the
    // string is released.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(Describe(v), "I4:17");
    VARIANT w = VARIANT::Str("seventeen");
    // In place, a failure must also keep the source, because it is the only copy of the text.
    EXPECT_EQ(VariantChangeType(&w, &w, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Describe(w), "BSTR:\"seventeen\"");
    EXPECT_EQ(VariantChangeType(nullptr, &w, 0, VT_I4), E_INVALIDARG);
}

TEST(VariantChangeType, IgnoresTheProcessLocale)
{
    const char* const commaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    // A failed setlocale returns null and changes nothing, so the loop stops with the first
    // available locale already active.
    for (const char* name : commaLocales)
        if ((found = std::setlocale(LC_ALL, name))) break;
    // Skipping here needs no restore, since no attempt took effect.
    if (!found) GTEST_SKIP() << "no locale with a decimal comma installed";
    VARIANT r, s;
    const VARIANT half = VARIANT::R8(1.5), text = VARIANT::Str("1.5");
    // Both conversions run under the comma locale, but their results are only stored. The checks
    // wait until the old locale is back, so no assertion or Describe call runs under the changed
    // one.
    const HRESULT toText = VariantChangeType(&s, &half, 0, VT_BSTR);
    const HRESULT toReal = VariantChangeType(&r, &text, 0, VT_R8);
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(toText, S_OK);
    // Formatting that followed the locale would give "1,5", and parsing that followed it would not
    // accept the point in "1.5".
    EXPECT_EQ(Describe(s), "BSTR:\"1.5\"");
    EXPECT_EQ(toReal, S_OK);
    EXPECT_EQ(Describe(r), "R8:1.5");
}

}  // namespace
