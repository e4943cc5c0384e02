// StartupDialog.cpp: the start-up dialog's lists, choices, dragging and procedure.
#include "app/StartupDialog.h"

#include <cstdio>

#include "app/TitlePicture.h"
#include "gl/RenderContext.h"

namespace {

// A row is found again by its position: AspectEntries stores the index as item data and
// AspectValueAt reads the table with it, so rows may be moved or added without touching either.
// The first row is also the fallback and the one preselected.
struct AspectRow {
    const char* text;
    float value;
};

// Each value is 1.5 times the ratio its text names.
constexpr AspectRow kAspects[] = {
    {"4:3", 2.0f}, {"5:4", 1.875f}, {"16:9", 2.66666f}, {"16:10", 2.4f}, {"2:1", 3.0f},
};

// The state of the one dialog on screen.
DialogDrag g_drag;

// CB_ADDSTRING returns the place where the text landed, and the item data is attached to that
// place rather than to a loop count, so text and data stay paired even in a list that sorts
// itself.
void FillCombo(HWND hDlg, int id, const std::vector<ComboEntry>& entries)
{
    for (const ComboEntry& entry : entries) {
        const auto index = static_cast<WPARAM>(
            SendDlgItemMessageA(hDlg, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.text.c_str())));
        SendDlgItemMessageA(hDlg, id, CB_SETITEMDATA, index, entry.data);
    }
}

// Both lists are emptied, filled and only then given a selection, because CB_SETCURSEL needs the
// entry to exist.
void InitDialog(HWND hDlg)
{
    const AppSettings& settings = GetAppSettings();
    SendDlgItemMessageA(hDlg, IDC_ANTIALIASING, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(hDlg, IDC_ASPECT, CB_RESETCONTENT, 0, 0);
    FillCombo(hDlg, IDC_ASPECT, AspectEntries());
    SendDlgItemMessageA(hDlg, IDC_ASPECT, CB_SETCURSEL, 0, 0);
    FillCombo(hDlg, IDC_ANTIALIASING, AntialiasingEntries(MultisamplingSampleCounts()));
    // Entry 0 is "Disabled", which AntialiasingEntries puts in even when no multisampling mode was
    // found, so there is an entry to select.
    SendDlgItemMessageA(hDlg, IDC_ANTIALIASING, CB_SETCURSEL, 0, 0);
    if (settings.loop) {
        CheckDlgButton(hDlg, IDC_LOOP, BST_CHECKED);
    }
    // The greyed box cannot be changed by the user, but it still shows the setting, and ReadChoice
    // still reads it back, so the value passes through the dialog unchanged.
    EnableWindow(GetDlgItem(hDlg, IDC_SHADOWS), FALSE);
    if (settings.shadows) {
        CheckDlgButton(hDlg, IDC_SHADOWS, BST_CHECKED);
    }
    SetCapture(hDlg);
    // The drag state is global and outlives a dialog; without the reset, one closed with the
    // button down would leave the next one following the cursor.
    g_drag = DialogDrag();
}

// Only collects; ApplyStartupChoice decides what counts. With no entry selected, CB_GETCURSEL
// gives CB_ERR (-1), the item data is not asked for and stays 0.
StartupChoice ReadChoice(HWND hDlg)
{
    StartupChoice choice;
    choice.antialiasingSelection = static_cast<int>(SendDlgItemMessageA(hDlg, IDC_ANTIALIASING, CB_GETCURSEL, 0, 0));
    if (choice.antialiasingSelection >= 0) {
        choice.antialiasingData = SendDlgItemMessageA(hDlg, IDC_ANTIALIASING, CB_GETITEMDATA,
                                                      static_cast<WPARAM>(choice.antialiasingSelection), 0);
    }
    choice.aspectSelection = static_cast<int>(SendDlgItemMessageA(hDlg, IDC_ASPECT, CB_GETCURSEL, 0, 0));
    if (choice.aspectSelection >= 0) {
        choice.aspectData =
            SendDlgItemMessageA(hDlg, IDC_ASPECT, CB_GETITEMDATA, static_cast<WPARAM>(choice.aspectSelection), 0);
    }
    choice.loop = IsDlgButtonChecked(hDlg, IDC_LOOP) == BST_CHECKED;
    choice.shadows = IsDlgButtonChecked(hDlg, IDC_SHADOWS) == BST_CHECKED;
    return choice;
}

// Resource 101. Dialog units, as the resource script has them.
const DialogControl kControls[] = {
    {IDC_RUN_DEMO, DialogDefaultPushButton, "Run Demo", 215, 107, 59, 14, nullptr, 0},
    {IDC_CANCEL, DialogPushButton, "Cancel", 215, 124, 59, 12, nullptr, 0},
    {-1, DialogPicture, "", 7, 9, 272, 93, kTitlePicture, kTitlePictureSize},
    {IDC_ANTIALIASING_LABEL, DialogCenteredText, "Antialiasing:", 9, 110, 61, 8, nullptr, 0},
    {IDC_ANTIALIASING, DialogDropDownCombo, "", 9, 122, 61, 50, nullptr, 0},
    {IDC_ASPECT_LABEL, DialogCenteredText, "Aspect Ratio:", 83, 110, 60, 8, nullptr, 0},
    {IDC_ASPECT, DialogDropDownCombo, "", 83, 122, 60, 54, nullptr, 0},
    {IDC_LOOP, DialogCheckBox, "Loop Demo", 155, 111, 55, 9, nullptr, 0},
    {IDC_SHADOWS, DialogCheckBox, "Shadows", 155, 126, 55, 10, nullptr, 0},
};

// The taskbar entry that Windows gets by adding the application-window style at creation is
// part of the template here.
const DialogTemplate kStartupDialog = {
    "Dialog", "MS Shell Dlg", 8, 283, 146, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_APPWINDOW,
    kControls, static_cast<int>(sizeof(kControls) / sizeof(kControls[0])),
};

} // namespace

// The item data is the sample count itself, not an index, so it can go straight into the settings.
// {2, 4} gives "Disabled" with 0, "2 Samples" with 2 and "4 Samples" with 4, in the order of the
// input; nothing is sorted here.
std::vector<ComboEntry> AntialiasingEntries(const std::vector<int>& sampleCounts)
{
    std::vector<ComboEntry> entries{{"Disabled", 0}};
    for (const int samples : sampleCounts) {
        char text[32];
        std::snprintf(text, sizeof(text), "%u Samples", static_cast<unsigned>(samples));
        entries.push_back({text, samples});
    }
    return entries;
}

const std::vector<ComboEntry>& AspectEntries()
{
    // Built once, on the first call; the reference handed out stays valid until the program ends.
    static const std::vector<ComboEntry> entries = [] {
        std::vector<ComboEntry> list;
        for (size_t i = 0; i < sizeof(kAspects) / sizeof(kAspects[0]); ++i) {
            list.push_back({kAspects[i].text, static_cast<LONG_PTR>(i)});
        }
        return list;
    }();
    return entries;
}

// An index outside the table gives the first row's value: 2 gives 2.66666, while -1 and 5 both
// give 2.0.
float AspectValueAt(LONG_PTR index)
{
    const auto count = static_cast<LONG_PTR>(sizeof(kAspects) / sizeof(kAspects[0]));
    return index >= 0 && index < count ? kAspects[index].value : kAspects[0].value;
}

void ApplyStartupChoice(const StartupChoice& choice, AppSettings* pSettings)
{
    // "Disabled" (the first entry) and typed text leave the samples as they are.
    if (choice.antialiasingSelection > 0) {
        pSettings->samples = static_cast<int>(choice.antialiasingData);
    }
    if (choice.aspectSelection >= 0) {
        pSettings->aspect = AspectValueAt(choice.aspectData);
    }
    pSettings->loop = choice.loop;
    pSettings->shadows = choice.shadows;
}

void DialogDrag::Press(LPARAM lParam)
{
    // The coordinates are signed 16-bit values packed in one LPARAM: the word 0xFFFF means -1, not
    // 65535.
    x = static_cast<short>(LOWORD(lParam));
    y = static_cast<short>(HIWORD(lParam));
    dragging = true;
}

std::vector<int> MultisamplingSampleCounts()
{
    std::vector<int> counts;
    const int modes = UtilGL::RenderContext::GetMultisamplingModeCount();
    for (int i = 0; i < modes; ++i) {
        int samples = 0;
        int pixelFormat = 0;
        // A mode whose query fails is left out, so the list can be shorter than the mode count.
        if (UtilGL::RenderContext::GetMultisamplingMode(i, &samples, &pixelFormat)) {
            counts.push_back(samples);
        }
    }
    return counts;
}

const DialogTemplate& StartupDialogTemplate()
{
    return kStartupDialog;
}

// Returns 1 for a message dealt with here and 0 to leave it to the dialog manager.
INT_PTR CALLBACK StartupDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        InitDialog(hDlg);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_RUN_DEMO) {
            // The controls are read while the dialog still exists, and the settings are written
            // before ShowStartupDialog returns, so its caller finds them up to date. Cancel leaves
            // them untouched.
            ApplyStartupChoice(ReadChoice(hDlg), &GetAppSettings());
            EndDialog(hDlg, 1);
            return 1;
        }
        if (LOWORD(wParam) == IDC_CANCEL) {
            EndDialog(hDlg, 0);
            return 1;
        }
        return 0;
    case WM_LBUTTONDOWN:
        g_drag.Press(lParam);
        return 1;
    case WM_LBUTTONUP:
        g_drag.Release();
        return 1;
    case WM_MOUSEMOVE:
        if (g_drag.dragging) {
            POINT cursor{};
            // The screen position is asked for because the client coordinates in lParam shift with
            // the window as it moves. Pressed at (30, 20) with the cursor now at (500, 400), the
            // corner goes to (470, 380).
            GetCursorPos(&cursor);
            const POINT topLeft = g_drag.TopLeftFor(cursor);
            SetWindowPos(hDlg, HWND_TOPMOST, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE);
        }
        return 1;
    default:
        return 0;
    }
}

INT_PTR ShowStartupDialog(HINSTANCE hInstance)
{
    return DialogBoxIndirectParamA(hInstance, &kStartupDialog, nullptr, StartupDialogProc, 0);
}
