// Templates of the main window (102) and the About box (100).
#include <vector>

#include "resources/Resources.h"
#include "resources/TemplateItems.h"
#include "resources/resource.h"
#include "ui/resources.h"

namespace {

// These ids repeat kClsid of the three wrapper classes. The template decides which component is
// created and the wrapper is only bound to it afterwards, so a mismatch would bind a wrapper to a
// component whose DISPIDs mean something else.
constexpr CLSID kRiffwrightClsid = MakeGuid("{308D7795-5F17-4452-83C3-8E10492ABE22}");
constexpr CLSID kPswrightClsid = MakeGuid("{D81ADC49-B724-468C-89FC-D39AEB8A9956}");
constexpr CLSID kAsfwrightClsid = MakeGuid("{F64E571E-8664-4CC1-A8CB-8AEAA4819CF4}");

// Dialog-init data of each encoder control: a leading word of 0, then the control's persisted
// state (version 0x0300 and a 32 by 32 pixel extent of 847 HIMETRIC on both axes).
std::vector<BYTE> EncoderInitData()
{
    return {0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x4F, 0x03, 0x00, 0x00, 0x4F, 0x03, 0x00, 0x00};
}

// Builds the item for one hosted control. TemplateItem has no parameters for a class id or init
// data, so both are filled in afterwards. The three encoders share one size and one init block and
// differ in id, class, position and flags.
DialogControl Encoder(int id, const CLSID& clsid, short x, short y, DWORD flags)
{
    DialogControl c = TemplateItem(CtlKind::Component, id, "", x, y, 21, 20, flags);
    c.clsid = clsid;
    c.initData = EncoderInitData();
    return c;
}

// Lays out the main window in dialog units, which scale with the font. The wide items keep a
// margin of 7 on both sides: 7 + 374 = 381, and 388 - 7 = 381. A change of width therefore means
// changing the list, the group boxes and the right-aligned buttons together.
DialogTemplate MainWindowTemplate()
{
    DialogTemplate t;
    t.id = IDD_CONVERTER_DIALOG;
    t.cx = 388;
    t.cy = 351;
    // The format panels use the same face and size. If the fonts differed, equal numbers of dialog
    // units would no longer give equal pixel sizes, and the panels would not match their
    // placeholder.
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.caption = "Morvane";
    // Resizable: the source list takes the room the user gives the window.
    t.style = DLG_CAPTION | DLG_SYSMENU | DLG_MINIMIZEBOX | DLG_MAXIMIZEBOX | DLG_APPWINDOW;
    using K = CtlKind;
    // The order of the items is the tab order and also bounds the radio groups. CTL_GROUP on the
    // AVI radio opens the format group, and CTL_GROUP on the panel frame closes it after WMV, so a
    // radio inserted between them joins the group. The hidden IDC_PANEL_PLACE, 330 by 69, marks
    // where a format panel goes and matches the size in PanelTemplate. Stop starts disabled.
    t.controls = {
        // Toolbar.
        TemplateItem(K::Button, IDC_ADD, "&Add", 7, 2, 42, 42, CTL_TABSTOP),
        TemplateItem(K::Button, IDC_REMOVE, "R&emove", 50, 2, 42, 42, CTL_TABSTOP),
        TemplateItem(K::Button, IDC_CONVERT, "&Convert", 93, 2, 42, 42, CTL_TABSTOP),
        TemplateItem(K::Button, IDC_ABOUT, "A&bout", 185, 2, 42, 42, CTL_TABSTOP),
        TemplateItem(K::Button, IDC_HOME, "H&ome", 228, 2, 42, 42, CTL_TABSTOP),
        TemplateItem(K::Button, IDC_HELPBTN, "&Help", 271, 2, 42, 42, CTL_TABSTOP),
        TemplateItem(K::Button, IDC_EXIT, "E&xit", 320, 2, 42, 42, CTL_TABSTOP),
        TemplateItem(K::VLine, IDC_STATIC, "", 138, 0, 1, 46),
        TemplateItem(K::VLine, IDC_STATIC, "", 316, 0, 1, 46),
        // Source list and output folder.
        TemplateItem(K::ListView, IDC_VIDEOLIST, "", 7, 48, 374, 85, CTL_TABSTOP | CTL_BORDER),
        TemplateItem(K::Static, IDC_OUTPUTDIR_LABEL, "Output Directory:", 7, 141, 69, 8, CTL_NOWRAP),
        TemplateItem(K::Edit, IDC_OUTPUTPATH, "", 79, 138, 283, 14, CTL_DISABLED | CTL_READONLY),
        TemplateItem(K::Button, IDC_BROWSE, "", 365, 135, 16, 16, CTL_TABSTOP),
        // Output format.
        TemplateItem(K::GroupBox, IDC_FORMAT_GROUP, " Output Format ", 7, 156, 374, 109),
        TemplateItem(K::Radio, IDC_RADIO_AVI, "AVI/DivX", 83, 170, 48, 10, CTL_GROUP | CTL_TABSTOP),
        TemplateItem(K::Radio, IDC_RADIO_MPEG, "MPEG-I/II", 142, 170, 52, 10),
        TemplateItem(K::Radio, IDC_RADIO_DISC, "DVD/SVCD/VCD", 205, 170, 74, 10),
        TemplateItem(K::Radio, IDC_RADIO_WMV, "WMV", 290, 170, 35, 10),
        TemplateItem(K::GroupBox, IDC_PANEL_FRAME, "", 22, 179, 343, 82, CTL_GROUP),
        TemplateItem(K::Static, IDC_PANEL_PLACE, "", 28, 187, 330, 69, CTL_HIDDEN),
        // Progress area: the current file, then the whole list.
        TemplateItem(K::GroupBox, IDC_PROCESS_GROUP, " Process ", 7, 267, 374, 81),
        TemplateItem(K::Static, IDC_CURRENTFILE, "", 14, 279, 255, 8, CTL_NOWRAP),
        TemplateItem(K::Static, IDC_CLIPCOUNTER, "", 282, 277, 50, 8, CTL_RIGHT | CTL_NOWRAP),
        TemplateItem(K::Progress, IDC_PROGRESS, "", 14, 288, 324, 14),
        TemplateItem(K::Button, IDC_STOP, "Stop", 341, 288, 32, 14, CTL_DISABLED | CTL_TABSTOP),
        TemplateItem(K::Static, IDC_JOBSPEED, "", 14, 304, 255, 8, CTL_NOWRAP),
        TemplateItem(K::Static, IDC_ELAPSED, "", 287, 304, 45, 8, CTL_RIGHT | CTL_NOWRAP),
        TemplateItem(K::Progress, IDC_LISTPROGRESS, "", 14, 314, 324, 14),
        TemplateItem(K::CheckBox, IDC_SHUTPC, "Shut down PC when done", 15, 333, 104, 10, CTL_TABSTOP),
        TemplateItem(K::Static, IDC_STATUSTEXT, "", 143, 334, 195, 8, CTL_NOWRAP),
        // Encoder controls.
        Encoder(IDC_PSWRIGHTCTRL, kPswrightClsid, 341, 0, CTL_HIDDEN),
        Encoder(IDC_RIFFWRIGHTCTRL, kRiffwrightClsid, 325, 9, CTL_TABSTOP),
        Encoder(IDC_ASFWRIGHTCTRL, kAsfwrightClsid, 357, 9, CTL_TABSTOP),
    };
    return t;
}

// A fixed-size modal box with the same margin of 7: the rules end at 7 + 232 = 239 and so does the
// OK button at 189 + 50. IDOK on the default button lets Enter close it.
DialogTemplate AboutBoxTemplate()
{
    DialogTemplate t;
    t.id = IDD_ABOUTBOX;
    t.cx = 246;
    t.cy = 110;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.caption = "About Morvane";
    t.style = DLG_CAPTION | DLG_SYSMENU | DLG_MODALFRAME;
    using K = CtlKind;
    // Built apart from the list because the icon id has to be set on the item after TemplateItem
    // returns. The list below copies the item, so this must be finished first.
    DialogControl icon = TemplateItem(K::Icon, IDC_STATIC, "", 11, 9, 20, 20);
    icon.iconId = IDR_MAINFRAME;
    t.controls = {
        icon,
        TemplateItem(K::Static, IDC_VERSION, "Morvane", 40, 15, 195, 8, CTL_NOWRAP),
        TemplateItem(K::HLine, IDC_STATIC, "", 7, 36, 232, 1),
        TemplateItem(K::Custom, IDC_HOMEPAGE_LINK, "Visit Morvane homepage", 40, 49, 120, 8, CTL_TABSTOP),
        TemplateItem(K::Custom, IDC_SUPPORT_LINK, "Technical Support", 40, 64, 120, 8, CTL_TABSTOP),
        TemplateItem(K::HLine, IDC_STATIC, "", 7, 84, 232, 1),
        TemplateItem(K::DefButton, IDOK, "OK", 189, 90, 50, 14, CTL_TABSTOP | CTL_GROUP),
    };
    return t;
}

}  // namespace

// Has to run before a window is created from either id, since the templates exist only once they
// are registered.
void RegisterMainWindowTemplates()
{
    AfxRegisterDialogTemplate(MainWindowTemplate());
    AfxRegisterDialogTemplate(AboutBoxTemplate());
}
