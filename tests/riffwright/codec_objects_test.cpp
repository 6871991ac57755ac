// The listed catalogue through the control, as the program reaches it: counts, codec views
// of the media layer's real compressors, FindSpecialCodec and the dialog members.
#include "component/interfaces.h"
#include "host.h"
#include "media/devices/compressor_catalog.h"

namespace {

// The helpers work through the control's dispatch interface and check with EXPECT, so a failed
// call marks the test as failed while the helper still returns something to the caller.
class CodecObjectsTest : public RiffwrightHost {
protected:
    // A control with both categories listed, audio first, as the program does.
    ComPtr<IDispatch> ListedControl()
    {
        ComPtr<IDispatch> control = CreateControl();
        EXPECT_EQ(Call(control.Get(), rw::ListAVICompressionCodecs, {VARIANT::I4(convCategoryAudio)}), S_OK);
        EXPECT_EQ(Call(control.Get(), rw::ListAVICompressionCodecs, {VARIANT::I4(convCategoryVideo)}), S_OK);
        return control;
    }
    static int32_t Count(IDispatch* control, int32_t category)
    {
        return Get(control, rw::CodecCount, {VARIANT::I4(category)}).lVal;
    }
    // The index of the first entry with this name, -1 for none.
    static int32_t IndexOf(IDispatch* control, DISPID which, const std::string& name)
    {
        // The property id also picks the category to count, and anything other than AudioCodec is
        // counted as video. Each step of the search makes a new view. A result of 0 means the
        // no-compression entry, which is why callers looking for a real compressor assert an index
        // above 0: that rules out both "not found" and the first entry.
        int32_t count = Count(control, which == rw::AudioCodec ? convCategoryAudio : convCategoryVideo);
        for (int32_t i = 0; i < count; ++i)
            if (GetString(CodecView(control, which, i).Get(), codec::CodecName) == name) return i;
        return -1;
    }
    static std::string Find(IDispatch* control, const char* name, const char* preset = "preset")
    {
        // The out string starts with a known text because a lookup that matches nothing still
        // returns S_OK. Getting the preset back is how a test sees that nothing was written.
        BSTR result = BSTR::FromUtf8(preset);
        EXPECT_EQ(Call(control, rw::FindSpecialCodec, {VARIANT::Str(name), VARIANT::ByRef(&result)}), S_OK);
        return result.ToUtf8();
    }
};

TEST_F(CodecObjectsTest, CountsIncludeTheNoCompressionEntryAndEveryCompressor)
{
    ComPtr<IDispatch> control = ListedControl();
    // The expected figure comes from the media layer at run time, so a compressor added there does
    // not break the test. The extra 1 is the no-compression entry, which the control adds itself.
    EXPECT_EQ(Count(control.Get(), convCategoryAudio),
              int32_t(AvailableCompressors(CLSID_AudioCompressorCategory).size() + 1));
    EXPECT_EQ(Count(control.Get(), convCategoryVideo),
              int32_t(AvailableCompressors(CLSID_VideoCompressorCategory).size() + 1));

    // Listing again appends.
    int32_t video = Count(control.Get(), convCategoryVideo);
    EXPECT_EQ(Call(control.Get(), rw::ListAVICompressionCodecs, {VARIANT::I4(convCategoryVideo)}), S_OK);
    // The second listing repeats the no-compression entry as well, so with N compressors the count
    // goes from N + 1 to 2 * (N + 1).
    EXPECT_EQ(Count(control.Get(), convCategoryVideo), 2 * video);
}

TEST_F(CodecObjectsTest, FirstEntryOfEachListIsNoCompression)
{
    ComPtr<IDispatch> control = ListedControl();
    for (DISPID which : {rw::AudioCodec, rw::VideoCodec}) {
        ComPtr<IDispatch> view = CodecView(control.Get(), which, 0);
        EXPECT_EQ(GetString(view.Get(), codec::CodecName), "<<< No compression >>>");
        EXPECT_EQ(GetString(view.Get(), codec::Guid), "");
        EXPECT_EQ(GetString(view.Get(), codec::Ident), "unknown");
        EXPECT_EQ(Get(view.Get(), codec::FormatCount).lVal, 0);
        EXPECT_EQ(Get(view.Get(), codec::BestFormat).lVal, 0);
        EXPECT_EQ(Get(view.Get(), codec::HasConfigPage).boolVal, VARIANT_FALSE);
        EXPECT_EQ(Get(view.Get(), codec::HasAboutPage).boolVal, VARIANT_FALSE);
    }
}

TEST_F(CodecObjectsTest, FindSpecialCodecGivesTheIdentityOfTheFirstMatch)
{
    ComPtr<IDispatch> control = CreateControl();
    EXPECT_EQ(Call(control.Get(), rw::ListAVICompressionCodecs, {VARIANT::I4(convCategoryAudio)}), S_OK);
    // This ident is not unique: a compressor that no classification rule matches, such as MPEG
    // Layer-2, is "unknown" too. The entry listed first wins.
    EXPECT_EQ(Find(control.Get(), "unknown"), "");     // the audio no-compression entry
    EXPECT_EQ(Find(control.Get(), "divx"), "preset");  // video not listed yet
    EXPECT_EQ(Call(control.Get(), rw::ListAVICompressionCodecs, {VARIANT::I4(convCategoryVideo)}), S_OK);
    // The search covers both lists: mp3 is found among the audio entries, divx and dv among the
    // video ones.
    EXPECT_EQ(Find(control.Get(), "mp3"), "@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3");
    EXPECT_EQ(Find(control.Get(), "divx"), "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\divx");
    EXPECT_EQ(Find(control.Get(), "dv"), "@device:sw:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DV Video Encoder");
    // The ident is compared with its case, although classification lower-cases the display name
    // first. A miss leaves the preset alone.
    EXPECT_EQ(Find(control.Get(), "DIVX"), "preset");
    EXPECT_EQ(Find(control.Get(), "nothing"), "preset");
}

TEST_F(CodecObjectsTest, AudioViewsDescribeTheirFormats)
{
    ComPtr<IDispatch> control = ListedControl();
    int32_t layer2 = IndexOf(control.Get(), rw::AudioCodec, "MPEG Layer-2");
    ASSERT_GT(layer2, 0);
    ComPtr<IDispatch> view = CodecView(control.Get(), rw::AudioCodec, layer2);
    int32_t count = Get(view.Get(), codec::FormatCount).lVal;
    // With at least two formats, index 0 and index count are clearly apart, so the range checks
    // below test real limits.
    ASSERT_GT(count, 1);

    // No expected figure is -1, so a call that returns S_OK without writing is caught.
    int32_t bitrate = -1, channels = -1, samples = -1;
    BSTR description;
    EXPECT_EQ(Call(view.Get(), codec::GetFormat,
                   {VARIANT::I4(0), VARIANT::ByRef(&bitrate), VARIANT::ByRef(&channels), VARIANT::ByRef(&samples),
                    VARIANT::ByRef(&description)}),
              S_OK);
    // The figures are whole thousands, cut and not rounded: 24000 bytes per second give 24000 * 8
    // / 1000 = 192, and 44100 samples per second give 44.
    EXPECT_EQ(bitrate, 192);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(samples, 44);
    EXPECT_EQ(description.ToUtf8(), "Stereo - 44 kHz - 192 kbps");

    // At FormatCount (and below 0) nothing is written.
    for (int32_t index : {count, -1}) {
        // The return value is S_OK for a bad index too, so a caller must compare with FormatCount
        // first. Here 7 + 7 + 7 = 21 shows that the numbers were left as they were.
        int32_t b = 7, c = 7, s = 7;
        BSTR d(u"kept");
        EXPECT_EQ(
            Call(view.Get(), codec::GetFormat,
                 {VARIANT::I4(index), VARIANT::ByRef(&b), VARIANT::ByRef(&c), VARIANT::ByRef(&s), VARIANT::ByRef(&d)}),
            S_OK);
        EXPECT_EQ(b + c + s, 21);
        EXPECT_EQ(d.Str(), u"kept");
    }
}

TEST_F(CodecObjectsTest, TheMp3EntryHasPagesButNoFormats)
{
    ComPtr<IDispatch> control = ListedControl();
    int32_t mp3 = IndexOf(control.Get(), rw::AudioCodec, "MPEG Layer-3");
    ASSERT_GT(mp3, 0);
    ComPtr<IDispatch> view = CodecView(control.Get(), rw::AudioCodec, mp3);
    EXPECT_EQ(GetString(view.Get(), codec::Ident), "mp3");
    EXPECT_EQ(Get(view.Get(), codec::FormatCount).lVal, 0);
    // BestFormat reads 0 even when there are no formats, so it is a usable index only if
    // FormatCount is above 0.
    EXPECT_EQ(Get(view.Get(), codec::BestFormat).lVal, 0);
    EXPECT_EQ(Get(view.Get(), codec::HasConfigPage).boolVal, VARIANT_TRUE);
    EXPECT_EQ(Get(view.Get(), codec::HasAboutPage).boolVal, VARIANT_TRUE);
}

TEST_F(CodecObjectsTest, ViewsShareTheirEntryAndGoBlankWithTheControl)
{
    ComPtr<IDispatch> control = ListedControl();
    int32_t divx = IndexOf(control.Get(), rw::VideoCodec, "DivX MPEG-4 Codec");
    ASSERT_GT(divx, 0);
    ComPtr<IDispatch> first = CodecView(control.Get(), rw::VideoCodec, divx);
    ComPtr<IDispatch> second = CodecView(control.Get(), rw::VideoCodec, divx);
    EXPECT_EQ(GetString(first.Get(), codec::Ident), "divx");
    // Written through one view and read through the other: a view refers to the control's entry
    // and keeps no copy of its own.
    ASSERT_EQ(Put(first.Get(), codec::CodecName, VARIANT::Str("Renamed")), S_OK);
    ASSERT_EQ(Put(first.Get(), codec::BestFormat, VARIANT::I4(5)), S_OK);
    EXPECT_EQ(GetString(second.Get(), codec::CodecName), "Renamed");
    EXPECT_EQ(Get(second.Get(), codec::BestFormat).lVal, 5);

    // The views outlive the control here. They do not keep the entry's data available, yet a
    // getter must still return S_OK and leave the out value alone.
    control = nullptr;
    BSTR name(u"kept");
    // The getter is called directly because the test needs its own preset string in the out
    // parameter.
    EXPECT_EQ(second.As<IAVICodec>()->get_CodecName(&name), S_OK);
    EXPECT_EQ(name.Str(), u"kept");
}

TEST_F(CodecObjectsTest, HandingAViewOverSetsTheIdentityAndFormatZero)
{
    ComPtr<IDispatch> control = ListedControl();
    int32_t layer2 = IndexOf(control.Get(), rw::AudioCodec, "MPEG Layer-2");
    ComPtr<IDispatch> view = CodecView(control.Get(), rw::AudioCodec, layer2);
    ASSERT_EQ(Put(control.Get(), rw::CurrentAudioCodec, VARIANT::Dispatch(view.Get())), S_OK);
    // The expected identity is read from the view, so the test does not depend on its exact text.
    EXPECT_EQ(GetString(control.Get(), rw::CurrentAudioCodecGuid), GetString(view.Get(), codec::Guid));
}

TEST_F(CodecObjectsTest, LookupFailsWithoutARegisteredCodecClass)
{
    ComPtr<IDispatch> control = ListedControl();
    // The views are made by class id, as any client makes them: without the registration no
    // view can be had, whatever the index.
    ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
    ComPtr<IRiffwrightObj> direct = control.As<IRiffwrightObj>();
    ASSERT_TRUE(direct);
    for (int32_t index : {0, 1, 99}) {
        // A non-null marker shows that the getter itself clears the out pointer. It is a raw
        // pointer because a smart pointer would try to release the made-up address.
        IAVICodec* view = reinterpret_cast<IAVICodec*>(uintptr_t(1));
        EXPECT_EQ(direct->get_AudioCodec(index, &view), E_POINTER);
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(direct->get_VideoCodec(index, &view), E_POINTER);
        EXPECT_EQ(view, nullptr);
    }
}

TEST_F(CodecObjectsTest, DialogsWithoutARunningWindowLayerShowNothingAndReportOk)
{
    ComPtr<IDispatch> control = ListedControl();
    // Two identities of listed compressors, then an empty one and one that names no device. All
    // must give S_OK, so the result does not tell a caller whether a dialog appeared.
    for (const char* identity : {"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3",
                                 "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\divx", "", "@device:cm:x"}) {
        EXPECT_EQ(Call(control.Get(), rw::ShowCodecAboutBox, {VARIANT::I4(0), VARIANT::Str(identity)}), S_OK);
        EXPECT_EQ(Call(control.Get(), rw::ShowCodecConfigBox, {VARIANT::I4(0), VARIANT::Str(identity)}), S_OK);
    }
}

}  // namespace
