// MessageBox.cpp: MessageBoxA as a modal GTK message dialog, always echoed on standard error.
#include "platform/win32/MessageBox.h"

#include <gtk/gtk.h>

#include <cstdio>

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

} // namespace

int MessageBoxA(HWND /*hWnd*/, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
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
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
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
