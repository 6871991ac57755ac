// Hosting a component as a control: init data, extent, drawing, events through the sink map,
// calls by DISPID, failures of calls and of creation.
#include <QImage>
#include <QPixmap>

#include "UiTestControl.h"
#include "com/registry.h"
#include "common/modal_deadline.h"
#include "ui_test_env.h"
#include "win/library.h"
#include "win/system.h"

namespace {
// Opens a dialog that hosts one control three times, shown, hidden and with an unregistered class
// id, and checks each site from inside the modal loop. SetUp registers the component and the
// dialog template; Run then opens the dialog, executes the test's body in it and closes it. Calls
// go out by DISPID through InvokeHelper, and events come back through the sink map into the
// vectors of the dialog. Failing calls surface either as an exception or, inside a handler, as a
// message box recorded by the hook.
constexpr UINT kHost = 9060;
constexpr int kShown = 1060;
constexpr int kHidden = 1030;
constexpr int kMissing = 1099;
constexpr int kCallButton = 500;
constexpr CLSID kUnregistered = MakeGuid("{6A3C7F10-2B8E-4C55-9D1A-0B7E2F4C9AFF}");

// A first word, then the control's 12-byte state: version 0x300, 847 x 847 HIMETRIC.
const std::vector<BYTE> kInitData = {0, 0, 0, 0, 0x00, 0x03, 0, 0, 0x4F, 0x03, 0, 0, 0x4F, 0x03, 0, 0};

// The shown and hidden sites get the same class and init data, so they differ only in position and
// flags. The third has a class id with no component behind it, to exercise failed creation.
void RegisterHost()
{
    DialogTemplate t;
    t.id = kHost;
    t.cx = 200;
    t.cy = 100;
    DialogControl shown = Item(CtlKind::Component, kShown, "", 10, 9, 21, 20, CTL_TABSTOP);
    shown.clsid = CLSID_UiTestControl;
    shown.initData = kInitData;
    DialogControl hidden = Item(CtlKind::Component, kHidden, "", 40, 0, 21, 20, CTL_HIDDEN);
    hidden.clsid = CLSID_UiTestControl;
    hidden.initData = kInitData;
    DialogControl missing = Item(CtlKind::Component, kMissing, "", 70, 9, 21, 20);
    missing.clsid = kUnregistered;
    missing.initData = kInitData;
    t.controls = {shown, hidden, missing, Item(CtlKind::Button, kCallButton, "Call", 10, 60, 50, 14, CTL_TABSTOP)};
    AfxRegisterDialogTemplate(t);
}

// Calls an exported function without arguments by name. Different codes tell a module that can't
// be loaded from an export that isn't there.
HRESULT CallExport(const char* name)
{
    HMODULE module = LoadLibrary(UI_TEST_CONTROL_PATH);
    if (!module) return CO_E_DLLNOTFOUND;
    auto entry = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, name));
    return entry ? entry() : CO_E_ERRORINDLL;
}

// Host dialog that records what reaches it. The vectors and the flag are read by the test bodies,
// and onNotify lets a test put its own code inside the event handler.
class CHostDlg : public CDialog {
public:
    CHostDlg() : CDialog(kHost) {}
    CWnd m_shown, m_hidden, m_missing;
    std::vector<std::pair<LONG, std::string>> notified;
    std::vector<size_t> hiddenArgCounts;
    bool afterFailingCall = false;
    std::function<void(CHostDlg&)> onNotify;

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, kShown, m_shown);
        DDX_Control(pDX, kHidden, m_hidden);
        DDX_Control(pDX, kMissing, m_missing);
    }
    const MessageMap* GetMessageMap() const override
    {
        // Built once, on first use, from a copy of the base map. It is shared by all instances, so
        // it may hold member pointers but nothing that belongs to one dialog.
        static const MessageMap map = MessageMap(CDialog::GetMessageMap()).Command(kCallButton, &CHostDlg::OnCall);
        return &map;
    }
    const EventSinkMap* GetEventSinkMap() const override
    {
        // The two handlers have different shapes on purpose: one takes typed arguments converted
        // from the event, the other the raw VARIANT list.
        static const EventSinkMap map = EventSinkMap(CDialog::GetEventSinkMap())
                                            .On(kShown, kEventNotify, &CHostDlg::OnNotifyShown)
                                            .On(kHidden, kEventNotify, &CHostDlg::OnNotifyHidden);
        return &map;
    }
    void OnNotifyShown(LONG code, const std::string& text)
    {
        notified.emplace_back(code, text);
        if (onNotify) onNotify(*this);
    }
    void OnNotifyHidden(std::vector<VARIANT>& args) { hiddenArgCounts.push_back(args.size()); }
    void OnCall()
    {
        // The failing call throws, so the next line is reached only if the failure went
        // unreported.
        m_shown.InvokeHelper(kDispFail, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
        afterFailingCall = true;
    }
    LONG Word(LONG index)
    {
        // Starts at -1 so that a call which writes nothing can't look like a stored word.
        LONG value = -1;
        m_shown.InvokeHelper(kDispLoadedWord, DISPATCH_PROPERTYGET, VT_I4, &value, VTS_I4, index);
        return value;
    }
};

class ControlSiteTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Registration must come before any dialog opens, because the sites create their controls
        // by class id.
        ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
        RegisterHost();
    }
    void Run(CHostDlg& dlg, const std::function<void(CHostDlg&)>& body)
    {
        // Set before the dialog opens, as the body runs inside its modal loop. An ASSERT in a body
        // returns from that body only, so EndDialog is still reached and the loop ends.
        m_hook.OnNextModal([&](CDialog&) {
            body(dlg);
            dlg.EndDialog(IDOK);
        });
        testkit::DoModalWithin(dlg);
    }
};

TEST_F(ControlSiteTest, ControlGetsItsInitDataExtentAndVisibility)
{
    CHostDlg dlg;
    Run(dlg, [](CHostDlg& d) {
        ASSERT_NE(d.m_shown.GetControlUnknown(), nullptr);
        // Word 0 follows the four leading zero bytes of kInitData. The bytes are little-endian: 00
        // 03 00 00 is 0x300, and 4F 03 00 00 is 0x34F = 847.
        EXPECT_EQ(d.Word(0), 0x300);
        EXPECT_EQ(d.Word(1), 847);
        EXPECT_EQ(d.Word(2), 847);
        int dpi = GetDeviceCaps(GetDC(nullptr), LOGPIXELSX);
        QSize size = d.m_shown.GetWidget()->size();
        // HIMETRIC counts 2540 units to the inch, so at 96 dpi this is 847 * 96 / 2540 = 32
        // pixels. The size follows the control's stored extent.
        EXPECT_EQ(size.width(), MulDiv(847, dpi, 2540));
        EXPECT_EQ(size.height(), MulDiv(847, GetDeviceCaps(GetDC(nullptr), LOGPIXELSY), 2540));
        EXPECT_TRUE(d.m_shown.GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(d.m_hidden.GetStyle() & WS_VISIBLE);
        ASSERT_NE(d.m_hidden.GetControlUnknown(), nullptr);  // hidden, but created
    });
}

TEST_F(ControlSiteTest, ControlDrawsItsIcon)
{
    CHostDlg dlg;
    Run(dlg, [](CHostDlg& d) {
        QImage image = d.m_shown.GetWidget()->grab().toImage();
        ASSERT_GE(image.width(), kUiTestIconSize);
        // The mask drops the alpha byte and leaves 0xCC2211. The two points, near the first corner
        // and at (15, 15), both lie inside the 16 x 16 icon.
        EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFFu, kUiTestIconColour & 0xFFFFFFu);
        EXPECT_EQ(image.pixel(kUiTestIconSize - 1, kUiTestIconSize - 1) & 0xFFFFFFu, kUiTestIconColour & 0xFFFFFFu);
    });
}

TEST_F(ControlSiteTest, CallsByDispidReachTheControl)
{
    CHostDlg dlg;
    Run(dlg, [](CHostDlg& d) {
        d.m_shown.SetProperty(kDispValue, VT_I4, 42);
        LONG value = 0;
        d.m_shown.GetProperty(kDispValue, VT_I4, &value);
        EXPECT_EQ(value, 42);
        std::string echoed;
        // The accented letter shows that the text survives the conversion to a BSTR and back.
        d.m_shown.InvokeHelper(kDispEcho, DISPATCH_METHOD, VT_BSTR, &echoed, VTS_BSTR, "Riff wright é");
        EXPECT_EQ(echoed, "Riff wright é");
        // Each control is its own object.
        LONG other = -1;
        d.m_hidden.GetProperty(kDispValue, VT_I4, &other);
        EXPECT_EQ(other, 0);
    });
}

TEST_F(ControlSiteTest, EventsReachTheSinkMapWithTheirArguments)
{
    CHostDlg dlg;
    Run(dlg, [](CHostDlg& d) {
        d.m_shown.InvokeHelper(kDispRaiseNotify, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BSTR, 5, "done");
        d.m_hidden.InvokeHelper(kDispRaiseNotify, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BSTR, 6, "x");
        // Only the shown control's event is in this list. The hidden one has its own entry in the
        // map and adds an argument count of 2 instead.
        EXPECT_EQ(d.notified, (std::vector<std::pair<LONG, std::string>>{{5, "done"}}));
        EXPECT_EQ(d.hiddenArgCounts, std::vector<size_t>{2});
    });
}

TEST_F(ControlSiteTest, FailingCallReportsAndAbandonsTheHandler)
{
    CHostDlg dlg;
    Run(dlg, [&](CHostDlg& d) {
        // The click runs OnCall, whose exception ends at the handler, so Click returns normally
        // and the flag stays false.
        static_cast<CButton*>(d.GetDlgItem(kCallButton))->Click();
        EXPECT_FALSE(d.afterFailingCall);
        // A failing call inside an event handler is abandoned there too; the firing call succeeds.
        d.onNotify = [](CHostDlg& h) {
            h.m_shown.InvokeHelper(kDispFail, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
        };
        // Nested path: this call fires the event, OnNotifyShown runs onNotify, and its failing
        // call throws. The exception is stopped at the event handler and must not travel back
        // through the control to here.
        EXPECT_NO_THROW(
            d.m_shown.InvokeHelper(kDispRaiseNotify, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4 VTS_BSTR, 1, "a"));
        // Outside any handler the exception reaches the caller.
        try {
            d.m_shown.InvokeHelper(kDispFail, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
            ADD_FAILURE() << "no exception";
        } catch (const CDispatchException& e) {
            EXPECT_EQ(e.m_scError, kUiTestFailure);
        }
    });
    // One box comes from the button handler and one from the event handler. The direct call adds
    // none, since its exception was caught by the test.
    std::vector<MessageBoxRecord> boxes = m_hook.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Dispatch call failed (0x80040A55).");
    EXPECT_EQ(boxes[1].text, "Dispatch call failed (0x80040A55).");
}

TEST_F(ControlSiteTest, ControlThatCannotBeCreatedLeavesAnEmptySite)
{
    CHostDlg dlg;
    Run(dlg, [](CHostDlg& d) {
        EXPECT_EQ(d.m_missing.GetControlUnknown(), nullptr);
        try {
            d.m_missing.InvokeHelper(kDispValue, DISPATCH_PROPERTYGET, VT_EMPTY, nullptr, VTS_NONE);
            ADD_FAILURE() << "no exception";
        } catch (const CDispatchException& e) {
            // An empty site still accepts the call and reports it by exception, not by a null
            // dereference.
            EXPECT_EQ(e.m_scError, E_NOINTERFACE);
        }
        EXPECT_NE(d.m_shown.GetControlUnknown(), nullptr);  // the others are there
    });
    // The failed creation neither stopped the dialog from opening nor changed its result.
    EXPECT_EQ(dlg.GetResult(), IDOK);
}

TEST_F(ControlSiteTest, InvisibleAtRunTimeFromTheRegistry)
{
    std::string key = "CLSID\\" + GuidToString(CLSID_UiTestControl) + "\\MiscStatus";
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, key, "", "0"));
    // 132497 is 0x20591, and its 0x400 bit is OLEMISC_INVISIBLEATRUNTIME. Subkey 1 is the content
    // aspect. Both values are written before the dialog opens, and the template item itself has no
    // CTL_HIDDEN.
    ASSERT_TRUE(RegistrySetString(HKEY_CLASSES_ROOT, key + "\\1", "", "132497"));  // includes 0x400
    CHostDlg dlg;
    Run(dlg, [](CHostDlg& d) {
        EXPECT_FALSE(d.m_shown.GetStyle() & WS_VISIBLE);
        EXPECT_NE(d.m_shown.GetControlUnknown(), nullptr);
    });
}

TEST_F(ControlSiteTest, SitesReleaseTheirControlsWithTheDialog)
{
    {
        // The inner scope destroys the dialog before the last check. While it is open, its live
        // controls make DllCanUnloadNow answer S_FALSE.
        CHostDlg dlg;
        Run(dlg, [](CHostDlg& d) { EXPECT_EQ(CallExport("DllCanUnloadNow"), S_FALSE); });
    }
    EXPECT_EQ(CallExport("DllCanUnloadNow"), S_OK);
}
}  // namespace
