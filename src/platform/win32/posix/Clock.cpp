// Clock.cpp: the performance counter on CLOCK_MONOTONIC.
#include "platform/win32/Clock.h"

#include <ctime>

namespace {
// Nanoseconds are the tick unit of both functions below, so a count difference divided by the
// frequency gives seconds.
constexpr int64_t kNanosecondsPerSecond = 1000000000;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* pCount)
{
    if (pCount == nullptr) {
        return FALSE;
    }
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        return FALSE;
    }
    // The seconds are widened before multiplying; 2 s and 5 ns give 2000000005.
    pCount->QuadPart = static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* pFrequency)
{
    if (pFrequency == nullptr) {
        return FALSE;
    }
    pFrequency->QuadPart = kNanosecondsPerSecond;
    return TRUE;
}
