// Pixel formats, contexts, fonts and buffer swaps on GLX. Pixel format n is the n-th GLX
// framebuffer config of the screen that can draw RGBA into a window through a TrueColor
// visual; the list is made once per process. With off-screen surfaces (OffscreenSurfaces.h)
// the formats, contexts and surfaces are EGL's (Egl.cpp) and the same rules choose them.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The stand-in's headers come first: GL's headers define APIENTRY only when it is not defined.
#include "platform/win32/LastError.h"
#include "platform/win32/OffscreenSurfaces.h"
#include "platform/win32/Wgl.h"
#include "platform/win32/x11/Egl.h"
#include "platform/win32/x11/FixedFont.h"
#include "platform/win32/x11/Internal.h"
#include "platform/win32/x11/PixelFormat.h"
#include "platform/win32/x11/X11Connection.h"

#include <GL/glx.h>

namespace orb::x11 {
namespace {

// Answers the Win32 and WGL calls for OpenGL set-up by translating them to GLX, or to the egl
// functions when off-screen surfaces are in use. Control follows the usual WGL order: a format is
// chosen by its 1-based index, SetPixelFormat stores that index in the device context,
// wglCreateContext builds a context from it, and MakeCurrent binds the two. Each step refuses to
// run before the one it needs. The format list, the list of live contexts and the record of what
// is current are shared by these calls, and an HGLRC is simply the address of a ContextRecord in
// that list.
struct ContextRecord {
    GLXContext context;
    int pixelFormat;
    void* eglContext; // off-screen surfaces only
};

// Owns the records: wglCreateContext adds them and wglDeleteContext removes and deletes them. A
// handle is accepted only while its address is in here.
std::vector<ContextRecord*> g_contexts;
// One current context for the whole process, not one per thread. This and the two device contexts
// below are written only by NoteCurrent, after a switch has succeeded.
ContextRecord* g_currentContext = nullptr;
DeviceContext* g_currentDrawDC = nullptr;
DeviceContext* g_currentReadDC = nullptr;

// The result of the GLX call is not passed on; the value starts at 0, so an attribute that cannot
// be read counts as absent.
int ConfigAttribute(Display* display, GLXFBConfig config, int attribute) {
    int value = 0;
    glXGetFBConfigAttrib(display, config, attribute, &value);
    return value;
}

// Fills the list on the first call that can and returns the same vector from then on. Because it
// does not change afterwards, indices handed to the program and pointers from FormatAt stay valid.
const std::vector<PixelFormat>& PixelFormats() {
    static std::vector<PixelFormat> formats;
    static bool listed = false;
    if (listed)
        return formats;
    if (OffscreenSurfacesInUse()) {
        listed = true;
        formats = egl::ListFormats();
        return formats;
    }
    // The flag is set only once there is a display, so a call made without one returns an empty
    // list and a later call tries again.
    Display* display = GetDisplay();
    if (!display)
        return formats;
    listed = true;
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, GetScreen(), &count);
    for (int i = 0; i < count; ++i) {
        GLXFBConfig c = configs[i];
        // GLX_LEVEL 0 keeps overlay and underlay configs out, which is what lets Describe report
        // the main plane for each format.
        if (!(ConfigAttribute(display, c, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ||
            !(ConfigAttribute(display, c, GLX_RENDER_TYPE) & GLX_RGBA_BIT) ||
            !ConfigAttribute(display, c, GLX_X_RENDERABLE) || ConfigAttribute(display, c, GLX_LEVEL) != 0 ||
            ConfigAttribute(display, c, GLX_X_VISUAL_TYPE) != GLX_TRUE_COLOR)
            continue;
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, c);
        if (!visual)
            continue;
        PixelFormat f{};
        f.config = c;
        // The masks exist only in the visual, not among the config's attributes, so they are
        // copied before the visual is freed.
        f.visualId = static_cast<int>(visual->visualid);
        f.redMask = visual->red_mask;
        f.greenMask = visual->green_mask;
        f.blueMask = visual->blue_mask;
        XFree(visual);
        f.bufferSize = ConfigAttribute(display, c, GLX_BUFFER_SIZE);
        f.red = ConfigAttribute(display, c, GLX_RED_SIZE);
        f.green = ConfigAttribute(display, c, GLX_GREEN_SIZE);
        f.blue = ConfigAttribute(display, c, GLX_BLUE_SIZE);
        f.alpha = ConfigAttribute(display, c, GLX_ALPHA_SIZE);
        f.depth = ConfigAttribute(display, c, GLX_DEPTH_SIZE);
        f.stencil = ConfigAttribute(display, c, GLX_STENCIL_SIZE);
        f.accumRed = ConfigAttribute(display, c, GLX_ACCUM_RED_SIZE);
        f.accumGreen = ConfigAttribute(display, c, GLX_ACCUM_GREEN_SIZE);
        f.accumBlue = ConfigAttribute(display, c, GLX_ACCUM_BLUE_SIZE);
        f.accumAlpha = ConfigAttribute(display, c, GLX_ACCUM_ALPHA_SIZE);
        f.aux = ConfigAttribute(display, c, GLX_AUX_BUFFERS);
        f.doubleBuffer = ConfigAttribute(display, c, GLX_DOUBLEBUFFER);
        f.stereo = ConfigAttribute(display, c, GLX_STEREO);
        f.sampleBuffers = ConfigAttribute(display, c, GLX_SAMPLE_BUFFERS);
        f.samples = ConfigAttribute(display, c, GLX_SAMPLES);
        // Only GLX_SLOW_CONFIG counts as slow; a non-conformant config is treated like one without
        // a caveat.
        f.slow = ConfigAttribute(display, c, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
        formats.push_back(f);
    }
    // This frees the array alone. The config handles copied into the formats belong to GLX and
    // remain usable.
    if (configs)
        XFree(configs);
    return formats;
}

// Index 1 is the first entry. Index 0, which a device context holds until SetPixelFormat succeeds,
// gives null, as does anything past the end.
const PixelFormat* FormatAt(int index) {
    const auto& formats = PixelFormats();
    if (index < 1 || index > static_cast<int>(formats.size()))
        return nullptr;
    return &formats[static_cast<size_t>(index - 1)];
}

// Counts the zero bits below the mask: 0xFF0000 gives 16, 0xFF gives 0. An empty mask has to
// return early, since the loop would never meet a set bit.
int Shift(unsigned long mask) {
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int AccumBits(const PixelFormat& f) { return f.accumRed + f.accumGreen + f.accumBlue + f.accumAlpha; }

// The descriptor's fields are single bytes, so a larger count is held at 255 instead of wrapping
// round: 256 would otherwise read as 0.
BYTE Byte(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

PIXELFORMATDESCRIPTOR Describe(const PixelFormat& f) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if (f.doubleBuffer)
        pfd.dwFlags |= PFD_DOUBLEBUFFER;
    if (f.stereo)
        pfd.dwFlags |= PFD_STEREO;
    // A slow format is presented as a generic one, the Win32 mark for software rendering;
    // FormatAttribute says the same with WGL_NO_ACCELERATION_ARB.
    if (f.slow)
        pfd.dwFlags |= PFD_GENERIC_FORMAT;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = Byte(f.bufferSize);
    pfd.cRedBits = Byte(f.red);
    pfd.cRedShift = Byte(Shift(f.redMask));
    pfd.cGreenBits = Byte(f.green);
    pfd.cGreenShift = Byte(Shift(f.greenMask));
    pfd.cBlueBits = Byte(f.blue);
    pfd.cBlueShift = Byte(Shift(f.blueMask));
    pfd.cAlphaBits = Byte(f.alpha);
    // The visual has no alpha mask to measure, so alpha is taken to lie just above the colours:
    // with 8 bits each for red, green and blue the shift is 24.
    pfd.cAlphaShift = Byte(f.alpha ? f.red + f.green + f.blue : 0);
    pfd.cAccumBits = Byte(AccumBits(f));
    pfd.cAccumRedBits = Byte(f.accumRed);
    pfd.cAccumGreenBits = Byte(f.accumGreen);
    pfd.cAccumBlueBits = Byte(f.accumBlue);
    pfd.cAccumAlphaBits = Byte(f.accumAlpha);
    pfd.cDepthBits = Byte(f.depth);
    pfd.cStencilBits = Byte(f.stencil);
    pfd.cAuxBuffers = Byte(f.aux);
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// Distance of an obtained bit count from a requested one: too few costs far more than too many.
long long BitDistance(int obtained, int requested) {
    // With 24 bits requested, 32 obtained cost 8 but 16 obtained cost 8000, so one missing bit
    // outweighs 999 surplus ones.
    return obtained >= requested ? obtained - requested : 1000LL * (requested - obtained);
}

// Looks the address up before anything reads through it, so null or a handle that matches no live
// record gives null. This overload hides the one for device contexts inside the unnamed namespace,
// which is why calls there spell out orb::x11::FromHandle.
ContextRecord* FromHandle(HGLRC hglrc) {
    auto* record = reinterpret_cast<ContextRecord*>(hglrc);
    return std::find(g_contexts.begin(), g_contexts.end(), record) != g_contexts.end() ? record : nullptr;
}

const char* WglExtensionString() {
    static std::string text;
    // An empty string means not built yet. After the first call the text is left alone, so the
    // returned pointer stays good for the life of the process.
    if (text.empty()) {
        text = "WGL_ARB_extensions_string WGL_EXT_extensions_string WGL_ARB_pixel_format "
               "WGL_ARB_make_current_read";
        if (OffscreenSurfacesInUse()) {
            const auto& formats = PixelFormats();
            if (std::any_of(formats.begin(), formats.end(), [](const PixelFormat& f) { return f.sampleBuffers; }))
                text += " WGL_ARB_multisample";
            return text.c_str();
        }
        Display* display = GetDisplay();
        const char* glx = display ? glXQueryExtensionsString(display, GetScreen()) : nullptr;
        // Multisampling is announced only if GLX offers it, because programs look for this name
        // before they ask for sample buffers.
        if (glx && std::strstr(glx, "GLX_ARB_multisample"))
            text += " WGL_ARB_multisample";
    }
    return text.c_str();
}

// The value of one WGL_ARB_pixel_format attribute of a format; false for an unknown name.
bool FormatAttribute(const PixelFormat& f, int attribute, int& value) {
    switch (attribute) {
    // The same answer for every format; it sits here so that the count can be asked for together
    // with other attributes.
    case WGL_NUMBER_PIXEL_FORMATS_ARB: value = static_cast<int>(PixelFormats().size()); return true;
    case WGL_DRAW_TO_WINDOW_ARB:
    case WGL_SUPPORT_OPENGL_ARB: value = 1; return true;
    case WGL_DRAW_TO_BITMAP_ARB:
    case WGL_SUPPORT_GDI_ARB: value = 0; return true;
    case WGL_ACCELERATION_ARB: value = f.slow ? WGL_NO_ACCELERATION_ARB : WGL_FULL_ACCELERATION_ARB; return true;
    case WGL_DOUBLE_BUFFER_ARB: value = f.doubleBuffer; return true;
    case WGL_STEREO_ARB: value = f.stereo; return true;
    case WGL_PIXEL_TYPE_ARB: value = WGL_TYPE_RGBA_ARB; return true;
    case WGL_COLOR_BITS_ARB: value = f.bufferSize; return true;
    case WGL_RED_BITS_ARB: value = f.red; return true;
    case WGL_GREEN_BITS_ARB: value = f.green; return true;
    case WGL_BLUE_BITS_ARB: value = f.blue; return true;
    case WGL_ALPHA_BITS_ARB: value = f.alpha; return true;
    case WGL_ACCUM_BITS_ARB: value = AccumBits(f); return true;
    case WGL_DEPTH_BITS_ARB: value = f.depth; return true;
    case WGL_STENCIL_BITS_ARB: value = f.stencil; return true;
    case WGL_AUX_BUFFERS_ARB: value = f.aux; return true;
    case WGL_SAMPLE_BUFFERS_ARB: value = f.sampleBuffers; return true;
    case WGL_SAMPLES_ARB: value = f.samples; return true;
    // Both callers turn this into ERROR_INVALID_PARAMETER for the whole call, so one unknown name
    // fails the request.
    default: return false;
    }
}

// Attributes matched exactly; all others are minimums.
bool IsExactAttribute(int attribute) {
    switch (attribute) {
    case WGL_DRAW_TO_WINDOW_ARB:
    case WGL_DRAW_TO_BITMAP_ARB:
    case WGL_ACCELERATION_ARB:
    case WGL_SUPPORT_GDI_ARB:
    case WGL_SUPPORT_OPENGL_ARB:
    case WGL_DOUBLE_BUFFER_ARB:
    case WGL_STEREO_ARB:
    case WGL_PIXEL_TYPE_ARB:
    // Asking for 0 sample buffers thus rules out multisampled formats, whereas WGL_SAMPLES_ARB is
    // a minimum: a request for 4 samples also accepts 8.
    case WGL_SAMPLE_BUFFERS_ARB: return true;
    default: return false;
    }
}

const char* WINAPI GetExtensionsStringARB(HDC) { return WglExtensionString(); }

const char* WINAPI GetExtensionsStringEXT(void) { return WglExtensionString(); }

// Tests each format against the request, ranks those that pass by how far they exceed it, and
// writes the best indices first. Formats with equal excess keep their list order, since the sort
// is stable.
BOOL WINAPI ChoosePixelFormatARB(HDC hdc, const int* piAttribIList, const FLOAT*, UINT nMaxFormats,
                                 int* piFormats, UINT* nNumFormats) {
    if (!orb::x11::FromHandle(hdc) || !nNumFormats || (nMaxFormats && !piFormats)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct Candidate {
        int index;
        long long excess;
    };
    std::vector<Candidate> candidates;
    const auto& formats = PixelFormats();
    for (size_t i = 0; i < formats.size(); ++i) {
        long long excess = 0;
        bool matches = true;
        // The request is a list of name and value pairs ended by a zero name. A null list sets no
        // conditions, so every format matches. The first failed condition ends the loop for that
        // format.
        for (const int* a = piAttribIList; a && a[0] && matches; a += 2) {
            int value = 0;
            if (!FormatAttribute(formats[i], a[0], value)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            // Exact attributes only accept or reject, while minimums also add their surplus. If 24
            // colour bits and 4 samples are requested, a format with 32 bits and 8 samples gets 8
            // + 4 * 1000 = 4008.
            if (IsExactAttribute(a[0]))
                matches = value == a[1];
            else if (value < a[1])
                matches = false;
            else
                excess += (a[0] == WGL_SAMPLES_ARB ? 1000LL : 1LL) * (value - a[1]);
        }
        // Accumulation bits count against a format even when the request does not mention them, so
        // of two otherwise equal formats the one without an accumulation buffer comes first.
        if (matches)
            candidates.push_back({static_cast<int>(i + 1), excess + AccumBits(formats[i])});
    }
    // Best first: fewest samples above the request, then fewest surplus bits.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.excess < b.excess; });
    UINT count = std::min<UINT>(nMaxFormats, static_cast<UINT>(candidates.size()));
    for (UINT i = 0; i < count; ++i)
        piFormats[i] = candidates[i].index;
    *nNumFormats = count;
    // Finding no match is still a success; the caller has to look at the count, which is then 0.
    return TRUE;
}

BOOL WINAPI GetPixelFormatAttribivARB(HDC hdc, int iPixelFormat, int, UINT nAttributes, const int* piAttributes,
                                      int* piValues) {
    const PixelFormat* f = FormatAt(iPixelFormat);
    // A lone question for the number of formats is answered whatever format index comes with it,
    // so a program can ask before it knows a valid one. In that case f may be null and the loop
    // below must not touch it.
    bool countOnly = nAttributes == 1 && piAttributes && piAttributes[0] == WGL_NUMBER_PIXEL_FORMATS_ARB;
    if (!orb::x11::FromHandle(hdc) || (!f && !countOnly) || !piAttributes || !piValues) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Values are written as they are found, so after a failure the entries before the unknown name
    // have already been overwritten.
    for (UINT i = 0; i < nAttributes; ++i) {
        if (countOnly) {
            piValues[i] = static_cast<int>(PixelFormats().size());
        } else if (!FormatAttribute(*f, piAttributes[i], piValues[i])) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL WINAPI GetPixelFormatAttribfvARB(HDC hdc, int iPixelFormat, int iLayerPlane, UINT nAttributes,
                                      const int* piAttributes, FLOAT* pfValues) {
    if (!pfValues || !nAttributes)
        return FALSE;
    // The integer version does the checks and the lookup into a temporary array; pfValues is
    // written only when every attribute was found.
    std::vector<int> values(nAttributes);
    if (!GetPixelFormatAttribivARB(hdc, iPixelFormat, iLayerPlane, nAttributes, piAttributes, values.data()))
        return FALSE;
    for (UINT i = 0; i < nAttributes; ++i)
        pfValues[i] = static_cast<FLOAT>(values[i]);
    return TRUE;
}

// What wglGetCurrentContext and wglGetCurrentDC answer after a successful switch.
void NoteCurrent(DeviceContext* draw, DeviceContext* read, ContextRecord* context) {
    g_currentContext = context;
    // Releasing the context clears both device contexts too, whatever was passed in.
    g_currentDrawDC = context ? draw : nullptr;
    g_currentReadDC = context ? read : nullptr;
}

// The one place where the current context changes, for binding as well as for releasing with a
// null context. draw and read are dereferenced for GLX only when there is a context, so a release
// may pass null for them. On failure the recorded state is left as it was.
bool MakeCurrent(DeviceContext* draw, DeviceContext* read, ContextRecord* context) {
    if (OffscreenSurfacesInUse()) {
        if (!egl::MakeCurrent(draw, read, context ? context->eglContext : nullptr)) {
            SetLastError(ERROR_INVALID_PIXEL_FORMAT);
            return false;
        }
        NoteCurrent(draw, read, context);
        return true;
    }
    Display* display = GetDisplay();
    if (!display)
        return false;
    ClearXError();
    Bool done;
    if (!context)
        done = glXMakeContextCurrent(display, None, None, nullptr);
    else
        done = glXMakeContextCurrent(display, draw->window->xid, read->window->xid, context->context);
    // X errors arrive asynchronously. Waiting for the server here makes an error caused by the
    // switch show up before HadXError is asked; without it the failure could surface during some
    // later, unrelated call.
    XSync(display, False);
    if (HadXError() || !done) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return false;
    }
    NoteCurrent(draw, read, context);
    return true;
}

// GLX itself judges whether the context's config suits the window's.
bool CanBeCurrent(const DeviceContext* dc) {
    // Off-screen there is no X window to test, so the surface made by SetPixelFormat takes the
    // place of the window id.
    if (OffscreenSurfacesInUse())
        return dc && dc->pixelFormat != 0 && egl::HasSurface(dc);
    return dc && dc->pixelFormat != 0 && dc->window->xid != None;
}

BOOL WINAPI MakeContextCurrentARB(HDC hDrawDC, HDC hReadDC, HGLRC hglrc) {
    // A null context means release, and the device contexts are not looked at, so they may be null
    // as well.
    if (!hglrc)
        return MakeCurrent(nullptr, nullptr, nullptr) ? TRUE : FALSE;
    ContextRecord* context = FromHandle(hglrc);
    DeviceContext* draw = orb::x11::FromHandle(hDrawDC);
    DeviceContext* read = orb::x11::FromHandle(hReadDC);
    // Drawing and reading are checked separately, since the two may belong to different windows;
    // both need a pixel format first.
    if (!context || !CanBeCurrent(draw) || !CanBeCurrent(read)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return MakeCurrent(draw, read, context) ? TRUE : FALSE;
}

HDC WINAPI GetCurrentReadDCARB(void) { return g_currentReadDC ? ToHandle(g_currentReadDC) : nullptr; }

struct OwnFunction {
    const char* name;
    PROC function;
};

// Through void(*)(), the type that stands for any function.
template <typename F>
PROC AsProc(F function) {
    return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(function));
}

// The WGL extension functions implemented here. wglGetProcAddress searches this table by exact
// name, so a new extension function needs an entry here, and its extension's name in
// WglExtensionString.
const OwnFunction kOwnFunctions[] = {
    {"wglGetExtensionsStringARB", AsProc(GetExtensionsStringARB)},
    {"wglGetExtensionsStringEXT", AsProc(GetExtensionsStringEXT)},
    {"wglChoosePixelFormatARB", AsProc(ChoosePixelFormatARB)},
    {"wglGetPixelFormatAttribivARB", AsProc(GetPixelFormatAttribivARB)},
    {"wglGetPixelFormatAttribfvARB", AsProc(GetPixelFormatAttribfvARB)},
    {"wglMakeContextCurrentARB", AsProc(MakeContextCurrentARB)},
    {"wglGetCurrentReadDCARB", AsProc(GetCurrentReadDCARB)},
};

int g_systemFont = 0; // the address stands for the stock system font

} // namespace

// Lets go of the context if the window serves as its draw or its read target. The device context
// is part of the window record, so the current pointers must not outlive it. The off-screen
// surface is destroyed only afterwards, when it is no longer bound.
void ReleaseContextOfWindow(WindowRecord* record) {
    if (g_currentContext && ((g_currentDrawDC && g_currentDrawDC->window == record) ||
                             (g_currentReadDC && g_currentReadDC->window == record)))
        MakeCurrent(nullptr, nullptr, nullptr);
    if (OffscreenSurfacesInUse())
        egl::DestroySurface(&record->dc);
}

} // namespace orb::x11

using namespace orb::x11;

// Drops formats that lack a required double buffer or differ in stereo, then takes the lowest
// score. The comparison is strict, so on a tie the earlier format stays. Returns 0 when nothing is
// left.
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
    if (!orb::x11::FromHandle(hdc) || !ppfd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto& formats = PixelFormats();
    int best = 0;
    long long bestScore = LLONG_MAX;
    for (size_t i = 0; i < formats.size(); ++i) {
        const PixelFormat& f = formats[i];
        if ((ppfd->dwFlags & PFD_DOUBLEBUFFER) && !f.doubleBuffer)
            continue;
        if (bool(ppfd->dwFlags & PFD_STEREO) != bool(f.stereo))
            continue;
        // The closest format: missing bits weigh most, then multisampling (which this call
        // never asks for), then slow formats, then surplus bits.
        long long score = BitDistance(f.bufferSize, ppfd->cColorBits) * 4 + BitDistance(f.alpha, ppfd->cAlphaBits) +
                          BitDistance(f.depth, ppfd->cDepthBits) + BitDistance(f.stencil, ppfd->cStencilBits) +
                          BitDistance(AccumBits(f), ppfd->cAccumBits) + BitDistance(f.aux, ppfd->cAuxBuffers);
        // In the units of the score, a missing depth bit costs 1000 and a missing colour bit 4000.
        // Multisampling therefore weighs as much as 100 missing depth bits, and a slow format as
        // much as 10.
        if (f.sampleBuffers)
            score += 100000;
        if (f.slow)
            score += 10000;
        // A double-buffered format remains acceptable for a single-buffered request; the one point
        // merely decides between formats that are otherwise equal.
        if (!(ppfd->dwFlags & PFD_DOUBLEBUFFER) && f.doubleBuffer)
            score += 1;
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i + 1);
        }
    }
    if (!best)
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return best;
}

int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, PIXELFORMATDESCRIPTOR* ppfd) {
    if (!orb::x11::FromHandle(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int count = static_cast<int>(PixelFormats().size());
    // Without a descriptor to fill this is a query for the number of formats, and the index is not
    // checked.
    if (!ppfd)
        return count;
    const PixelFormat* f = FormatAt(iPixelFormat);
    // A buffer smaller than the full descriptor is refused rather than filled in part.
    if (!f || nBytes < sizeof(PIXELFORMATDESCRIPTOR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    *ppfd = Describe(*f);
    return count;
}

BOOL SetPixelFormat(HDC hdc, int iPixelFormat, const PIXELFORMATDESCRIPTOR*) {
    DeviceContext* dc = orb::x11::FromHandle(hdc);
    const PixelFormat* f = FormatAt(iPixelFormat);
    // The format of a device context can be set once: any index already stored, even the same one,
    // makes the call fail.
    if (!dc || !f || dc->pixelFormat != 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    if (OffscreenSurfacesInUse()) {
        if (!egl::CreateSurface(dc, *f)) {
            SetLastError(ERROR_INVALID_PIXEL_FORMAT);
            return FALSE;
        }
        dc->pixelFormat = iPixelFormat;
        return TRUE;
    }
    // No null check is needed: without off-screen surfaces, f can only exist if the list was read
    // from an open display.
    Display* display = GetDisplay();
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, f->config);
    if (!visual) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // X fixes a window's visual when the window is created, so a window with another visual is
    // needed for GLX to draw into it with this config. The XVisualInfo is only a carrier for the
    // visual and depth and is freed whether or not this works.
    bool done = RecreateWithVisual(dc->window, visual->visual, visual->depth);
    XFree(visual);
    if (!done) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // Stored last, so that a failed attempt leaves the index at 0 and the program may try another
    // format.
    dc->pixelFormat = iPixelFormat;
    return TRUE;
}

// The answer 0 covers both an unknown handle and a window whose format has not been set.
int GetPixelFormat(HDC hdc) {
    DeviceContext* dc = orb::x11::FromHandle(hdc);
    return dc ? dc->pixelFormat : 0;
}

BOOL SwapBuffers(HDC hdc) {
    DeviceContext* dc = orb::x11::FromHandle(hdc);
    // Before SetPixelFormat there is nothing to swap, so the call fails without reaching GLX or
    // EGL.
    if (!dc || !dc->pixelFormat)
        return FALSE;
    if (OffscreenSurfacesInUse())
        egl::Swap(dc);
    else
        glXSwapBuffers(GetDisplay(), dc->window->xid);
    return TRUE;
}

HGLRC wglCreateContext(HDC hdc) {
    DeviceContext* dc = orb::x11::FromHandle(hdc);
    // A format index of 0 finds no format, so creating a context before SetPixelFormat fails here.
    const PixelFormat* f = dc ? FormatAt(dc->pixelFormat) : nullptr;
    if (!f) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    if (OffscreenSurfacesInUse()) {
        void* context = egl::CreateContext(*f);
        if (!context) {
            SetLastError(ERROR_INVALID_PIXEL_FORMAT);
            return nullptr;
        }
        // The GLX member stays null and eglContext is set; wglDeleteContext tells the two kinds of
        // record apart by eglContext.
        auto* record = new ContextRecord{nullptr, dc->pixelFormat, context};
        g_contexts.push_back(record);
        return reinterpret_cast<HGLRC>(record);
    }
    Display* display = GetDisplay();
    ClearXError();
    // The null argument means no sharing of display lists or textures with another context; True
    // asks for direct rendering.
    GLXContext context = glXCreateNewContext(display, f->config, GLX_RGBA_TYPE, nullptr, True);
    XSync(display, False);
    if (HadXError() || !context) {
        // The client side can hand back a context although the server reported an error, so it is
        // destroyed here before the call fails.
        if (context)
            glXDestroyContext(display, context);
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    auto* record = new ContextRecord{context, dc->pixelFormat, nullptr};
    g_contexts.push_back(record);
    return reinterpret_cast<HGLRC>(record);
}

BOOL wglDeleteContext(HGLRC hglrc) {
    ContextRecord* record = FromHandle(hglrc);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Released first, so that g_currentContext does not keep pointing at a record about to be
    // deleted.
    if (record == g_currentContext)
        MakeCurrent(nullptr, nullptr, nullptr);
    if (record->eglContext)
        egl::DestroyContext(record->eglContext);
    else
        glXDestroyContext(GetDisplay(), record->context);
    // Once out of the list the handle is no longer recognised, so a second wglDeleteContext with
    // it normally ends in ERROR_INVALID_HANDLE instead of freeing twice.
    g_contexts.erase(std::remove(g_contexts.begin(), g_contexts.end(), record), g_contexts.end());
    delete record;
    return TRUE;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc) { return MakeContextCurrentARB(hdc, hdc, hglrc); }

HGLRC wglGetCurrentContext(void) { return reinterpret_cast<HGLRC>(g_currentContext); }

HDC wglGetCurrentDC(void) { return g_currentDrawDC ? ToHandle(g_currentDrawDC) : nullptr; }

PROC wglGetProcAddress(LPCSTR lpszProc) {
    // As on Windows, functions are looked up only while a context is current.
    if (!lpszProc || !g_currentContext)
        return nullptr;
    for (const OwnFunction& own : kOwnFunctions)
        if (std::strcmp(own.name, lpszProc) == 0)
            return own.function;
    // Other wgl names stop here, because glXGetProcAddressARB may return a non-null pointer even
    // for functions that do not exist, and a program would take that as support.
    if (std::strncmp(lpszProc, "wgl", 3) == 0)
        return nullptr;
    if (OffscreenSurfacesInUse())
        return egl::GetProcAddress(lpszProc);
    return AsProc(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(lpszProc)));
}

BOOL wglUseFontBitmapsA(HDC hdc, DWORD first, DWORD count, DWORD listBase) {
    // Fonts come from the X server, and an off-screen context is no GLX context: the same
    // font is read from its file.
    if (OffscreenSurfacesInUse())
        return orb::x11::FromHandle(hdc) && g_currentContext && BuildFixedFontLists(first, count, listBase) ? TRUE
                                                                                                           : FALSE;
    Display* display = GetDisplay();
    if (!orb::x11::FromHandle(hdc) || !g_currentContext || !display)
        return FALSE;
    // The font is always the server's "fixed", whatever SelectObject was given.
    Font font = XLoadFont(display, "fixed");
    ClearXError();
    glXUseXFont(font, static_cast<int>(first), static_cast<int>(count), static_cast<int>(listBase));
    // The display lists hold their own bitmaps, so the font can go as soon as they are built. The
    // XSync that follows brings in late errors before the result is decided.
    XUnloadFont(display, font);
    XSync(display, False);
    return HadXError() ? FALSE : TRUE;
}

HGDIOBJ GetStockObject(int i) { return i == SYSTEM_FONT ? static_cast<HGDIOBJ>(&g_systemFont) : nullptr; }

// Only remembers the handle and returns the one before it, so the usual pattern of selecting an
// object and later restoring the old one works.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    DeviceContext* dc = orb::x11::FromHandle(hdc);
    if (!dc || !h)
        return nullptr;
    // Before the first selection the system font is reported, because null would mean failure and
    // could not be passed back in to restore.
    HGDIOBJ previous = dc->selectedObject ? dc->selectedObject : static_cast<HGDIOBJ>(&g_systemFont);
    dc->selectedObject = h;
    return previous;
}
