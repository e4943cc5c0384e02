// MessageBox.h: the message box, the one dialog every error of the player ends in.
//
// The caption and text always go to standard error as well. On Linux the box is a modal GTK
// message dialog; on Windows it is the system's, reached through UnattendedMessageBoxA. In
// unattended mode (Unattended.h; on Linux also without a display) only standard error is
// written and the call returns at once, as if the user had pressed the default button.
#pragma once

#include "platform/win32/Win32Types.h"

#ifdef _WIN32

// The system's MessageBoxA behind the unattended switch; every call of MessageBoxA in the
// tree comes here.
int UnattendedMessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
#define MessageBoxA UnattendedMessageBoxA

#else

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
