// What the window-framework tests share: the application, a recording dialog hook per test,
// and pumping the main thread's messages (Qt's events and the platform queue together).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>

#include "common/tempdir.h"
#include "ui/afxwin.h"

class UiTest : public testing::Test {
protected:
    void SetUp() override { AfxEnsureApplication(); }
    void TearDown() override { QApplication::processEvents(); }

    // Runs Qt's events (which include the platform queue) until `done` or the time-out passes.
    static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > timeoutMs) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qWait(1);
        }
        return true;
    }

    TempDir m_temp;  // the test's own registry
    RecordingDialogHook m_hook;
};

// A template item at x, y, cx, cy (dialog units).
inline DialogControl Item(CtlKind kind, int id, const char* text, short x, short y, short cx, short cy, DWORD flags = 0)
{
    DialogControl c;
    c.kind = kind;
    c.id = id;
    c.text = text;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.flags = flags;
    return c;
}

inline MenuItemTemplate MenuEntry(const char* text, UINT id, UINT flags = 0)
{
    MenuItemTemplate m;
    m.text = text;
    m.id = id;
    m.flags = flags;
    return m;
}
