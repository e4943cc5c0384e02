// X11Connection.h: the one X connection of the process, shared by the window, message,
// display-mode and GLX files of this folder (never seen above src/platform).
#pragma once

#include <X11/Xlib.h>

namespace orb::x11 {

// The connection, opened on first use from $DISPLAY; null when no display can be opened
// (every caller then fails its operation without touching X).
Display* GetDisplay();
int GetScreen();
Window GetRootWindow();

// Atoms the window layer needs, interned once per connection.
struct Atoms {
    Atom wmProtocols;
    Atom wmDeleteWindow;
    Atom wmName;
    Atom utf8String;
    Atom motifWmHints;
    Atom netWmState;
    Atom netWmStateFullscreen;
};
const Atoms& GetAtoms();

// The screen size as the last display-mode switch left it (Xlib's cached size lags behind).
void CurrentScreenSize(int& width, int& height);

// False once the X server has gone (the I/O error handler is running).
bool DisplayIsAlive();

// X errors are recorded instead of ending the process: ClearXError, the request, XSync,
// HadXError (which also gives the error handler back to whoever had it).
void ClearXError();
bool HadXError();

} // namespace orb::x11
