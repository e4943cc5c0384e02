// Display modes on X11 through XRandR's screen configurations. Unlike Windows, X keeps a
// mode after the process that set it has gone, so the original mode is also restored at
// exit and on fatal signals.
#include <csignal>
#include <cstdlib>
#include <iterator>

#include <signal.h>

#include <X11/extensions/Xrandr.h>

#include "platform/win32/DisplayModes.h"
#include "platform/win32/x11/X11Connection.h"

namespace orb::x11 {
namespace {

struct SavedMode {
    bool switched = false;
    SizeID size = 0;
    short rate = 0;
    Rotation rotation = 0;
};

SavedMode g_saved;

bool ApplyMode(SizeID size, short rate, Rotation rotation) {
    Display* display = GetDisplay();
    XRRScreenConfiguration* config = XRRGetScreenInfo(display, GetRootWindow());
    if (!config)
        return false;
    Status status = XRRSetScreenConfigAndRate(display, config, GetRootWindow(), size, rotation, rate, CurrentTime);
    XRRFreeScreenConfigInfo(config);
    XSync(display, False);
    return status == RRSetConfigSuccess;
}

void RestoreOriginalMode() {
    if (!g_saved.switched)
        return;
    g_saved.switched = false;
    ApplyMode(g_saved.size, g_saved.rate, g_saved.rotation);
}

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGFPE, SIGBUS};
struct sigaction g_previousActions[std::size(kFatalSignals)];

// Best effort on a crash: the process is going down either way, and a screen left in the
// demo's mode is worse than an Xlib call outside the rules for signal handlers. Whoever
// handled the signal before (a debugger's or sanitizer's handler) still gets it.
void RestoreOnSignal(int signalNumber) {
    RestoreOriginalMode();
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == signalNumber)
            sigaction(signalNumber, &g_previousActions[i], nullptr);
    raise(signalNumber);
}

void InstallRestoreHandlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(RestoreOriginalMode);
    struct sigaction action {};
    action.sa_handler = RestoreOnSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &action, &g_previousActions[i]);
}

bool RateOffered(XRRScreenConfiguration* config, SizeID size, short rate) {
    int count = 0;
    short* rates = XRRConfigRates(config, size, &count);
    for (int i = 0; i < count; ++i)
        if (rates[i] == rate)
            return true;
    return false;
}

} // namespace
} // namespace orb::x11

using namespace orb::x11;

LONG ChangeDisplaySettingsA(DEVMODEA* pDevMode, DWORD) {
    Display* display = GetDisplay();
    if (!display)
        return DISP_CHANGE_FAILED;
    if (!pDevMode) {
        RestoreOriginalMode();
        return DISP_CHANGE_SUCCESSFUL;
    }
    int eventBase, errorBase;
    if (!XRRQueryExtension(display, &eventBase, &errorBase))
        return DISP_CHANGE_FAILED;
    XRRScreenConfiguration* config = XRRGetScreenInfo(display, GetRootWindow());
    if (!config)
        return DISP_CHANGE_FAILED;

    Rotation rotation;
    SizeID current = XRRConfigCurrentConfiguration(config, &rotation);
    short currentRate = XRRConfigCurrentRate(config);
    int sizeCount = 0;
    XRRScreenSize* sizes = XRRConfigSizes(config, &sizeCount);
    bool wantRate = (pDevMode->dmFields & DM_DISPLAYFREQUENCY) && pDevMode->dmDisplayFrequency != 0;
    short rate = wantRate ? static_cast<short>(pDevMode->dmDisplayFrequency) : 0;
    int width = (pDevMode->dmFields & DM_PELSWIDTH) ? static_cast<int>(pDevMode->dmPelsWidth) : sizes[current].width;
    int height = (pDevMode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(pDevMode->dmPelsHeight) : sizes[current].height;

    int chosen = -1;
    for (int i = 0; i < sizeCount && chosen < 0; ++i)
        if (sizes[i].width == width && sizes[i].height == height && (!wantRate || RateOffered(config, i, rate)))
            chosen = i;
    if (chosen < 0) {
        XRRFreeScreenConfigInfo(config);
        return DISP_CHANGE_BADMODE;
    }
    if (!wantRate)
        rate = (chosen == current) ? currentRate : 0;
    bool alreadyThere = chosen == current && rate == currentRate;
    XRRFreeScreenConfigInfo(config);
    if (alreadyThere)
        return DISP_CHANGE_SUCCESSFUL;

    if (!g_saved.switched) {
        g_saved = {true, current, currentRate, rotation};
        InstallRestoreHandlers();
    }
    if (rate == 0) {
        // No rate asked: the first one the size offers.
        XRRScreenConfiguration* again = XRRGetScreenInfo(display, GetRootWindow());
        int count = 0;
        short* rates = again ? XRRConfigRates(again, chosen, &count) : nullptr;
        rate = count > 0 ? rates[0] : 0;
        if (again)
            XRRFreeScreenConfigInfo(again);
    }
    if (!ApplyMode(static_cast<SizeID>(chosen), rate, rotation))
        return DISP_CHANGE_FAILED;
    return DISP_CHANGE_SUCCESSFUL;
}
