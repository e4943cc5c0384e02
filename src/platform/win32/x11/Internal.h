// Internal.h: how the files of this folder tell each other that a window goes away.
#pragma once

#include "platform/win32/x11/WindowRecord.h"

namespace orb::x11 {

// A context current on the window is released (Glx.cpp).
void ReleaseContextOfWindow(WindowRecord* record);
// Posted and pending messages for the window are dropped (Messages.cpp).
void DropMessagesOfWindow(HWND hwnd);

inline void ForgetWindow(WindowRecord* record) {
    ReleaseContextOfWindow(record);
    DropMessagesOfWindow(ToHandle(record));
}

} // namespace orb::x11
