// GtkSession.cpp: GTK started once, on demand, without its locale set-up.
#include "platform/win32/x11/GtkSession.h"

#include <gtk/gtk.h>

#include "platform/win32/Unattended.h"

bool GtkDialogsAvailable()
{
    if (IsUnattended()) {
        return false;
    }
    static const bool started = [] {
        gtk_disable_setlocale();
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return started;
}
