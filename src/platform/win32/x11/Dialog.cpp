// Dialog.cpp: modal dialogs from a DialogTemplate, built in code with GTK 3.
//
// A dialog handle points at a DialogRecord, a control handle at a ControlRecord; both are
// checked against the live records, so a stale or foreign handle fails instead of crashing.
// Dialog units become pixels with the base units of an 8-point dialog font at 96 dpi (6 by 13
// pixels): x * 6 / 4, y * 13 / 8.
#include "platform/win32/Dialog.h"

#include <gtk/gtk.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/x11/GtkSession.h"

namespace {

struct DialogRecord;

// Its address serves both as the control's window handle and as the data of its GTK signal, so it
// must not move while the dialog lives.
struct ControlRecord {
    DialogRecord* dialog = nullptr;
    int id = -1;
    EDialogControlKind kind = DialogPushButton;
    GtkWidget* widget = nullptr;
    // Kept in step with the list of the widget: an entry's index there is its index here.
    std::vector<LONG_PTR> itemData; // combo boxes: one value per entry
};

// Lives on the stack of DialogBoxIndirectParamA for the length of one dialog. The controls are
// held by pointer so that their addresses survive growth of the vector.
struct DialogRecord {
    GtkWidget* window = nullptr;
    DLGPROC proc = nullptr;
    std::vector<std::unique_ptr<ControlRecord>> controls;
    // Set by EndDialog and polled by the modal loop, which is what ends the dialog.
    bool ended = false;
    INT_PTR result = 0;
};

// The addresses of all live dialog and control records. BuildWindow and DialogBoxIndirectParamA
// add them, DestroyDialog removes them. A lookup compares addresses only and does not touch the
// record behind a handle.
std::set<const void*>& LiveHandles()
{
    static std::set<const void*> handles;
    return handles;
}

HWND HandleOf(const void* record)
{
    return reinterpret_cast<HWND>(const_cast<void*>(record));
}

DialogRecord* DialogOf(HWND hDlg)
{
    return LiveHandles().count(hDlg) != 0 ? reinterpret_cast<DialogRecord*>(hDlg) : nullptr;
}

ControlRecord* ControlOf(HWND hWnd)
{
    return LiveHandles().count(hWnd) != 0 ? reinterpret_cast<ControlRecord*>(hWnd) : nullptr;
}

// Returns the first control with the id. An id of -1 marks controls that are not to be addressed,
// so it finds nothing even though records may carry it.
ControlRecord* FindControl(HWND hDlg, int id)
{
    DialogRecord* dialog = DialogOf(hDlg);
    if (dialog == nullptr) {
        return nullptr;
    }
    for (auto& control : dialog->controls) {
        if (control->id == id && id != -1) {
            return control.get();
        }
    }
    return nullptr;
}

// The units are promoted to int and multiplied before dividing, with the fraction dropped: 50
// units across give 300 / 4 = 75 pixels, 14 units down give 182 / 8 = 22.
int PixelsX(short units) { return units * 6 / 4; }
int PixelsY(short units) { return units * 13 / 8; }

// Calls the dialog procedure directly and drops its result; nothing is queued, so the procedure
// has finished when this returns.
void Send(DialogRecord* dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    dialog->proc(HandleOf(dialog), message, wParam, lParam);
}

void OnButtonClicked(GtkButton*, gpointer data)
{
    auto* control = static_cast<ControlRecord*>(data);
    Send(control->dialog, WM_COMMAND, MAKEWPARAM(control->id, BN_CLICKED), reinterpret_cast<LPARAM>(HandleOf(control)));
}

// The close box and Escape are IDCANCEL, as the Windows dialog manager makes them.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    Send(static_cast<DialogRecord*>(data), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // TRUE stops GTK from destroying the window itself. Whether the dialog closes is up to the
    // procedure, through EndDialog.
    return TRUE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
{
    if (event->keyval != GDK_KEY_Escape) {
        return FALSE;
    }
    Send(static_cast<DialogRecord*>(data), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
}

// Drops the fractions of GTK's coordinates, which are relative to the window, and packs x into the
// low word and y into the high word.
LPARAM ClientPoint(double x, double y)
{
    return MAKELPARAM(static_cast<int>(x), static_cast<int>(y));
}

// Mouse messages only for the dialog's own client area: controls with a window of their own
// (buttons, combo boxes) keep their clicks.
gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    // Only the left button counts. Comparing the event's window tells a click on the dialog's own
    // surface from one on a child that has a window of its own.
    if (event->button != 1 || event->window != gtk_widget_get_window(widget)) {
        return FALSE;
    }
    auto* dialog = static_cast<DialogRecord*>(data);
    if (event->type == GDK_BUTTON_PRESS) {
        Send(dialog, WM_LBUTTONDOWN, 0, ClientPoint(event->x, event->y));
    } else if (event->type == GDK_BUTTON_RELEASE) {
        Send(dialog, WM_LBUTTONUP, 0, ClientPoint(event->x, event->y));
    }
    // Also swallows the extra double-click event GDK sends, which matches neither branch and so
    // produces no message.
    return TRUE;
}

gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data)
{
    if (event->window != gtk_widget_get_window(widget)) {
        return FALSE;
    }
    Send(static_cast<DialogRecord*>(data), WM_MOUSEMOVE, 0, ClientPoint(event->x, event->y));
    // Movement is only observed; GTK goes on handling it.
    return FALSE;
}

// Decodes the picture data from memory. Missing or undecodable data gives an empty image widget,
// so the control still exists and can be placed.
GtkWidget* PictureWidget(const DialogControl& control)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GtkWidget* image = nullptr;
    if (control.pictureData != nullptr &&
        gdk_pixbuf_loader_write(loader, control.pictureData, control.pictureSize, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        image = gtk_image_new_from_pixbuf(gdk_pixbuf_loader_get_pixbuf(loader));
    } else {
        // A pixbuf loader has to be closed before it is released, including when nothing was
        // written to it.
        gdk_pixbuf_loader_close(loader, nullptr);
        image = gtk_image_new();
    }
    // The image widget holds its own reference to the pixbuf, so the loader can go.
    g_object_unref(loader);
    return image;
}

// The record is passed along as signal data, so it must outlive the widget; the caller stores it
// in the dialog.
GtkWidget* CreateControlWidget(ControlRecord* record, const DialogControl& control)
{
    GtkWidget* widget = nullptr;
    switch (control.kind) {
    case DialogPushButton:
    case DialogDefaultPushButton:
        widget = gtk_button_new_with_label(control.text);
        g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), record);
        gtk_widget_set_size_request(widget, PixelsX(control.cx), PixelsY(control.cy));
        break;
    case DialogCenteredText:
        widget = gtk_label_new(control.text);
        gtk_label_set_justify(GTK_LABEL(widget), GTK_JUSTIFY_CENTER);
        gtk_label_set_xalign(GTK_LABEL(widget), 0.5f);
        gtk_widget_set_size_request(widget, PixelsX(control.cx), PixelsY(control.cy));
        break;
    case DialogPicture:
        widget = PictureWidget(control);
        break;
    case DialogDropDownCombo:
        // The height of a drop-down combo in a template includes its list: only the width
        // applies to the closed box.
        widget = gtk_combo_box_text_new_with_entry();
        // A size request is only a minimum. Without this the entry's default width in characters
        // could make the box wider than the template asks.
        gtk_entry_set_width_chars(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget))), 1);
        // Enter in the edit field presses the default button, as in a Windows dialog.
        gtk_entry_set_activates_default(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget))), TRUE);
        gtk_widget_set_size_request(widget, PixelsX(control.cx), -1);
        break;
    case DialogCheckBox:
        // No signal is connected here: the procedure learns the state by asking with BM_GETCHECK.
        widget = gtk_check_button_new_with_label(control.text);
        gtk_widget_set_size_request(widget, PixelsX(control.cx), -1);
        break;
    }
    return widget;
}

// Controls as compact as a Windows dialog's: the template's font size, and no theme minimum
// sizes or paddings that would make them outgrow their dialog units.
void StyleCompactly(GtkWidget* window, int fontPoints)
{
    // Built once, by the first dialog, because it is installed for the whole screen; later dialogs
    // only add the style class.
    static GtkCssProvider* provider = nullptr;
    if (provider == nullptr) {
        const std::string css = ".orb-dialog, .orb-dialog * { font-size: " + std::to_string(fontPoints) +
                                "pt; }"
                                ".orb-dialog button { min-height: 0; min-width: 0; padding: 0 4px; }"
                                ".orb-dialog entry { min-height: 0; padding: 0 3px; }"
                                ".orb-dialog checkbutton { min-height: 0; padding: 0; }";
        provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    // The style rules select on this class, so other GTK windows of the process keep their theme.
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "orb-dialog");
}

// Creates the window and its controls but shows nothing, so that the procedure can set them up in
// WM_INITDIALOG first.
void BuildWindow(DialogRecord* dialog, const DialogTemplate& dialogTemplate)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    StyleCompactly(window, dialogTemplate.fontPoints);
    dialog->window = window;
    gtk_window_set_title(GTK_WINDOW(window), dialogTemplate.caption);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_keep_above(GTK_WINDOW(window), (dialogTemplate.exStyle & WS_EX_TOPMOST) != 0);
    // A dialog appears in the taskbar only when the template asks for it with WS_EX_APPWINDOW.
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), (dialogTemplate.exStyle & WS_EX_APPWINDOW) == 0);
    // GDK delivers only the events a window has asked for; the mouse handlers connected below
    // depend on these masks.
    gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), dialog);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), dialog);
    g_signal_connect(window, "button-press-event", G_CALLBACK(OnButton), dialog);
    g_signal_connect(window, "button-release-event", G_CALLBACK(OnButton), dialog);
    g_signal_connect(window, "motion-notify-event", G_CALLBACK(OnMotion), dialog);

    // A fixed container places children at given pixel positions, as a dialog template does, and
    // its size request sets the client area of the window, which cannot be resized.
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, PixelsX(dialogTemplate.cx), PixelsY(dialogTemplate.cy));
    gtk_container_add(GTK_CONTAINER(window), fixed);

    GtkWidget* defaultButton = nullptr;
    for (int i = 0; i < dialogTemplate.controlCount; ++i) {
        const DialogControl& control = dialogTemplate.controls[i];
        auto record = std::make_unique<ControlRecord>();
        record->dialog = dialog;
        record->id = control.id;
        record->kind = control.kind;
        record->widget = CreateControlWidget(record.get(), control);
        gtk_fixed_put(GTK_FIXED(fixed), record->widget, PixelsX(control.x), PixelsY(control.y));
        if (control.kind == DialogDefaultPushButton) {
            defaultButton = record->widget;
        }
        // Registered before any message is sent, so the handles already work during WM_INITDIALOG.
        LiveHandles().insert(record.get());
        dialog->controls.push_back(std::move(record));
    }
    // Done after the loop, when the button is inside the window. It must be able to be the default
    // before the window accepts it as such. With several default buttons in a template the last
    // one wins.
    if (defaultButton != nullptr) {
        gtk_widget_set_can_default(defaultButton, TRUE);
        gtk_window_set_default(GTK_WINDOW(window), defaultButton);
        gtk_widget_grab_focus(defaultButton);
    }
}

// The handles are withdrawn first, so a procedure called while the window goes away finds them
// invalid.
void DestroyDialog(DialogRecord* dialog)
{
    for (auto& control : dialog->controls) {
        LiveHandles().erase(control.get());
    }
    LiveHandles().erase(dialog);
    gtk_widget_destroy(dialog->window);
    // The modal loop has already ended, so the events left by the destruction are handled here;
    // otherwise the window could linger on screen until someone else runs GTK.
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
}

// Carries out combo box messages on the GTK widget and the parallel itemData. Messages it does not
// know return 0.
LRESULT ComboMessage(ControlRecord* control, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* combo = GTK_COMBO_BOX_TEXT(control->widget);
    // Taken before the switch: for CB_ADDSTRING the old count is the index of the new entry, so
    // the first string added returns 0.
    const auto count = static_cast<LRESULT>(control->itemData.size());
    const auto index = static_cast<LRESULT>(wParam);
    switch (message) {
    case CB_RESETCONTENT:
        gtk_combo_box_text_remove_all(combo);
        // Removing the entries leaves the text in the edit field, which has to be cleared
        // separately.
        gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo))), "");
        control->itemData.clear();
        return 0;
    case CB_ADDSTRING:
        gtk_combo_box_text_append_text(combo, reinterpret_cast<const char*>(lParam));
        control->itemData.push_back(0);
        return count;
    case CB_GETCOUNT:
        return count;
    case CB_SETCURSEL:
        // An index out of range clears the selection and reports CB_ERR. With three entries, 2
        // selects the last one, while 3 or -1 selects none.
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), index >= 0 && index < count ? static_cast<gint>(index) : -1);
        return index >= 0 && index < count ? index : CB_ERR;
    case CB_GETCURSEL: {
        const gint active = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
        // GTK reports -1 when no entry is selected, as after the user typed a text of their own.
        return active >= 0 ? active : CB_ERR;
    }
    case CB_GETITEMDATA:
        return index >= 0 && index < count ? control->itemData[static_cast<size_t>(index)] : CB_ERR;
    case CB_SETITEMDATA:
        if (index < 0 || index >= count) {
            return CB_ERR;
        }
        control->itemData[static_cast<size_t>(index)] = lParam;
        return TRUE;
    default:
        return 0;
    }
}

} // namespace

// Runs the dialog to its end and returns the value given to EndDialog, or -1 when it could not be
// started. The handles it gives out are valid only during this call.
INT_PTR DialogBoxIndirectParamA(HINSTANCE /*hInstance*/, const DialogTemplate* pTemplate, HWND /*hWndParent*/,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    if (pTemplate == nullptr || lpDialogFunc == nullptr || !GtkDialogsAvailable()) {
        return -1;
    }
    DialogRecord dialog;
    dialog.proc = lpDialogFunc;
    LiveHandles().insert(&dialog);
    BuildWindow(&dialog, *pTemplate);
    // Sent while the window is still hidden. If the procedure calls EndDialog here, the dialog is
    // never shown and its result is returned at once.
    Send(&dialog, WM_INITDIALOG, 0, dwInitParam);
    if (!dialog.ended) {
        gtk_widget_show_all(dialog.window);
        while (!dialog.ended) {
            // Blocks until there is an event. The handlers run inside this call and may reach
            // EndDialog, which the loop condition then sees.
            gtk_main_iteration();
        }
    }
    DestroyDialog(&dialog);
    return dialog.result;
}

// Only records the result and raises the flag. It is usually called from within a signal handler
// of the very window to be closed, so the destruction waits until the modal loop has regained
// control. A second call replaces the result.
BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    DialogRecord* dialog = DialogOf(hDlg);
    if (dialog == nullptr) {
        return FALSE;
    }
    dialog->result = nResult;
    dialog->ended = true;
    return TRUE;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    ControlRecord* control = FindControl(hDlg, nIDDlgItem);
    return control != nullptr ? HandleOf(control) : nullptr;
}

// Combo boxes and check boxes act on messages; for other controls, unknown ids and unknown
// messages the result is 0.
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    ControlRecord* control = FindControl(hDlg, nIDDlgItem);
    if (control == nullptr) {
        return 0;
    }
    if (control->kind == DialogDropDownCombo) {
        return ComboMessage(control, Msg, wParam, lParam);
    }
    if (control->kind == DialogCheckBox) {
        auto* toggle = GTK_TOGGLE_BUTTON(control->widget);
        if (Msg == BM_SETCHECK) {
            // Any value other than BST_CHECKED clears the box.
            gtk_toggle_button_set_active(toggle, wParam == BST_CHECKED);
            return 0;
        }
        if (Msg == BM_GETCHECK) {
            return gtk_toggle_button_get_active(toggle) ? BST_CHECKED : BST_UNCHECKED;
        }
    }
    return 0;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    if (FindControl(hDlg, nIDButton) == nullptr) {
        return FALSE;
    }
    SendDlgItemMessageA(hDlg, nIDButton, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

// An id that is not found reads as 0, the same as BST_UNCHECKED.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    return static_cast<UINT>(SendDlgItemMessageA(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

// Returns the previous state, as Windows does: TRUE means the control was disabled before, not
// that the call succeeded.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    ControlRecord* control = ControlOf(hWnd);
    if (control == nullptr) {
        return FALSE;
    }
    // Must be read before the new state is set.
    const bool wasDisabled = !gtk_widget_get_sensitive(control->widget);
    gtk_widget_set_sensitive(control->widget, bEnable != FALSE);
    return wasDisabled ? TRUE : FALSE;
}

HWND SetCapture(HWND /*hWnd*/)
{
    // GTK keeps delivering the moves to the window a button went down in; nothing to take.
    return nullptr;
}

BOOL GetCursorPos(POINT* pPoint)
{
    GdkDisplay* display = gdk_display_get_default();
    if (pPoint == nullptr || display == nullptr) {
        return FALSE;
    }
    gint x = 0;
    gint y = 0;
    // These are screen coordinates, unlike the window-relative ones in the mouse messages, so they
    // do not shift when the dialog itself is moved.
    gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display)), nullptr, &x, &y);
    pPoint->x = x;
    pPoint->y = y;
    return TRUE;
}

// Accepts dialog handles only; X and Y are screen pixels, not dialog units.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    DialogRecord* dialog = DialogOf(hWnd);
    if (dialog == nullptr) {
        return FALSE;
    }
    gtk_window_move(GTK_WINDOW(dialog->window), X, Y);
    if ((uFlags & SWP_NOSIZE) == 0) {
        gtk_window_resize(GTK_WINDOW(dialog->window), cx, cy);
    }
    // Other values of hWndInsertAfter leave the stacking as it is.
    if (hWndInsertAfter == HWND_TOPMOST) {
        gtk_window_set_keep_above(GTK_WINDOW(dialog->window), TRUE);
    }
    return TRUE;
}
