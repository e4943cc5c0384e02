// Display-mode switches through XRandR and the way back.
#include <gtest/gtest.h>

#include "platform/win32/DisplayModes.h"
#include "platform/win32/Window.h"

namespace {

// Switches the screen's mode and reads the outcome back through GetSystemMetrics, or through
// EnumDisplaySettingsA where the reported settings matter. Mode builds the requests: a frequency
// of 0 leaves DM_DISPLAYFREQUENCY out of dmFields, so such a request names a size and no rate. The
// tests share one real screen, so each calls ChangeDisplaySettingsA with nullptr after its
// switches to hand the first mode on to the next.
DEVMODEA Mode(DWORD width, DWORD height, DWORD frequency = 0) {
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    if (frequency) {
        mode.dmDisplayFrequency = frequency;
        mode.dmFields |= DM_DISPLAYFREQUENCY;
    }
    return mode;
}

TEST(DisplayModes, SwitchesToListedSizesAndRestoresTheFirstMode) {
    // Read before any switch: the checks after the way back compare with these two numbers.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(width, 0);
    DEVMODEA small = Mode(640, 480);
    ASSERT_EQ(ChangeDisplaySettingsA(&small, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    // A different metric from SM_CYSCREEN on purpose of coverage: it has to follow the new mode to
    // the full 480 lines as well.
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 480);
    DEVMODEA other = Mode(800, 600);
    ASSERT_EQ(ChangeDisplaySettingsA(&other, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    // Back to the mode before the first switch, not the one before the last.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL); // nothing to undo
}

// What the screen does not offer succeeds as a driver's scaling does: the screen keeps its
// mode, which is what the current settings report.
TEST(DisplayModes, UnlistedSizesAndRatesKeepTheScreensMode) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // 640x480 is a size the first test does switch to, so in the second request only the rate of
    // 13 can keep the screen as it is.
    for (DEVMODEA mode : {Mode(801, 600), Mode(640, 480, 13), Mode(100000, 100000)}) {
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL) << mode.dmPelsWidth;
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
        DEVMODEA current{};
        ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current));
        EXPECT_EQ(current.dmPelsWidth, static_cast<DWORD>(width));
        EXPECT_EQ(current.dmPelsHeight, static_cast<DWORD>(height));
    }
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
}

TEST(DisplayModes, TheCurrentSizeSucceedsWithoutASwitch) {
    // The size comes from the screen itself, so the request equals the present mode on whatever
    // display runs the test.
    DEVMODEA same = Mode(static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN)), static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_EQ(ChangeDisplaySettingsA(&same, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    // A rate alone does not hold a switch back: 640x480 at 60 must take effect, unlike the same
    // size at 13.
    DEVMODEA rated = Mode(640, 480, 60);
    EXPECT_EQ(ChangeDisplaySettingsA(&rated, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    ChangeDisplaySettingsA(nullptr, 0);
}

} // namespace
