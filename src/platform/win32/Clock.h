// Clock.h: the high-resolution performance counter.
//
// On Linux the counter is CLOCK_MONOTONIC in nanoseconds, so the frequency is always
// 1,000,000,000 ticks per second and the count never goes backwards.
#pragma once

#include "platform/win32/Win32Types.h"

#ifndef _WIN32
BOOL QueryPerformanceCounter(LARGE_INTEGER* pCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* pFrequency);
#endif
