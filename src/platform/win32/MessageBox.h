// MessageBox.h: the message box, the one dialog every error of the player ends in.
//
// On Linux it is a modal GTK message dialog, and the caption and text always go to standard
// error as well. In unattended mode (ORBELUNE_UNATTENDED=1, or no display) only standard error
// is written and the call returns at once, as if the user had pressed the default button.
#pragma once

#include "platform/win32/Win32Types.h"

#ifndef _WIN32

#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define MB_TOPMOST 0x00040000u
#define MB_TASKMODAL 0x00002000u

#define IDOK 1

// hWnd is the owner; the stand-in has none to attach to and ignores it. The only button is OK.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

#endif
