// LocalTime.h: the wall-clock date and time in the user's time zone.
#pragma once

#include "platform/win32/Win32Types.h"

#ifndef _WIN32
// Fills every field, the day of the week with 0 for Sunday, as Windows does.
void GetLocalTime(SYSTEMTIME* pTime);
#endif
