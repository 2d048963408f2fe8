#pragma once

#include <functional>

namespace platform {

// Fixed pauses and waits that keep the user interface alive ("waits 1000 ms,
// processing messages"). Tests set the scale to 0 so that pauses take no time;
// they can still read how much pausing was asked for.
class Pause
{
public:
    static void wait(int milliseconds);
    // Processes events until `done` answers true or `timeoutMs` has passed (-1: no limit).
    // Returns the last answer of `done`.
    static bool processUntil(const std::function<bool()> &done, int timeoutMs = -1);
    static void setScale(double scale);
    static double scale();
    static long long totalRequested();
    static void resetTotal();
};

} // namespace platform
