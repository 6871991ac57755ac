// The end-of-run shut-down request. Any thread (it only calls the OS services of platform/win,
// which log the request instead when $MORVANE_SHUTDOWN_LOG is set).
#pragma once

#include <string>

// Asks the system to power the computer off at once, by the first way the system offers
// (logind, systemctl, shutdown; platform/win chooses), never by the kernel's version number.
// Returns "" when the request was accepted, otherwise why it failed, for the user.
std::string ShutdownComputer();
