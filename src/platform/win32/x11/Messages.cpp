// The message queue on X11: posted messages first, then X events of our windows turned into
// the messages Windows would send, then WM_QUIT once PostQuitMessage has been called.
#include <deque>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/win32/OffscreenSurfaces.h"
#include "platform/win32/Window.h"
#include "platform/win32/x11/Internal.h"
#include "platform/win32/x11/X11Connection.h"

namespace orb::x11 {
namespace {

// Keeps one process-wide queue of MSG records, fed by PostMessageA and by the X events that
// PeekMessageA drains before it searches. TranslateEvent turns those events into size, close and
// key messages, updating window rectangles and the Shift state on the way. A message taken from
// the queue reaches its window procedure through DispatchMessageA, while SendMessageA calls the
// procedure directly. Quitting is a flag, not a queue entry, so it surfaces only when no queued
// message matches.
std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

bool g_quitPosted = false;
bool g_shiftDown = false;  // as of the last key event read
int g_quitCode = 0;

// Both letter cases give the upper-case code, because a virtual key names a key, not a character:
// XK_c becomes 'A' + 2 = 'C'. Zero means no equivalent, and TranslateEvent then drops the key.
WPARAM VirtualKey(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z)
        return 'A' + (sym - XK_a);
    if (sym >= XK_A && sym <= XK_Z)
        return 'A' + (sym - XK_A);
    if (sym >= XK_0 && sym <= XK_9)
        return '0' + (sym - XK_0);
    if (sym >= XK_F1 && sym <= XK_F12)
        return VK_F1 + (sym - XK_F1);
    switch (sym) {
    case XK_Escape: return VK_ESCAPE;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_space: return VK_SPACE;
    case XK_Tab: return VK_TAB;
    case XK_BackSpace: return VK_BACK;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_period: return VK_OEM_PERIOD;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    default: return 0;
    }
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    Queue().push_back(msg);
}

// Events for an X window without a record are ignored, such as late ones for a window already
// destroyed.
void TranslateEvent(XEvent& event) {
    WindowRecord* record = FromXWindow(event.xany.window);
    if (!record)
        return;
    HWND hwnd = ToHandle(record);
    switch (event.type) {
    case ConfigureNotify: {
        const XConfigureEvent& c = event.xconfigure;
        if (record->frame != None && c.window == record->frame) {
            // The frame took a new size: the picture follows, and its own event below
            // brings the new rectangle and WM_SIZE.
            record->frameRect = {c.x, c.y, c.x + c.width, c.y + c.height};
            FitPictureInFrame(record);
            break;
        }
        // The old size must be read before the rectangle is overwritten: a pure move updates the
        // rectangle but posts no WM_SIZE.
        int oldWidth = record->rect.right - record->rect.left;
        int oldHeight = record->rect.bottom - record->rect.top;
        // Synthetic events from a window manager carry root coordinates; real ones are
        // relative to the parent, which is what the rectangle holds for our own windows.
        if (record->frame != None)
            record->rect = {record->frameRect.left + c.x, record->frameRect.top + c.y,
                            record->frameRect.left + c.x + c.width, record->frameRect.top + c.y + c.height};
        else if (!c.send_event || !record->parent)
            record->rect = {c.x, c.y, c.x + c.width, c.y + c.height};
        else
            record->rect = {record->rect.left, record->rect.top, record->rect.left + c.width,
                            record->rect.top + c.height};
        // Width goes in the low word and height in the high word: 800 x 600 gives 0x02580320.
        if (c.width != oldWidth || c.height != oldHeight)
            Post(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width, c.height));
        break;
    }
    case ClientMessage:
        // Only a request: the window procedure decides, and DefWindowProcA answers WM_CLOSE by
        // destroying the window.
        if (static_cast<Atom>(event.xclient.data.l[0]) == GetAtoms().wmDeleteWindow)
            Post(hwnd, WM_CLOSE, 0, 0);
        break;
    case KeyPress:
    case KeyRelease: {
        // Index 0 is the unshifted symbol, so Shift+1 still arrives as XK_1 and maps to '1'.
        KeySym sym = XLookupKeysym(&event.xkey, 0);
        g_shiftDown = (event.xkey.state & ShiftMask) != 0;
        // X reports the modifiers as they were just before the event, so for the Shift keys
        // themselves the event type has to decide.
        if (sym == XK_Shift_L || sym == XK_Shift_R)
            g_shiftDown = event.type == KeyPress;
        WPARAM key = VirtualKey(sym);
        if (!key)
            break;
        // Repeat count 1 sits in the low word and the keycode in bits 16 to 23; a release also
        // sets bits 30 and 31. Keycode 38 gives 0x00260001 when pressed and 0xC0260001 when
        // released.
        LPARAM lParam = 1 | (static_cast<LPARAM>(event.xkey.keycode & 0xff) << 16);
        if (event.type == KeyRelease)
            lParam |= static_cast<LPARAM>(3) << 30;
        Post(hwnd, event.type == KeyPress ? WM_KEYDOWN : WM_KEYUP, key, lParam);
        break;
    }
    default:
        break;
    }
}

void PumpXEvents() {
    // Off-screen windows have no X window whose events could arrive.
    if (OffscreenSurfacesInUse())
        return;
    Display* display = GetDisplay();
    if (!display)
        return;
    // XPending also flushes buffered requests, and it returns 0 instead of blocking when nothing
    // has arrived.
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        TranslateEvent(event);
    }
}

// A null window accepts every message, and 0, 0 means no range; otherwise both ends of the range
// are included.
bool Matches(const MSG& msg, HWND hwnd, UINT minimum, UINT maximum) {
    if (hwnd && msg.hwnd != hwnd)
        return false;
    if (minimum == 0 && maximum == 0)
        return true;
    return msg.message >= minimum && msg.message <= maximum;
}

} // namespace

void DropMessagesOfWindow(HWND hwnd) {
    auto& queue = Queue();
    // erase returns the following element, so the iterator advances only when nothing was removed.
    // Handles are record addresses, which a later window may reuse, so stale messages could
    // otherwise reach it.
    for (auto it = queue.begin(); it != queue.end();)
        it = it->hwnd == hwnd ? queue.erase(it) : it + 1;
}

} // namespace orb::x11

using namespace orb::x11;

// Never waits: FALSE means nothing matches now. Without PM_REMOVE the message stays and the next
// call finds it again.
BOOL PeekMessageA(MSG* pMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!pMsg)
        return FALSE;
    PumpXEvents();
    auto& queue = Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, hWnd, wMsgFilterMin, wMsgFilterMax))
            continue;
        *pMsg = *it;
        if (wRemoveMsg & PM_REMOVE)
            queue.erase(it);
        return TRUE;
    }
    // A caller that filters by window is not told of the quit; the message range is not consulted
    // here.
    if (g_quitPosted && !hWnd) {
        *pMsg = MSG{};
        pMsg->message = WM_QUIT;
        pMsg->wParam = static_cast<WPARAM>(g_quitCode);
        if (wRemoveMsg & PM_REMOVE)
            g_quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

// No character messages are made: nothing in the player reads WM_CHAR.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* pMsg) {
    if (!pMsg)
        return 0;
    // The window may have been destroyed since the message was taken, so the handle is looked up
    // again.
    WindowRecord* record = FromHandle(pMsg->hwnd);
    if (!record)
        return 0;
    return record->wndProc(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam);
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FromHandle(hWnd);
    return record ? record->wndProc(hWnd, Msg, wParam, lParam) : 0;
}

// The high bit makes the SHORT negative, as callers test for. Keys other than Shift read as up.
SHORT GetKeyState(int nVirtKey) {
    return nVirtKey == VK_SHIFT && g_shiftDown ? static_cast<SHORT>(0x8000) : 0;
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !FromHandle(hWnd))
        return FALSE;
    Post(hWnd, Msg, wParam, lParam);
    return TRUE;
}

// Calling again before WM_QUIT is fetched replaces the exit code and does not add a second
// message.
void PostQuitMessage(int nExitCode) {
    g_quitPosted = true;
    g_quitCode = nExitCode;
}
