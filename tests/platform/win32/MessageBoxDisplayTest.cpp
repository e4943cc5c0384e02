// MessageBoxA on a real display: a modal GTK dialog that waits until it is answered.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/win32/MessageBox.h"
#include "platform/win32/Window.h"

namespace {

struct SeenDialog {
    bool found = false;
    std::string title;
    std::string text;
    bool modal = false;
    GtkMessageType type = GTK_MESSAGE_OTHER;
};

// Plays the user: finds the box among the top-level windows and presses its button.
gboolean AnswerTheBox(gpointer data)
{
    auto* seen = static_cast<SeenDialog*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data))) {
            continue;
        }
        GtkWindow* window = GTK_WINDOW(item->data);
        seen->found = true;
        seen->title = gtk_window_get_title(window);
        seen->modal = gtk_window_get_modal(window);
        gchar* text = nullptr;
        g_object_get(item->data, "text", &text, "message-type", &seen->type, nullptr);
        seen->text = text != nullptr ? text : "";
        g_free(text);
        gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
    }
    g_list_free(windows);
    return seen->found ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

} // namespace

TEST(MessageBoxDisplay, ShowsAModalErrorDialogAndWaitsForTheAnswer)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test X server";
    unsetenv("ORBELUNE_UNATTENDED");
    SeenDialog seen;
    // The timer is served by the dialog's own main loop: it only runs while the box waits.
    g_timeout_add(50, AnswerTheBox, &seen);
    ::testing::internal::CaptureStderr();
    const int result = MessageBoxA(nullptr, "Couldn't open 50% of it", "Error!", MB_OK | MB_ICONERROR | MB_TOPMOST);
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, IDOK);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.title, "Error!");
    EXPECT_EQ(seen.text, "Couldn't open 50% of it");
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.type, GTK_MESSAGE_ERROR);
    EXPECT_EQ(echoed, "Error!: Couldn't open 50% of it\n");
}

TEST(MessageBoxDisplay, StartingGtkLeavesTheNumberLocaleAlone)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test X server";
    unsetenv("ORBELUNE_UNATTENDED");
    // Any locale the environment names would do; C.UTF-8 is on every system. GTK's own set-up
    // would switch the process to it.
    setenv("LC_ALL", "C.UTF-8", 1);
    SeenDialog seen;
    g_timeout_add(50, AnswerTheBox, &seen);
    ::testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "locale", "Error!", MB_OK);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(seen.found);
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
}

namespace {

struct Placement {
    bool found = false;
    int centreX = 0, centreY = 0;
};

// Reads where the box is on the screen once it shows, then answers it.
gboolean ReadThePlaceAndAnswer(gpointer data)
{
    auto* placement = static_cast<Placement*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
            continue;
        }
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(item->data));
        int x = 0, y = 0;
        gdk_window_get_origin(window, &x, &y);
        placement->centreX = x + gdk_window_get_width(window) / 2;
        placement->centreY = y + gdk_window_get_height(window) / 2;
        placement->found = true;
        gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
    }
    g_list_free(windows);
    return placement->found ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

// A box without an owner, raised while a window of ours is up (the demo's), is centred on
// that window, not on the screen as GTK first saw it.
TEST(MessageBoxDisplay, ABoxIsCentredOnTheActiveWindow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test X server";
    unsetenv("ORBELUNE_UNATTENDED");
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "MessageBoxOwner";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, "MessageBoxOwner", "demo", WS_POPUP, 520, 330, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), window);
    Placement placement;
    g_timeout_add(50, ReadThePlaceAndAnswer, &placement);
    ::testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "centred", "Error!", MB_OK | MB_ICONERROR | MB_TOPMOST);
    ::testing::internal::GetCapturedStderr();
    DestroyWindow(window);
    UnregisterClassA("MessageBoxOwner", nullptr);
    ASSERT_TRUE(placement.found);
    EXPECT_NEAR(placement.centreX, 720, 3);
    EXPECT_NEAR(placement.centreY, 480, 3);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}
