// WindowRecord.h: what an HWND and its HDC point to on X11. Shared by the files of this
// folder and by the window tests, which drive a window through its X id.
#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "platform/win32/Window.h"

namespace orb::x11 {

struct WindowRecord;

// The device context of a window: its pixel format lives here, as on Windows.
struct DeviceContext {
    WindowRecord* window = nullptr;
    int pixelFormat = 0;   // 0 until SetPixelFormat
    bool handedOut = false; // between GetDC and ReleaseDC
    void* selectedObject = nullptr;
};

struct WindowRecord {
    Window xid = None;
    Colormap colormap = None;
    WNDPROC wndProc = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    LONG_PTR userData = 0;
    RECT rect{};   // outer rectangle, relative to the parent's client area
    bool visible = false;
    bool destroying = false;
    DeviceContext dc;
};

// Every live window of this module (WindowRecords.cpp).
std::vector<WindowRecord*>& Windows();
WindowRecord* FromHandle(HWND hwnd);   // null for anything that is not a live window
WindowRecord* FromXWindow(Window xid); // null for windows that are not ours
inline HWND ToHandle(WindowRecord* record) { return reinterpret_cast<HWND>(record); }
inline HDC ToHandle(DeviceContext* dc) { return reinterpret_cast<HDC>(dc); }
DeviceContext* FromHandle(HDC hdc);

// Gives the window a new X window with the visual, keeping its geometry, title, mapping and
// event selection: an X window's visual is fixed at creation, a pixel format is not.
bool RecreateWithVisual(WindowRecord* record, Visual* visual, int depth);

// The cursor state of ShowCursor applied to one window.
void ApplyCursor(WindowRecord* record);

} // namespace orb::x11
