// GtkSession.h: the one GTK initialisation of the process, shared by the message box and the
// start-up dialog.
#pragma once

// Whether GTK dialogs can be shown: false in unattended mode (ORBELUNE_UNATTENDED=1) and when
// no display can be opened. GTK starts on the first call that may show something, and never
// touches the process locale: script numbers are read with the C library in the C locale.
bool GtkDialogsAvailable();
