// X11Connection.cpp: opening the process's one X connection and the atoms the window code uses.
#include "platform/win32/x11/X11Connection.h"

#include "platform/win32/Window.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <X11/extensions/Xrandr.h>

namespace orb::x11 {
namespace {

struct Connection {
    bool tried = false;
    Display* display = nullptr;
    Atoms atoms{};
};

Connection& TheConnection() {
    static Connection connection;
    return connection;
}

bool g_hadXError = false;
bool g_displayAlive = true;
void (*g_displayLostHandler)() = nullptr;

int RecordXError(Display*, XErrorEvent*) {
    g_hadXError = true;
    return 0;
}

// Xlib ends the process once this returns: nothing may touch the connection again, so the
// handler given by the application (its log line, its log closed) runs, then the process
// ends with the code of a run that did not complete.
int OnConnectionLost(Display*) {
    g_displayAlive = false;
    std::fprintf(stderr, "The connection to the X display was lost: the player ends.\n");
    if (g_displayLostHandler)
        g_displayLostHandler();
    _exit(0);
}

} // namespace

bool DisplayIsAlive() { return g_displayAlive; }

Display* GetDisplay() {
    Connection& c = TheConnection();
    if (!c.tried) {
        c.tried = true;
        c.display = XOpenDisplay(nullptr);
        if (!c.display) {
            // Every window call fails from here on; say once why, where a person looks.
            const char* name = std::getenv("DISPLAY");
            std::fprintf(stderr, "Cannot open the X display \"%s\": no window can be created.\n", name ? name : "");
        }
        if (c.display) {
            XSetErrorHandler(RecordXError);
            XSetIOErrorHandler(OnConnectionLost);
            c.atoms.wmProtocols = XInternAtom(c.display, "WM_PROTOCOLS", False);
            c.atoms.wmDeleteWindow = XInternAtom(c.display, "WM_DELETE_WINDOW", False);
            c.atoms.wmName = XInternAtom(c.display, "_NET_WM_NAME", False);
            c.atoms.utf8String = XInternAtom(c.display, "UTF8_STRING", False);
            c.atoms.motifWmHints = XInternAtom(c.display, "_MOTIF_WM_HINTS", False);
            c.atoms.netWmState = XInternAtom(c.display, "_NET_WM_STATE", False);
            c.atoms.netWmStateFullscreen = XInternAtom(c.display, "_NET_WM_STATE_FULLSCREEN", False);
        }
    }
    return c.display;
}

int GetScreen() {
    Display* display = GetDisplay();
    return display ? DefaultScreen(display) : 0;
}

Window GetRootWindow() {
    Display* display = GetDisplay();
    return display ? RootWindow(display, DefaultScreen(display)) : None;
}

const Atoms& GetAtoms() {
    GetDisplay();
    return TheConnection().atoms;
}

void CurrentScreenSize(int& width, int& height) {
    Display* display = GetDisplay();
    width = height = 0;
    if (!display)
        return;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    int eventBase, errorBase;
    if (!XRRQueryExtension(display, &eventBase, &errorBase))
        return;
    XRRScreenConfiguration* config = XRRGetScreenInfo(display, GetRootWindow());
    if (!config)
        return;
    Rotation rotation;
    SizeID current = XRRConfigCurrentConfiguration(config, &rotation);
    int count = 0;
    XRRScreenSize* sizes = XRRConfigSizes(config, &count);
    if (current < count) {
        width = sizes[current].width;
        height = sizes[current].height;
    }
    XRRFreeScreenConfigInfo(config);
}

// The handler is set again around each checked request: GTK, which opens a connection of
// its own for message boxes, installs its handler for the whole process.
XErrorHandler g_previousHandler = nullptr;

void ClearXError() {
    g_hadXError = false;
    g_previousHandler = XSetErrorHandler(RecordXError);
}

bool HadXError() {
    if (g_previousHandler && g_previousHandler != RecordXError)
        XSetErrorHandler(g_previousHandler);
    g_previousHandler = nullptr;
    return g_hadXError;
}

} // namespace orb::x11

void SetDisplayLostHandler(void (*pHandler)()) { orb::x11::g_displayLostHandler = pHandler; }
