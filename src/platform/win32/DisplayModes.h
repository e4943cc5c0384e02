// DisplayModes.h: switching the screen's display mode for full-screen windows.
//
// On Linux the switch goes through XRandR on the screen of the process's X connection. The
// mode the screen had before the first switch is restored by ChangeDisplaySettingsA(null, 0)
// and, should the process end without that call, at exit and on a fatal signal.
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

#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)

// C functions, as on Windows.
extern "C" {

// A null mode restores the mode of the screen before the first switch. Asking for the size
// the screen already has succeeds without a switch. The colour depth is never changed.
LONG ChangeDisplaySettingsA(DEVMODEA* pDevMode, DWORD dwFlags);

} // extern "C"

#endif // _WIN32
