// ModeWatchdog.h: a small process that gives the screen its mode back when the player ends
// without doing so itself, whatever ends it (a signal, SIGKILL, a crash inside a driver).
//
// X keeps a display mode after the client that set it has gone, and no Xlib call is allowed
// in a signal handler. So at the first switch a child process is forked with an X connection
// of its own; it waits on its end of a socket. When the player's end closes without the word
// that the player restored the mode itself, the child restores the saved mode and exits.
#pragma once

#include <X11/extensions/Xrandr.h>

namespace orb::x11 {

struct ScreenMode {
    SizeID size = 0;
    short rate = 0;
    Rotation rotation = 0;
};

// Sets the screen of the display to the mode; true when the server accepted it.
bool ApplyScreenMode(Display* display, const ScreenMode& mode);

// Starts the watchdog for the mode to restore; false when no process could be made (the
// switch then goes on without one).
bool StartModeWatchdog(const ScreenMode& saved);
// The player restored the mode itself: the watchdog leaves without touching the screen.
void StopModeWatchdog();

} // namespace orb::x11
