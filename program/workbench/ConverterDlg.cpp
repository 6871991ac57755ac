#include "workbench/ConverterDlg.h"

#include "settings/ConverterSettings.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/skin.h"
#include "win/profile.h"
#include "workbench/AboutDlg.h"
#include "workbench/AppInfo.h"
#include "workbench/HelpTopic.h"
#include "workbench/OpenAddress.h"
#include "workbench/OutputFolder.h"
#include "workbench/ProgramDirectory.h"

IMPLEMENT_DYNAMIC(CConverterDlg, CDialog)

namespace {

// Event DISPIDs of the three encoders' event interfaces.
namespace riffwright_event {
// The numbering differs between encoders: 3 is Error here and for ASF, but StatusMessage in the
// next namespace, where Error is 4. Taking an ID from the wrong namespace would compile and
// connect the wrong handler.
constexpr DISPID AboutToRun = 1, Complete = 2, Error = 3;
}
namespace pswright_event {
constexpr DISPID AboutToRun = 1, Complete = 2, StatusMessage = 3, Error = 4;
}
namespace asfwright_event {
constexpr DISPID AboutToRun = 1, Complete = 2, Error = 3, CodecFound = 4, AudioFormatFound = 5;
}

// Holds a pointer to member instead of a button address, so one constant table can exist before
// any window does; SetupToolbar resolves it against its own instance.
struct ToolbarButton {
    CIconButton CConverterDlg::*button;
    UINT icon;
    const char* tip;
    int layout;  // icon above the caption; the folder button has no caption
};

const ToolbarButton kToolbar[] = {
    {&CConverterDlg::m_btnAdd, IDI_ADD, "Add video files", 1},
    {&CConverterDlg::m_btnRemove, IDI_REMOVE, "Remove a video file", 1},
    {&CConverterDlg::m_btnConvert, IDI_CONVERT, "Start Convert", 1},
    {&CConverterDlg::m_btnAbout, IDI_ABOUT, "About", 1},
    {&CConverterDlg::m_btnHome, IDI_HOME, "Visit our homepage", 1},
    {&CConverterDlg::m_btnHelp, IDI_HELP, "Help", 1},
    {&CConverterDlg::m_btnExit, IDI_EXIT, "Exit", 1},
    {&CConverterDlg::m_btnBrowse, IDI_FOLDER, "Change output directory", 0},
};

// The window's size and the list's column widths, beside the settings (keys of their own,
// which older versions of the program leave alone).
constexpr const char* kWindowSection = "Window";
// The position in this array is the column number. The restore and save loops both run from 0 to
// 2, so a new column needs a key here and a higher bound in both.
constexpr const char* kColumnKeys[] = {"Column0", "Column1", "Column2"};

constexpr COLORREF kProgressBarColour = RGB(198, 113, 74);
constexpr COLORREF kProgressBackColour = RGB(214, 215, 206);

}  // namespace

// The reserve is only a starting capacity and not a limit on jobs. An eleventh entry can move the
// whole vector, so references and pointers to entries must not be held across an insertion.
CConverterDlg::CConverterDlg(CWnd* parent) : CDialog(IDD, parent)
{
    m_hIcon = AfxLoadIcon(IDR_MAINFRAME);
    m_SourceList.reserve(10);
}

CConverterDlg::~CConverterDlg() = default;

// The map is a function-local static, built on the first call and kept for the life of the
// process, so the returned pointer stays valid. It starts from the base dialog's map, which keeps
// the inherited handlers reachable.
const MessageMap* CConverterDlg::GetMessageMap() const
{
    static const MessageMap map = MessageMap(CDialog::GetMessageMap())
                                      .Command(IDC_ADD, &CConverterDlg::OnAdd)
                                      .Command(IDC_REMOVE, &CConverterDlg::OnRemove)
                                      .Command(IDC_CONVERT, &CConverterDlg::OnConvert)
                                      .Command(IDC_ABOUT, &CConverterDlg::OnAbout)
                                      .Command(IDC_HOME, &CConverterDlg::OnHome)
                                      .Command(IDC_HELPBTN, &CConverterDlg::OnHelp)
                                      .Command(IDC_EXIT, &CConverterDlg::OnExit)
                                      .Command(IDC_BROWSE, &CConverterDlg::OnBrowse)
                                      .Command(IDC_STOP, &CConverterDlg::OnStop)
                                      .Command(IDC_RADIO_AVI, &CConverterDlg::OnRadioAvi)
                                      .Command(IDC_RADIO_MPEG, &CConverterDlg::OnRadioMpeg)
                                      .Command(IDC_RADIO_DISC, &CConverterDlg::OnRadioDisc)
                                      .Command(IDC_RADIO_WMV, &CConverterDlg::OnRadioWmv)
                                      .Command(IDC_SHUTPC, &CConverterDlg::OnShutPC)
                                      .Notify(IDC_VIDEOLIST, NM_CLICK, &CConverterDlg::OnClickVideoList)
                                      .Notify(IDC_VIDEOLIST, NM_RCLICK, &CConverterDlg::OnRClickVideoList)
                                      .Notify(IDC_VIDEOLIST, LVN_KEYDOWN, &CConverterDlg::OnKeyDownVideoList);
    return &map;
}

// An event is found by control ID together with DISPID, which is why three encoders can all use 2
// for Complete. The parameter lists of the handlers have to fit what each event delivers.
const EventSinkMap* CConverterDlg::GetEventSinkMap() const
{
    static const EventSinkMap map =
        EventSinkMap(CDialog::GetEventSinkMap())
            .On(IDC_RIFFWRIGHTCTRL, riffwright_event::AboutToRun, &CConverterDlg::OnAboutToRunRiffwright)
            .On(IDC_RIFFWRIGHTCTRL, riffwright_event::Complete, &CConverterDlg::OnCompleteRiffwright)
            .On(IDC_RIFFWRIGHTCTRL, riffwright_event::Error, &CConverterDlg::OnErrorRiffwright)
            .On(IDC_PSWRIGHTCTRL, pswright_event::AboutToRun, &CConverterDlg::OnAboutToRunPswright)
            .On(IDC_PSWRIGHTCTRL, pswright_event::Complete, &CConverterDlg::OnCompletePswright)
            .On(IDC_PSWRIGHTCTRL, pswright_event::StatusMessage, &CConverterDlg::OnStatusMessagePswright)
            .On(IDC_PSWRIGHTCTRL, pswright_event::Error, &CConverterDlg::OnErrorPswright)
            .On(IDC_ASFWRIGHTCTRL, asfwright_event::AboutToRun, &CConverterDlg::OnAboutToRunAsfwright)
            .On(IDC_ASFWRIGHTCTRL, asfwright_event::Complete, &CConverterDlg::OnCompleteAsfwright)
            .On(IDC_ASFWRIGHTCTRL, asfwright_event::Error, &CConverterDlg::OnErrorAsfwright)
            .On(IDC_ASFWRIGHTCTRL, asfwright_event::CodecFound, &CConverterDlg::OnCodecFoundAsfwright)
            .On(IDC_ASFWRIGHTCTRL, asfwright_event::AudioFormatFound, &CConverterDlg::OnAudioFormatFoundAsfwright);
    return &map;
}

// Binds the wrapper objects to their controls and moves three values between fields and controls:
// the shut-down check, the output path and the format. One UpdateData call moves all three, in the
// direction it is given.
void CConverterDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PSWRIGHTCTRL, m_PswrightObj);
    DDX_Control(pDX, IDC_RIFFWRIGHTCTRL, m_RiffwrightObj);
    DDX_Control(pDX, IDC_ASFWRIGHTCTRL, m_AsfwrightObj);
    DDX_Control(pDX, IDC_VIDEOLIST, m_VideoList);
    DDX_Control(pDX, IDC_PROGRESS, m_Progress);
    DDX_Control(pDX, IDC_LISTPROGRESS, m_ListProgress);
    DDX_Control(pDX, IDC_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_REMOVE, m_btnRemove);
    DDX_Control(pDX, IDC_CONVERT, m_btnConvert);
    DDX_Control(pDX, IDC_ABOUT, m_btnAbout);
    DDX_Control(pDX, IDC_HOME, m_btnHome);
    DDX_Control(pDX, IDC_HELPBTN, m_btnHelp);
    DDX_Control(pDX, IDC_EXIT, m_btnExit);
    DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
    DDX_Check(pDX, IDC_SHUTPC, m_nShutPC);
    DDX_Text(pDX, IDC_OUTPUTPATH, m_strOutputPath);
    // The transferred value is the position within the radio group, counted from 0 at the AVI
    // button. The same number is the argument of GetPanel and the stored OutputFormat, so the
    // button order must agree with both.
    DDX_Radio(pDX, IDC_RADIO_AVI, m_nFormatIndex);
}

BOOL CConverterDlg::OnInitDialog()
{
    // Comes first because it runs the data exchange that binds the controls; the encoder, list and
    // progress calls below need those bindings.
    CDialog::OnInitDialog();

    CString aboutMenu;
    aboutMenu.LoadString(IDS_ABOUTBOX);
    if (!aboutMenu.IsEmpty()) {
        // FALSE asks for this window's own copy of the system menu, which may be changed; TRUE
        // would reset it to the standard one.
        if (CMenu* systemMenu = GetSystemMenu(FALSE)) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutMenu.c_str());
        }
    }

    // TRUE sets the large icon, used for task switching, and FALSE the small one in the title bar.
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The encoders build their codec and profile lists before the panels read them.
    m_RiffwrightObj.ListAVICompressionCodecs(convCategoryAudio);
    m_RiffwrightObj.ListAVICompressionCodecs(convCategoryVideo);
    m_AsfwrightObj.ListProfiles();

    theSettings.Load();
    // Set only after loading has returned, since OnDestroy takes it as permission to write the
    // settings back.
    m_bSettingsLoaded = true;

    m_strOutputPath = theSettings.Main.OutputPath;
    m_nShutPC = theSettings.Main.IsShutPC;
    m_nFormatIndex = theSettings.Main.OutputFormat;
    // Pushes the three fields just copied from the settings into the controls. Without it the
    // controls would keep showing their earlier values, and the next UpdateData(TRUE) would read
    // those back over the fields.
    UpdateData(FALSE);

    Skin_SetWindowSkin(this, "Dialog");
    Skin_RemoveSkin(GetDlgItem(IDC_PANEL_FRAME));

    // Needs the format index loaded above, because it shows the panel for that index.
    CreatePanels();
    SetupToolbar();
    InitVideoList();

    // The caption keeps the system's highlight and window colours.
    // The bar's own light background only on a light desktop; a dark one keeps its palette.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // Weighted brightness on a scale of 0 to 255, the weights adding up to 1000. White gives 255
    // and counts as light; RGB(32, 32, 32) gives 32, below 128, and counts as dark.
    const bool dark = (299 * GetRValue(window) + 587 * GetGValue(window) + 114 * GetBValue(window)) / 1000 < 128;
    for (CCaptionProgress* bar : {&m_Progress, &m_ListProgress}) {
        bar->SetFillColour(kProgressBarColour);
        bar->SetEmptyColour(dark ? GetSysColor(COLOR_BTNFACE) : kProgressBackColour);
        // The highlight colour is too dark to read on a dark bar: the palette's text colours.
        if (dark) bar->SetCaptionColours(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
    }
    // Steps of a hundredth of a percent, so a position of 2500 fills a quarter of the bar.
    m_ListProgress.SetRange32(0, 10000);

    // Must follow CreatePanels, whose windows it records, and precede the restore, which compares
    // the saved size with the captured base size. Capturing after a restore would make the
    // enlarged window the base.
    SetupLayout();
    RestoreWindowPlacement();
    return TRUE;
}

void CConverterDlg::SetupLayout()
{
    constexpr unsigned kBelow = kMoveY, kWideBelow = kMoveY | kGrowX, kRightBelow = kMoveX | kMoveY;
    const std::pair<int, unsigned> anchors[] = {
        {IDC_VIDEOLIST, kGrowX | kGrowY},     {IDC_OUTPUTDIR_LABEL, kBelow},
        {IDC_OUTPUTPATH, kWideBelow},         {IDC_BROWSE, kRightBelow},
        {IDC_FORMAT_GROUP, kWideBelow},       {IDC_RADIO_AVI, kBelow | kCentreX},
        {IDC_RADIO_MPEG, kBelow | kCentreX},  {IDC_RADIO_DISC, kBelow | kCentreX},
        {IDC_RADIO_WMV, kBelow | kCentreX},   {IDC_PANEL_FRAME, kBelow | kCentreX},
        {IDC_PANEL_PLACE, kBelow | kCentreX}, {IDC_PROCESS_GROUP, kWideBelow},
        {IDC_CURRENTFILE, kWideBelow},        {IDC_CLIPCOUNTER, kRightBelow},
        {IDC_PROGRESS, kWideBelow},           {IDC_STOP, kRightBelow},
        {IDC_JOBSPEED, kWideBelow},           {IDC_ELAPSED, kRightBelow},
        {IDC_LISTPROGRESS, kWideBelow},       {IDC_SHUTPC, kBelow},
        {IDC_STATUSTEXT, kWideBelow},         {IDC_RIFFWRIGHTCTRL, kMoveX},
        {IDC_ASFWRIGHTCTRL, kMoveX},          {IDC_PSWRIGHTCTRL, kMoveX},
    };
    std::vector<std::pair<CWnd*, unsigned>> items;
    for (const auto& [id, anchor] : anchors) items.emplace_back(GetDlgItem(id), anchor);
    for (int i = 0; i < 4; ++i) items.emplace_back(GetPanel(i), kBelow | kCentreX);
    m_Layout.Capture(*this, &m_VideoList, 1, items);
}

void CConverterDlg::RestoreWindowPlacement()
{
    const std::string file = ConverterSettings::FilePath();
    for (int column = 0; column < 3; ++column) {
        // A missing key reads as 0 and leaves the width set by InitVideoList. The result is
        // unsigned, so a negative number in the file turns into a huge one and fails the upper
        // bound.
        const UINT width = GetPrivateProfileInt(kWindowSection, kColumnKeys[column], 0, file.c_str());
        if (width > 0 && width < 10000) m_VideoList.SetColumnWidth(column, static_cast<int>(width));
    }
    const CSize base = m_Layout.BaseSize();
    const UINT width = GetPrivateProfileInt(kWindowSection, "Width", 0, file.c_str());
    // Width and height are accepted together or not at all: a good width beside a missing height,
    // read as 0, leaves the window at its template size.
    const UINT height = GetPrivateProfileInt(kWindowSection, "Height", 0, file.c_str());
    // Never smaller than the template, never absurd (a damaged file).
    if (width >= UINT(base.cx) && height >= UINT(base.cy) && width < 20000 && height < 20000)
        SetWindowPos(nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height), SWP_NOMOVE | SWP_NOZORDER);
}

// Called from OnDestroy while the list control still exists, since the column widths are read from
// the live control.
void CConverterDlg::SaveWindowPlacement()
{
    const std::string file = ConverterSettings::FilePath();
    CRect client;
    GetClientRect(&client);
    WriteIntSetting(kWindowSection, "Width", client.Width(), file);
    WriteIntSetting(kWindowSection, "Height", client.Height(), file);
    for (int column = 0; column < 3; ++column)
        WriteIntSetting(kWindowSection, kColumnKeys[column], m_VideoList.GetColumnWidth(column), file);
}

void CConverterDlg::OnSize(UINT type, int cx, int cy)
{
    // The size set by RestoreWindowPlacement also arrives here, after the anchors were captured,
    // so the controls follow a restored size just as they follow a user's drag.
    m_Layout.Apply(cx, cy);
    CDialog::OnSize(type, cx, cy);
}

void CConverterDlg::CreatePanels()
{
    CRect place;
    GetDlgItem(IDC_PANEL_PLACE)->GetWindowRect(&place);
    // The placeholder's rectangle is in screen coordinates, while MoveWindow on a child expects
    // the parent's client coordinates.
    ScreenToClient(&place);
    // Adds 2 pixels on every side, so a placeholder of 300 by 100 gives panels of 304 by 104.
    place.InflateRect(2, 2);

    // Tab goes from the format radios into the panel, then on to the progress area, as the
    // window reads: each panel takes its place in the tab order right after the radios.
    CWnd* before = GetDlgItem(IDC_RADIO_WMV);
    for (int index = 0; index < 4; ++index) {
        CDialog* panel = GetPanel(index);
        panel->Create(panel->m_nIDTemplate, this);
        panel->MoveWindow(place, TRUE);
        if (before) panel->SetWindowPos(before, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Chains each panel behind the one before it, giving radio, AVI, MPEG, disc, WMV.
        // Inserting every panel directly after the radio would reverse their order.
        before = panel;
    }
    // GetPanel gives null for an index outside 0 to 3, so an odd OutputFormat in the settings
    // shows no panel instead of failing here.
    if (CDialog* current = GetPanel(m_nFormatIndex)) current->ShowWindow(SW_SHOW);
}

// Runs after the data exchange has bound the buttons, because the table leads straight to the
// wrapper objects.
void CConverterDlg::SetupToolbar()
{
    for (const ToolbarButton& entry : kToolbar) {
        CIconButton& button = this->*entry.button;
        button.SetButtonIcon(entry.icon);
        button.SetTipText(entry.tip, TRUE);
        button.SetIconLayout(entry.layout);
        button.UseParentBackground();
        // Keyboard users see which button Space and Enter would press.
        button.SetFlatFocus(TRUE);
        Skin_RemoveSkin(&button);
    }
}

void CConverterDlg::InitVideoList()
{
    m_StatusImageList.Create(16, 16, ILC_COLOR24, 4, 1);
    m_StatusImageList.SetBkColor(RGB(255, 255, 255));
    // The order of adding fixes the image indexes: waiting 0, converting 1, done 2, failed 3. An
    // icon inserted in the middle would shift those after it.
    for (UINT icon : {IDI_STATUS_WAITING, IDI_STATUS_CONVERTING, IDI_STATUS_DONE, IDI_STATUS_FAILED})
        m_StatusImageList.Add(AfxLoadIcon(icon));
    m_VideoList.SetImageList(&m_StatusImageList, LVSIL_SMALL);
    m_VideoList.SetImageList(&m_StatusImageList, LVSIL_NORMAL);

    // These widths are the defaults; RestoreWindowPlacement runs later and replaces those for
    // which the settings file holds a usable value.
    m_VideoList.InsertColumn(0, "", LVCFMT_LEFT, 20);
    m_VideoList.InsertColumn(1, "   Source File", LVCFMT_LEFT, 435);
    m_VideoList.InsertColumn(2, "Duration", LVCFMT_LEFT, 80);
    m_VideoList.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    // -1 stands for no selection, as 0 is the first row.
    m_nSelectedIndex = -1;
    // Drops land on the window: the list view's scrolled area keeps them from the list itself.
    DragAcceptFiles(TRUE);
}

// The one place that ties a format index to its panel. Callers looping over 0 to 3 use the result
// unchecked, while those passing a stored index test for null, which also covers the initial -1.
CDialog* CConverterDlg::GetPanel(int index)
{
    switch (index) {
        case 0:
            return &m_AviPanel;
        case 1:
            return &m_MpegPanel;
        case 2:
            return &m_DiscPanel;
        case 3:
            return &m_WmvPanel;
        default:
            return nullptr;
    }
}

void CConverterDlg::SelectFormat(int index)
{
    // Hides all four, so the caller need not know which panel was showing, and a repeated click on
    // the same radio ends in the same state.
    for (int i = 0; i < 4; ++i) GetPanel(i)->ShowWindow(SW_HIDE);
    if (CDialog* panel = GetPanel(index)) panel->ShowWindow(SW_SHOW);
    m_nFormatIndex = index;
    // Changes only the settings in memory; the file gets the choice when OnDestroy saves.
    theSettings.Main.OutputFormat = index;
}

void CConverterDlg::OnShutPC()
{
    UpdateData(TRUE);
    theSettings.Main.IsShutPC = m_nShutPC;
    // Kept at once: after a crash the next start must not find the box checked again and
    // power the computer off at the end of the next run.
    WriteIntSetting("Main", "IsShutPC", m_nShutPC, ConverterSettings::FilePath());
}

void CConverterDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing: 0x0013 is treated as 0x0010. The menu ID itself must therefore have those bits
    // clear.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        OnAbout();
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}

void CConverterDlg::OnAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CConverterDlg::OnHome()
{
    const std::string address = ReadHomePage();
    // The result follows the ShellExecute convention, where values up to 32 are error codes and
    // larger ones mean success.
    const HINSTANCE_RESULT result = OpenAddress(address, SW_HIDE);
    // Doing nothing visible left the user guessing: say so, with the address to copy.
    if (result <= 32) AfxMessageBox(OpenFailureText(address, result), MB_ICONEXCLAMATION);
}

void CConverterDlg::OnHelp()
{
    ShowHelpTopic(kHelpOverview);
}

void CConverterDlg::WinHelp(DWORD_PTR, UINT)
{
    OnHelp();
}

void CConverterDlg::OnExit()
{
    // The driver and encoder events work on this window's fields and controls during a run, so the
    // window has to outlast it. The refusal covers the close box too, because OnClose comes
    // through here.
    if (m_bConverting) {
        AfxMessageBox(kMsgStopFirst);
        return;
    }
    EndDialog(IDCANCEL);
}

void CConverterDlg::OnClose()
{
    OnExit();
}

// Saving precedes the base handling, and child windows still exist at this point, so sizes and
// column widths can be read.
void CConverterDlg::OnDestroy()
{
    if (m_bSettingsLoaded) {
        theSettings.Save();
        SaveWindowPlacement();
    }
    CDialog::OnDestroy();
}

void CConverterDlg::OnAdd()
{
    m_SourceListCommands.Add();
}

void CConverterDlg::OnRemove()
{
    m_SourceListCommands.Remove();
}

void CConverterDlg::OnConvert()
{
    // Encoder events and timers carry the run onward, through the handlers further down.
    m_Driver.Convert();
}

void CConverterDlg::OnStop()
{
    m_Driver.Stop();
}

void CConverterDlg::OnBrowse()
{
    BrowseOutputFolder(*this);
}

void CConverterDlg::OnClickVideoList(NMHDR*, LRESULT* result)
{
    m_SourceListCommands.Click();
    *result = 0;
}

void CConverterDlg::OnRClickVideoList(NMHDR*, LRESULT* result)
{
    CPoint cursor;
    // Gives screen coordinates, not coordinates within the list.
    CWnd::GetCursorPos(&cursor);
    m_SourceListCommands.ContextMenu(cursor);
    *result = 0;
}

void CConverterDlg::OnKeyDownVideoList(NMHDR* hdr, LRESULT* result)
{
    // The cast holds because LVN_KEYDOWN delivers an NMLVKEYDOWN, whose first member is the NMHDR.
    // The handler must not be mapped to another notification.
    m_SourceListCommands.KeyDown(reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey);
    *result = 0;
}

void CConverterDlg::OnDropFiles(const std::vector<std::string>& paths)
{
    m_SourceListCommands.DropFiles(paths);
}

void CConverterDlg::OnTimer(UINT_PTR id)
{
    // The driver answers whether the timer was its own; other IDs go on to the base class.
    if (!m_Driver.OnTimer(id)) CDialog::OnTimer(id);
}

void CConverterDlg::OnAboutToRunRiffwright() {}

void CConverterDlg::OnCompleteRiffwright()
{
    m_Driver.OnCompleteRiffwright();
}

void CConverterDlg::OnErrorRiffwright(LONG errorNumber, const std::string& errorMessage)
{
    m_Driver.OnEncoderError(errorNumber, errorMessage);
}

void CConverterDlg::OnAboutToRunPswright() {}

// The MPEG encoder also makes disc jobs, so in a split disc job this event marks the end of a
// clip, not necessarily of the source file. With three clips, the first two completions lead to
// another clip and the third closes the entry.
void CConverterDlg::OnCompletePswright()
{
    m_Driver.OnCompletePswright();
}

// The status number is dropped; the driver works from the text alone.
void CConverterDlg::OnStatusMessagePswright(LONG, const std::string& statusText)
{
    m_Driver.OnStatusMessagePswright(statusText);
}

void CConverterDlg::OnErrorPswright(LONG errorNumber, const std::string& errorMessage)
{
    m_Driver.OnEncoderError(errorNumber, errorMessage);
}

void CConverterDlg::OnAboutToRunAsfwright() {}

void CConverterDlg::OnCompleteAsfwright()
{
    m_Driver.OnCompleteAsfwright();
}

// All three encoders report errors through the same driver method, which receives the number and
// message but not which encoder raised them.
void CConverterDlg::OnErrorAsfwright(LONG errorNumber, const std::string& errorMessage)
{
    m_Driver.OnEncoderError(errorNumber, errorMessage);
}

// The WMV encoder announces codecs and formats while the custom profile dialog lists them.
void CConverterDlg::OnCodecFoundAsfwright(LONG kind, const std::string& name, const std::string& identifier)
{
    // The dialog object is a member of the WMV panel, so it can be called even while its window is
    // not open.
    m_WmvPanel.m_CustomProfileDlg.OnCodecFound(kind, name, identifier);
}
void CConverterDlg::OnAudioFormatFoundAsfwright(LONG, const std::string&, LONG, const std::string& description)
{
    // Only the description is passed on; the index, codec identifier and bitrate are left unused.
    m_WmvPanel.m_CustomProfileDlg.OnAudioFormatFound(description);
}
