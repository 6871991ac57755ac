// Where the files beside the program live. Any thread.
#pragma once

#include <string>

// The running executable's directory with its final "/"; callers append a file name directly.
std::string GetProgramDirectory();

// The directory that holds "param.ini": the program directory when it is writable, else the
// user's $XDG_CONFIG_HOME/morvane/ (created on demand), so settings survive a system-wide install.
std::string GetSettingsDirectory();
