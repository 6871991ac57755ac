// automate: creates a registered component, sets properties, calls methods, waits for and
// prints events. Used by tests, benchmarks and scripted conversions.
#include <cstdio>
#include <string>
#include <vector>

#include "AutomateSyntax.h"
#include "AutomationHost.h"
#include "com/factory.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    automate::CommandLine commandLine;
    std::string error;
    if (!automate::ParseCommandLine(args, &commandLine, &error)) {
        std::fprintf(stderr, "automate: %s\nTry 'automate --help'.\n", error.c_str());
        return automate::kExitUsage;
    }
    if (commandLine.help) {
        std::fputs(automate::UsageText().c_str(), stdout);
        return automate::kExitSuccess;
    }
    CoInitialize(nullptr);
    int status = automate::kExitSuccess;
    {
        automate::AutomationHost host;
        status = host.Run(commandLine);
    }
    CoUninitialize();
    std::fflush(stdout);
    return status;
}
