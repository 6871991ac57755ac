// GUID text forms and the UTF-8 / UTF-16 conversions of automation strings.
#include <gtest/gtest.h>

#include "com/bstr.h"
#include "com/types.h"

namespace {

// Checks that class ids and automation strings keep their meaning as they pass between text forms.
// A GUID built at compile time is the expected value for the runtime parser, the formatter and the
// wide-character calls. Two tables then run the UTF-8 and UTF-16 conversions in either direction,
// where bytes that do not decode travel as lone low surrogates, so that decoding and encoding
// again restores the original text. The last test separates a null BSTR from an empty one.
constexpr GUID kRiffwright = MakeGuid("{308D7795-5F17-4452-83C3-8E10492ABE22}");

TEST(Guid, LiteralFieldsAreBigEndianText)
{
    // The first three fields hold the numeric value of their text groups. Data4 takes the last two
    // groups as eight bytes in reading order, so 83C3-8E10492ABE22 starts with 0x83 and ends with
    // 0x22.
    EXPECT_EQ(kRiffwright.Data1, 0x308D7795u);
    EXPECT_EQ(kRiffwright.Data2, 0x5F17);
    EXPECT_EQ(kRiffwright.Data3, 0x4452);
    EXPECT_EQ(kRiffwright.Data4[0], 0x83);
    EXPECT_EQ(kRiffwright.Data4[7], 0x22);
}

TEST(Guid, ParseAndFormat)
{
    struct Case {
        const char* text;
        bool ok;
        const char* formatted;
    };
    // Braces come as a pair or not at all, either letter case is read, and the output has braces
    // and capitals. Each refused row breaks one rule, such as a shifted hyphen, a digit too many,
    // a leading space, or a plus sign that a general number parser would accept.
    const Case cases[] = {
        {"{308D7795-5F17-4452-83C3-8E10492ABE22}", true, "{308D7795-5F17-4452-83C3-8E10492ABE22}"},
        {"{308d7795-5f17-4452-83c3-8e10492abe22}", true, "{308D7795-5F17-4452-83C3-8E10492ABE22}"},
        {"308D7795-5F17-4452-83C3-8E10492ABE22", true, "{308D7795-5F17-4452-83C3-8E10492ABE22}"},
        {"{00000000-0000-0000-0000-000000000000}", true, "{00000000-0000-0000-0000-000000000000}"},
        {"{308D7795-5F17-4452-83C3-8E10492ABE22", false, nullptr},
        {"308D7795-5F17-4452-83C3-8E10492ABE22}", false, nullptr},
        {"(308D7795-5F17-4452-83C3-8E10492ABE22)", false, nullptr},
        {"{308D77955-F17-4452-83C3-8E10492ABE22}", false, nullptr},
        {"{308D7795-5F17-4452-83C3-8E10492ABE2G}", false, nullptr},
        {"{308D7795-5F17-4452-83C38E10492ABE22}", false, nullptr},
        {"{308D7795-5F17-4452-83C3-8E10492ABE223}", false, nullptr},
        {" {308D7795-5F17-4452-83C3-8E10492ABE22}", false, nullptr},
        {"{+08D7795-5F17-4452-83C3-8E10492ABE22}", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from a non-zero id makes the all-zero row prove that the parser really writes
        // its result.
        GUID g = kRiffwright;
        ASSERT_EQ(GuidFromString(c.text, &g), c.ok);
        if (c.ok) {
            EXPECT_EQ(GuidToString(g), c.formatted);
            GUID back;
            ASSERT_TRUE(GuidFromString(GuidToString(g), &back));
            EXPECT_EQ(back, g);
        }
    }
    EXPECT_FALSE(GuidFromString("{308D7795-5F17-4452-83C3-8E10492ABE22}", nullptr));
}

TEST(Guid, WindowsNamedForms)
{
    CLSID c;
    EXPECT_EQ(CLSIDFromString(u"{308D7795-5F17-4452-83C3-8E10492ABE22}", &c), S_OK);
    EXPECT_EQ(c, kRiffwright);
    // Without braces the text would be a ProgID, not a class id.
    EXPECT_EQ(CLSIDFromString(u"308D7795-5F17-4452-83C3-8E10492ABE22", &c), CO_E_CLASSSTRING);
    // The variable held kRiffwright from the successful call, so this shows that a refused text
    // resets the output instead of leaving the old id.
    EXPECT_EQ(c, GUID_NULL);
    EXPECT_EQ(CLSIDFromString(u"{308D7795-5F17-4452-83C3-8E10492ABE2\u00E9}", &c), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(u"Riffwright.RiffwrightObj", &c), CO_E_CLASSSTRING);
    // Null text counts as success and means GUID_NULL, whereas a null destination is an invalid
    // argument.
    EXPECT_EQ(CLSIDFromString(nullptr, &c), S_OK);
    EXPECT_EQ(c, GUID_NULL);
    EXPECT_EQ(CLSIDFromString(u"{308D7795-5F17-4452-83C3-8E10492ABE22}", nullptr), E_INVALIDARG);

    // 32 digits, 4 hyphens and 2 braces make 38 characters, and the terminator makes 39. The
    // return value counts the terminator, and a buffer one short yields 0.
    char16_t buffer[39];
    EXPECT_EQ(StringFromGUID2(kRiffwright, buffer, 39), 39);
    EXPECT_EQ(std::u16string(buffer), u"{308D7795-5F17-4452-83C3-8E10492ABE22}");
    EXPECT_EQ(StringFromGUID2(kRiffwright, buffer, 38), 0);
}

TEST(Utf, Utf8ToUtf16)
{
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // An escaped byte becomes 0xDC00 plus its value, so 0x80 turns into 0xDC80 and 0xFF into
    // 0xDCFF. A refused sequence is escaped byte by byte, not as a unit. The literals around "A"
    // are split because the compiler would otherwise read that letter as one more hex digit.
    const Case cases[] = {
        {"ascii", "abc", u"abc"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"four bytes to a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"embedded nul kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        // Bytes that are not UTF-8 come through escaped, one lone surrogate each.
        {"stray continuation", "a\x80z", u"a\xDC80z"},
        {"invalid lead", "\xFF", u"\xDCFF"},
        {"truncated at the end", "ab\xE2\x82", u"ab\xDCE2\xDC82"},
        {"truncated before ascii",
         "\xE2\x82"
         "A",
         u"\xDCE2\xDC82"
         u"A"},
        {"overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(Utf, Utf16ToUtf8)
{
    struct Case {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    };
    // The escapes 0xDC80 and 0xDCFF turn back into single bytes. Other unpaired surrogates, 0xDC00
    // among them, become U+FFFD, which is EF BF BD in UTF-8.
    const Case cases[] = {
        {"bmp", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", std::u16string{0xD800, u'a'},
         "\xEF\xBF\xBD"
         "a"},
        {"lone low surrogate", std::u16string{0xDC00}, "\xEF\xBF\xBD"},
        {"high surrogate at the end", std::u16string{u'a', 0xDBFF}, "a\xEF\xBF\xBD"},
        {"escaped byte", std::u16string{u'a', 0xDCFF, 0xDC80}, "a\xFF\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
    // A file name that is not UTF-8 comes back byte for byte.
    const std::string name("/clips/\xff\xfe-\xe9t\xe9-\xC3\xA9-\xE2\x82.wmv");
    // The name mixes stray bytes, a valid two-byte character and a three-byte sequence cut short,
    // so escaped and ordinary decoding must work side by side.
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(name)), name);
}

TEST(Bstr, NullIsNotEmpty)
{
    EXPECT_TRUE(BSTR().IsNull());
    EXPECT_FALSE(BSTR::FromUtf8("").IsNull());
    EXPECT_FALSE(BSTR(u"").IsNull());
    EXPECT_TRUE(BSTR(static_cast<const char16_t*>(nullptr)).IsNull());
    // The two compare unequal even though a null string also converts to empty UTF-8 text, so code
    // that needs the difference must ask IsNull() before converting.
    EXPECT_FALSE(BSTR() == BSTR(u""));
    EXPECT_EQ(BSTR::FromUtf8("D:/clips/holiday \xC3\xA9.wmv").ToUtf8(), "D:/clips/holiday \xC3\xA9.wmv");
    EXPECT_EQ(BSTR().ToUtf8(), "");
}

}  // namespace
