// Display modes on X11 through XRandR's screen configurations. A size the screen offers is
// switched to for real. Any other size is what Windows' graphics drivers give by scaling:
// the screen keeps its mode, and a pop-up that covers the asked-for screen covers the whole
// screen with its picture scaled at the asked-for aspect (Window.cpp). Unlike Windows, X
// keeps a mode after the process that set it has gone, so the original mode is restored at
// exit and, by the watchdog process, whenever the player ends without restoring it.
#include <cstdlib>

#include <X11/extensions/Xrandr.h>

#include "platform/win32/DisplayModes.h"
#include "platform/win32/x11/Internal.h"
#include "platform/win32/x11/ModeWatchdog.h"
#include "platform/win32/x11/X11Connection.h"

namespace orb::x11 {
namespace {

struct SavedMode {
    bool switched = false;
    ScreenMode mode;
};

SavedMode g_saved;

// The size asked for while the screen keeps its mode; 0 × 0 when none.
int g_scaledWidth = 0, g_scaledHeight = 0;

void RestoreOriginalMode() {
    g_scaledWidth = g_scaledHeight = 0;
    if (!g_saved.switched)
        return;
    g_saved.switched = false;
    if (DisplayIsAlive())
        ApplyScreenMode(GetDisplay(), g_saved.mode);
    StopModeWatchdog();
}

void SaveModeBeforeTheFirstSwitch(const ScreenMode& current) {
    if (g_saved.switched)
        return;
    g_saved = {true, current};
    StartModeWatchdog(current);
    static bool atExit = false;
    if (!atExit) {
        atExit = true;
        std::atexit(RestoreOriginalMode);
    }
}

bool RateOffered(XRRScreenConfiguration* config, SizeID size, short rate) {
    int count = 0;
    short* rates = XRRConfigRates(config, size, &count);
    for (int i = 0; i < count; ++i)
        if (rates[i] == rate)
            return true;
    return false;
}

short FirstRate(XRRScreenConfiguration* config, SizeID size) {
    int count = 0;
    short* rates = XRRConfigRates(config, size, &count);
    return count > 0 ? rates[0] : 0;
}

// DISP_CHANGE_BADMODE when the screen does not offer the size (and rate), else the result of
// the switch.
LONG SwitchToOfferedMode(Display* display, const DEVMODEA& wanted) {
    int eventBase, errorBase;
    if (!XRRQueryExtension(display, &eventBase, &errorBase))
        return DISP_CHANGE_FAILED;
    XRRScreenConfiguration* config = XRRGetScreenInfo(display, GetRootWindow());
    if (!config)
        return DISP_CHANGE_FAILED;

    ScreenMode current;
    current.size = XRRConfigCurrentConfiguration(config, &current.rotation);
    current.rate = XRRConfigCurrentRate(config);
    int sizeCount = 0;
    XRRScreenSize* sizes = XRRConfigSizes(config, &sizeCount);
    bool wantRate = (wanted.dmFields & DM_DISPLAYFREQUENCY) && wanted.dmDisplayFrequency != 0;
    short rate = wantRate ? static_cast<short>(wanted.dmDisplayFrequency) : 0;
    int width = (wanted.dmFields & DM_PELSWIDTH) ? static_cast<int>(wanted.dmPelsWidth) : sizes[current.size].width;
    int height = (wanted.dmFields & DM_PELSHEIGHT) ? static_cast<int>(wanted.dmPelsHeight) : sizes[current.size].height;

    int chosen = -1;
    for (int i = 0; i < sizeCount && chosen < 0; ++i)
        if (sizes[i].width == width && sizes[i].height == height && (!wantRate || RateOffered(config, i, rate)))
            chosen = i;
    if (chosen < 0) {
        XRRFreeScreenConfigInfo(config);
        return DISP_CHANGE_BADMODE;
    }
    ScreenMode target{static_cast<SizeID>(chosen), rate, current.rotation};
    if (!wantRate)
        target.rate = target.size == current.size ? current.rate : FirstRate(config, target.size);
    XRRFreeScreenConfigInfo(config);
    if (target.size == current.size && target.rate == current.rate)
        return DISP_CHANGE_SUCCESSFUL;

    SaveModeBeforeTheFirstSwitch(current);
    return ApplyScreenMode(display, target) ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
}

} // namespace

bool ScaledModeSize(int& width, int& height) {
    width = g_scaledWidth;
    height = g_scaledHeight;
    return width > 0 && height > 0;
}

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
    g_scaledWidth = g_scaledHeight = 0;
    if (SwitchToOfferedMode(display, *pDevMode) == DISP_CHANGE_SUCCESSFUL)
        return DISP_CHANGE_SUCCESSFUL;
    // Not offered, or the server would not switch: the screen stays as it is and the
    // full-screen window is scaled onto it.
    int width = 0, height = 0;
    CurrentScreenSize(width, height);
    g_scaledWidth = (pDevMode->dmFields & DM_PELSWIDTH) ? static_cast<int>(pDevMode->dmPelsWidth) : width;
    g_scaledHeight = (pDevMode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(pDevMode->dmPelsHeight) : height;
    if (g_scaledWidth <= 0 || g_scaledHeight <= 0) {
        g_scaledWidth = g_scaledHeight = 0;
        return DISP_CHANGE_BADMODE;
    }
    return DISP_CHANGE_SUCCESSFUL;
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD iModeNum, DEVMODEA* pDevMode) {
    if (!pDevMode || iModeNum != ENUM_CURRENT_SETTINGS || !GetDisplay())
        return FALSE;
    int width = 0, height = 0;
    CurrentScreenSize(width, height);
    Display* display = GetDisplay();
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = static_cast<DWORD>(DefaultDepth(display, DefaultScreen(display)));
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    *pDevMode = mode;
    return TRUE;
}
