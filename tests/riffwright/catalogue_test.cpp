// The codec catalogue on its own: listing over doubles of the device interfaces (where a
// failure must be forced) and over the media layer's real compressors; the dialog members
// with a recording property frame.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/tempdir.h"
#include "engine/CodecCatalogue.h"
#include "media/devices/compressor_catalog.h"
#include "riffwright/device_doubles.h"

namespace {

using doubles::Capability;
using doubles::Device;
using doubles::Pin;

// Debug lines go to standard error while MORVANE_DEBUG is set.
class DebugOutput {
public:
    // Has to be created before the listing it watches, because the variable is set and the capture
    // begun here.
    DebugOutput()
    {
        setenv("MORVANE_DEBUG", "1", 1);
        testing::internal::CaptureStderr();
    }
    ~DebugOutput()
    {
        // Google Test allows one stderr capture at a time, so a capture that nobody took must be
        // ended here, or the next DebugOutput would abort.
        if (!m_taken) testing::internal::GetCapturedStderr();
        unsetenv("MORVANE_DEBUG");
    }
    // Ends the capture and may be called once; lines written after it are not collected.
    std::string Take()
    {
        m_taken = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool m_taken = false;
};

CodecCatalogue::DeviceEnumeratorFactory Offering(std::vector<doubles::Category> categories)
{
    // The lambda keeps its own copy of the categories, so the factory can outlive the arguments
    // and build a new enumerator on each call.
    return [categories](ICreateDevEnum** out) { return doubles::CreateDeviceEnumerator(categories, out); };
}
CodecCatalogue::DeviceEnumeratorFactory OfferingAudio(std::vector<Device> devices)
{
    return Offering({{CLSID_AudioCompressorCategory, std::move(devices)}});
}
CodecCatalogue::DeviceEnumeratorFactory OfferingVideo(std::vector<Device> devices)
{
    return Offering({{CLSID_VideoCompressorCategory, std::move(devices)}});
}

std::string Utf8(const BSTR& s)
{
    return s.ToUtf8();
}

std::vector<std::string> Descriptions(const CodecEntry& entry)
{
    std::vector<std::string> out;
    for (const auto& f : entry.formats) out.push_back(Utf8(f.Description));
    return out;
}

void ExpectNoCompressionEntry(const CodecEntry& e)
{
    EXPECT_EQ(Utf8(e.CodecName), "<<< No compression >>>");
    // Null and empty are different things for a BSTR. This entry's identity has to be present but
    // empty.
    EXPECT_FALSE(e.Guid.IsNull());
    EXPECT_EQ(Utf8(e.Guid), "");
    EXPECT_EQ(Utf8(e.Ident), "unknown");
    EXPECT_EQ(e.FormatCount(), 0);
    // 0 is also the value for an entry without formats, so BestFormat says nothing until
    // FormatCount has been checked.
    EXPECT_EQ(e.BestFormat, 0);
    EXPECT_EQ(e.HasConfigPage, 0);
    EXPECT_EQ(e.HasAboutPage, 0);
}

Device AudioDevice(std::string name, std::vector<Capability> caps)
{
    Device d;
    d.friendlyName = name;
    d.displayName = "@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\" + name;
    // A Pin lists its direction, whether it has a stream configuration, whether counting its
    // capabilities throws, and the capabilities. The input pin has none, so what gets listed comes
    // from the output pin.
    d.pins = {Pin{PINDIR_INPUT, false, false, {}}, Pin{PINDIR_OUTPUT, true, false, std::move(caps)}};
    return d;
}

// --- before and without listing -------------------------------------------------------------

TEST(CodecCatalogueTest, EmptyUntilListed)
{
    // The factory does offer a device, so the zero counts show that constructing a catalogue lists
    // nothing by itself.
    CodecCatalogue catalogue(OfferingAudio({AudioDevice("A", {{}})}));
    for (EnumMediaCategory c : {convCategoryAudio, convCategoryVideo, EnumMediaCategory(7)}) {
        EXPECT_EQ(catalogue.Count(c), 0);
        // An index outside the list gives a null entry instead of failing, also for a category
        // value that the enum does not name.
        EXPECT_EQ(catalogue.Entry(c, 0), nullptr);
    }
    EXPECT_EQ(catalogue.FindSpecialCodec(BSTR(u"unknown")), nullptr);
}

TEST(CodecCatalogueTest, WithoutDevicesEachListHoldsOnlyTheNoCompressionEntry)
{
    // Three ways to end up without a device, each at a different step: no enumerator at all, a
    // category with an empty list, and a device filed under another category. None of them may
    // keep the no-compression entry out.
    const struct {
        const char* name;
        CodecCatalogue::DeviceEnumeratorFactory factory;
    } cases[] = {
        {"enumerator not creatable",
         [](ICreateDevEnum** out) {
             *out = nullptr;
             return REGDB_E_CLASSNOTREG;
         }},
        {"category without devices", OfferingAudio({})},
        {"devices of another category only",
         Offering({{MakeGuid("{2EEF7C42-0000-0000-0000-000000000000}"), {AudioDevice("A", {{}})}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodecCatalogue catalogue(c.factory);
        catalogue.ListCategory(convCategoryAudio);
        catalogue.ListCategory(convCategoryVideo);
        for (EnumMediaCategory category : {convCategoryAudio, convCategoryVideo}) {
            ASSERT_EQ(catalogue.Count(category), 1);
            ExpectNoCompressionEntry(*catalogue.Entry(category, 0));
        }
        // The audio no-compression entry comes first.
        const BSTR* found = catalogue.FindSpecialCodec(BSTR(u"unknown"));
        ASSERT_NE(found, nullptr);
        // Both lists hold an entry with the same empty identity, so comparing text could not tell
        // them apart. The address does, and it also shows that the result points into the entry
        // and is not a copy.
        EXPECT_EQ(found, &catalogue.Entry(convCategoryAudio, 0)->Guid);
    }
}

TEST(CodecCatalogueTest, AnyCategoryButAudioListsTheVideoCompressors)
{
    Device video;
    video.displayName = "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\test";
    CodecCatalogue catalogue(OfferingVideo({video}));
    catalogue.ListCategory(EnumMediaCategory(5));
    EXPECT_EQ(catalogue.Count(convCategoryVideo), 2);
    // Reading follows the same rule as listing: a value that is not the audio category reaches the
    // video list, even a negative one.
    EXPECT_EQ(catalogue.Count(EnumMediaCategory(-1)), 2);
    EXPECT_EQ(catalogue.Count(convCategoryAudio), 0);
}

// --- listing --------------------------------------------------------------------------------

TEST(CodecCatalogueTest, ListingAgainAppendsASecondCopyOfEveryEntry)
{
    Device video;
    video.friendlyName = "Video One";
    video.displayName = "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\one";
    CodecCatalogue catalogue(OfferingVideo({video}));
    catalogue.ListCategory(convCategoryVideo);
    catalogue.ListCategory(convCategoryVideo);
    // Listing does not clear what is there. One device listed twice gives no compression, Video
    // One, no compression, Video One, so the copies start at 0 and 2.
    ASSERT_EQ(catalogue.Count(convCategoryVideo), 4);
    for (LONG i : {0, 2}) {
        ExpectNoCompressionEntry(*catalogue.Entry(convCategoryVideo, i));
        EXPECT_EQ(Utf8(catalogue.Entry(convCategoryVideo, i + 1)->CodecName), "Video One");
    }
    // The second copy is an object of its own, not the first one entered twice.
    EXPECT_NE(catalogue.Entry(convCategoryVideo, 1), catalogue.Entry(convCategoryVideo, 3));
}

TEST(CodecCatalogueTest, DevicesWithoutANameOrIdentityAreLeftOutAndListedOnesTraced)
{
    Device noBag = AudioDevice("no bag", {});
    // Each device lacks one thing needed for an entry: a readable property bag, a friendly name, a
    // display name, or a display name that is not empty.
    noBag.bagFails = true;
    Device noName = AudioDevice("no name", {});
    noName.friendlyName.reset();
    Device noIdentity = AudioDevice("no identity", {});
    noIdentity.displayNameFails = true;
    Device emptyIdentity = AudioDevice("empty identity", {});
    emptyIdentity.displayName = "";
    // This one has a capability and property pages on offer, but its filter cannot be created.
    // Name and identity come from the moniker, so it is still listed; formats and page flags need
    // the filter and stay empty.
    Device unbindable = AudioDevice("unbindable", {{2, 44100, 16000}});
    unbindable.bindFails = true;
    unbindable.dialogs = doubles::Dialogs::PropertyPages;
    Device fine = AudioDevice("fine", {{2, 44100, 16000}});

    CodecCatalogue catalogue(OfferingAudio({noBag, noName, noIdentity, emptyIdentity, unbindable, fine}));
    DebugOutput debug;
    catalogue.ListCategory(convCategoryAudio);
    // The whole text is compared, so it also proves that the four devices left out write no line,
    // and that a device is traced even if its filter cannot be created.
    EXPECT_EQ(debug.Take(),
              "@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\unbindable\n"
              "@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\fine\n");

    // The no-compression entry and the two devices that have both a name and an identity.
    ASSERT_EQ(catalogue.Count(convCategoryAudio), 3);
    const CodecEntry& failed = *catalogue.Entry(convCategoryAudio, 1);
    EXPECT_EQ(Utf8(failed.CodecName), "unbindable");
    EXPECT_EQ(failed.FormatCount(), 0);
    EXPECT_EQ(failed.HasConfigPage + failed.HasAboutPage, 0);
    EXPECT_EQ(catalogue.Entry(convCategoryAudio, 2)->FormatCount(), 1);
}

TEST(CodecCatalogueTest, EntriesCarryNameIdentityAndClassificationOfTheDisplayName)
{
    Device capitalDivx;
    capitalDivx.friendlyName = "Some MPEG-4";
    // Upper case in the identity must still be classified as divx, so the classification ignores
    // case.
    capitalDivx.displayName = "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DIVX";
    Device mp3ByFriendlyNameOnly;
    // mp3 stands in the friendly name alone. It must not count, because the identity is what gets
    // classified.
    mp3ByFriendlyNameOnly.friendlyName = "Fast mp3 encoder";
    mp3ByFriendlyNameOnly.displayName = "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\fast";
    Device dv;
    dv.friendlyName = "DV Video Encoder";
    dv.displayName = "@device:sw:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DV Video Encoder";

    CodecCatalogue catalogue(OfferingVideo({capitalDivx, mp3ByFriendlyNameOnly, dv}));
    catalogue.ListCategory(convCategoryVideo);
    ASSERT_EQ(catalogue.Count(convCategoryVideo), 4);
    const struct {
        const char* name;
        const char* guid;
        const char* ident;
    } expected[] = {
        {"Some MPEG-4", "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DIVX", "divx"},
        {"Fast mp3 encoder", "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\fast", "unknown"},
        {"DV Video Encoder", "@device:sw:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DV Video Encoder", "dv"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const CodecEntry& e = *catalogue.Entry(convCategoryVideo, LONG(i + 1));
        EXPECT_EQ(Utf8(e.CodecName), expected[i].name);
        EXPECT_EQ(Utf8(e.Guid), expected[i].guid);
        EXPECT_EQ(Utf8(e.Ident), expected[i].ident);
    }
    EXPECT_EQ(*catalogue.FindSpecialCodec(BSTR(u"divx")),
              BSTR(u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DIVX"));
    // No identity here contains mp3. The answer is null although one friendly name does.
    EXPECT_EQ(catalogue.FindSpecialCodec(BSTR(u"mp3")), nullptr);
    EXPECT_EQ(catalogue.FindSpecialCodec(BSTR(u"DV")), nullptr);  // exact, case-sensitive
}

TEST(CodecCatalogueTest, FindSpecialCodecSearchesTheAudioListFirst)
{
    Device audioMp3 = AudioDevice("Layer 3", {});
    audioMp3.displayName = "@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\mp3 one";
    Device videoMp3;
    videoMp3.displayName = "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\mp3 two";
    CodecCatalogue catalogue(
        Offering({{CLSID_VideoCompressorCategory, {videoMp3}}, {CLSID_AudioCompressorCategory, {audioMp3}}}));
    catalogue.ListCategory(convCategoryVideo);
    // With only the video list filled, the search goes on past the empty audio list and finds the
    // match there.
    EXPECT_EQ(Utf8(*catalogue.FindSpecialCodec(BSTR(u"mp3"))), videoMp3.displayName);
    catalogue.ListCategory(convCategoryAudio);
    EXPECT_EQ(Utf8(*catalogue.FindSpecialCodec(BSTR(u"mp3"))), audioMp3.displayName);
}

// --- formats ----------------------------------------------------------------------------------

TEST(CodecCatalogueTest, AudioFormatsDescribeEachCapabilityAndMarkTheHighestByteRate)
{
    // A rate is given in bytes per second and described in kbit/s: 16000 x 8 / 1000 = 128. Sample
    // rates are cut to whole kHz, so 44100 reads 44 and 22050 reads 22. The best format starts at
    // 0 and moves only for a strictly higher rate, so ties keep the first and a list of zero rates
    // stays at 0.
    const struct {
        const char* name;
        std::vector<Capability> caps;
        std::vector<std::string> descriptions;
        LONG best;
    } cases[] = {
        {"mono and stereo",
         {{1, 8000, 1000}, {2, 44100, 16000}},
         {"Mono - 8 kHz - 8 kbps", "Stereo - 44 kHz - 128 kbps"},
         1},
        {"equal rates keep the first",
         {{2, 22050, 8000}, {1, 22050, 8000}},
         {"Stereo - 22 kHz - 64 kbps", "Mono - 22 kHz - 64 kbps"},
         0},
        {"best is a capability index, not a list position",
         {{2, 44100, 0, true}, {2, 44100, 16000}, {1, 11025, 0, false, false}, {2, 48000, 24000}},
         {"Stereo - 44 kHz - 128 kbps", "Stereo - 48 kHz - 192 kbps"},
         3},
        // 0x90000000 is negative as a signed rate: never above the running maximum.
        {"signed comparison",
         {{2, 48000, 0x90000000u}, {1, 8000, 1000}},
         {"Stereo - 48 kHz - 2147483 kbps", "Mono - 8 kHz - 8 kbps"},
         1},
        {"no rate above zero", {{1, 8000, 0}, {2, 8000, 0}}, {"Mono - 8 kHz - 0 kbps", "Stereo - 8 kHz - 0 kbps"}, 0},
    };
    // Two of the rows need their numbers traced. In the third, capabilities 0 and 2 give no
    // format, so two formats are listed while best is 3; BestFormat can therefore exceed the list.
    // In the fourth, 0x90000000 is -1879048192 when signed and loses to 1000, while its
    // description comes from an unsigned 32-bit product: times 8 it wraps to 2147483648, which
    // reads 2147483 kbps.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodecCatalogue catalogue(OfferingAudio({AudioDevice("codec", c.caps)}));
        catalogue.ListCategory(convCategoryAudio);
        ASSERT_EQ(catalogue.Count(convCategoryAudio), 2);
        const CodecEntry& e = *catalogue.Entry(convCategoryAudio, 1);
        EXPECT_EQ(Descriptions(e), c.descriptions);
        EXPECT_EQ(e.BestFormat, c.best);
    }
}

TEST(CodecCatalogueTest, FormatsComeFromOutputPinsWithStreamConfigurationOnly)
{
    Device d = AudioDevice("pins", {});
    // Every pin has its own byte rate, so a format taken from the wrong one would give itself
    // away: 99999 would read 799 kbps, 88888 would read 711 and 77777 would read 622.
    d.pins = {
        Pin{PINDIR_INPUT, true, false, {{2, 44100, 99999}}},    // input: ignored
        Pin{PINDIR_OUTPUT, false, false, {{2, 44100, 88888}}},  // no stream configuration
        Pin{PINDIR_OUTPUT, true, true, {{2, 44100, 77777}}},    // throws while counting
        Pin{PINDIR_OUTPUT, true, false, {{1, 8000, 1000}}},
    };
    CodecCatalogue catalogue(OfferingAudio({d}));
    DebugOutput debug;
    catalogue.ListCategory(convCategoryAudio);
    // Searched for rather than compared whole, because the trace also holds the device's identity
    // line. The pin after the throwing one is still read, as the format below shows.
    EXPECT_NE(debug.Take().find("Exception in GetCapabilities\n"), std::string::npos);
    const CodecEntry& e = *catalogue.Entry(convCategoryAudio, 1);
    EXPECT_EQ(Descriptions(e), std::vector<std::string>{"Mono - 8 kHz - 8 kbps"});
    EXPECT_EQ(e.BestFormat, 0);
    EXPECT_EQ(e.formats[0].Channels, 1);
    // The entry stores whole kHz and kbit/s, not the raw figures: 8000 Hz is kept as 8, and 1000
    // bytes per second as 8.
    EXPECT_EQ(e.formats[0].Samples, 8);
    EXPECT_EQ(e.formats[0].Bitrate, 8);
}

TEST(CodecCatalogueTest, ExactMp3IdentityAndVideoCompressorsGetNoFormats)
{
    Device mp3 = AudioDevice("MPEG Layer-3", {{2, 44100, 16000}, {2, 48000, 24000}});
    mp3.displayName = "@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3";
    // A copy with the same capabilities, differing only in the case of its identity, so any
    // difference in the result comes from that.
    Device nearMp3 = mp3;
    nearMp3.displayName = "@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85mpeg layer-3";
    CodecCatalogue audio(OfferingAudio({mp3, nearMp3}));
    audio.ListCategory(convCategoryAudio);
    ASSERT_EQ(audio.Count(convCategoryAudio), 3);
    const CodecEntry& exact = *audio.Entry(convCategoryAudio, 1);
    // Two comparisons with different strictness meet here. The identity that suppresses the
    // formats must match exactly, case included, while the classification ignores case; so both
    // devices are mp3, but only this one has no formats.
    EXPECT_EQ(exact.FormatCount(), 0);
    EXPECT_EQ(exact.BestFormat, 0);
    EXPECT_EQ(Utf8(exact.Ident), "mp3");
    const CodecEntry& other = *audio.Entry(convCategoryAudio, 2);
    EXPECT_EQ(other.FormatCount(), 2);
    // 24000 bytes per second at index 1 beats 16000 at index 0.
    EXPECT_EQ(other.BestFormat, 1);
    EXPECT_EQ(Utf8(other.Ident), "mp3");

    // The helper gives this device an output pin with a usable capability, so an empty format list
    // can only come from its being listed as a video compressor.
    Device video = AudioDevice("video with caps", {{2, 44100, 16000}});
    CodecCatalogue videoCatalogue(OfferingVideo({video}));
    videoCatalogue.ListCategory(convCategoryVideo);
    EXPECT_EQ(videoCatalogue.Entry(convCategoryVideo, 1)->FormatCount(), 0);
}

// --- page probes ------------------------------------------------------------------------------

TEST(CodecCatalogueTest, PageFlagsFollowTheDialogInterfaces)
{
    // The first row fails both queries on purpose: with property pages present, their answers must
    // not matter. S_FALSE and HRESULT(2) are success codes, so a check with SUCCEEDED instead of a
    // comparison with S_OK would set flags in the third and fourth rows.
    const struct {
        const char* name;
        doubles::Dialogs dialogs;
        HRESULT queryConfig, queryAbout;
        LONG config, about;
    } cases[] = {
        {"property pages give both", doubles::Dialogs::PropertyPages, E_FAIL, E_FAIL, 1, 1},
        {"both queries answer S_OK", doubles::Dialogs::Vfw, S_OK, S_OK, 1, 1},
        {"about only", doubles::Dialogs::Vfw, S_FALSE, S_OK, 0, 1},
        {"only exactly S_OK counts", doubles::Dialogs::Vfw, HRESULT(2), E_NOTIMPL, 0, 0},
        {"neither interface", doubles::Dialogs::None, S_OK, S_OK, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device d;
        d.dialogs = c.dialogs;
        d.queryConfig = c.queryConfig;
        d.queryAbout = c.queryAbout;
        CodecCatalogue catalogue(OfferingVideo({d}));
        catalogue.ListCategory(convCategoryVideo);
        const CodecEntry& e = *catalogue.Entry(convCategoryVideo, 1);
        EXPECT_EQ(e.HasConfigPage, c.config);
        EXPECT_EQ(e.HasAboutPage, c.about);
    }
}

// --- dialogs ----------------------------------------------------------------------------------

constexpr GUID kPages[] = {
    MakeGuid("{A0000001-0000-0000-0000-000000000000}"), MakeGuid("{A0000002-0000-0000-0000-000000000000}"),
    MakeGuid("{A0000003-0000-0000-0000-000000000000}"), MakeGuid("{A0000004-0000-0000-0000-000000000000}")};

TEST(CodecCatalogueTest, AboutShowsTheFirstPageAndConfigurationEveryPage)
{
    Device four;
    four.displayName = "@test:four pages";
    // The caption expected below is this name, which the filter reports, and not a friendly name.
    four.filterName = "Four Page Codec";
    four.dialogs = doubles::Dialogs::PropertyPages;
    four.pages.assign(std::begin(kPages), std::end(kPages));
    // The dialog members are static and receive nothing but an identity string, so the device has
    // to be registered for that string to lead back to a filter.
    doubles::RegisteredDevices devices({four});
    doubles::RecordingFrame frame;
    // A made-up handle, used as a value to be recognised when it arrives at the frame; no window
    // stands behind it.
    HWND owner = reinterpret_cast<HWND>(intptr_t(0x1234));

    CodecCatalogue::ShowCodecAboutBox(owner, BSTR(u"@test:four pages"));
    CodecCatalogue::ShowCodecConfigBox(owner, BSTR(u"@test:four pages"));
    // Must be fatal, since the two requests are read by index next. They come in call order, About
    // first.
    ASSERT_EQ(frame.Requests().size(), 2u);
    EXPECT_EQ(frame.Requests()[0].pages, std::vector<GUID>{kPages[0]});
    EXPECT_EQ(frame.Requests()[1].pages, four.pages);
    for (const auto& r : frame.Requests()) {
        EXPECT_EQ(r.owner, owner);
        EXPECT_EQ(r.caption, u"Four Page Codec");
        EXPECT_EQ(r.objectCount, 1u);
    }
}

TEST(CodecCatalogueTest, CompressorDialogsAreAskedWhenThereAreNoPages)
{
    Device vfw;
    vfw.displayName = "@test:vfw";
    vfw.dialogs = doubles::Dialogs::Vfw;
    doubles::RegisteredDevices devices({vfw});
    doubles::RecordingFrame frame;
    // This list is not local to the test, so requests left from an earlier one have to go before
    // counting.
    doubles::DialogRequests().clear();
    HWND owner = reinterpret_cast<HWND>(intptr_t(77));

    CodecCatalogue::ShowCodecAboutBox(owner, BSTR(u"@test:vfw"));
    CodecCatalogue::ShowCodecConfigBox(owner, BSTR(u"@test:vfw"));
    ASSERT_EQ(doubles::DialogRequests().size(), 2u);
    EXPECT_EQ(doubles::DialogRequests()[0].dialog, VfwCompressDialog_About);
    EXPECT_EQ(doubles::DialogRequests()[1].dialog, VfwCompressDialog_Config);
    for (const auto& r : doubles::DialogRequests()) EXPECT_EQ(r.owner, owner);
    // The compressor shows its own dialogs, so the catalogue must not open a property frame as
    // well.
    EXPECT_TRUE(frame.Requests().empty());
}

TEST(CodecCatalogueTest, IdentitiesThatGiveNoDialogShowNothing)
{
    Device unbindable;
    unbindable.displayName = "@test:unbindable";
    unbindable.bindFails = true;
    unbindable.dialogs = doubles::Dialogs::PropertyPages;
    // It has a page to show, so a frame would open if the failed binding were overlooked.
    unbindable.pages = {kPages[0]};
    Device noPages;
    noPages.displayName = "@test:no pages";
    noPages.dialogs = doubles::Dialogs::PropertyPages;
    Device plain;
    plain.displayName = "@test:plain";
    doubles::RegisteredDevices devices({unbindable, noPages, plain});
    doubles::RecordingFrame frame;
    doubles::DialogRequests().clear();

    // Each identity drops out at its own step: empty, not registered, filter not creatable, an
    // empty page list, no dialog interface, text that is no moniker, and a well-formed moniker
    // that names nothing.
    for (const char16_t* identity :
         {u"", u"@test:nobody", u"@test:unbindable", u"@test:no pages", u"@test:plain", u"no moniker at all",
          u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\nothing"}) {
        CodecCatalogue::ShowCodecAboutBox(nullptr, BSTR(identity));
        CodecCatalogue::ShowCodecConfigBox(nullptr, BSTR(identity));
    }
    // A default BSTR is tried apart from the empty text in the loop, because callers may hand over
    // either.
    CodecCatalogue::ShowCodecConfigBox(nullptr, BSTR());
    EXPECT_TRUE(frame.Requests().empty());
    EXPECT_TRUE(doubles::DialogRequests().empty());
}

// --- the media layer's compressors ------------------------------------------------------------

class RealCompressorsTest : public ::testing::Test {
protected:
    TempDir m_dir;  // compressor settings are read from the user's registry
};

TEST_F(RealCompressorsTest, ListsTheNoCompressionEntryThenEveryCompressorInOrder)
{
    // Without a factory argument the catalogue uses the media layer's own device enumerator.
    CodecCatalogue catalogue;
    catalogue.ListCategory(convCategoryAudio);
    catalogue.ListCategory(convCategoryVideo);
    const struct {
        EnumMediaCategory category;
        const GUID& clsid;
    } categories[] = {{convCategoryAudio, CLSID_AudioCompressorCategory},
                      {convCategoryVideo, CLSID_VideoCompressorCategory}};
    for (const auto& c : categories) {
        std::vector<const CompressorDescriptor*> available = AvailableCompressors(c.clsid);
        // An empty list would let the loop below pass without checking a single compressor.
        ASSERT_FALSE(available.empty());
        ASSERT_EQ(catalogue.Count(c.category), LONG(available.size() + 1));
        ExpectNoCompressionEntry(*catalogue.Entry(c.category, 0));
        for (size_t i = 0; i < available.size(); ++i) {
            // Shifted by one, because entry 0 is the no-compression entry.
            const CodecEntry& e = *catalogue.Entry(c.category, LONG(i + 1));
            const CompressorDescriptor& d = *available[i];
            SCOPED_TRACE(d.friendlyName);
            EXPECT_EQ(Utf8(e.CodecName), d.friendlyName);
            // The identity must be the display name unchanged, because it is what the dialog
            // members and FindCompressor take to get back to the compressor.
            EXPECT_EQ(e.Guid.Str(), d.DisplayName());
            bool pages = d.dialogs == CompressorDialogs::PropertyPages;
            bool vfw = d.dialogs == CompressorDialogs::VfwDialogs;
            EXPECT_EQ(e.HasAboutPage, (pages || vfw) ? 1 : 0);
            // Property pages always give a configuration page. A compressor with its own dialogs
            // has one only if it has settings to show, though it still has an about box.
            EXPECT_EQ(e.HasConfigPage, (pages || (vfw && !d.settings.empty())) ? 1 : 0);
        }
    }
}

TEST_F(RealCompressorsTest, SpecialCompressorsAreFoundByTheirClassification)
{
    CodecCatalogue catalogue;
    catalogue.ListCategory(convCategoryAudio);
    catalogue.ListCategory(convCategoryVideo);
    const struct {
        const char16_t* ident;
        const char16_t* guid;
    } cases[] = {
        {u"mp3", u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3"},
        {u"divx", u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\divx"},
        {u"dv", u"@device:sw:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DV Video Encoder"},
        {u"unknown", u""},
    };
    // The last row finds the no-compression entry of the audio list. Its identity is empty, so a
    // found result with an empty text differs from a null result, which means no match.
    for (const auto& c : cases) {
        const BSTR* found = catalogue.FindSpecialCodec(BSTR(c.ident));
        ASSERT_NE(found, nullptr) << Utf16ToUtf8(c.ident);
        EXPECT_EQ(found->Str(), c.guid);
    }
}

TEST_F(RealCompressorsTest, AudioCompressorsListTheirCapabilitiesButMp3ListsNone)
{
    CodecCatalogue catalogue;
    catalogue.ListCategory(convCategoryAudio);
    // Starts at 1 to pass over the no-compression entry, which has no descriptor behind it.
    for (LONG i = 1; i < catalogue.Count(convCategoryAudio); ++i) {
        const CodecEntry& e = *catalogue.Entry(convCategoryAudio, i);
        SCOPED_TRACE(Utf8(e.CodecName));
        const CompressorDescriptor* d = FindCompressor(e.Guid.Str());
        ASSERT_NE(d, nullptr);
        if (Utf8(e.Ident) == "mp3") {
            EXPECT_EQ(e.FormatCount(), 0);
            EXPECT_EQ(e.BestFormat, 0);
            continue;
        }
        // For these compressors every capability becomes a format, so list positions and
        // capability indexes agree. That is what allows BestFormat to be used as an index into
        // formats below, after the range checks.
        ASSERT_EQ(e.FormatCount(), LONG(d->capabilities.size()));
        ASSERT_GE(e.BestFormat, 0);
        ASSERT_LT(e.BestFormat, e.FormatCount());
        for (size_t k = 0; k < d->capabilities.size(); ++k) {
            EXPECT_EQ(e.formats[k].Channels, d->capabilities[k].channels);
            // Whole kHz by integer division: 44100 becomes 44.
            EXPECT_EQ(e.formats[k].Samples, LONG(d->capabilities[k].samplesPerSec / 1000));
            EXPECT_GE(e.formats[e.BestFormat].Bitrate, e.formats[k].Bitrate);
        }
    }
    // MPEG Layer-2's list, as its compressor offers it: 224 kbit/s at 44.1 kHz stereo is best.
    const CodecEntry* layer2 = nullptr;
    // Looked up by name, so the test does not depend on its place in the list. The pointer is
    // borrowed from the catalogue, which keeps the entry for the rest of the test.
    for (LONG i = 0; i < catalogue.Count(convCategoryAudio); ++i)
        if (Utf8(catalogue.Entry(convCategoryAudio, i)->CodecName) == "MPEG Layer-2")
            layer2 = catalogue.Entry(convCategoryAudio, i).get();
    ASSERT_NE(layer2, nullptr);
    EXPECT_EQ(Descriptions(*layer2)[0], "Stereo - 44 kHz - 192 kbps");
    // The first format is 192 kbps, so an index left at its starting value of 0 would be caught
    // here.
    EXPECT_EQ(Descriptions(*layer2)[layer2->BestFormat], "Stereo - 44 kHz - 224 kbps");
}

TEST_F(RealCompressorsTest, DialogsOfRealCompressorsOpenTheirPages)
{
    doubles::RecordingFrame frame;
    const BSTR mp3(u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3");
    const BSTR divx(u"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\divx");
    // About and configuration for one compressor, then for the other, so the four requests below
    // pair up as 0 and 1, 2 and 3.
    CodecCatalogue::ShowCodecAboutBox(nullptr, mp3);
    CodecCatalogue::ShowCodecConfigBox(nullptr, mp3);
    CodecCatalogue::ShowCodecAboutBox(nullptr, divx);
    CodecCatalogue::ShowCodecConfigBox(nullptr, divx);
    ASSERT_EQ(frame.Requests().size(), 4u);
    EXPECT_EQ(frame.Requests()[0].pages, std::vector<GUID>{CLSID_CompressorAboutPage});
    // With property pages, configuration opens every page in one frame, the about page included,
    // while the about box opens just the first.
    EXPECT_EQ(frame.Requests()[1].pages, (std::vector<GUID>{CLSID_CompressorAboutPage, CLSID_CompressorConfigPage}));
    EXPECT_EQ(frame.Requests()[0].caption, u"MPEG Layer-3");
    // The compressor-dialog route: the filter opens one page itself.
    EXPECT_EQ(frame.Requests()[2].pages, std::vector<GUID>{CLSID_CompressorAboutPage});
    EXPECT_EQ(frame.Requests()[3].pages, std::vector<GUID>{CLSID_CompressorConfigPage});
}

}  // namespace
