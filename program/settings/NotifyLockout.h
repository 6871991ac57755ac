// Keeps a panel's change handlers quiet while the panel itself writes its controls: writing a
// value into an edit raises its change notification, and a handler that reads the controls
// back in the middle of an exchange would validate half-written values.
// Threads: the user-interface thread (the counter belongs to one dialog).
#pragma once

class NotifyLockout {
public:
    explicit NotifyLockout(int& counter) : m_counter(counter) { ++m_counter; }
    ~NotifyLockout() { --m_counter; }
    NotifyLockout(const NotifyLockout&) = delete;
    NotifyLockout& operator=(const NotifyLockout&) = delete;

private:
    int& m_counter;
};
