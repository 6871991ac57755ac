// Opens a topic of Help.CHM beside the program in the help viewer: the main window's Help and
// F1, and F1 on a panel or dialog, which opens that panel's own topic.
// Threads: user-interface thread.
#pragma once

#include <string>

// `topic` names a page of the help book ("Overview.htm", "FormatWmv.htm#custom"). Without the
// help file nothing happens and nothing is said.
void ShowHelpTopic(const std::string& topic);

constexpr const char* kHelpOverview = "Overview.htm";
constexpr const char* kHelpAviPanel = "FormatAvi.htm";
constexpr const char* kHelpMpegPanel = "FormatMpeg.htm";
constexpr const char* kHelpDiscPanel = "FormatDisc.htm";
constexpr const char* kHelpWmvPanel = "FormatWmv.htm";
constexpr const char* kHelpCustomProfile = "FormatWmv.htm#custom";
