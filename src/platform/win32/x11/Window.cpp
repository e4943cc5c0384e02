// Windows and window classes on X11: an HWND is a WindowRecord, its X window is created
// with the default visual and replaced when a pixel format is set. With off-screen surfaces
// (OffscreenSurfaces.h) a window has no X window: its device context's surface is its
// picture, and the calls below that would show it change only the record.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <time.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/win32/LastError.h"
#include "platform/win32/OffscreenSurfaces.h"
#include "platform/win32/Window.h"
#include "platform/win32/x11/Internal.h"
#include "platform/win32/x11/WindowRecord.h"
#include "platform/win32/x11/X11Connection.h"

namespace orb::x11 {
namespace {

// Implements the Win32 window calls on Xlib. A registered class supplies the window procedure;
// CreateWindowExA copies it into a new WindowRecord, gives that an X window and lists it in
// Windows(), and DestroyWindow takes all this down again, children first. A handle is the record's
// address and is looked up with FromHandle before use, since a window procedure may destroy
// windows during a call. An xid of None marks a window that exists only as a record. X reports
// errors late, so creation synchronises with the server before it trusts a new window.
struct WindowClass {
    WNDCLASSA wc{};
    std::string name;
    ATOM atom = 0;
};

std::map<std::string, WindowClass>& Classes() {
    static std::map<std::string, WindowClass> classes;
    return classes;
}

// The pointer is hidden only while this is negative; ApplyCursor reads it for each window.
int g_cursorCounter = 0;

// StructureNotifyMask delivers the ConfigureNotify behind WM_SIZE as well as the map and unmap
// events WaitForMapState looks for.
const long kEventMask = StructureNotifyMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;

// Core X has no call to hide the pointer, so a 1 x 1 cursor with an empty mask is used, which
// draws nothing. It is made once and shared by all windows; the pixmap can go as soon as the
// cursor exists.
Cursor InvisibleCursor(Display* display) {
    static Cursor cursor = None;
    if (cursor == None) {
        char bits[1] = {0};
        Pixmap blank = XCreateBitmapFromData(display, GetRootWindow(), bits, 1, 1);
        XColor black{};
        cursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
        XFreePixmap(display, blank);
    }
    return cursor;
}

// The title is stored twice: XStoreName serves clients that read the old property, the second
// property is typed as UTF-8. Format 8 counts bytes, so size() is the right length and no
// terminator is sent.
void SetXTitle(Display* display, Window xid, const std::string& title) {
    XStoreName(display, xid, title.c_str());
    const Atoms& atoms = GetAtoms();
    XChangeProperty(display, xid, atoms.wmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
}

// A pop-up window has no frame; one that covers the screen asks the window manager for
// full-screen state, so no panel stays on top of it.
void SetWindowManagerHints(Display* display, WindowRecord* record) {
    const Atoms& atoms = GetAtoms();
    // With this protocol set, a window manager sends a ClientMessage on close, which becomes
    // WM_CLOSE, instead of cutting the player's connection.
    XSetWMProtocols(display, record->xid, const_cast<Atom*>(&atoms.wmDeleteWindow), 1);
    if (!(record->style & WS_POPUP))
        return;
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the element
    // type must stay long.
    long motifHints[5] = {2 /* decorations field */, 0, 0 /* none */, 0, 0};
    XChangeProperty(display, record->xid, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motifHints), 5);
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // On a 1920 x 1080 screen {0, 0, 1920, 1080} qualifies, {0, 0, 1920, 1040} does not. Writing
    // the state as a property works because the window is not mapped yet; window managers read it
    // when it is mapped.
    if (record->rect.left <= 0 && record->rect.top <= 0 && record->rect.right >= screenWidth &&
        record->rect.bottom >= screenHeight) {
        Atom state = atoms.netWmStateFullscreen;
        XChangeProperty(display, record->xid, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&state), 1);
    }
}

Window ParentXWindow(WindowRecord* record) {
    WindowRecord* parent = FromHandle(record->parent);
    return parent ? parent->xid : GetRootWindow();
}

// A null visual copies visual and depth from the parent. On success the record's xid and colormap
// are overwritten without being freed, so a caller that replaces a window must save the old ones
// first; on failure the record is unchanged.
bool CreateXWindow(WindowRecord* record, Visual* visual, int depth) {
    Display* display = GetDisplay();
    Window parent = ParentXWindow(record);
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    attributes.background_pixel = 0;
    // A border pixel and a matching colormap are required when the visual or depth differs from
    // the parent's; the defaults would make the server refuse the window with BadMatch.
    attributes.border_pixel = 0;
    unsigned long mask = CWEventMask | CWBackPixel | CWBorderPixel;
    Colormap colormap = None;
    if (visual) {
        colormap = XCreateColormap(display, parent, visual, AllocNone);
        attributes.colormap = colormap;
        mask |= CWColormap;
    }
    // X refuses a width or height of zero, so an empty rectangle still gets a 1 x 1 window, while
    // the record keeps the size asked for.
    int width = std::max<int>(1, record->rect.right - record->rect.left);
    int height = std::max<int>(1, record->rect.bottom - record->rect.top);
    // XCreateWindow returns an id before the server has seen the request. Clearing first keeps an
    // older error from being blamed on this call, and XSync brings in the answer before it is
    // checked.
    ClearXError();
    Window xid = XCreateWindow(display, parent, record->rect.left, record->rect.top, width, height, 0,
                               visual ? depth : CopyFromParent, InputOutput,
                               visual ? visual : CopyFromParent, mask, &attributes);
    XSync(display, False);
    if (HadXError() || xid == None) {
        if (colormap != None)
            XFreeColormap(display, colormap);
        return false;
    }
    // The id has to be in the record before the calls below, because the hints and the cursor are
    // applied through record->xid.
    record->xid = xid;
    record->colormap = colormap;
    SetXTitle(display, xid, record->title);
    SetWindowManagerHints(display, record);
    ApplyCursor(record);
    return true;
}

// Does nothing for a window without an X window, so off-screen windows need no display here, and a
// second call is harmless because both ids are reset.
void DestroyXWindow(WindowRecord* record) {
    if (record->xid == None)
        return;
    Display* display = GetDisplay();
    if (record->xid != None)
        XDestroyWindow(display, record->xid);
    if (record->colormap != None)
        XFreeColormap(display, record->colormap);
    record->xid = None;
    record->colormap = None;
    XSync(display, False);
}

// Waits until the server has mapped or unmapped the window, so that drawing right after
// ShowWindow reaches a visible window.
void WaitForMapState(Display* display, Window xid, int eventType) {
    XEvent event;
    // 200 tries with pauses of 5 ms give up after about one second, so a window manager that never
    // maps the window cannot hang the player.
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Takes only this event type out of the queue; key and size events stay there for
        // PumpXEvents.
        if (XCheckTypedWindowEvent(display, xid, eventType, &event))
            return;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, xid, &attributes))
            return;
        // Catches a change whose event is not in the queue. Waiting for MapNotify ends once the
        // state is not IsUnmapped, waiting for UnmapNotify once it is. A mapped child of an
        // unmapped parent is unviewable, which counts as mapped.
        if ((eventType == MapNotify) == (attributes.map_state != IsUnmapped))
            return;
        struct timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

} // namespace

// The HWND stays the same while xid and colormap change, so an X id read before this call must be
// read again afterwards. On failure the old X window remains in use.
bool RecreateWithVisual(WindowRecord* record, Visual* visual, int depth) {
    Display* display = GetDisplay();
    Window oldXid = record->xid;
    Colormap oldColormap = record->colormap;
    // Children keep living: they move to the new X window.
    if (!CreateXWindow(record, visual, depth)) {
        record->xid = oldXid;
        record->colormap = oldColormap;
        return false;
    }
    // Destroying an X window destroys its subwindows too, so the children must be moved out before
    // the old window goes.
    for (WindowRecord* child : Windows())
        if (child->parent == ToHandle(record) && child->xid != None)
            XReparentWindow(display, child->xid, record->xid, child->rect.left, child->rect.top);
    if (record->visible) {
        XMapWindow(display, record->xid);
        WaitForMapState(display, record->xid, MapNotify);
    }
    XDestroyWindow(display, oldXid);
    if (oldColormap != None)
        XFreeColormap(display, oldColormap);
    XSync(display, False);
    return true;
}

// The cursor belongs to the X window, so a recreated one needs it set again. The request is only
// buffered here; ShowCursor flushes it.
void ApplyCursor(WindowRecord* record) {
    Display* display = GetDisplay();
    if (!display || record->xid == None)
        return;
    if (g_cursorCounter < 0)
        XDefineCursor(display, record->xid, InvisibleCursor(display));
    else
        XUndefineCursor(display, record->xid);
}


} // namespace orb::x11

using namespace orb::x11;

ATOM RegisterClassA(const WNDCLASSA* pWndClass) {
    static ATOM nextAtom = 0xC000;
    if (!pWndClass || !pWndClass->lpszClassName || !pWndClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& classes = Classes();
    std::string name = pWndClass->lpszClassName;
    if (classes.count(name)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass& entry = classes[name];
    entry.wc = *pWndClass;
    entry.name = name;
    // The copied structure still points at the caller's strings, which may not outlive the call.
    // The name is redirected to the entry's own copy, which stays put because map elements do not
    // move when others are added; the menu name is dropped.
    entry.wc.lpszClassName = entry.name.c_str();
    entry.wc.lpszMenuName = nullptr;
    entry.atom = nextAtom++;
    return entry.atom;
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
    auto& classes = Classes();
    auto it = lpClassName ? classes.find(lpClassName) : classes.end();
    if (it == classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A class stays registered while a live window carries its name.
    for (WindowRecord* record : Windows())
        if (record->className == it->first) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    classes.erase(it);
    return TRUE;
}

// Arguments are checked before anything is allocated. The result is also null when the window
// procedure refuses WM_CREATE or destroys the window during creation.
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam) {
    auto& classes = Classes();
    auto it = lpClassName ? classes.find(lpClassName) : classes.end();
    if (it == classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (hWndParent && !FromHandle(hWndParent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const bool offscreen = OffscreenSurfacesInUse();
    if (!offscreen && !GetDisplay()) {
        SetLastError(ERROR_DC_NOT_FOUND);
        return nullptr;
    }
    auto* record = new WindowRecord;
    record->wndProc = it->second.wc.lpfnWndProc;
    record->className = it->first;
    record->title = lpWindowName ? lpWindowName : "";
    record->style = dwStyle;
    record->exStyle = dwExStyle;
    record->parent = hWndParent;
    // Position and size become edges: x 100 with width 640 gives left 100 and right 740.
    record->rect = {x, y, x + nWidth, y + nHeight};
    record->dc.window = record;
    if (!offscreen && !CreateXWindow(record, nullptr, 0)) {
        delete record;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Listed before WM_CREATE is sent, so that the procedure can already use the handle in other
    // window calls.
    Windows().push_back(record);
    HWND hwnd = ToHandle(record);

    // Filled by position: height comes before width and y before x, and a swap would compile
    // without complaint. The strings are the record's own.
    CREATESTRUCTA cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, y, x,
                     static_cast<LONG>(dwStyle), record->title.c_str(), record->className.c_str(),
                     dwExStyle};
    if (record->wndProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // The error is set after DestroyWindow, because that call runs the window procedure again
        // and may change the last error.
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The procedure may have destroyed the window, so the handle is looked up again and the record
    // pointer is no longer used.
    if (FromHandle(hwnd) && (dwStyle & WS_VISIBLE))
        ShowWindow(hwnd, SW_SHOW);
    return FromHandle(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hWnd) {
    WindowRecord* record = FromHandle(hWnd);
    if (!record || record->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Set before WM_DESTROY goes out, so a procedure that calls DestroyWindow on the same window
    // is refused instead of deleting the record twice.
    record->destroying = true;
    record->wndProc(hWnd, WM_DESTROY, 0, 0);
    // Each DestroyWindow removes entries from Windows(), which would break a loop over it, so the
    // children are collected first. Handles are kept, not pointers, because destroying one child
    // may also destroy another.
    std::vector<HWND> children;
    for (WindowRecord* child : Windows())
        if (child->parent == hWnd)
            children.push_back(ToHandle(child));
    for (HWND child : children)
        DestroyWindow(child);
    ForgetWindow(record);
    DestroyXWindow(record);
    auto& windows = Windows();
    // Removed from the list before deletion, so the list never holds a pointer to a freed record.
    windows.erase(std::remove(windows.begin(), windows.end(), record), windows.end());
    delete record;
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return FromHandle(hWnd) ? TRUE : FALSE; }

// Returns whether the window was visible before, not whether the call succeeded. Every command
// other than SW_HIDE simply shows the window.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    WindowRecord* record = FromHandle(hWnd);
    if (!record)
        return FALSE;
    BOOL wasVisible = record->visible ? TRUE : FALSE;
    if (record->xid == None) {
        record->visible = nCmdShow != SW_HIDE;
        return wasVisible;
    }
    Display* display = GetDisplay();
    if (nCmdShow == SW_HIDE) {
        if (record->visible) {
            XUnmapWindow(display, record->xid);
            WaitForMapState(display, record->xid, UnmapNotify);
        }
        record->visible = false;
    } else {
        if (!record->visible) {
            XMapRaised(display, record->xid);
            WaitForMapState(display, record->xid, MapNotify);
            // A shown top-level window is the active one, as on Windows: its keys (Escape)
            // reach it even where no window manager hands out the focus.
            if (!record->parent) {
                // The server rejects the focus request if the window is not viewable, for instance
                // when the wait above timed out. The error is collected and ignored here, so no
                // later check mistakes it for its own.
                ClearXError();
                XSetInputFocus(display, record->xid, RevertToParent, CurrentTime);
                XSync(display, False);
                HadXError();
            }
        }
        record->visible = true;
    }
    return wasVisible;
}

// Sends no WM_PAINT; it only pushes buffered X requests to the server.
BOOL UpdateWindow(HWND hWnd) {
    WindowRecord* record = FromHandle(hWnd);
    if (!record)
        return FALSE;
    if (record->xid != None)
        XFlush(GetDisplay());
    return TRUE;
}

// With an X window, record->rect keeps its old value until PeekMessageA reads the ConfigureNotify.
// Without one the rectangle changes at once and no WM_SIZE is posted.
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL) {
    WindowRecord* record = FromHandle(hWnd);
    if (!record || nWidth < 1 || nHeight < 1)
        return FALSE;
    if (record->xid == None) {
        record->rect = {x, y, x + nWidth, y + nHeight};
        return TRUE;
    }
    XMoveResizeWindow(GetDisplay(), record->xid, x, y, static_cast<unsigned>(nWidth),
                      static_cast<unsigned>(nHeight));
    XSync(GetDisplay(), False);
    // The rectangle and WM_SIZE follow from the server's ConfigureNotify, as for a resize by
    // the user, so both paths behave alike.
    return TRUE;
}

// Our windows have no frame: the client area is the whole window.
BOOL GetClientRect(HWND hWnd, RECT* pRect) {
    // A window at {100, 50, 740, 530} has the client area {0, 0, 640, 480}.
    RECT window;
    if (!pRect || !GetWindowRect(hWnd, &window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *pRect = {0, 0, window.right - window.left, window.bottom - window.top};
    return TRUE;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    WindowRecord* record = FromHandle(hWnd);
    if (!lpString || nMaxCount <= 0)
        return 0;
    if (!record) {
        lpString[0] = '\0';
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // One byte is reserved for the terminator: a title of 6 characters and a buffer of 5 give 4
    // characters and a return value of 4.
    int length = std::min<int>(static_cast<int>(record->title.size()), nMaxCount - 1);
    std::memcpy(lpString, record->title.data(), static_cast<size_t>(length));
    lpString[length] = '\0';
    return length;
}

// Excludes the terminator, so a buffer for GetWindowTextA needs one byte more. Zero stands for an
// empty title as well as for an unknown window.
int GetWindowTextLengthA(HWND hWnd) {
    WindowRecord* record = FromHandle(hWnd);
    return record ? static_cast<int>(record->title.size()) : 0;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    WindowRecord* record = FromHandle(hWnd);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    record->title = lpString ? lpString : "";
    // Without an X window the title lives only in the record, where GetWindowTextA reads it.
    if (record->xid == None)
        return TRUE;
    SetXTitle(GetDisplay(), record->xid, record->title);
    // Synchronous, as on Windows: other clients read the new title once this returns.
    XSync(GetDisplay(), False);
    return TRUE;
}

// The user data is the one window value the player keeps; any other index fails as on
// Windows, with the error that tells which argument was wrong.
static LONG_PTR* WindowLongSlot(HWND hWnd, int nIndex) {
    WindowRecord* record = FromHandle(hWnd);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (nIndex != GWLP_USERDATA) {
        SetLastError(ERROR_INVALID_INDEX);
        return nullptr;
    }
    // Points into the record, so it is valid only while the window lives; the callers below use it
    // at once.
    return &record->userData;
}

// Returns the previous value. Zero may be that value or a failure, and success does not clear the
// last error.
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    LONG_PTR* slot = WindowLongSlot(hWnd, nIndex);
    return slot ? std::exchange(*slot, dwNewLong) : 0;
}

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) {
    LONG_PTR* slot = WindowLongSlot(hWnd, nIndex);
    return slot ? *slot : 0;
}

// Returning 0 for WM_CREATE lets creation go on. Destroying the window does not end the message
// loop; that takes a PostQuitMessage.
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM) {
    if (Msg == WM_CLOSE)
        DestroyWindow(hWnd);
    return 0;
}

// The full-screen indices give the whole screen too, with no panel space subtracted. Zero means no
// display or an index not handled here.
int GetSystemMetrics(int nIndex) {
    Display* display = GetDisplay();
    if (!display)
        return 0;
    int width = 0, height = 0;
    CurrentScreenSize(width, height);
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return width;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
        return height;
    default:
        return 0;
    }
}

// Calls add up: from 0, two calls with FALSE give -2, and it takes two with TRUE to show the
// pointer again. The flush makes the change visible without waiting for the next event read.
int ShowCursor(BOOL bShow) {
    g_cursorCounter += bShow ? 1 : -1;
    for (WindowRecord* record : Windows())
        ApplyCursor(record);
    if (Display* display = GetDisplay())
        XFlush(display);
    return g_cursorCounter;
}

// The context is part of the record, so repeated calls return the same HDC and its pixel format
// survives ReleaseDC. It ends with the window.
HDC GetDC(HWND hWnd) {
    WindowRecord* record = FromHandle(hWnd);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    record->dc.handedOut = true;
    return ToHandle(&record->dc);
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    WindowRecord* record = FromHandle(hWnd);
    // handedOut is a flag, not a count: one release ends any number of GetDC calls, and a second
    // returns 0, as does another window's context.
    if (!record || FromHandle(hDC) != &record->dc || !record->dc.handedOut)
        return 0;
    record->dc.handedOut = false;
    return 1;
}

// Does not look at handedOut, so it also answers for a context that has been released.
HWND WindowFromDC(HDC hDC) {
    DeviceContext* dc = FromHandle(hDC);
    return dc ? ToHandle(dc->window) : nullptr;
}
