// Dialog.h: modal dialog boxes from a template, driven by a dialog procedure.
//
// The subset the start-up dialog needs: push buttons, centred static texts, a static picture,
// drop-down combo boxes with an edit field, check boxes. On Windows the template is a dialog
// resource; here the template is data (DialogTemplate), built with GTK 3 in code on Linux and
// as an in-memory dialog template on Windows. The dialog procedure receives the messages Windows would send: WM_INITDIALOG, WM_COMMAND
// for the buttons (IDCANCEL for Escape and the close box), and WM_LBUTTONDOWN, WM_MOUSEMOVE,
// WM_LBUTTONUP over the dialog's own client area. Dialog handles are valid only with the
// functions of this header. In unattended mode (Unattended.h; on Linux also without a display)
// no dialog can be created: DialogBoxIndirectParamA returns -1 at once.
#pragma once

#include <cstddef>

#include "platform/win32/Window.h"

#ifndef _WIN32
typedef INT_PTR (CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
#endif

enum EDialogControlKind {
    DialogPushButton,
    DialogDefaultPushButton,
    DialogCenteredText,
    DialogPicture,     // shown at the picture's own size; pictureData holds a BMP file
    DialogDropDownCombo,
    DialogCheckBox,
};

// Positions and sizes are dialog units of the template's font, as in a resource script.
struct DialogControl {
    int id;  // -1 for none
    EDialogControlKind kind;
    const char* text;
    short x, y, cx, cy;
    const unsigned char* pictureData;
    size_t pictureSize;
};

struct DialogTemplate {
    const char* caption;
    const char* fontName;
    int fontPoints;
    short cx, cy;     // dialog units; the dialog is centred on the screen
    DWORD exStyle;    // WS_EX_TOPMOST, WS_EX_TOOLWINDOW, WS_EX_APPWINDOW (taskbar entry)
    const DialogControl* controls;
    int controlCount;
};

// Runs the dialog until EndDialog; its result, or -1 when the dialog could not be created. On
// Windows an overload of the system's function, which takes the in-memory template.
INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, const DialogTemplate* pTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);

#ifndef _WIN32

#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202

#ifndef IDOK
#define IDOK 1
#endif
#define IDCANCEL 2
#define BN_CLICKED 0

#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143
#define CB_GETCURSEL 0x0147
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETCOUNT 0x0146
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BST_UNCHECKED 0
#define BST_CHECKED 1

#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define SWP_NOSIZE 0x0001

#define WS_EX_TOOLWINDOW 0x00000080L

#ifndef MAKEWPARAM
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)((WORD)(l) | ((DWORD)(WORD)(h) << 16)))
#endif

BOOL EndDialog(HWND hDlg, INT_PTR nResult);

HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
// For a control of a dialog.
BOOL EnableWindow(HWND hWnd, BOOL bEnable);

// The mouse over a dialog: while a button is held the dialog keeps receiving the moves.
HWND SetCapture(HWND hWnd);
BOOL GetCursorPos(POINT* pPoint);
// For a dialog: moves it (SWP_NOSIZE keeps its size); HWND_TOPMOST keeps it above others.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);

#endif
