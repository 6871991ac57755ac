// Templates of the four format panels (162 to 165) and the custom profile dialog (166).
// The panels are child dialogs as large as the main window's panel placeholder (1045); the
// main window moves each onto that placeholder widened by two pixels on every side. Item
// sizes the layouts leave open are the usual ones: labels 8 units high, edits and drop-down
// lists 12, check boxes and radios 10, push buttons 14.
#include "resources/Resources.h"
#include "resources/TemplateItems.h"
#include "resources/resource.h"
#include "ui/resources.h"

namespace {

using K = CtlKind;

// Shared by the drop-down lists: the scroll bar serves lists with more entries than the drop-down
// shows, and the tab stop makes them reachable by keyboard.
constexpr DWORD kList = CTL_VSCROLL | CTL_TABSTOP;

// Common base of the four format panels, so that they share size, font and style and can replace
// one another in the same place. DLG_CHILD alone gives a panel without caption or border.
DialogTemplate PanelTemplate(UINT id)
{
    DialogTemplate t;
    t.id = id;
    // Has to match the 330 by 69 of IDC_PANEL_PLACE in the main window's template; change both
    // together.
    t.cx = 330;
    t.cy = 69;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.style = DLG_CHILD;
    return t;
}

// A caption that no code needs to find, hence the shared IDC_STATIC. It is one line high and does
// not wrap, so text wider than `cx` is cut off; a longer caption needs a larger `cx`.
DialogControl Label(const char* text, short x, short y, short cx)
{
    return TemplateItem(K::Static, IDC_STATIC, text, x, y, cx, 8, CTL_NOWRAP);
}

// Three rows whose right edges meet at 261: the codec lists at 62 + 199, the Setting button at 211
// + 50 and the frame rate list at 206 + 55. The About and Setting buttons sit below the video
// codec list.
DialogTemplate AviPanelTemplate()
{
    DialogTemplate t = PanelTemplate(IDD_AVI_PANEL);
    t.controls = {
        Label("Video Codec:", 5, 9, 55),
        TemplateItem(K::ComboBox, IDC_VIDEO_CODEC, "", 62, 4, 199, 12, kList),
        TemplateItem(K::Button, IDC_CODEC_ABOUT, "About", 156, 18, 50, 14, CTL_TABSTOP),
        TemplateItem(K::Button, IDC_CODEC_SETTING, "Setting", 211, 18, 50, 14, CTL_TABSTOP),
        Label("Audio Codec:", 5, 35, 55),
        TemplateItem(K::ComboBox, IDC_AUDIO_CODEC, "", 62, 34, 199, 12, kList),
        Label("Width/Height: ", 5, 55, 55),
        TemplateItem(K::ComboBox, IDC_AVI_SIZE, "", 62, 54, 69, 12, kList),
        Label("Framerate:", 155, 56, 48),
        TemplateItem(K::ComboBox, IDC_AVI_FRAMERATE, "", 206, 52, 55, 12, kList),
    };
    return t;
}

// The rows use nearly the full panel height: the quality slider ends at 56 + 13 = 69, the last
// unit available, so another row would need a taller panel and placeholder. The slider's right
// edge, 100 + 146 = 246, lines up with the bitrate edits at 211 + 35.
DialogTemplate MpegPanelTemplate()
{
    DialogTemplate t = PanelTemplate(IDD_MPEG_PANEL);
    // CTL_GROUP on the size list ends the radio group opened by MPEG-I; without it the two radios
    // would not be bounded by the item after them. The bitrate edits take digits only, so a value
    // is whole kilobits.
    t.controls = {
        Label("MPEG Type : ", 7, 2, 52),
        TemplateItem(K::Radio, IDC_RADIO_MPEG1, "MPEG-I", 61, 2, 42, 10, CTL_GROUP | CTL_TABSTOP),
        TemplateItem(K::Radio, IDC_RADIO_MPEG2, "MPEG-II", 107, 2, 45, 10),
        Label("Width/Height:", 7, 20, 53),
        TemplateItem(K::ComboBox, IDC_MPEG_SIZE, "", 62, 18, 71, 12, kList | CTL_GROUP),
        Label("Framerate:", 7, 38, 53),
        TemplateItem(K::ComboBox, IDC_MPEG_FRAMERATE, "", 62, 36, 71, 12, kList),
        Label("Audio bitrate:", 151, 20, 58),
        TemplateItem(K::Edit, IDC_AUDIO_BITRATE, "", 211, 17, 35, 12, CTL_NUMBER | CTL_TABSTOP),
        Label("kbs", 249, 20, 16),
        Label("Video bitrate:", 151, 40, 58),
        TemplateItem(K::Edit, IDC_VIDEO_BITRATE, "", 211, 36, 35, 12, CTL_NUMBER | CTL_TABSTOP),
        Label("kbs", 250, 40, 16),
        TemplateItem(K::CheckBox, IDC_VBR_MODE, "VBR Mode", 7, 56, 52, 10, CTL_TABSTOP),
        Label("Quality:", 62, 56, 36),
        TemplateItem(K::Slider, IDC_MPEG_QUALITY, "", 100, 56, 146, 13, CTL_TICKS | CTL_TABSTOP),
        TemplateItem(K::Static, IDC_MPEG_QUALITY_TEXT, "", 247, 58, 24, 8, CTL_RIGHT | CTL_NOWRAP),
    };
    return t;
}

// Holds two independent choices, disc type and TV system, next to a frame size shown in disabled
// edits. The split row reads as one sentence across three items: the check box ends at 6 + 110 =
// 116, the edit runs from 118 to 142 and the unit starts at 144.
DialogTemplate DiscPanelTemplate()
{
    DialogTemplate t = PanelTemplate(IDD_DISC_PANEL);
    // CTL_GROUP on VCD, NTSC and the split check box separates the radios: VCD, SVCD and DVD
    // exclude one another, and so do NTSC and PAL. Dropping the flag from NTSC would merge the
    // five into one group, where choosing PAL clears the disc type.
    t.controls = {
        TemplateItem(K::GroupBox, IDC_DISC_TYPE_FRAME, "", 5, 0, 57, 52),
        TemplateItem(K::Radio, IDC_RADIO_VCD, "VCD", 15, 8, 40, 10, CTL_GROUP | CTL_TABSTOP),
        TemplateItem(K::Radio, IDC_RADIO_SVCD, "SVCD", 15, 23, 40, 10),
        TemplateItem(K::Radio, IDC_RADIO_DVD, "DVD", 15, 38, 40, 10),
        TemplateItem(K::GroupBox, IDC_TV_TYPE_FRAME, "", 71, 0, 68, 52),
        TemplateItem(K::Radio, IDC_RADIO_NTSC, "NTSC", 80, 14, 45, 10, CTL_GROUP | CTL_TABSTOP),
        TemplateItem(K::Radio, IDC_RADIO_PAL, "PAL", 80, 31, 45, 10),
        TemplateItem(K::GroupBox, IDC_DISC_SIZE_FRAME, "", 148, 0, 98, 52),
        Label("Width :", 160, 15, 34),
        TemplateItem(K::Edit, IDC_DISC_WIDTH, "", 196, 13, 40, 12, CTL_DISABLED | CTL_NUMBER),
        Label("Height :", 160, 32, 34),
        TemplateItem(K::Edit, IDC_DISC_HEIGHT, "", 196, 30, 40, 12, CTL_DISABLED | CTL_NUMBER),
        TemplateItem(K::CheckBox, IDC_SPLIT, "Split target movie every", 6, 58, 110, 10, CTL_GROUP | CTL_TABSTOP),
        TemplateItem(K::Edit, IDC_SPLIT_SIZE, "", 118, 56, 24, 12, CTL_NUMBER | CTL_TABSTOP),
        TemplateItem(K::Static, IDC_SPLIT_UNIT, "MBytes", 144, 58, 30, 8, CTL_NOWRAP),
    };
    return t;
}

// The list ends at 63 + 169 = 232 and the settings button starts at 237, ending at 327 like the
// description box at 4 + 323. The hidden radios lie inside the description's area, so showing them
// would need a new layout.
DialogTemplate WmvPanelTemplate()
{
    DialogTemplate t = PanelTemplate(IDD_WMV_PANEL);
    t.controls = {
        Label("WMV Profiles:", 4, 3, 57),
        // Narrowed to leave room for the custom settings button on the same row; long names
        // show in full in the list's tip.
        TemplateItem(K::ComboBox, IDC_PROFILE_LIST, "", 63, 2, 169, 12, kList),
        // 47 units high rather than 49, so the sunken edge ends inside the panel.
        TemplateItem(K::Static, IDC_PROFILE_DESCRIPTION, "", 4, 21, 323, 47, CTL_SUNKEN),
        // Kept out of sight: the list's custom entry chooses the type.
        TemplateItem(K::Radio, IDC_RADIO_PREDEFINED, "Predefined Profiles", 24, 40, 80, 10,
                     CTL_GROUP | CTL_TABSTOP | CTL_HIDDEN),
        TemplateItem(K::Radio, IDC_RADIO_CUSTOM, "Custom Profile", 31, 52, 70, 10, CTL_HIDDEN),
        // Shown only while the custom profile is in use.
        TemplateItem(K::Button, IDC_CUSTOM_SETTINGS, "Custom Profile Settings", 237, 1, 90, 14,
                     CTL_GROUP | CTL_TABSTOP | CTL_HIDDEN),
    };
    return t;
}

// The one template here that is not a panel: a modal dialog with its own caption and size, so it
// does not start from PanelTemplate. The group boxes and the Cancel button all end at 227, a
// margin of 7 from the width of 234.
DialogTemplate CustomProfileTemplate()
{
    DialogTemplate t;
    t.id = IDD_CUSTOM_PROFILE;
    t.cx = 234;
    t.cy = 214;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.caption = "Custom Profile Settings";
    t.style = DLG_CAPTION | DLG_SYSMENU | DLG_MODALFRAME;
    // The Audio and Video boxes are drawn inside the Codecs box, which spans 76 to 187. None of
    // the three edits is limited to digits, so a fractional frame rate can be typed, and whatever
    // reads them has to cope with other text. IDOK and IDCANCEL are the ids the dialog manager
    // sends for Enter and Esc.
    t.controls = {
        TemplateItem(K::GroupBox, IDC_STATIC, " Stream Information ", 7, 7, 220, 65),
        Label("Frame rate", 20, 26, 46),
        TemplateItem(K::Edit, IDC_CUSTOM_FRAMERATE, "", 68, 24, 40, 12, CTL_TABSTOP),
        Label("Key Frame", 127, 26, 39),
        TemplateItem(K::Edit, IDC_CUSTOM_KEYFRAME, "", 168, 24, 40, 12, CTL_TABSTOP),
        Label("Quality", 20, 48, 32),
        TemplateItem(K::Slider, IDC_CUSTOM_QUALITY, "", 54, 44, 126, 15, CTL_TICKS | CTL_TABSTOP),
        TemplateItem(K::Edit, IDC_CUSTOM_QUALITY_TEXT, "", 188, 47, 20, 12, CTL_TABSTOP),
        TemplateItem(K::GroupBox, IDC_STATIC, " Codecs ", 7, 76, 220, 111),
        TemplateItem(K::GroupBox, IDC_STATIC, " Audio ", 15, 91, 205, 54),
        Label("Codec", 27, 106, 34),
        TemplateItem(K::ComboBox, IDC_CUSTOM_AUDIO_CODEC, "", 63, 104, 145, 12, kList),
        Label("Format", 27, 125, 34),
        TemplateItem(K::ComboBox, IDC_CUSTOM_AUDIO_FORMAT, "", 63, 122, 145, 12, kList),
        TemplateItem(K::GroupBox, IDC_STATIC, " Video ", 15, 150, 205, 31),
        Label("Codec", 27, 164, 34),
        TemplateItem(K::ComboBox, IDC_CUSTOM_VIDEO_CODEC, "", 63, 161, 145, 12, kList),
        TemplateItem(K::DefButton, IDOK, "OK", 113, 193, 50, 14, CTL_GROUP | CTL_TABSTOP),
        TemplateItem(K::Button, IDCANCEL, "Cancel", 177, 193, 50, 14, CTL_TABSTOP),
    };
    return t;
}

}  // namespace

// Has to run before a panel or the custom profile dialog is created by id. The order of the five
// calls does not matter, as each template stands by itself.
void RegisterPanelTemplates()
{
    AfxRegisterDialogTemplate(AviPanelTemplate());
    AfxRegisterDialogTemplate(MpegPanelTemplate());
    AfxRegisterDialogTemplate(DiscPanelTemplate());
    AfxRegisterDialogTemplate(WmvPanelTemplate());
    AfxRegisterDialogTemplate(CustomProfileTemplate());
}
