// The control's properties through IDispatch, as a host sets up a job, and the codec views
// of the catalogue before it is listed.
#include "component/interfaces.h"
#include "host.h"

namespace {

using PropertiesTest = RiffwrightHost;

// A VARIANT can say "no object" in two ways, as empty or as a null dispatch pointer; the tests
// accept both.
bool IsNoObject(const VARIANT& v)
{
    return v.vt == VT_EMPTY || (v.vt == VT_DISPATCH && v.pdispVal == nullptr);
}

// An unset string must come back as a real, empty BSTR and not as a null one, so that a host can
// use it without a check.
TEST_F(PropertiesTest, StringsReadEmptyBeforeSetAndKeepTheirOwnValue)
{
    const DISPID strings[] = {rw::SourceFile, rw::OutputFile, rw::CurrentVideoCodecGuid, rw::CurrentAudioCodecGuid};
    ComPtr<IDispatch> control = CreateControl();
    for (DISPID id : strings) {
        VARIANT v = Get(control.Get(), id);
        ASSERT_EQ(v.vt, VT_BSTR) << id;
        EXPECT_FALSE(v.bstrVal.IsNull()) << id;
        EXPECT_EQ(v.bstrVal.Str(), u"") << id;
    }
    // The writes are finished before the first read. With a write and a read in one loop, two
    // properties that shared storage would go unnoticed. The id in the text makes the values
    // differ, and the two escaped bytes are one UTF-8 letter that must survive the way through
    // UTF-16 and back.
    for (DISPID id : strings)
        ASSERT_EQ(Put(control.Get(), id, VARIANT::Str("/media/clip " + std::to_string(id) + " \xC3\xA9.wmv")), S_OK);
    for (DISPID id : strings)
        EXPECT_EQ(GetString(control.Get(), id), "/media/clip " + std::to_string(id) + " \xC3\xA9.wmv") << id;
}

// The expected value also fixes the type that is read back. OutputFPS takes a double but stores a
// float, so 23.976 returns as 23.97599983215332; StartTime and EndTime come back unchanged.
TEST_F(PropertiesTest, NumbersStartAtZeroAndReadBackAsStored)
{
    const struct {
        DISPID id;
        VARIANT written;
        VARIANT expected;
    } cases[] = {
        {rw::OutputWidth, VARIANT::I4(321), VARIANT::I4(321)},
        {rw::OutputHeight, VARIANT::I4(-240), VARIANT::I4(-240)},              // nothing is validated
        {rw::OutputFPS, VARIANT::R8(23.976), VARIANT::R8(23.97599983215332)},  // kept as a float
        {rw::OutputFPS, VARIANT::R8(29.97), VARIANT::R8(29.969999313354492)},
        {rw::StartTime, VARIANT::R8(10.25), VARIANT::R8(10.25)},
        {rw::EndTime, VARIANT::R8(1e9), VARIANT::R8(1e9)},
    };
    for (const auto& c : cases) {
        // A new control per case, because OutputFPS occurs twice and the second case would
        // otherwise find the first one's value instead of 0.
        ComPtr<IDispatch> control = CreateControl();
        VARIANT before = Get(control.Get(), c.id);
        ASSERT_EQ(before.vt, c.expected.vt);
        EXPECT_EQ(before.vt == VT_I4 ? before.lVal : before.dblVal, 0) << c.id;
        ASSERT_EQ(Put(control.Get(), c.id, c.written), S_OK);
        VARIANT after = Get(control.Get(), c.id);
        ASSERT_EQ(after.vt, c.expected.vt);
        if (after.vt == VT_I4)
            EXPECT_EQ(after.lVal, c.expected.lVal) << c.id;
        else
            EXPECT_EQ(after.dblVal, c.expected.dblVal) << c.id;
    }
}

TEST_F(PropertiesTest, RunValuesAreZeroWithoutAConversion)
{
    ComPtr<IDispatch> control = CreateControl();
    // With an output rate set, a zero EncodeFramerate shows that it does not simply repeat
    // OutputFPS.
    ASSERT_EQ(Put(control.Get(), rw::OutputFPS, VARIANT::R8(25.0)), S_OK);
    for (DISPID id : {rw::TimeElapsed, rw::EstTimeRemaining, rw::Duration, rw::Progress}) {
        VARIANT v = Get(control.Get(), id);
        ASSERT_EQ(v.vt, VT_R8) << id;
        EXPECT_EQ(v.dblVal, 0.0) << id;
    }
    VARIANT frames = Get(control.Get(), rw::EncodeFramerate);
    ASSERT_EQ(frames.vt, VT_I4);
    EXPECT_EQ(frames.lVal, 0);
}

// The refusal comes as DISP_E_MEMBERNOTFOUND, the answer for a member with no put, unlike the
// codec view's FormatCount, which answers E_NOTIMPL.
TEST_F(PropertiesTest, ReadOnlyPropertiesRefuseWrites)
{
    ComPtr<IDispatch> control = CreateControl();
    for (DISPID id : {rw::Duration, rw::Progress, rw::TimeElapsed, rw::EstTimeRemaining, rw::EncodeFramerate})
        EXPECT_EQ(Put(control.Get(), id, VARIANT::R8(1.0)), DISP_E_MEMBERNOTFOUND) << id;
}

// Neither a source nor an output file is set, yet StartConversion returns S_OK, so a host cannot
// take that result as proof that a conversion is running. StopConversion may come before a start
// and twice after one. The elapsed time depends on the clock and is therefore checked just for not
// being negative.
TEST_F(PropertiesTest, StartConversionReportsOkAndStopIsHarmless)
{
    ComPtr<IDispatch> control = CreateControl();
    EXPECT_EQ(Call(control.Get(), rw::StopConversion), S_OK);
    EXPECT_EQ(Call(control.Get(), rw::StartConversion), S_OK);
    EXPECT_EQ(Call(control.Get(), rw::StopConversion), S_OK);
    EXPECT_EQ(Call(control.Get(), rw::StopConversion), S_OK);
    VARIANT elapsed = Get(control.Get(), rw::TimeElapsed);
    EXPECT_GE(elapsed.dblVal, 0.0);
    EXPECT_EQ(Get(control.Get(), rw::EstTimeRemaining).dblVal, 0.0);
    EXPECT_EQ(Get(control.Get(), rw::Progress).dblVal, 0.0);
}

// Lookup ignores case, as startconversion and CODECCOUNT show. A name outside the interface gives
// DISP_E_UNKNOWNNAME.
TEST_F(PropertiesTest, NamesMapToTheirDispids)
{
    const struct {
        const char16_t* name;
        DISPID id;
    } cases[] = {{u"SourceFile", rw::SourceFile},
                 {u"startconversion", rw::StartConversion},
                 {u"CODECCOUNT", rw::CodecCount},
                 {u"CurrentVideoCodec", rw::CurrentVideoCodec}};
    ComPtr<IDispatch> control = CreateControl();
    for (const auto& c : cases) {
        LPOLESTR names[] = {c.name};
        DISPID id = 0;
        ASSERT_EQ(control->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        EXPECT_EQ(id, c.id);
    }
    LPOLESTR unknown[] = {u"Convert"};
    DISPID id = 0;
    EXPECT_EQ(control->GetIDsOfNames(GUID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
}

// Before the codecs are listed, a count is 0 rather than an error, and the dialog calls return
// S_OK even for an empty or unmatched identity.
TEST_F(PropertiesTest, CatalogueCountsNothingAndFindsNothingBeforeListing)
{
    ComPtr<IDispatch> control = CreateControl();
    for (int32_t category : {0, 1, 7}) EXPECT_EQ(Get(control.Get(), rw::CodecCount, {VARIANT::I4(category)}).lVal, 0);
    EXPECT_EQ(Call(control.Get(), rw::ShowCodecAboutBox, {VARIANT::I4(0), VARIANT::Str("")}), S_OK);
    EXPECT_EQ(Call(control.Get(), rw::ShowCodecConfigBox, {VARIANT::I4(0), VARIANT::Str("@device:cm:nothing")}), S_OK);

    // Without a match the caller's variable keeps its value.
    BSTR found(u"kept");
    EXPECT_EQ(Call(control.Get(), rw::FindSpecialCodec, {VARIANT::Str("unknown"), VARIANT::ByRef(&found)}), S_OK);
    EXPECT_EQ(found.Str(), u"kept");
}

// A view can be had for index 0 although the list is empty. Its getters must cope with the lacking
// entry, and its puts on the names and formats are accepted with S_OK.
TEST_F(PropertiesTest, CodecViewsBeyondTheListAnswerWithoutWriting)
{
    ComPtr<IDispatch> control = CreateControl();
    ComPtr<IDispatch> view = CodecView(control.Get(), rw::AudioCodec, 0);
    ASSERT_TRUE(view);
    // The values are not compared; the loop makes the getters run on a view without an entry.
    for (DISPID id : {codec::Guid, codec::CodecName, codec::FormatCount, codec::Ident, codec::BestFormat,
                      codec::HasConfigPage, codec::HasAboutPage, codec::CurrentFormat})
        Get(view.Get(), id);
    for (DISPID id : {codec::Guid, codec::CodecName, codec::Ident})
        EXPECT_EQ(Put(view.Get(), id, VARIANT::Str("x")), S_OK) << id;
    for (DISPID id : {codec::BestFormat, codec::CurrentFormat})
        EXPECT_EQ(Put(view.Get(), id, VARIANT::I4(3)), S_OK) << id;
    EXPECT_EQ(Put(view.Get(), codec::FormatCount, VARIANT::I4(3)), E_NOTIMPL);

    // The direct interface is needed here: through IDispatch the result arrives in a new VARIANT,
    // and whether the caller's own variable was left alone could not be seen.
    ComPtr<IAVICodec> direct = view.As<IAVICodec>();
    ASSERT_TRUE(direct);
    BSTR name(u"kept");
    EXPECT_EQ(direct->get_CodecName(&name), S_OK);
    EXPECT_EQ(name.Str(), u"kept");

    int32_t bitrate = 7, channels = 7, samples = 7;
    BSTR description(u"kept");
    EXPECT_EQ(Call(view.Get(), codec::GetFormat,
                   {VARIANT::I4(0), VARIANT::ByRef(&bitrate), VARIANT::ByRef(&channels), VARIANT::ByRef(&samples),
                    VARIANT::ByRef(&description)}),
              S_OK);
    // The three variables start at 7, so an untouched set adds up to 21.
    EXPECT_EQ(bitrate + channels + samples, 21);
    EXPECT_EQ(description.Str(), u"kept");
}

// An index outside the list, -1 or 5, still gives a view, so a null test cannot tell a host
// whether a codec exists.
TEST_F(PropertiesTest, EveryLookupMakesANewViewOwnedByTheCaller)
{
    ComPtr<IDispatch> control = CreateControl();
    const struct {
        DISPID which;
        int32_t index;
    } cases[] = {{rw::AudioCodec, 0}, {rw::AudioCodec, -1}, {rw::VideoCodec, 0}, {rw::VideoCodec, 5}};
    for (const auto& c : cases) {
        ComPtr<IDispatch> first = CodecView(control.Get(), c.which, c.index);
        // Both views are alive when their addresses are compared; had the first been released, the
        // second might have reused its address.
        ComPtr<IDispatch> second = CodecView(control.Get(), c.which, c.index);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.Get(), second.Get());
        // Ours and the ComPtr's: the lookup left no other reference.
        EXPECT_EQ(first->AddRef(), 2u);
        EXPECT_EQ(first->Release(), 1u);
    }
}

// The put succeeds, but reading the property gives no object before and after it, so a host has to
// keep its own reference to the view.
TEST_F(PropertiesTest, CodecChoiceIsNeverReadBackAsAnObject)
{
    ComPtr<IDispatch> control = CreateControl();
    ComPtr<IDispatch> view = CodecView(control.Get(), rw::VideoCodec, 0);
    for (DISPID id : {rw::CurrentAudioCodec, rw::CurrentVideoCodec}) {
        EXPECT_TRUE(IsNoObject(Get(control.Get(), id))) << id;
        ASSERT_EQ(Put(control.Get(), id, VARIANT::Dispatch(view.Get())), S_OK);
        EXPECT_TRUE(IsNoObject(Get(control.Get(), id))) << id;
    }
}

// The identity string is set first so that a loss would be visible. A view at index 9 of an empty
// list, a null object and a foreign object must each leave it as it was; the first two are still
// accepted with S_OK.
TEST_F(PropertiesTest, CodecPutsKeepTheIdentityWhenTheViewHasNoEntry)
{
    const struct {
        DISPID object;
        DISPID identity;
    } cases[] = {{rw::CurrentVideoCodec, rw::CurrentVideoCodecGuid},
                 {rw::CurrentAudioCodec, rw::CurrentAudioCodecGuid}};
    ComPtr<IDispatch> control = CreateControl();
    for (const auto& c : cases) {
        ASSERT_EQ(Put(control.Get(), c.identity, VARIANT::Str("@device:cm:chosen")), S_OK);
        ComPtr<IDispatch> view = CodecView(control.Get(), rw::VideoCodec, 9);
        EXPECT_EQ(Put(control.Get(), c.object, VARIANT::Dispatch(view.Get())), S_OK);
        EXPECT_EQ(Put(control.Get(), c.object, VARIANT::Dispatch(nullptr)), S_OK);
        // An object that is no codec cannot be handed over.
        EXPECT_EQ(Put(control.Get(), c.object, VARIANT::Dispatch(control.Get())), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(GetString(control.Get(), c.identity), "@device:cm:chosen");
    }
}

}  // namespace
