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
constexpr unsigned IDD_CUSTOM_PROFILE = 166;
constexpr unsigned IDD_COMPLETED = 169;

// Strings.
constexpr unsigned IDS_ABOUTBOX = 101;

// System-menu command of the About entry.
constexpr unsigned IDM_ABOUTBOX = 16;

// Menus and their commands.
constexpr unsigned IDR_VIDEOLIST_MENU = 140;
constexpr unsigned ID_VIDEOLIST_ADD = 32771;
constexpr unsigned ID_VIDEOLIST_REMOVE = 32772;
constexpr unsigned ID_VIDEOLIST_UP = 32773;
constexpr unsigned ID_VIDEOLIST_DOWN = 32774;
constexpr unsigned ID_VIDEOLIST_REMOVEALL = 32775;
constexpr unsigned ID_VIDEOLIST_RESET = 32776;  // done or failed rows back to waiting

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
constexpr int IDC_JOBSPEED = 1040;      // the current file's speed and time left
constexpr int IDC_LISTPROGRESS = 1041;  // the whole list's bar
// Labels and frames that move when the main window is resized.
constexpr int IDC_OUTPUTDIR_LABEL = 1042;
constexpr int IDC_FORMAT_GROUP = 1043;
constexpr int IDC_PROCESS_GROUP = 1044;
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

// AVI panel (template 162).
constexpr int IDC_CODEC_ABOUT = 1004;
constexpr int IDC_VIDEO_CODEC = 1056;
constexpr int IDC_CODEC_SETTING = 1058;
constexpr int IDC_AUDIO_CODEC = 1059;
constexpr int IDC_AVI_FRAMERATE = 1079;
constexpr int IDC_AVI_SIZE = 1080;

// MPEG panel (template 163).
constexpr int IDC_MPEG_SIZE = 1048;
constexpr int IDC_MPEG_FRAMERATE = 1079;
constexpr int IDC_VIDEO_BITRATE = 1052;
constexpr int IDC_AUDIO_BITRATE = 1053;
constexpr int IDC_VBR_MODE = 1054;
constexpr int IDC_MPEG_QUALITY = 1055;
constexpr int IDC_RADIO_MPEG1 = 1081;
constexpr int IDC_RADIO_MPEG2 = 1082;
constexpr int IDC_MPEG_QUALITY_TEXT = 1083;

// Disc panel (template 164).
constexpr int IDC_RADIO_VCD = 1016;
constexpr int IDC_RADIO_SVCD = 1017;
constexpr int IDC_RADIO_DVD = 1018;
constexpr int IDC_RADIO_NTSC = 1019;
constexpr int IDC_RADIO_PAL = 1020;
constexpr int IDC_DISC_WIDTH = 1021;
constexpr int IDC_DISC_HEIGHT = 1022;
constexpr int IDC_SPLIT = 1023;
constexpr int IDC_SPLIT_SIZE = 1024;
constexpr int IDC_SPLIT_UNIT = 1038;
constexpr int IDC_DISC_TYPE_FRAME = 1089;
constexpr int IDC_TV_TYPE_FRAME = 1090;
constexpr int IDC_DISC_SIZE_FRAME = 1091;

// WMV panel (template 165).
constexpr int IDC_PROFILE_LIST = 1061;
constexpr int IDC_PROFILE_DESCRIPTION = 1063;
constexpr int IDC_RADIO_PREDEFINED = 1064;
constexpr int IDC_RADIO_CUSTOM = 1065;
constexpr int IDC_CUSTOM_SETTINGS = 1066;

// Custom profile dialog (template 166).
constexpr int IDC_CUSTOM_FRAMERATE = 1067;
constexpr int IDC_CUSTOM_AUDIO_CODEC = 1068;
constexpr int IDC_CUSTOM_KEYFRAME = 1069;
constexpr int IDC_CUSTOM_QUALITY = 1070;
constexpr int IDC_CUSTOM_QUALITY_TEXT = 1071;
constexpr int IDC_CUSTOM_AUDIO_FORMAT = 1072;
constexpr int IDC_CUSTOM_VIDEO_CODEC = 1073;
