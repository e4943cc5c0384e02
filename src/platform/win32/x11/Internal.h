// Internal.h: how the files of this folder tell each other that a window goes away.
#pragma once

#include "platform/win32/x11/WindowRecord.h"

namespace orb::x11 {

// A context current on the window is released (Glx.cpp).
void ReleaseContextOfWindow(WindowRecord* record);
// Posted and pending messages for the window are dropped (Messages.cpp).
void DropMessagesOfWindow(HWND hwnd);

// The size a full-screen request asked for while the screen keeps its mode (the window is
// scaled onto the screen); false when the last request was switched to for real or undone
// (DisplayModes.cpp).
bool ScaledModeSize(int& width, int& height);

inline void ForgetWindow(WindowRecord* record) {
    ReleaseContextOfWindow(record);
    DropMessagesOfWindow(ToHandle(record));
}

} // namespace orb::x11
