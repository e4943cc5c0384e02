// WindowsApi.h: the one way into <windows.h>. On Windows every file of the tree sees it
// first (the build includes it ahead of each source, since <GL/gl.h> would otherwise include
// <windows.h> on its own); on Linux it is empty.
//
// <windows.h> names each A/W function pair by a macro (RegisterClass for RegisterClassA, ...)
// and defines min and max: those would rename our own members and the standard library's
// functions of the same names. The lean header without min and max, and the pair macros
// that collide with our names undone: calls name the A functions explicitly.
#pragma once

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CreateFont
#undef CreateWindow
#undef DeleteFile
#undef DrawText
#undef GetClassName
#undef GetMessage
#undef GetObject
#undef LoadBitmap
#undef LoadImage
#undef PlaySound
#undef RegisterClass
#undef SendMessage
#undef UnregisterClass
#undef near
#undef far

#endif // _WIN32
