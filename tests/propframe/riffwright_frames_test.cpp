// Riffwright's about and configuration dialogs end to end: the control binds the compressor
// from its identity string, the compressor opens OleCreatePropertyFrame, and the
// window layer shows it (installed as the program installs it at start-up). The dialog hook
// reads each frame and closes it.
#include <QApplication>

#include "propframe/test_pages.h"
#include "riffwright/device_doubles.h"
#include "riffwright/host.h"
#include "ui/afxwin.h"
#include "ui/propframe/PropertyFrame.h"
#include "ui/propframe/PropertyFrameDialog.h"

namespace {

// Position matters: the first test registers entry i under the title "Page i+1" and lists the ids
// in this order, so the expected titles follow it.
constexpr GUID kPages[] = {
    MakeGuid("{C0000001-0000-0000-0000-000000000000}"), MakeGuid("{C0000002-0000-0000-0000-000000000000}"),
    MakeGuid("{C0000003-0000-0000-0000-000000000000}"), MakeGuid("{C0000004-0000-0000-0000-000000000000}")};

// Calls go through the control's IDispatch, and the modal hook notes what opened. A test therefore
// compares recorded captions and page titles and needs no user to close a dialog.
class RiffwrightFramesTest : public RiffwrightHost {
protected:
    void SetUp() override
    {
        AfxEnsureApplication();
        AfxEnableControlContainer();
        RiffwrightHost::SetUp();
        m_control = CreateControl();
        // The callback runs while the control's call is still inside the modal dialog. It has to
        // end the dialog itself, or that call would not return to the test.
        m_hook.OnEveryModal([this](CDialog& dialog) {
            auto* frame = dynamic_cast<CPropertyFrameDialog*>(&dialog);
            std::vector<std::string> titles;
            if (frame)
                for (int i = 0; i < frame->GetPageCount(); ++i) titles.push_back(frame->GetPageTitle(i));
            // A dialog that is not a property frame is recorded too, with no titles, so an
            // unexpected message box still changes the count the tests check.
            m_frames.push_back({dialog.GetWindowText(), titles});
            dialog.EndDialog(IDCANCEL);
        });
    }
    void TearDown() override
    {
        // The control is released and pending Qt events are run while the host is still up; only
        // then does the base class tear down.
        m_control = nullptr;
        QApplication::processEvents();
        RiffwrightHost::TearDown();
    }

    struct Shown {
        std::string caption;
        std::vector<std::string> titles;
    };
    // The about box is called first, so with both shown it is entry 0 and configuration entry 1.
    // If one shows nothing the other moves up, so callers check the size before indexing.
    std::vector<Shown> ShowBoth(const char* identity)
    {
        m_frames.clear();
        // S_OK is expected even for an identity that opens no dialog; only the recorded frames
        // tell the two outcomes apart.
        EXPECT_EQ(Call(m_control.Get(), rw::ShowCodecAboutBox, {VARIANT::I4(0), VARIANT::Str(identity)}), S_OK);
        EXPECT_EQ(Call(m_control.Get(), rw::ShowCodecConfigBox, {VARIANT::I4(0), VARIANT::Str(identity)}), S_OK);
        return m_frames;
    }

    RecordingDialogHook m_hook;
    ComPtr<IDispatch> m_control;
    std::vector<Shown> m_frames;
};

TEST_F(RiffwrightFramesTest, AboutShowsTheFirstOfFourPagesAndConfigurationAllFour)
{
    // Held to the end of the test, because each page class is registered only as long as its
    // object lives.
    std::vector<std::unique_ptr<pages::RegisteredPage>> registered;
    for (int i = 0; i < 4; ++i) {
        pages::Description desc;
        desc.title = "Page " + std::to_string(i + 1);
        desc.text = "page text";
        registered.push_back(std::make_unique<pages::RegisteredPage>(kPages[i], desc));
    }
    doubles::Device four;
    four.displayName = "@test:four pages";
    // The frame's caption is built from this name: "Four Page Codec" gives "Four Page Codec
    // Properties".
    four.filterName = "Four Page Codec";
    four.dialogs = doubles::Dialogs::PropertyPages;
    four.pages.assign(std::begin(kPages), std::end(kPages));
    doubles::RegisteredDevices devices({four});

    std::vector<Shown> shown = ShowBoth("@test:four pages");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Four Page Codec Properties");
    EXPECT_EQ(shown[0].titles, std::vector<std::string>{"Page 1"});
    EXPECT_EQ(shown[1].titles, (std::vector<std::string>{"Page 1", "Page 2", "Page 3", "Page 4"}));
}

TEST_F(RiffwrightFramesTest, RealCompressorsShowTheirPagesByEitherRoute)
{
    // The caption is compared for the about box only; for configuration just the titles are.
    const struct {
        const char* identity;
        const char* caption;
        std::vector<std::string> about, config;
    } cases[] = {
        // Property pages: the about page comes first.
        {"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3",
         "MPEG Layer-3 Properties",
         {"About"},
         {"About", "Settings"}},
        // Compressor dialogs: the filter opens the one page each dialog is.
        {"@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\divx",
         "DivX MPEG-4 Codec Properties",
         {"About"},
         {"Settings"}},
        // Pages without settings: only the about page, in both.
        {"@device:sw:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\DV Video Encoder",
         "DV Video Encoder Properties",
         {"About"},
         {"About"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identity);
        std::vector<Shown> shown = ShowBoth(c.identity);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_EQ(shown[0].titles, c.about);
        EXPECT_EQ(shown[1].titles, c.config);
    }
}

TEST_F(RiffwrightFramesTest, IdentitiesWithoutADialogShowNothing)
{
    for (const char* identity : {"", "@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\none", "not a name",
                                 // MPEG Layer-2 answers neither dialog interface.
                                 "@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\80MPEG Layer-2"})
        EXPECT_TRUE(ShowBoth(identity).empty()) << identity;
    // ShowBoth empties m_frames on each call, whereas this asks the hook itself after the whole
    // loop.
    EXPECT_TRUE(m_hook.ModalDialogs().empty());
}

}  // namespace
