/*
 * Hands an address to the shell and, when that fails, builds a command line from the registry's
 * open command for .htm files and runs it. The command's placeholder is cut off so that the
 * address can follow at the end. A separate function words a failure for the user.
 */
#include "workbench/OpenAddress.h"

#include <optional>
#include <string>

#include "com/registry.h"
#include "win/system.h"

namespace {

// The address reaches the browser as one argument: a blank would split it and a leading "-"
// would read as an option, so app.ini could not change what the command does.
bool IsSingleArgument(const std::string& address)
{
    if (address.empty() || address.front() == '-') return false;
    // Read as unsigned, the bytes of UTF-8 letters are 0x80 and above; as negative values they
    // would be refused like control characters.
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

std::optional<std::string> RegisteredHtmCommand()
{
    std::optional<std::string> htmClass = RegistryGetString(HKEY_CLASSES_ROOT, ".htm");
    if (!htmClass || htmClass->empty()) return std::nullopt;
    return RegistryGetString(HKEY_CLASSES_ROOT, *htmClass + "\\shell\\open\\command");
}

}  // namespace

std::string CutOpenCommand(const std::string& command)
{
    // The quoted form is sought first, because cutting at the bare %1 would leave its opening
    // quote behind.
    size_t cut = command.find("\"%1\"");
    if (cut == std::string::npos) cut = command.find("%1");
    return cut == std::string::npos ? command : command.substr(0, cut);
}

HINSTANCE_RESULT OpenAddress(const std::string& address, int showCommand)
{
    HINSTANCE_RESULT result = ShellExecute(nullptr, "open", address.c_str(), nullptr, nullptr, showCommand);
    if (result > 32) return result;

    std::optional<std::string> command = RegisteredHtmCommand();
    if (!command || !IsSingleArgument(address)) return result;
    std::string line = CutOpenCommand(*command);
    line += " ";
    line += address;
    return static_cast<HINSTANCE_RESULT>(WinExec(line.c_str(), static_cast<UINT>(showCommand)));
}

std::string OpenFailureText(const std::string& target, HINSTANCE_RESULT code)
{
    std::string reason;
    switch (code) {
        // Codes 2 and 3 are the shell's file and path not found; 31 is its missing association.
        case 2:
        case 3:
            reason = "It does not exist (any more).";
            break;
        case 31:
            reason = "The desktop's opener (xdg-open) is missing, or no application is set up to open it.";
            break;
        default:
            reason = "The desktop's opener failed (error " + std::to_string(code) + ").";
            break;
    }
    return "Could not open:\n" + target + "\n\n" + reason;
}
