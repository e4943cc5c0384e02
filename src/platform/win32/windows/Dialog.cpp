// Dialog.cpp: a DialogTemplate as an in-memory dialog template for the system's
// DialogBoxIndirectParamA.
//
// The template is the one a resource compiler would make: a DLGTEMPLATE with its font, then
// one DLGITEMTEMPLATE per control of the predefined classes (button, static, combo box), all
// strings UTF-16 and every item on a DWORD boundary. A picture is a bitmap static control
// whose bitmap, made from the BMP file of the control, is set when the dialog starts; the
// control then takes the bitmap's own size.
#include "platform/win32/Dialog.h"

#include <cstring>
#include <vector>

#include "platform/win32/Unattended.h"

namespace {

// The predefined window classes by atom, as templates name them.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kComboBoxClass = 0x0085;

// Pictures without an id of their own get one from here, to be found at WM_INITDIALOG.
constexpr WORD kFirstPictureId = 0xFF00;

class TemplateWriter {
public:
    void Word(WORD value) { Append(&value, sizeof(value)); }
    void Dword(DWORD value) { Append(&value, sizeof(value)); }
    void Short(short value) { Append(&value, sizeof(value)); }
    // ASCII and Latin-1 text: each byte is its own UTF-16 unit.
    void Text(const char* szText)
    {
        for (const char* p = szText != nullptr ? szText : ""; *p != '\0'; ++p) {
            Word(static_cast<WORD>(static_cast<unsigned char>(*p)));
        }
        Word(0);
    }
    void AlignToDword()
    {
        while (m_bytes.size() % sizeof(DWORD) != 0) {
            m_bytes.push_back(0);
        }
    }
    // The template must be DWORD-aligned in memory: the storage is DWORDs.
    const DLGTEMPLATE* Finish()
    {
        AlignToDword();
        m_aligned.assign(m_bytes.size() / sizeof(DWORD), 0);
        std::memcpy(m_aligned.data(), m_bytes.data(), m_bytes.size());
        return reinterpret_cast<const DLGTEMPLATE*>(m_aligned.data());
    }

private:
    void Append(const void* p, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(p);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    std::vector<unsigned char> m_bytes;
    std::vector<DWORD> m_aligned;
};

struct ControlClass {
    WORD atom;
    DWORD style;
};

ControlClass ClassOf(EDialogControlKind kind)
{
    switch (kind) {
    case DialogPushButton:
        return {kButtonClass, BS_PUSHBUTTON | WS_TABSTOP};
    case DialogDefaultPushButton:
        return {kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP};
    case DialogCenteredText:
        return {kStaticClass, SS_CENTER};
    case DialogPicture:
        return {kStaticClass, SS_BITMAP};
    case DialogDropDownCombo:
        return {kComboBoxClass, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP};
    case DialogCheckBox:
        return {kButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP};
    }
    return {kStaticClass, 0};
}

WORD ControlId(const DialogControl& control, int index)
{
    if (control.kind == DialogPicture && control.id == -1) {
        return static_cast<WORD>(kFirstPictureId + index);
    }
    return static_cast<WORD>(control.id);
}

void WriteTemplate(const DialogTemplate& dialog, TemplateWriter& out)
{
    out.Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
    out.Dword(dialog.exStyle);
    out.Word(static_cast<WORD>(dialog.controlCount));
    out.Short(0);
    out.Short(0);
    out.Short(dialog.cx);
    out.Short(dialog.cy);
    out.Word(0); // no menu
    out.Word(0); // the dialog class
    out.Text(dialog.caption);
    out.Word(static_cast<WORD>(dialog.fontPoints));
    out.Text(dialog.fontName);
    for (int i = 0; i < dialog.controlCount; ++i) {
        const DialogControl& control = dialog.controls[i];
        const ControlClass type = ClassOf(control.kind);
        out.AlignToDword();
        out.Dword(WS_CHILD | WS_VISIBLE | type.style);
        out.Dword(0);
        out.Short(control.x);
        out.Short(control.y);
        out.Short(control.cx);
        out.Short(control.cy);
        out.Word(ControlId(control, i));
        out.Word(0xFFFF);
        out.Word(type.atom);
        out.Text(control.kind == DialogPicture ? "" : control.text);
        out.Word(0); // no creation data
    }
}

// A device-dependent bitmap of a BMP file's picture; null when the file is not one.
HBITMAP BitmapOf(const unsigned char* pData, size_t size)
{
    BITMAPFILEHEADER file{};
    if (pData == nullptr || size < sizeof(file) + sizeof(BITMAPINFOHEADER)) {
        return nullptr;
    }
    std::memcpy(&file, pData, sizeof(file));
    if (file.bfType != 0x4D42 || file.bfOffBits >= size) {
        return nullptr;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(pData + sizeof(file));
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, pData + file.bfOffBits, info,
                                    DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// What the dialog procedure below needs: the caller's procedure and parameter, and the
// pictures, deleted when the dialog is over.
struct DialogRun {
    const DialogTemplate* dialog;
    DLGPROC proc;
    LPARAM param;
    std::vector<HBITMAP> pictures;
};

void SetPictures(HWND hDlg, DialogRun& run)
{
    for (int i = 0; i < run.dialog->controlCount; ++i) {
        const DialogControl& control = run.dialog->controls[i];
        if (control.kind != DialogPicture) {
            continue;
        }
        HBITMAP bitmap = BitmapOf(control.pictureData, control.pictureSize);
        if (bitmap != nullptr) {
            run.pictures.push_back(bitmap);
            SendDlgItemMessageA(hDlg, ControlId(control, i), STM_SETIMAGE, IMAGE_BITMAP,
                                reinterpret_cast<LPARAM>(bitmap));
        }
    }
}

INT_PTR CALLBACK RunDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        auto* run = reinterpret_cast<DialogRun*>(lParam);
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        SetPictures(hDlg, *run);
        return run->proc(hDlg, uMsg, wParam, run->param);
    }
    // Messages before WM_INITDIALOG (the font) find no run yet.
    auto* run = reinterpret_cast<DialogRun*>(GetWindowLongPtrA(hDlg, DWLP_USER));
    return run != nullptr ? run->proc(hDlg, uMsg, wParam, lParam) : FALSE;
}

} // namespace

INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, const DialogTemplate* pTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    if (pTemplate == nullptr || lpDialogFunc == nullptr || IsUnattended()) {
        return -1;
    }
    TemplateWriter writer;
    WriteTemplate(*pTemplate, writer);
    DialogRun run{pTemplate, lpDialogFunc, dwInitParam, {}};
    const INT_PTR result = DialogBoxIndirectParamA(hInstance != nullptr ? hInstance : GetModuleHandleA(nullptr),
                                                   writer.Finish(), hWndParent, RunDialogProc,
                                                   reinterpret_cast<LPARAM>(&run));
    for (HBITMAP bitmap : run.pictures) {
        DeleteObject(bitmap);
    }
    return result;
}
