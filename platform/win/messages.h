// Per-thread message queues, message windows and timers.
//
// Every thread has one queue. Threads started with StartThread get theirs before they run,
// so a message posted right after the start is never lost; any other thread gets its queue
// at its first call into this header. PostMessage and PostThreadMessage are safe from any
// thread; only the owning thread gets and dispatches. A window belongs to the thread that
// created it; DispatchMessage calls its procedure on that thread. Timers post WM_TIMER
// through the owner's queue when it is read. Each queue exposes a descriptor that is readable
// while messages (or due timers) wait, so another event loop (Qt's) can watch it.
// When a thread ends, its queue goes (posts to it fail) and its windows become invalid.
#pragma once

#include <functional>
#include <thread>

#include "com/types.h"

struct WindowHandle;
using HWND = WindowHandle*;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
};

// A window procedure; `context` is the pointer given at creation.
using WNDPROC = LRESULT (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* context);
using TIMERPROC = void (*)(HWND hwnd, UINT msg, uintptr_t id, DWORD time);

DWORD GetCurrentThreadId();

// A hidden window that only receives messages, owned by the calling thread.
HWND CreateMessageWindow(WNDPROC proc, void* context);
// On the owning thread only: sends WM_DESTROY to the procedure, then kills the window's timers
// and drops its queued messages; later posts to it fail and its handle is never reused.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// FALSE when the window or thread does not exist (any more).
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the procedure directly on the window's own thread; from another thread the call is
// queued and the caller waits for its result.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Waits for a message of the calling thread's queue (hwnd null: any). Returns 0 for WM_QUIT,
// else nonzero (-1 for an invalid hwnd). Timers fire while waiting. WM_QUIT passes every
// filter; messages sent from other threads are served inside both calls.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// WM_TIMER with a TIMERPROC in lParam calls it only when it is the procedure this thread set
// for that timer.
LRESULT DispatchMessage(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);

// Timers: with a window, WM_TIMER goes to it with wParam = id (a second SetTimer of the same
// id replaces the first); without one, a new id is made. With a TIMERPROC the procedure runs
// instead of the window's. Returns the id (1 for a window timer of id 0), 0 on failure.
// Periods below 10 ms are raised to 10 ms, as Windows does.
uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, uintptr_t id);

// Dispatches the calling thread's messages until `done` returns true (checked before each
// wait and after each message, and at least every 10 ms, so another thread may make it true
// without posting) or `timeoutMs` passes (0xFFFFFFFF: no limit). True when `done` held.
// A WM_QUIT met on the way is put back and ends the pump (false).
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Dispatches what is queued now (each due timer once), without waiting; messages posted by
// the handlers meanwhile wait for the next call. A WM_QUIT is put back and ends it.
void PumpPendingMessages();

// The calling thread's queue descriptor (see above): an epoll set over the queue's eventfd and
// its timerfd, valid while the thread lives. Watch it for reading; never read or close it:
// the queue clears it itself when it has been emptied.
int GetMessageQueueEventFd();

// Starts a thread whose queue exists before `body` runs; returns its thread id via *threadId.
std::thread StartThread(std::function<void()> body, DWORD* threadId);

// Milliseconds since an arbitrary start (monotonic).
DWORD GetTickCount();
