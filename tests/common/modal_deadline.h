// A modal dialog with a deadline of its own: one still open when it passes is ended (IDABORT)
// and the test fails saying so, so a dialog waiting for an event that never comes fails at once
// instead of holding the test until ctest's time-out. The main (Qt) thread only.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>

#include "common/deadlines.h"
#include "ui/dialog.h"

namespace testkit {

inline INT_PTR DoModalWithin(CDialog& dialog, std::chrono::milliseconds deadline = kWaitDeadline)
{
    QTimer timer;
    timer.setSingleShot(true);
    bool passed = false;
    // Fires inside the dialog's own loop, the only place events run while it is open.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        passed = true;
        dialog.EndDialog(IDABORT);
    });
    timer.start(deadline);
    const INT_PTR result = dialog.DoModal();
    timer.stop();
    EXPECT_FALSE(passed) << "the dialog was still open after " << deadline.count() << " ms";
    return result;
}

}  // namespace testkit
