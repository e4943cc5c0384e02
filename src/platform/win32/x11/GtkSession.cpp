// GtkSession.cpp: GTK started once, on demand, without its locale set-up.
#include "platform/win32/x11/GtkSession.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>

namespace {

bool IsUnattended()
{
    const char* value = std::getenv("ORBELUNE_UNATTENDED");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace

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
