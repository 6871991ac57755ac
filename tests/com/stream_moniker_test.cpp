// Memory streams and storages, bind contexts, display-name parsing and property bags.
#include <gtest/gtest.h>

#include <string>

#include "com/moniker.h"
#include "com/stream.h"
#include "com_test_util.h"

namespace {

// A failed creation is recorded with EXPECT, because ASSERT needs a function returning void; the
// caller still gets whatever pointer was stored.
ComPtr<IStream> NewStream(std::vector<uint8_t> initial = {})
{
    ComPtr<IStream> s;
    EXPECT_EQ(CreateMemoryStream(s.ReleaseAndGetAddressOf(), std::move(initial)), S_OK);
    return s;
}

// Checks the HRESULT and trims the buffer to the count Read reported, so a short read shows up as
// a shorter string. The odd starting count makes a Read that forgets to store it fail the
// comparison.
std::string ReadText(IStream* s, ULONG cb, HRESULT expected)
{
    std::string buffer(cb, '\0');
    ULONG got = 12345;
    EXPECT_EQ(s->Read(buffer.data(), cb, &got), expected);
    buffer.resize(got);
    return buffer;
}

TEST(MemoryStream, ReadWriteSeek)
{
    ComPtr<IStream> s = NewStream();
    ULONG written = 0;
    ASSERT_EQ(s->Write("hello", 5, &written), S_OK);
    EXPECT_EQ(written, 5u);
    ULONGLONG pos = 99;
    EXPECT_EQ(s->Seek(0, STREAM_SEEK_SET, &pos), S_OK);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(ReadText(s.Get(), 3, S_OK), "hel");
    EXPECT_EQ(ReadText(s.Get(), 10, S_FALSE), "lo");  // short read
    EXPECT_EQ(ReadText(s.Get(), 1, S_FALSE), "");

    // The stream holds 5 bytes, so the offsets resolve to 5 - 2 = 3 and then 3 - 1 = 2, where the
    // first "l" sits.
    EXPECT_EQ(s->Seek(-2, STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(s->Seek(-1, STREAM_SEEK_CUR, &pos), S_OK);
    EXPECT_EQ(pos, 2u);
    EXPECT_EQ(ReadText(s.Get(), 1, S_OK), "l");
    // The one-byte read moved the position back to 3, so -4 would land at -1, before the start.
    EXPECT_EQ(s->Seek(-4, STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
    // 7 is none of the three seek origins.
    EXPECT_EQ(s->Seek(0, 7, &pos), STG_E_INVALIDFUNCTION);

    // Writing past the end leaves a gap of zeros.
    EXPECT_EQ(s->Seek(7, STREAM_SEEK_SET, nullptr), S_OK);
    // The byte goes to offset 7 of a 5-byte stream, so the size becomes 8 and offsets 5 and 6 read
    // as zero.
    EXPECT_EQ(s->Write("!", 1, nullptr), S_OK);
    // The position is 8 at this point, yet the whole content comes back, so the helper does not
    // depend on where the stream stands.
    EXPECT_EQ(ReadWholeStream(s.Get()), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', 0, 0, '!'}));
    EXPECT_EQ(ReadText(s.Get(), 1, S_FALSE), "");  // left at the end

    // Shrinking leaves the old position beyond the new end; the next whole read must still find
    // the two remaining bytes.
    EXPECT_EQ(s->SetSize(2), S_OK);
    EXPECT_EQ(ReadWholeStream(s.Get()), (std::vector<uint8_t>{'h', 'e'}));
}

TEST(MemoryStream, StartsWithItsInitialBytes)
{
    ComPtr<IStream> s = NewStream({0x00, 0x03, 0x00, 0x00});
    uint32_t version = 0;
    EXPECT_EQ(s->Read(&version, 4, nullptr), S_OK);
    // The second byte is worth 0x03 * 256 when the four bytes are read as a little-endian integer,
    // which the host must be for this to hold.
    EXPECT_EQ(version, 0x0300u);
    EXPECT_TRUE(ReadWholeStream(nullptr).empty());
}

TEST(MemoryStorage, NamedStreams)
{
    ComPtr<IStorage> storage;
    ASSERT_EQ(CreateMemoryStorage(storage.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IStream> s;
    // Opening never creates: the name has to go through CreateStream first.
    EXPECT_EQ(storage->OpenStream(u"Contents", s.ReleaseAndGetAddressOf()), STG_E_FILENOTFOUND);
    ASSERT_EQ(storage->CreateStream(u"Contents", s.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(s->Write("twelve bytes", 12, nullptr), S_OK);
    ComPtr<IStream> reader;
    // Stream names ignore case. The writer is still open at offset 12 while this second stream
    // reads from 0.
    ASSERT_EQ(storage->OpenStream(u"CONTENTS", reader.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ReadText(reader.Get(), 12, S_OK), "twelve bytes");  // its own position, from the start
    // Creating over an existing name succeeds and drops the old content, so the reader has to be
    // opened again to see the new stream.
    ASSERT_EQ(storage->CreateStream(u"Contents", s.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(storage->OpenStream(u"Contents", reader.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(ReadWholeStream(reader.Get()).empty());  // created afresh
    EXPECT_EQ(storage->OpenStream(u"Other", reader.ReleaseAndGetAddressOf()), STG_E_FILENOTFOUND);
}

// Claims 8 characters whatever the name is and produces no moniker, so the eaten count alone tells
// the test which parser ran.
HRESULT ParseDevice(IBindCtx*, const std::u16string&, ULONG* eaten, IMoniker**)
{
    *eaten = 8;
    return S_OK;
}
// Claims the whole name, which sets it apart from the fixed 8 of ParseDevice.
HRESULT ParseCompressionManager(IBindCtx*, const std::u16string& name, ULONG* eaten, IMoniker**)
{
    *eaten = static_cast<ULONG>(name.size());
    return S_OK;
}

TEST(Monikers, LongestPrefixWins)
{
    // Registration takes no bind context and so is not tied to one; the test has to remove both
    // parsers itself before it ends.
    RegisterMonikerParser(u"@test-device:", ParseDevice);
    RegisterMonikerParser(u"@test-device:cm:", ParseCompressionManager);
    ComPtr<IBindCtx> ctx;
    ASSERT_EQ(CreateBindCtx(0, ctx.ReleaseAndGetAddressOf()), S_OK);
    struct Case {
        const char16_t* name;
        HRESULT hr;
        ULONG eaten;
    };
    // The first name is 16 prefix characters, 38 for the braced GUID and 5 for the tail, 59 in
    // all. The "sw" name matches only the shorter prefix and gets 8. "@test-devic" is one letter
    // short of the device name, so no parser matches.
    const Case cases[] = {
        {u"@test-device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\divx", S_OK, 59},
        {u"@TEST-DEVICE:CM:x", S_OK, 17},
        {u"@test-device:sw:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DV Video Encoder", S_OK, 8},
        {u"@test-devic", MK_E_SYNTAX, 0},
        {u"", MK_E_SYNTAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        // Starts at a value no row expects, so a failed parse must actively write 0.
        ULONG eaten = 99;
        ComPtr<IMoniker> m;
        EXPECT_EQ(MkParseDisplayName(ctx.Get(), c.name, &eaten, m.ReleaseAndGetAddressOf()), c.hr);
        EXPECT_EQ(eaten, c.eaten);
    }
    // A null parser unregisters the prefix. The same kind of name then falls back to the shorter
    // prefix and reports 8 instead of its full 17.
    RegisterMonikerParser(u"@test-device:cm:", nullptr);
    ULONG eaten = 0;
    ComPtr<IMoniker> m;
    EXPECT_EQ(MkParseDisplayName(ctx.Get(), u"@test-device:cm:x", &eaten, m.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(eaten, 8u);
    RegisterMonikerParser(u"@test-device:", nullptr);
    EXPECT_EQ(MkParseDisplayName(ctx.Get(), u"@test-device:cm:x", &eaten, m.ReleaseAndGetAddressOf()), MK_E_SYNTAX);
}

TEST(Monikers, BindContextHoldsObjectParameters)
{
    ComPtr<IBindCtx> ctx;
    // The first argument must be 0.
    EXPECT_EQ(CreateBindCtx(1, ctx.ReleaseAndGetAddressOf()), E_INVALIDARG);
    ASSERT_EQ(CreateBindCtx(0, ctx.ReleaseAndGetAddressOf()), S_OK);
    CountedDispatch obj;
    EXPECT_EQ(ctx->RegisterObjectParam(u"Graph", &obj), S_OK);
    EXPECT_EQ(obj.References(), 1u);
    ComPtr<IUnknown> back;
    EXPECT_EQ(ctx->GetObjectParam(u"Graph", back.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(back.Get(), static_cast<IUnknown*>(&obj));
    // ReleaseAndGetAddressOf gives up the reference from the previous lookup, which leaves the
    // context as the sole holder. That is why dropping the context below brings the count to 0.
    EXPECT_EQ(ctx->GetObjectParam(u"Other", back.ReleaseAndGetAddressOf()), E_FAIL);
    ctx = nullptr;
    EXPECT_EQ(obj.References(), 0u);
}

TEST(PropertyBag, ReadAsTheWantedType)
{
    ComPtr<IPropertyBag> bag;
    ASSERT_EQ(CreatePropertyBag({{u"FriendlyName", VARIANT::Str("DivX Pro")}, {u"FccHandler", VARIANT::I4(5)}},
                                bag.ReleaseAndGetAddressOf()),
              S_OK);
    struct Case {
        const char16_t* name;
        VARTYPE wanted;
        HRESULT hr;
        const char* value;
    };
    const Case cases[] = {
        {u"FriendlyName", VT_EMPTY, S_OK, "BSTR:\"DivX Pro\""}, {u"friendlyname", VT_BSTR, S_OK, "BSTR:\"DivX Pro\""},
        {u"FccHandler", VT_BSTR, S_OK, "BSTR:\"5\""},           {u"FccHandler", VT_R8, S_OK, "R8:5"},
        {u"FriendlyName", VT_I4, DISP_E_TYPEMISMATCH, nullptr}, {u"CLSID", VT_EMPTY, E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        VARIANT v;
        // The incoming tag is the request: VT_EMPTY asks for the value as stored, another type
        // asks for a conversion. Setting the tag by hand is fine here because a new VARIANT holds
        // nothing that needs releasing.
        v.vt = c.wanted;
        EXPECT_EQ(bag->Read(c.name, &v, nullptr), c.hr);
        // Rows without a value check the HRESULT only.
        if (c.value) {
            EXPECT_EQ(Describe(v), c.value);
        }
    }
}

TEST(PropertyBag, WriteKeepsAValue)
{
    ComPtr<IPropertyBag> bag;
    ASSERT_EQ(CreatePropertyBag({}, bag.ReleaseAndGetAddressOf()), S_OK);
    int32_t bitrate = 800;
    VARIANT ref = VARIANT::ByRef(&bitrate);
    ASSERT_EQ(bag->Write(u"Bitrate", &ref), S_OK);
    bitrate = 1;  // the bag kept the value, not the caller's storage
    VARIANT v;
    ASSERT_EQ(bag->Read(u"BITRATE", &v, nullptr), S_OK);
    // The by-reference argument was resolved during Write, so the result is a plain I4 and not a
    // VT_BYREF form.
    EXPECT_EQ(Describe(v), "I4:800");
    VARIANT replaced = VARIANT::Str("fast");
    ASSERT_EQ(bag->Write(u"bitrate", &replaced), S_OK);
    // Clearing resets the tag to VT_EMPTY. Otherwise the leftover VT_I4 would ask Read to turn
    // "fast" into a number, which is a type mismatch.
    v.Clear();
    ASSERT_EQ(bag->Read(u"Bitrate", &v, nullptr), S_OK);
    EXPECT_EQ(Describe(v), "BSTR:\"fast\"");
}

}  // namespace
