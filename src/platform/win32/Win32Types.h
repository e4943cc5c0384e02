// Win32Types.h: the basic Win32 types, handles and calling conventions the player uses.
//
// On Windows this is the real <windows.h>, through WindowsApi.h. On Linux it declares the same names with the
// same sizes (64-bit handles are pointers, DWORD is 32 bits), so every module is written
// once against the Windows API. The concern headers beside this file (MessageBox.h,
// Window.h, Library.h, ...) declare the functions, each implemented under x11/ or posix/.
#pragma once

#ifdef _WIN32
#include "platform/win32/WindowsApi.h"
#else

#include <cstdint>

#define WINAPI
#define CALLBACK
#ifndef APIENTRY
#define APIENTRY
#endif

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef int16_t SHORT;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef float FLOAT;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are opaque pointers, distinct types so that a window cannot be passed as a DC.
#define ORB_DECLARE_HANDLE(name) struct name##__; typedef struct name##__* name
ORB_DECLARE_HANDLE(HWND);
ORB_DECLARE_HANDLE(HDC);
ORB_DECLARE_HANDLE(HGLRC);
ORB_DECLARE_HANDLE(HINSTANCE);
ORB_DECLARE_HANDLE(HICON);
ORB_DECLARE_HANDLE(HMENU);
ORB_DECLARE_HANDLE(HBRUSH);
ORB_DECLARE_HANDLE(HBITMAP);
#undef ORB_DECLARE_HANDLE
typedef void* HANDLE;
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
typedef intptr_t (*FARPROC)();

typedef union _LARGE_INTEGER {
    struct { DWORD LowPart; LONG HighPart; } u;
    int64_t QuadPart;
} LARGE_INTEGER;

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME;

typedef struct tagPOINT { LONG x; LONG y; } POINT;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT;

#endif // _WIN32
