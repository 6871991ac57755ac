// The texts and numbers the main window shows about time: a source's duration in the list,
// and the progress area during a run (bar range and position, bar caption, elapsed time).
// Pure functions of their arguments. Threads: any thread.
#pragma once

#include <locale.h>

#include <string>

// While it lives, numbers are formatted with a period as decimal mark on this thread,
// whatever the desktop's language (Qt switches the C library to the user's locale): the
// texts are the program's own.
class CNumberLocaleScope {
public:
    CNumberLocaleScope();
    ~CNumberLocaleScope();
    CNumberLocaleScope(const CNumberLocaleScope&) = delete;
    CNumberLocaleScope& operator=(const CNumberLocaleScope&) = delete;

private:
    static locale_t CLocale();
    locale_t m_previous;
};

// "hh:mm:ss.t" of the seconds cut to tenths: 3725.46 gives "01:02:05.4".
std::string FormatDuration(double seconds);

// "hh:mm:ss" of whole seconds; the hours take as many digits as they need.
std::string FormatElapsedTime(int seconds);

// What one progress tick shows, from the encoder's position, total and elapsed seconds.
struct ProgressDisplay {
    bool setRange = false;  // false: the bar keeps its range (no total known yet)
    int rangeUpper = 0;     // the bar's range is 0 .. rangeUpper (total × 100)
    int position = 0;       // whole seconds done × 100: the bar moves a second at a time
    std::string elapsed;    // FormatElapsedTime of the elapsed seconds
    std::string caption;    // "12.3%  [12.3s/100.0s]", or "" without a total
};

ProgressDisplay MakeProgressDisplay(double position, double total, double elapsed);
