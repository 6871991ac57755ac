// Opening a web or mail address for the user: the shell's "open" first, else the browser
// registered for ".htm" files. Threads: the user-interface thread.
#pragma once

#include <string>

#include "win/shell.h"

// Asks the shell to "open" `address` with `showCommand` and no owner window. When the shell
// refuses (32 or below), runs the command registered for ".htm" files (HKCR\.htm names the
// class, HKCR\<class>\shell\open\command holds the command) cut by CutOpenCommand, with the
// address appended after a blank; its result is the result. The fallback takes only an address
// that stays one argument (no blank or control character, not starting with "-"); otherwise,
// or when the registry has no such command, the shell's result stands. Above 32 is success.
HINSTANCE_RESULT OpenAddress(const std::string& address, int showCommand);

// A registered open command cut before "\"%1\"" or, failing that, before "%1"; the whole
// command when it has neither.
std::string CutOpenCommand(const std::string& command);

// What the user is told when a folder or address could not be opened (`code` the shell's
// result, 32 or below): the target itself, on a line of its own so that it can be copied,
// and what failed, in terms of this desktop (xdg-open) rather than file extensions.
std::string OpenFailureText(const std::string& target, HINSTANCE_RESULT code);
