// MessageBoxA in unattended mode and the local time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/win32/LocalTime.h"
#include "platform/win32/MessageBox.h"

// Runs MessageBoxA where nobody can answer it and compares GetLocalTime with the C library. The
// first test needs ORBELUNE_UNATTENDED set from outside, and the last one removes it from the
// process, so within one process their order matters.
TEST(MessageBox, UnattendedWritesCaptionAndTextToStandardErrorAndReturnsAtOnce)
{
    ASSERT_STREQ(std::getenv("ORBELUNE_UNATTENDED"), "1");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Couldn't open 100%s.txt", "Error!", MB_OK | MB_ICONERROR | MB_TOPMOST), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error!: Couldn't open 100%s.txt\n");
}

TEST(LocalTime, MatchesTheCLibrarysLocalTime)
{
    const std::time_t before = std::time(nullptr);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::tm local{};
    localtime_r(&before, &local);
    // tm_year counts from 1900 and tm_mon from 0, while SYSTEMTIME holds the full year and months
    // from 1.
    EXPECT_EQ(now.wYear, local.tm_year + 1900);
    EXPECT_EQ(now.wMonth, local.tm_mon + 1);
    EXPECT_EQ(now.wDay, local.tm_mday);
    EXPECT_EQ(now.wDayOfWeek, local.tm_wday);
    EXPECT_LT(now.wHour, 24);
    EXPECT_LT(now.wMinute, 60);
    // A second of 60 is let through for a leap second.
    EXPECT_LT(now.wSecond, 61);
    EXPECT_LT(now.wMilliseconds, 1000);
}

TEST(MessageBox, WithoutADisplayItDoesNotWaitEither)
{
    // With the unattended switch gone, only the lack of both displays can keep the box from
    // waiting.
    unsetenv("ORBELUNE_UNATTENDED");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "no screen", "Error!", MB_OK | MB_ICONERROR), IDOK);
    // Searched for rather than compared whole, so other lines on standard error do not fail the
    // test.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error!: no screen\n"), std::string::npos);
}
