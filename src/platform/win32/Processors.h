// Processors.h: the processors the process may run on.
//
// On Linux the process mask is the scheduling affinity, and the system mask holds every
// processor configured. A mask names the first 64 processors only, as on Windows a mask
// names those of one processor group.
#pragma once

#include "platform/win32/Win32Types.h"

#ifndef _WIN32
typedef ULONG_PTR DWORD_PTR;
typedef DWORD_PTR* PDWORD_PTR;

// The pseudo handle of the calling process.
HANDLE GetCurrentProcess();
// FALSE for any other handle, or a null mask.
BOOL GetProcessAffinityMask(HANDLE hProcess, PDWORD_PTR lpProcessAffinityMask, PDWORD_PTR lpSystemAffinityMask);
#endif
