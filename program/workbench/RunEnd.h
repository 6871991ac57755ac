// The last step of a completed conversion run, after the driver has left the converting state
// and saved the settings: the shut-down countdown when theSettings.Main.IsShutPC is 1, else
// the completion message with the offer to open the output folder.
// Threads: user-interface thread (it runs modal dialogs).
#pragma once

#include <string>

#include "ui/wnd.h"

// The completion message for an output folder, the folder text exactly as given. When any
// entry of the run failed, its first line counts the converted and the failed files instead
// of claiming the run completed.
CString MakeCompletedMessage(const std::string& outputFolder, int converted = 0, int failed = 0);

// Runs the end-of-run dialog modally. "&Open Folder" opens `outputFolder` in the shell's
// folder view, owned by `parent` (the main window; null: none); a failure of the shell is
// ignored. `converted` and `failed` count the run's entries.
void ShowRunEnd(CWnd* parent, const std::string& outputFolder, int converted = 0, int failed = 0);
