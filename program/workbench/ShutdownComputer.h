// The end-of-run shut-down request. Any thread (it only calls the OS services of platform/win,
// which log the request instead when $MORVANE_SHUTDOWN_LOG is set).
#pragma once

#include "win/system.h"

// Asks the system to shut the computer down at once; whether it did is not reported.
void ShutdownComputer();

// The request ShutdownComputer makes on a system of this version: on major version 5 the
// system's shut-down program ("ShutDown -s -f -t 0"), on any other the window manager's forced
// power-off (ExitWindowsEx with shut down, force and power off).
void ShutdownComputerOn(const OSVERSIONINFO& version);
