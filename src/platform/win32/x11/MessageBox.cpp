// MessageBox.cpp: MessageBoxA as a modal GTK message dialog, always echoed on standard error.
#include "platform/win32/MessageBox.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "platform/win32/Window.h"
#include "platform/win32/x11/GtkSession.h"

namespace {

GtkMessageType MessageTypeOf(UINT uType)
{
    switch (uType & 0xF0u) {
    case MB_ICONERROR:
        return GTK_MESSAGE_ERROR;
    case MB_ICONWARNING:
        return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION:
        return GTK_MESSAGE_INFO;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

// Centred on the owner or, without one, on the active window (the demo's): after a mode
// switch, the screen that GTK knew when it started is no longer the screen there is.
void PlaceOverWindow(GtkWindow* dialog, HWND hWnd)
{
    HWND window = hWnd != nullptr ? hWnd : GetActiveWindow();
    RECT rect;
    if (window == nullptr || !GetWindowRect(window, &rect)) {
        gtk_window_set_position(dialog, GTK_WIN_POS_CENTER);
        return;
    }
    GtkRequisition size{};
    gtk_widget_get_preferred_size(GTK_WIDGET(dialog), nullptr, &size);
    gtk_window_set_position(dialog, GTK_WIN_POS_NONE);
    gtk_window_move(dialog, (rect.left + rect.right - size.width) / 2, (rect.top + rect.bottom - size.height) / 2);
}

} // namespace

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const char* text = lpText != nullptr ? lpText : "";
    const char* caption = lpCaption != nullptr ? lpCaption : "Error";
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (!GtkDialogsAvailable()) {
        return IDOK;
    }

    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, MessageTypeOf(uType), GTK_BUTTONS_OK,
                                               "%s", text);
    gtk_window_set_title(GTK_WINDOW(dialog), caption);
    PlaceOverWindow(GTK_WINDOW(dialog), hWnd);
    if ((uType & MB_TOPMOST) != 0) {
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    }
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Let the window actually leave the screen before the caller goes on.
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    return IDOK;
}
