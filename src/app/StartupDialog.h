// StartupDialog.h: the start-up dialog (resource 101): antialiasing, aspect ratio and loop.
//
// The logic (what the lists hold, how the choices become settings, how the dialog is dragged)
// is here as plain functions, tested without a display; the dialog procedure only moves data
// between them and the controls.
#pragma once

#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "platform/win32/Dialog.h"

enum EStartupDialogControl {
    IDC_RUN_DEMO = 1,
    IDC_CANCEL = 2,
    IDC_ANTIALIASING_LABEL = 1000,
    IDC_ANTIALIASING = 1001,
    IDC_LOOP = 1003,
    IDC_SHADOWS = 1004,
    IDC_ASPECT_LABEL = 1005,
    IDC_ASPECT = 1006,
};

struct ComboEntry {
    std::string text;
    LONG_PTR data;
};

// "Disabled" (item data 0), then "%u Samples" per multisampling mode, ascending.
std::vector<ComboEntry> AntialiasingEntries(const std::vector<int>& sampleCounts);
// "4:3", "5:4", "16:9", "16:10", "2:1", item data = index.
const std::vector<ComboEntry>& AspectEntries();
// 1.5 times the ratio the entry names; the index is the entry's item data.
float AspectValueAt(LONG_PTR index);

// What the user left in the controls at "Run Demo": a selection index of -1 means text was
// typed so that no entry is selected.
struct StartupChoice {
    int antialiasingSelection = 0;
    LONG_PTR antialiasingData = 0;
    int aspectSelection = 0;
    LONG_PTR aspectData = 0;
    bool loop = false;
    bool shadows = false;
};
void ApplyStartupChoice(const StartupChoice& choice, AppSettings* pSettings);

// Dragging by any point of the client area: the dialog's top-left corner follows the cursor
// at the distance of the point where the button went down.
struct DialogDrag {
    bool dragging = false;
    short x = 0;
    short y = 0;
    void Press(LPARAM lParam);
    void Release() { dragging = false; }
    POINT TopLeftFor(POINT cursor) const { return POINT{cursor.x - x, cursor.y - y}; }
};

// The multisampling modes of the current render context, by sample count.
std::vector<int> MultisamplingSampleCounts();

// Runs the dialog over the process-wide settings: 1 for "Run Demo", 0 for "Cancel", -1 when
// it could not be created (unattended or no display).
INT_PTR ShowStartupDialog(HINSTANCE hInstance);

// Resource 101 and the dialog procedure, for the tests that drive the real dialog.
const DialogTemplate& StartupDialogTemplate();
INT_PTR CALLBACK StartupDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
