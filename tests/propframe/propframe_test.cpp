// The property frame of the window layer: its tabs, editors and buttons over pages of our own
// and over the compressors' real pages. The dialog hook ends every frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>

#include <thread>

#include "com/moniker.h"
#include "common/tempdir.h"
#include "media/core/property_frame.h"
#include "media/devices/compressor.h"
#include "propframe/test_pages.h"
#include "ui/afxwin.h"
#include "ui/propframe/PropertyFrame.h"
#include "ui/propframe/PropertyFrameDialog.h"

namespace {

constexpr GUID kSettingsPage = MakeGuid("{B0000001-0000-0000-0000-000000000000}");
constexpr GUID kTextPage = MakeGuid("{B0000002-0000-0000-0000-000000000000}");
constexpr GUID kFailingPage = MakeGuid("{B0000003-0000-0000-0000-000000000000}");
// No test registers a page under this id, so asking for it exercises the path where a page cannot
// be created.
constexpr GUID kUnregisteredPage = MakeGuid("{B0000004-0000-0000-0000-000000000000}");

pages::Description SettingsPage()
{
    pages::Description desc;
    desc.title = "Settings";
    // Each row gives name, caption, kind, minimum, maximum, starting value, choices and unit. The
    // name is how the tests find the editor, and the row order is the order in which applied
    // values are logged.
    desc.settings = {
        {"DataRate", "Data rate", PageSettingKind::Range, 64, 20000, 1000, {}, "kbit/s"},
        {"Speed", "Speed", PageSettingKind::Choice, 0, 2, 1, {"Fast", "Medium", "Slow"}, ""},
        {"Trellis", "Use trellis", PageSettingKind::Flag, 0, 1, 0, {}, ""},
    };
    return desc;
}

pages::Description TextPage()
{
    pages::Description desc;
    desc.title = "About";
    // With no settings in the description, the page shows this text in a label that the tests find
    // as "PageText".
    desc.text = "Test Codec\n\nEncoder: nothing at all";
    return desc;
}

// Any object will do for the test pages; its count tells whether the frame let go of it.
class Plain : public ComObjectRoot, public IUnknown {
public:
    // Answers for IUnknown alone and gives null for any other interface, so a page can hold the
    // object but ask nothing more of it.
    void* GetInterface(REFIID riid) { return riid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr; }
};

// Attach takes over the reference that CreateInstance handed out instead of adding one, so the
// returned pointer holds the only reference. RefusesWhatItCannotShow counts on that when it checks
// the object's count.
ComPtr<IUnknown> MakePlain()
{
    IUnknown* raw = nullptr;
    ComObject<Plain>::CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&raw));
    ComPtr<IUnknown> p;
    p.Attach(raw);
    return p;
}

class PropertyFrameTest : public testing::Test {
protected:
    void SetUp() override { AfxEnsureApplication(); }
    // Runs events a closed frame may have left in the queue, while the hook and the temporary
    // directory still exist, so they do not spill into the next test.
    void TearDown() override { QApplication::processEvents(); }

    // Shows the frame; `inside` runs in its loop with the frame and must end it.
    HRESULT Show(const std::vector<GUID>& pageIds, std::function<void(CPropertyFrameDialog&)> inside,
                 IUnknown* object = nullptr)
    {
        // Without an object from the caller, the frame gets a new Plain. The local pointer keeps
        // it alive until the modal loop has ended.
        ComPtr<IUnknown> plain = object ? ComPtr<IUnknown>(object) : MakePlain();
        // The hook has to be set first, because ShowPropertyFrame returns only after the frame is
        // closed. By then `inside` has run, so callers can read what it captured as soon as Show
        // returns.
        m_hook.OnNextModal([inside](CDialog& dialog) {
            auto* frame = dynamic_cast<CPropertyFrameDialog*>(&dialog);
            ASSERT_NE(frame, nullptr);
            inside(*frame);
        });
        return ShowPropertyFrame(nullptr, "Test Codec", {plain.Get()}, pageIds);
    }

    static QWidget* Page(CPropertyFrameDialog& frame, int index) { return frame.GetPageWidget(index); }
    // The Apply button's state stands in for "some page has changes not yet applied": off when the
    // frame opens, on after an edit, off again after a successful apply.
    static bool ApplyEnabled(CPropertyFrameDialog& frame)
    {
        return frame.GetDlgItem(CPropertyFrameDialog::ID_APPLY_NOW)->IsWindowEnabled();
    }

    // The test framework builds a new fixture for each test, so the directory and the hook's
    // records start empty and the counts of modals and message boxes need no clearing.
    TempDir m_temp;
    RecordingDialogHook m_hook;
};

TEST_F(PropertyFrameTest, OneTabPerPageInOrderUnderTheObjectsName)
{
    pages::RegisteredPage settings(kSettingsPage, SettingsPage());
    pages::RegisteredPage text(kTextPage, TextPage());
    std::vector<std::string> titles;
    std::string caption;
    // Both ids are listed twice to show that duplicates are kept: four ids give four tabs, in the
    // order given rather than grouped by id.
    EXPECT_EQ(Show({kTextPage, kSettingsPage, kTextPage, kSettingsPage},
                   [&](CPropertyFrameDialog& frame) {
                       for (int i = 0; i < frame.GetPageCount(); ++i) titles.push_back(frame.GetPageTitle(i));
                       caption = frame.GetWindowText();
                       EXPECT_EQ(frame.GetActivePage(), 0);
                       EXPECT_FALSE(ApplyEnabled(frame));
                       frame.EndDialog(IDCANCEL);
                   }),
              S_OK);
    EXPECT_EQ(titles, (std::vector<std::string>{"About", "Settings", "About", "Settings"}));
    EXPECT_EQ(caption, "Test Codec Properties");
    EXPECT_EQ(m_hook.ModalDialogs(), std::vector<UINT>{IDD_PROPERTY_FRAME});
    // Every page was given the one object and let go of it when the frame closed.
    for (const pages::RegisteredPage* p : {&settings, &text}) {
        // Each id occurs twice, so two instances are made and two released. The number of objects
        // stays 1 because it describes a single hand-over, not a running total.
        EXPECT_EQ(p->Log().created, 2);
        EXPECT_EQ(p->Log().objectsGiven, 1u);
        EXPECT_EQ(p->Log().released, 2);
    }
}

TEST_F(PropertyFrameTest, SettingsBecomeEditorsByKindAndTextALabel)
{
    pages::RegisteredPage settings(kSettingsPage, SettingsPage());
    pages::RegisteredPage text(kTextPage, TextPage());
    Show({kSettingsPage, kTextPage}, [&](CPropertyFrameDialog& frame) {
        QWidget* page = Page(frame, 0);
        // The lookup matches both widget type and object name, so a setting shown with the wrong
        // kind of editor gives null here.
        auto* rate = page->findChild<QSpinBox*>("DataRate");
        ASSERT_NE(rate, nullptr);
        EXPECT_EQ(rate->minimum(), 64);
        EXPECT_EQ(rate->maximum(), 20000);
        EXPECT_EQ(rate->value(), 1000);
        // A choice is stored as its index: the range 0 to 2 covers the three entries, and the
        // starting value 1 selects "Medium".
        auto* speed = page->findChild<QComboBox*>("Speed");
        ASSERT_NE(speed, nullptr);
        EXPECT_EQ(speed->count(), 3);
        EXPECT_EQ(speed->itemText(2).toStdString(), "Slow");
        EXPECT_EQ(speed->currentIndex(), 1);
        auto* trellis = page->findChild<QCheckBox*>("Trellis");
        ASSERT_NE(trellis, nullptr);
        EXPECT_EQ(trellis->text().toStdString(), "Use trellis");
        EXPECT_FALSE(trellis->isChecked());
        std::vector<std::string> labels;
        // Caption and unit labels are searched by text, wherever they sit on the page. The caption
        // gains a colon for a range, while a flag carries its caption on the check box itself.
        for (QLabel* l : page->findChildren<QLabel*>()) labels.push_back(l->text().toStdString());
        EXPECT_NE(std::find(labels.begin(), labels.end(), "Data rate:"), labels.end());
        EXPECT_NE(std::find(labels.begin(), labels.end(), "kbit/s"), labels.end());

        auto* about = Page(frame, 1)->findChild<QLabel*>("PageText");
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->text().toStdString(), "Test Codec\n\nEncoder: nothing at all");
        frame.EndDialog(IDCANCEL);
    });
}

TEST_F(PropertyFrameTest, OkAppliesChangedPagesAndCancelNothing)
{
    // The last case expects one apply, not two: Apply already took the changes over, so OK finds
    // nothing left to do.
    const struct {
        const char* name;
        UINT button;  // IDOK or IDCANCEL
        bool applyFirst;
        int applied;
    } cases[] = {
        {"ok", IDOK, false, 1},
        {"cancel", IDCANCEL, false, 0},
        {"apply, then cancel", IDCANCEL, true, 1},
        {"apply, then ok without further changes", IDOK, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Registered anew in each round so that the logs start at zero.
        pages::RegisteredPage settings(kSettingsPage, SettingsPage());
        pages::RegisteredPage text(kTextPage, TextPage());
        Show({kSettingsPage, kTextPage}, [&](CPropertyFrameDialog& frame) {
            QWidget* page = Page(frame, 0);
            // All three values differ from the starting ones (1000, 1 and 0), so every editor
            // really changes.
            page->findChild<QSpinBox*>("DataRate")->setValue(2500);
            page->findChild<QComboBox*>("Speed")->setCurrentIndex(2);
            page->findChild<QCheckBox*>("Trellis")->setChecked(true);
            EXPECT_TRUE(ApplyEnabled(frame));
            if (c.applyFirst) {
                // SendMessage returns after the command has been handled, so the button's new
                // state can be checked on the next line.
                frame.SendMessage(WM_COMMAND, CPropertyFrameDialog::ID_APPLY_NOW);
                EXPECT_FALSE(ApplyEnabled(frame));
            }
            frame.SendMessage(WM_COMMAND, c.button);
        });
        EXPECT_EQ(settings.Log().applied, c.applied);
        if (c.applied) {
            // Values arrive in the order of the settings: the rate, the index of "Slow", and 1 for
            // the ticked box.
            EXPECT_EQ(settings.Log().appliedValues, (std::vector<LONG>{2500, 2, 1}));
        }
        EXPECT_EQ(text.Log().applied, 0);  // never changed
    }
}

TEST_F(PropertyFrameTest, APageThatCannotApplyKeepsTheFrameOpenAndSaysSo)
{
    pages::Description failing = SettingsPage();
    failing.title = "Stubborn";
    failing.applyResult = E_ACCESSDENIED;
    pages::RegisteredPage text(kTextPage, TextPage());
    pages::RegisteredPage stubborn(kFailingPage, failing);
    Show({kTextPage, kFailingPage}, [&](CPropertyFrameDialog& frame) {
        // 70 lies within 64 to 20000, so the spin box takes it unaltered and the page counts as
        // changed.
        Page(frame, 1)->findChild<QSpinBox*>("DataRate")->setValue(70);
        frame.SendMessage(WM_COMMAND, IDOK);
        EXPECT_TRUE(frame.IsWindowVisible());
        // The frame opened on page 0, so being on page 1 shows that the failed apply brought its
        // own page to the front.
        EXPECT_EQ(frame.GetActivePage(), 1);
        EXPECT_TRUE(ApplyEnabled(frame));
        // The refused OK left the modal loop running, so the frame has to be ended explicitly.
        frame.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(m_hook.MessageBoxes().size(), 1u);
    EXPECT_EQ(m_hook.MessageBoxes()[0].text, "The changes on the page \"Stubborn\" could not be applied.");
}

TEST_F(PropertyFrameTest, RefusesWhatItCannotShow)
{
    pages::RegisteredPage settings(kSettingsPage, SettingsPage());
    ComPtr<IUnknown> object = MakePlain();
    // In turn: no objects, no pages, and a null among the objects. The next call has valid
    // arguments, but its only page cannot be created, so the creation error comes back.
    EXPECT_EQ(ShowPropertyFrame(nullptr, "x", {}, {kSettingsPage}), E_INVALIDARG);
    EXPECT_EQ(ShowPropertyFrame(nullptr, "x", {object.Get()}, {}), E_INVALIDARG);
    EXPECT_EQ(ShowPropertyFrame(nullptr, "x", {nullptr}, {kSettingsPage}), E_INVALIDARG);
    EXPECT_EQ(ShowPropertyFrame(nullptr, "x", {object.Get()}, {kUnregisteredPage}), REGDB_E_CLASSNOTREG);
    HRESULT fromOtherThread = S_OK;
    // Joined in the same statement, so the result is written before it is read and the captured
    // locals outlive the thread.
    std::thread([&] { fromOtherThread = ShowPropertyFrame(nullptr, "x", {object.Get()}, {kSettingsPage}); }).join();
    EXPECT_EQ(fromOtherThread, E_UNEXPECTED);
    // Has to come before the Show below, which records a modal dialog of its own.
    EXPECT_TRUE(m_hook.ModalDialogs().empty());

    // A page that cannot be made is left out when others can.
    int shown = 0;
    EXPECT_EQ(Show({kUnregisteredPage, kSettingsPage},
                   [&](CPropertyFrameDialog& frame) {
                       shown = frame.GetPageCount();
                       frame.EndDialog(IDCANCEL);
                   }),
              S_OK);
    EXPECT_EQ(shown, 1);
    // The frame kept no reference to the object.
    EXPECT_EQ(object->AddRef(), 2u);
    object->Release();
}

// --- the compressors' own pages ---------------------------------------------------------------

ComPtr<IBaseFilter> BindCompressor(const char16_t* displayName)
{
    ComPtr<IBindCtx> ctx;
    CreateBindCtx(0, ctx.ReleaseAndGetAddressOf());
    ComPtr<IMoniker> moniker;
    ULONG eaten = 0;
    if (FAILED(MkParseDisplayName(ctx.Get(), displayName, &eaten, moniker.ReleaseAndGetAddressOf()))) return nullptr;
    ComPtr<IBaseFilter> filter;
    moniker->BindToObject(ctx.Get(), nullptr, IID_IBaseFilter, filter.ReleaseAndGetVoidAddressOf());
    return filter;
}

TEST_F(PropertyFrameTest, ACompressorsSettingChangedOnItsPageIsUsedByTheNextInstance)
{
    const char16_t* mp3 = u"@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\85MPEG Layer-3";
    ComPtr<IBaseFilter> filter = BindCompressor(mp3);
    ASSERT_TRUE(filter);
    std::vector<std::string> titles;
    std::string about;
    Show(
        {CLSID_CompressorAboutPage, CLSID_CompressorConfigPage},
        [&](CPropertyFrameDialog& frame) {
            for (int i = 0; i < frame.GetPageCount(); ++i) titles.push_back(frame.GetPageTitle(i));
            about = Page(frame, 0)->findChild<QLabel*>("PageText")->text().toStdString();
            auto* quality = Page(frame, 1)->findChild<QSpinBox*>("Quality");
            ASSERT_NE(quality, nullptr);
            // The starting value has to differ from the 7 set next, otherwise OK would have no
            // change to apply.
            EXPECT_EQ(quality->value(), 3);
            quality->setValue(7);
            frame.SendMessage(WM_COMMAND, IDOK);
        },
        filter.Get());
    EXPECT_EQ(titles, (std::vector<std::string>{"About", "Settings"}));
    // rfind with position 0 can match only at the start, so this checks for a prefix and leaves
    // the rest of the text open.
    EXPECT_EQ(about.rfind("MPEG Layer-3", 0), 0u) << about;

    // Bound afresh while the first filter is still alive, so the 7 must have been kept outside
    // that instance to be seen here.
    ComPtr<IBaseFilter> next = BindCompressor(mp3);
    std::vector<int32_t> values;
    ASSERT_EQ(next.As<ICompressorConfig>()->GetSettings(&values), S_OK);
    EXPECT_EQ(values, std::vector<int32_t>{7});
}

}  // namespace
