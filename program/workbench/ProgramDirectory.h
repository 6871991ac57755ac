// Where the files beside the program live. Any thread.
#pragma once

#include <string>

// The running executable's directory with its final "/"; callers append a file name directly.
std::string GetProgramDirectory();

// Points GetProgramDirectory at `directory` (with its final "/"; "" goes back to the
// executable's directory), so tests run the program against a directory of their own.
// Main thread, while nothing else asks for the directory.
void SetProgramDirectoryForTesting(const std::string& directory);

// The directory that holds "param.ini": the program directory when it is writable, else the
// user's $XDG_CONFIG_HOME/morvane/ (created on demand), so settings survive a system-wide install.
std::string GetSettingsDirectory();
