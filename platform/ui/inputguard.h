// Input made before a window came up, or before the program's state changed, never acts on
// it later. The main thread may be busy when the user types or clicks; the window system
// then keeps the input and hands it over afterwards, when a dialog that opened meanwhile (the
// end-of-run dialog, a refusal box) would take it as an answer it was never given.
//
// A window with an input barrier drops key, mouse and wheel input whose window-system time
// is earlier than the barrier. Every modal dialog, message box and file dialog of this layer
// sets one on itself as it shows; a program sets one on a window whose meaning changes (the
// main window at the end of a run). Times are the X server's; without X (offscreen tests)
// barriers are not kept.
//
// Threads: the main (Qt) thread only.
#pragma once

#include <functional>

class CWnd;
class QWidget;

// Input to `window`'s top-level window made before now is dropped.
void AfxDiscardEarlierInput(CWnd* window);

// True while a modal dialog, message box, file dialog or popup menu is open (the main
// window, which blocks nothing, does not count).
bool AfxIsModalDialogOpen();

// Runs `action` on the main thread once no modal dialog is open: at once when none is,
// otherwise right after the last one has closed, so that a dialog never opens inside
// another's loop and takes the answer meant for that one. A deferred action is dropped when
// `owner`'s window has gone by then.
void AfxRunWhenNoModalDialog(CWnd* owner, std::function<void()> action);

// Marks a modal loop of this layer for its lifetime. `ownerless`: a dialog without an owner;
// the outermost such loop is the main window's.
class ModalLoopScope {
public:
    explicit ModalLoopScope(bool ownerless);
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

// The same for a Qt window of this layer.
void DiscardEarlierInput(QWidget* window);

// The X server's current time (milliseconds, wrapping), or 0 without an X display.
unsigned long CurrentInputTime();
