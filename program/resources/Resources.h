// The program's resources (dialog templates, strings, icons) handed to the window framework.
// Call RegisterProgramResources once on the main thread before any dialog is made; the
// single registration functions are there for tests that need only some of them.
#pragma once

void RegisterProgramResources();

void RegisterMainWindowTemplates();  // 102 (main window) and 100 (About box)
void RegisterPanelTemplates();       // 162 to 165 (the four format panels), 166 (custom profile)
void RegisterWaitAndEndTemplates();  // 139 (please wait), 161 (shut-down), 169 (completed)
void RegisterMenuTemplates();        // 140 (the source list's context menu)
void RegisterStringTable();
void RegisterIcons();
