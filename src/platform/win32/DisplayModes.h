// DisplayModes.h: switching the screen's display mode for full-screen windows.
//
// On Linux the switch goes through XRandR on the screen of the process's X connection. The
// mode the screen had before the first switch is restored by ChangeDisplaySettingsA(null, 0)
// and, should the process end without that call, at exit or, however it ends, by a watchdog
// process started at the switch.
#pragma once

#include "platform/win32/Win32Types.h"

#ifndef _WIN32

typedef struct _devicemodeA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINT dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
} DEVMODEA;

#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFREQUENCY 0x00400000L

#define CDS_FULLSCREEN 0x00000004

#define ENUM_CURRENT_SETTINGS ((DWORD)-1)

#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)

// C functions, as on Windows.
extern "C" {

// A null mode restores the mode of the screen before the first switch. Asking for the size
// the screen already has succeeds without a switch. The colour depth is never changed. A
// size the screen does not offer (or cannot switch to) succeeds as a driver's scaling does:
// the screen keeps its mode, and a pop-up window that covers the asked-for size covers the
// whole screen with its picture at the asked-for aspect, scaled to fit.
LONG ChangeDisplaySettingsA(DEVMODEA* pDevMode, DWORD dwFlags);
// ENUM_CURRENT_SETTINGS only: the screen's mode as it is (size, colour depth).
BOOL EnumDisplaySettingsA(LPCSTR lpszDeviceName, DWORD iModeNum, DEVMODEA* pDevMode);

} // extern "C"

#endif // _WIN32
