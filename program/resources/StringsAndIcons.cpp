// The string table and the icon resources, and the one registration call for everything.
#include "resources/Resources.h"
#include "resources/resource.h"
#include "ui/resources.h"

void RegisterStringTable()
{
    AfxRegisterString(IDS_ABOUTBOX, "&About Morvane...");
}

void RegisterIcons()
{
    // Icons of the user's theme first; our own drawings where the theme has none. Toolbar
    // icons are drawn at 48 pixels, status and folder icons at 16.
    const IconResource icons[] = {
        {IDR_MAINFRAME, "video-x-generic", ":/icons/128.svg", 32},
        {IDI_ABOUT, "help-about", ":/icons/131.svg", 48},
        {IDI_ADD, "list-add", ":/icons/132.svg", 48},
        {IDI_EXIT, "application-exit", ":/icons/133.svg", 48},
        {IDI_HELP, "help-contents", ":/icons/134.svg", 48},
        {IDI_HOME, "go-home", ":/icons/135.svg", 48},
        {IDI_STOP, "media-playback-stop", ":/icons/136.svg", 48},
        {IDI_REMOVE, "list-remove", ":/icons/137.svg", 48},
        {IDI_CONVERT, "media-playback-start", ":/icons/138.svg", 48},
        {IDI_FOLDER, "folder-open", ":/icons/144.svg", 16},
        {IDI_STATUS_FAILED, "dialog-error", ":/icons/150.svg", 16},
        {IDI_STATUS_WAITING, "appointment-soon", ":/icons/151.svg", 16},
        {IDI_STATUS_INFO, "dialog-information", ":/icons/152.svg", 16},
        {IDI_STATUS_DONE, "emblem-default", ":/icons/153.svg", 16},
        {IDI_STATUS_CONVERTING, "media-playback-start", ":/icons/154.svg", 16},
    };
    for (const IconResource& icon : icons) AfxRegisterIcon(icon);
}

void RegisterProgramResources()
{
    RegisterMainWindowTemplates();
    RegisterPanelTemplates();
    RegisterWaitAndEndTemplates();
    RegisterMenuTemplates();
    RegisterStringTable();
    RegisterIcons();
}
