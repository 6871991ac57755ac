// Each panel's job set-up, recorded on a stand-in control: the members in their order and
// the values handed.
#include <QTest>

#include "panels_fixture.h"
#include "recording_control.h"

using panels_test::Choose;
using panels_test::Click;
using panels_test::PanelsTest;

namespace {

// The recorder keeps the flag word passed to Invoke as it is, so an expected kind has to equal the
// whole word.
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
constexpr WORD kGet = DISPATCH_PROPERTYGET;

// One expected call: object, member, kind and its value argument (the last one) when it has one.
struct Expected {
    // 0 is the control itself, 1 an object that a get on the control handed out.
    int object;
    DISPID id;
    WORD kind;
    VARIANT value;  // VT_EMPTY: not checked
};

// An empty `value` leaves the argument unchecked, as for puts of an object, whose pointer is not
// known beforehand.
Expected Put(DISPID id, VARIANT value, int object = 0)
{
    return {object, id, kPut, value};
}
Expected Get(DISPID id, int object = 0)
{
    return {object, id, kGet, VARIANT()};
}

// The type is part of the text, so I4 15 and R8 15 differ. Doubles are compared to the six
// decimals of std::to_string (29.976 gives "R8 29.976000"), objects only as null or not.
std::string Describe(const VARIANT& v)
{
    switch (v.vt) {
        case VT_I4:
            return "I4 " + std::to_string(v.lVal);
        case VT_R8:
            return "R8 " + std::to_string(v.dblVal);
        case VT_BOOL:
            return v.boolVal ? "true" : "false";
        case VT_BSTR:
            return "\"" + v.bstrVal.ToUtf8() + "\"";
        case VT_DISPATCH:
            return v.pdispVal ? "object" : "null object";
        default:
            // Other types compare by their tag alone: two values with the same vt count as equal
            // whatever they hold.
            return "vt " + std::to_string(v.vt);
    }
}

void ExpectCalls(const CallLog& log, const std::vector<Expected>& expected)
{
    // Guards the indexing below. A failed ASSERT leaves this function only; the calling test goes
    // on.
    ASSERT_EQ(log.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i) + " member " + std::to_string(log.calls[i].id));
        const RecordedCall& call = log.calls[i];
        EXPECT_EQ(call.object, expected[i].object);
        EXPECT_EQ(call.id, expected[i].id);
        EXPECT_EQ(call.kind, expected[i].kind);
        // Gets take this way out too, so a test that cares about a get's index argument looks into
        // the log itself.
        if (expected[i].value.vt == VT_EMPTY) continue;
        ASSERT_FALSE(call.args.empty());
        // The recorder stores arguments in call order, so a put's value comes after any index
        // arguments.
        EXPECT_EQ(Describe(call.args.back()), Describe(expected[i].value));
    }
}

// RecordingHost registers its factory under the id given, so the wrapper created with that id gets
// the recorder.
constexpr CLSID kRiffwright = MakeGuid("{308D7795-5F17-4452-83C3-8E10492ABE22}");
constexpr CLSID kPswright = MakeGuid("{D81ADC49-B724-468C-89FC-D39AEB8A9956}");
constexpr CLSID kAsfwright = MakeGuid("{F64E571E-8664-4CC1-A8CB-8AEAA4819CF4}");

class JobSetupTest : public PanelsTest {};

TEST_F(JobSetupTest, AviHeightWidthRateThenAudioAndVideoCodecs)
{
    WriteSettings("[Avi]\nVideoCompressorIndex=0\nAudioCompressorIndex=0\n");
    RunMainWindow([&](CConverterDlg& dlg) {
        CAviPanel& panel = dlg.m_AviPanel;
        Choose(panel.m_SizeList, 12);      // 352 X 288
        Choose(panel.m_FramerateList, 8);  // 29.976 fps
        CRiffwrightObj riffwright;
        RecordingHost host(kRiffwright, riffwright, 1060);
        // Gets of 26 and 27 answer with a fresh object. Without this they would return nothing to
        // hand on, and call 4 below could not be "object".
        host.m_log.objectMembers = {26, 27};
        panel.SetupAviJob(riffwright);
        // Height goes before width: 288 to member 15, then 352 to 14. The positions matter below:
        // call 3 is Get(26), call 4 is Put(3).
        ExpectCalls(host.m_log, {
                                    Put(15, VARIANT::I4(288)),
                                    Put(14, VARIANT::I4(352)),
                                    Put(16, VARIANT::R8(29.976)),
                                    Get(26),
                                    Put(3, VARIANT()),
                                    Get(27),
                                    Put(4, VARIANT()),
                                });
        // Each codec object is asked for by the stored index and handed on as an object.
        EXPECT_EQ(Describe(host.m_log.calls[3].args.at(0)), "I4 0");
        EXPECT_EQ(Describe(host.m_log.calls[4].args.back()), "object");

        // Entry 0 of either list is sent as zero, not left out, so there are still seven calls.
        Choose(panel.m_SizeList, 0);
        Choose(panel.m_FramerateList, 0);
        // The log grows for as long as the host lives; uncleared, the next comparison would see 14
        // calls instead of 7.
        host.m_log.calls.clear();
        panel.SetupAviJob(riffwright);
        ExpectCalls(host.m_log, {Put(15, VARIANT::I4(0)), Put(14, VARIANT::I4(0)), Put(16, VARIANT::R8(0)), Get(26),
                                 Put(3, VARIANT()), Get(27), Put(4, VARIANT())});
    });
}

TEST_F(JobSetupTest, MpegFixedBitratesOrVbrWithQuality)
{
    RunMainWindow([&](CConverterDlg& dlg) {
        CMpegPanel& panel = dlg.m_MpegPanel;
        // This choice reaches the job as 3 in member 14; the MPEG1 button gives 0 further down.
        Click(panel, IDC_RADIO_MPEG2);
        Choose(panel.m_SizeList, 12);      // 352 X 288
        Choose(panel.m_FramerateList, 3);  // 25 fps
        panel.GetDlgItem(IDC_VIDEO_BITRATE)->SetWindowText("2500");
        // SetWindowText only changes the box. The commit checks the number and moves it to the
        // settings, and returns whether it was accepted.
        EXPECT_TRUE(panel.CommitTypedValues());
        CPswrightObj pswright;
        RecordingHost host(kPswright, pswright, 1030);
        panel.SetupMpegJob(pswright);
        // Member 26 is false, so both bitrates follow, 128 being the untouched default, and member
        // 13 is not set.
        ExpectCalls(host.m_log, {Put(14, VARIANT::I4(3)), Put(11, VARIANT::R8(25)), Put(15, VARIANT::I4(352)),
                                 Put(12, VARIANT::I4(288)), Put(26, VARIANT::Bool(false)), Put(1, VARIANT::I4(128)),
                                 Put(27, VARIANT::I4(2500))});

        // An out-of-range number typed into a box is refused: the job gets the last valid one.
        panel.GetDlgItem(IDC_AUDIO_BITRATE)->SetWindowText("2000");
        // 2000 lies above the audio limit of 1000, so the commit fails and the setting stays at
        // 128.
        EXPECT_FALSE(panel.CommitTypedValues());
        EXPECT_EQ(theSettings.Mpeg.AudioRate, 128);
        host.m_log.calls.clear();
        panel.SetupMpegJob(pswright);
        // Call 5 is the put of member 1, after members 14, 11, 15, 12 and 26.
        EXPECT_EQ(Describe(host.m_log.calls.at(5).args.back()), "I4 128");

        Click(panel, IDC_RADIO_MPEG1);
        panel.GetDlgItem(IDC_AUDIO_BITRATE)->SetWindowText("192");
        Click(panel, IDC_VBR_MODE);  // takes the typed value first
        panels_test::Drag(panel.m_QualitySlider, 37);
        host.m_log.calls.clear();
        panel.SetupMpegJob(pswright);
        // With member 26 true, member 13 with the slider's 37 takes the place of both bitrates:
        // six calls, and the 192 typed above is not sent.
        ExpectCalls(host.m_log, {Put(14, VARIANT::I4(0)), Put(11, VARIANT::R8(25)), Put(15, VARIANT::I4(352)),
                                 Put(12, VARIANT::I4(288)), Put(26, VARIANT::Bool(true)), Put(13, VARIANT::I4(37))});
    });
}

TEST_F(JobSetupTest, DiscTargetMultiplexAndSplitDvdBitrates)
{
    struct Case {
        const char* name;
        const char* settings;
        // The disc type and the TV system together give one number: SVCD with PAL is 5, DVD is 6
        // with NTSC and 7 with PAL.
        int target;
        bool multiplex;
        // Splitting alone is not enough: the split VCD expects no bitrates, nor does the DVD that
        // is not split.
        bool bitrates;
    };
    const Case cases[] = {
        {"PAL SVCD", "[Vcd]\nCDType=1\nTVType=1\n", 5, true, false},
        {"NTSC DVD", "[Vcd]\nCDType=2\nTVType=0\n", 6, false, false},
        {"split PAL DVD", "[Vcd]\nCDType=2\nTVType=1\nIsSplitSize=1\n", 7, false, true},
        {"split NTSC VCD", "[Vcd]\nCDType=0\nTVType=0\nIsSplitSize=1\n", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings record is global and outlives each window, so every case starts from a
        // fresh one.
        theSettings = ConverterSettings();
        WriteSettings(c.settings);
        RunMainWindow([&](CConverterDlg& dlg) {
            EXPECT_EQ(dlg.m_DiscPanel.GetTargetType(), c.target);
            CPswrightObj pswright;
            RecordingHost host(kPswright, pswright, 1030);
            dlg.m_DiscPanel.SetupDiscJob(pswright);
            std::vector<Expected> expected = {Put(14, VARIANT::I4(c.target)), Put(2, VARIANT::Bool(c.multiplex)),
                                              Put(26, VARIANT::Bool(false)), Put(18, VARIANT::Bool(false))};
            // 224 and 6000 do not come from the MPEG panel's settings, which hold their defaults
            // of 128 and 1140 here.
            if (c.bitrates) {
                expected.push_back(Put(1, VARIANT::I4(224)));
                expected.push_back(Put(27, VARIANT::I4(6000)));
            }
            ExpectCalls(host.m_log, expected);
        });
    }
}

TEST_F(JobSetupTest, WmvProfileIndexOrCustomProfileObject)
{
    WriteSettings("[Wmv]\nProfilesIndex=4\n");
    RunMainWindow([&](CConverterDlg& dlg) {
        CAsfwrightObj asfwright;
        RecordingHost host(kAsfwright, asfwright, 1062);
        // Calls on the object that member 19 returns go into the same log as object 1, so the
        // order across both objects is checked too.
        host.m_log.objectMembers = {19};
        dlg.m_WmvPanel.SetupWmvJob(asfwright);
        ExpectCalls(host.m_log, {Put(7, VARIANT::I4(4))});

        // The record is changed directly, with no control touched: the set-up has to read the
        // settings at the time of the call.
        theSettings.Wmv.ProfileType = 1;
        theSettings.Wmv.AudioCodecIdentifier = "wmav2";
        theSettings.Wmv.VideoCodecIdentifier = "wmv2";
        theSettings.Wmv.AudioFormatIndex = 2;
        theSettings.Wmv.FrameRate = 15;
        theSettings.Wmv.KeyFrame = 8;
        theSettings.Wmv.Qulity = 70;
        host.m_log.calls.clear();
        dlg.m_WmvPanel.SetupWmvJob(asfwright);
        // Member ids belong to their object: 7 on object 1 takes the frame rate as R8 15, while 7
        // on the control takes the profile index as I4. The filled object is put back through 17
        // before index 0 selects it.
        ExpectCalls(host.m_log, {Get(19), Put(9, VARIANT::Str("wmav2"), 1), Put(8, VARIANT::Str("wmv2"), 1),
                                 Put(10, VARIANT::I4(2), 1), Put(7, VARIANT::R8(15), 1), Put(2, VARIANT::I4(8), 1),
                                 Put(3, VARIANT::I4(70), 1), Put(17, VARIANT()), Put(7, VARIANT::I4(0))});
        EXPECT_EQ(Describe(host.m_log.calls[0].args.at(0)), "I4 0");  // the custom slot
        EXPECT_EQ(Describe(host.m_log.calls[7].args.back()), "object");

        // Chosen through the list's custom entry, the same set-up: the entry is never an index.
        theSettings.Wmv.ProfileType = 0;
        CWmvPanel& panel = dlg.m_WmvPanel;
        // Has to be in place before the choice: the custom entry opens a modal dialog, and Choose
        // returns only once that is closed.
        m_hook.OnNextModal([](CDialog& d) { panels_test::Click(d, IDCANCEL); });
        panels_test::Choose(panel.m_ProfileList, panel.m_ProfileList.GetCount() - 1);
        // Cancelling the dialog does not undo the choice of the custom entry, and the stored index
        // 4 survives it.
        EXPECT_EQ(theSettings.Wmv.ProfileType, 1);
        EXPECT_EQ(theSettings.Wmv.ProfilesIndex, 4);
        host.m_log.calls.clear();
        panel.SetupWmvJob(asfwright);
        ASSERT_EQ(host.m_log.calls.size(), 9u);
        // The last put of member 7 carries slot 0, neither the stored 4 nor the entry's position
        // in the list.
        EXPECT_EQ(Describe(host.m_log.calls[8].args.at(0)), "I4 0");
    });
}

}  // namespace
