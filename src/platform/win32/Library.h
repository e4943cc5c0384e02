// Library.h: dynamic libraries (LoadLibraryA, GetProcAddress, FreeLibrary, GetModuleHandleA).
//
// On Linux a library is an ELF shared object opened with dlopen, whatever its extension.
// A name is a Windows path (backslashes become slashes); a bare file name is taken from the
// working directory ("./name") and never looked up on the library search path, so only the
// production's own plugins are ever loaded. As on Windows, a file name without an
// extension gets ".dll". Loading counts references: each LoadLibraryA needs a FreeLibrary.
#pragma once

#include "platform/win32/Win32Types.h"

#ifndef _WIN32

HMODULE LoadLibraryA(LPCSTR lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
// The handle of an already loaded library without taking a reference; null names the
// program itself.
HMODULE GetModuleHandleA(LPCSTR lpModuleName);

#endif // _WIN32
