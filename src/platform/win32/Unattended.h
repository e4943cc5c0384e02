// Unattended.h: whether anyone is at the screen. Not a Win32 function: the player's own
// switch, the environment variable ORBELUNE_UNATTENDED=1. While it is on, message boxes
// write their caption and text to standard error only and return at once, and no dialog is
// created, so that a test or CI run never waits for a click.
#pragma once

bool IsUnattended();
// Turns it on for this process and the processes it starts.
void SetUnattended();
