/*
 * Turns seconds into display text by integer division, cutting rather than rounding.
 * MakeProgressDisplay builds on FormatElapsedTime and formats its caption inside a
 * CNumberLocaleScope, which swaps the calling thread's locale and puts the old one back.
 */
#include "workbench/ProgressText.h"

#include <locale.h>

#include <cstdio>

CNumberLocaleScope::CNumberLocaleScope() : m_previous(uselocale(CLocale())) {}

CNumberLocaleScope::~CNumberLocaleScope()
{
    uselocale(m_previous);
}

locale_t CNumberLocaleScope::CLocale()
{
    // Created on first use and kept for the life of the process, since threads may still have it
    // installed.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

std::string FormatDuration(double seconds)
{
    // Works in tenths: 59.99 becomes 599, shown as 00:00:59.9.
    const int t = static_cast<int>(seconds * 10);
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%01d", t / 36000, (t % 36000) / 600, (t % 600) / 10, t % 10);
    return text;
}

std::string FormatElapsedTime(int seconds)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return text;
}

ProgressDisplay MakeProgressDisplay(double position, double total, double elapsed)
{
    ProgressDisplay display;
    if (position > total) position = total;
    const bool known = total > 0.0001;
    if (known) {
        display.setRange = true;
        display.rangeUpper = static_cast<int>(total * 100);
    }
    // The cast comes before the multiplication, so 12.9 seconds gives 1200, not 1290.
    display.position = static_cast<int>(position) * 100;
    display.elapsed = FormatElapsedTime(static_cast<int>(elapsed));
    if (known) {
        CNumberLocaleScope c;
        char text[96];
        std::snprintf(text, sizeof text, "%.1f%%  [%.1fs/%.1fs]", 100 / total * position, position, total);
        display.caption = text;
    }
    return display;
}
