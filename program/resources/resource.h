// Resource numbers of the program: dialog templates, control ids, icons, strings, menus and
// system-menu commands. Plain constants, usable anywhere.
#pragma once

// Dialog templates.
constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDD_CONVERTER_DIALOG = 102;
constexpr unsigned IDD_PLEASEWAIT = 139;
constexpr unsigned IDD_SHUTDOWN = 161;
constexpr unsigned IDD_AVI_PANEL = 162;
constexpr unsigned IDD_MPEG_PANEL = 163;
constexpr unsigned IDD_DISC_PANEL = 164;
constexpr unsigned IDD_WMV_PANEL = 165;
constexpr unsigned IDD_COMPLETED = 169;

// Strings.
constexpr unsigned IDS_ABOUTBOX = 101;

// System-menu command of the About entry.
constexpr unsigned IDM_ABOUTBOX = 16;

// Icons.
constexpr unsigned IDR_MAINFRAME = 128;
constexpr unsigned IDI_ABOUT = 131;
constexpr unsigned IDI_ADD = 132;
constexpr unsigned IDI_EXIT = 133;
constexpr unsigned IDI_HELP = 134;
constexpr unsigned IDI_HOME = 135;
constexpr unsigned IDI_STOP = 136;
constexpr unsigned IDI_REMOVE = 137;
constexpr unsigned IDI_CONVERT = 138;
constexpr unsigned IDI_FOLDER = 144;
constexpr unsigned IDI_STATUS_FAILED = 150;
constexpr unsigned IDI_STATUS_WAITING = 151;
constexpr unsigned IDI_STATUS_INFO = 152;
constexpr unsigned IDI_STATUS_DONE = 153;
constexpr unsigned IDI_STATUS_CONVERTING = 154;

// Main window (template 102).
constexpr int IDC_ADD = 1000;
constexpr int IDC_REMOVE = 1001;
constexpr int IDC_CONVERT = 1002;
constexpr int IDC_ABOUT = 1004;
constexpr int IDC_HOME = 1005;
constexpr int IDC_HELPBTN = 1006;
constexpr int IDC_EXIT = 1007;
constexpr int IDC_VIDEOLIST = 1010;
constexpr int IDC_OUTPUTPATH = 1014;
constexpr int IDC_BROWSE = 1015;
constexpr int IDC_RADIO_DISC = 1016;
constexpr int IDC_SHUTPC = 1025;
constexpr int IDC_PSWRIGHTCTRL = 1030;
constexpr int IDC_PROGRESS = 1031;
constexpr int IDC_STOP = 1032;
constexpr int IDC_STATUSTEXT = 1033;
constexpr int IDC_ELAPSED = 1034;
constexpr int IDC_CURRENTFILE = 1036;
constexpr int IDC_CLIPCOUNTER = 1037;
constexpr int IDC_PANEL_PLACE = 1045;
constexpr int IDC_RIFFWRIGHTCTRL = 1060;
constexpr int IDC_ASFWRIGHTCTRL = 1062;
constexpr int IDC_RADIO_AVI = 1084;
constexpr int IDC_RADIO_MPEG = 1085;
constexpr int IDC_RADIO_WMV = 1087;
constexpr int IDC_PANEL_FRAME = 1088;

// About box (template 100).
constexpr int IDC_VERSION = 1065;
constexpr int IDC_HOMEPAGE_LINK = 1061;
constexpr int IDC_SUPPORT_LINK = 1063;

// Please-wait window, shut-down countdown and completion dialog (templates 139, 161, 169).
constexpr int IDC_MESSAGE = 1090;
constexpr int IDC_WAITPROGRESS = 1091;
