// HTML Help: shows a topic of a compiled help archive (.chm) in the help viewer window.
//
// `file` names the archive and the topic: "path.chm::/topic.htm" or "path.chm::./topic.htm",
// optionally with "#anchor"; without "::topic" the topic is `data` (a const char* naming a
// topic, as with "::") when `data` is not 0, else the archive's default topic. Topic paths
// are always taken inside the archive: ".." stops at its root and an absolute path starts
// there. The viewer is one top-level window, reused by later calls; `owner` is not used.
//
// Returns the viewer's handle, or null when nothing was shown: the command is not
// HH_DISPLAY_TOPIC, the archive cannot be opened, the topic is not in it, or the call is not
// made on the thread of the running QApplication. On failure an open viewer keeps its page.
// Ownership: the handle belongs to the viewer; the caller never destroys it.
// Threads: the main (Qt) thread only.
#pragma once

#include <cstdint>

#include "win/messages.h"

using DWORD_PTR = uintptr_t;

constexpr UINT HH_DISPLAY_TOPIC = 0x0000;

HWND HtmlHelp(HWND owner, const char* file, UINT command, DWORD_PTR data);
