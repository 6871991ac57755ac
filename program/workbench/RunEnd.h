// The last step of a completed conversion run, after the driver has left the converting state
// and saved the settings: the shut-down countdown when theSettings.Main.IsShutPC is 1, else
// the completion message with the offer to open the output folder.
// Threads: user-interface thread (it runs modal dialogs).
#pragma once

#include <string>

#include "ui/wnd.h"

// The completion message for an output folder, the folder text exactly as given.
CString MakeCompletedMessage(const std::string& outputFolder);

// Runs the end-of-run dialog modally. "&Open Folder" opens `outputFolder` in the shell's
// folder view, owned by `parent` (the main window; null: none); a failure of the shell is
// ignored.
void ShowRunEnd(CWnd* parent, const std::string& outputFolder);
