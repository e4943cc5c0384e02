// WindowRecords.cpp: the list of this module's windows and the lookups and geometry read
// from it, with no call to the X server, apart from the window code.
#include <algorithm>
#include <vector>

#include "platform/win32/LastError.h"
#include "platform/win32/x11/WindowRecord.h"

namespace orb::x11 {

// Keeps the module's window records in one list, built on first use, and checks handles against
// it. A handle is the address of a record, or of the device context inside one, so it counts only
// while that record is listed. GetWindowRect resolves the window and each ancestor through the
// same lookup.
std::vector<WindowRecord*>& Windows() {
    static std::vector<WindowRecord*> windows;
    return windows;
}

WindowRecord* FromHandle(HWND hwnd) {
    auto* record = reinterpret_cast<WindowRecord*>(hwnd);
    if (!record)
        return nullptr;
    auto& windows = Windows();
    // Only the address is compared, so a stale handle is never dereferenced here.
    return std::find(windows.begin(), windows.end(), record) != windows.end() ? record : nullptr;
}

WindowRecord* FromXWindow(Window xid) {
    for (WindowRecord* record : Windows())
        if (record->xid == xid)
            return record;
    return nullptr;
}

DeviceContext* FromHandle(HDC hdc) {
    auto* dc = reinterpret_cast<DeviceContext*>(hdc);
    if (!dc)
        return nullptr;
    for (WindowRecord* record : Windows())
        if (&record->dc == dc)
            return dc;
    return nullptr;
}

} // namespace orb::x11

using namespace orb::x11;

BOOL GetWindowRect(HWND hWnd, RECT* pRect) {
    WindowRecord* record = FromHandle(hWnd);
    if (!record || !pRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT rect = record->rect;
    // Each rect is relative to its parent, so the origins add up: left 10 in a parent at 100 gives
    // 110. Right and bottom shift by the same origin, which keeps the size.
    for (WindowRecord* parent = FromHandle(record->parent); parent; parent = FromHandle(parent->parent)) {
        rect.left += parent->rect.left;
        rect.right += parent->rect.left;
        rect.top += parent->rect.top;
        rect.bottom += parent->rect.top;
    }
    *pRect = rect;
    return TRUE;
}
