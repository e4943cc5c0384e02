// RenderContext.cpp: creating the one render context on a dummy window, its pixel format and
// multisampling modes, and deleting it.
#include "gl/RenderContext.h"

#include <cstdint>

#include "gl/ContextObjects.h"
#include "gl/States.h"
#include "gl/UtilGL.h"
#include "gl/WindowGL.h"
#include "log/Logger.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Window.h"

namespace UtilGL::RenderContext {
namespace {

// Handles in log lines are printed as integers of the format's size.
unsigned HandleNumber(const void* handle) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)); }

// Cleans up for the failure exits of Create once the dummy window exists. The device context goes
// back first because ReleaseDC needs the window it came from; a null hdc means GetDC failed and
// only the window is left to destroy.
void ReleaseDummy(HWND hwnd, HDC hdc) {
    if (hdc)
        ReleaseDC(hwnd, hdc);
    DestroyWindow(hwnd);
}

// Writes the text one character at a time, so an extension list of thousands of characters never
// has to fit into a single formatted write, and a percent sign in it is printed rather than read
// as a format.
void LogText(CLogger& log, const char* text) {
    if (!text) {
        log.Write("(null)");
        return;
    }
    for (const char* c = text; *c; ++c)
        log.Write("%c", *c);
}

// The sample count a format really has: a driver may answer a request for n samples with
// a format that has more, and the modes list names what is there.
bool HasSamples(CGLExtensions& ext, HDC hdc, int format, int samples) {
    // Without the query function the answer can't be checked, so the driver's choice is accepted
    // as it is.
    if (!ext.wglGetPixelFormatAttribivARB)
        return true;
    const int attribute = WGL_SAMPLES_ARB;
    int value = 0;
    // A failed query also counts as a match; only a successful answer with another count rejects
    // the format. If a request for 3 samples yields a format with 4, value is 4 and the format is
    // not listed under 3.
    return !ext.wglGetPixelFormatAttribivARB(hdc, format, 0, 1, &attribute, &value) || value == samples;
}

// Needs the function pointers from InitExtensions and the descriptor that SetPixelFormat stored,
// so Create calls it after both. The list is cleared before the extension test, so a driver
// without multisampling leaves it empty instead of keeping modes of an earlier context.
void FindMultisamplingModes(CUtilGL& gl, HDC hdc) {
    gl.multisamplingModes.clear();
    CGLExtensions& ext = gl.extensions;
    if (!ext.WGL_ARB_multisample || !ext.wglChoosePixelFormatARB)
        return;
    for (int n = 64; n >= 2; --n) {
        // Name and value pairs, ended by a zero. The buffer sizes are those of the format obtained
        // for the dummy window, not those requested, so each listed mode builds on what the device
        // really gave.
        const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB, 1,
                                  WGL_SUPPORT_OPENGL_ARB, 1,
                                  WGL_ACCELERATION_ARB,   WGL_FULL_ACCELERATION_ARB,
                                  WGL_COLOR_BITS_ARB,     gl.pixelFormat.cColorBits,
                                  WGL_ALPHA_BITS_ARB,     gl.pixelFormat.cAlphaBits,
                                  WGL_DEPTH_BITS_ARB,     gl.pixelFormat.cDepthBits,
                                  WGL_STENCIL_BITS_ARB,   gl.pixelFormat.cStencilBits,
                                  WGL_DOUBLE_BUFFER_ARB,  1,
                                  WGL_SAMPLE_BUFFERS_ARB, 1,
                                  WGL_SAMPLES_ARB,        n,
                                  0,                      0};
        const FLOAT floatAttributes[] = {0, 0};
        int format = 0;
        UINT count = 0;
        // The call can succeed and still find nothing, which leaves format at 0, so the count is
        // tested as well.
        if (ext.wglChoosePixelFormatARB(hdc, attributes, floatAttributes, 1, &format, &count) && count >= 1 &&
            HasSamples(ext, hdc, format, n))
            gl.multisamplingModes[n] = format;
    }
}

// The format must hold two %u, the requested value first and the obtained one second.
void WarnIfDifferent(CLogger& log, const char* format, unsigned requested, unsigned obtained) {
    if (requested != obtained)
        log.Write(format, requested, obtained);
}

} // namespace

// Works in a fixed order: window, device context, pixel format, context, then the queries that
// need the context current. Each failure releases what was acquired on the window so far and
// returns false.
bool Create(unsigned nColorBits, unsigned nDepthBits, unsigned nStencilBits) {
    CUtilGL& gl = *CUtilGL::Instance();
    CLogger& log = CLogger::Instance();
    const int openWindows = CWindowGL::GetClassData()->openWindows;
    // Open windows share the one context, so replacing it would leave them drawing with a deleted
    // handle.
    if (openWindows >= 1) {
        log.Write("\nERROR - UtilGL::RenderContext::Create()() called with %u open windows",
                  static_cast<unsigned>(openWindows));
        return false;
    }
    // Delete zeroes the stored bit depths and unregisters the window class, so it has to run
    // before the class is registered and the new depths are stored below.
    if (gl.hglrc)
        Delete();

    log.Write("\n\nCreating OpenGL render context.");
    log.Write("\n  Properties:");
    log.Write("\n    Color depth       : %u bits", nColorBits);
    log.Write("\n    Z-Buffer depth    : %u bits", nDepthBits);
    log.Write("\n    Stencil depth     : %u bits", nStencilBits);
    log.Write("\n    Destination Alpha : %u bits", static_cast<unsigned>(gl.alphaBits));
    log.Write("\n    Multisampling     : %u sample(s)", static_cast<unsigned>(gl.samples));

    CWindowGL::RegisterClass();
    const CWindowGL::ClassData& classData = *CWindowGL::GetClassData();
    // Windows sets a pixel format on a window's device context, so a window is needed before any
    // context can exist. OpenGL windows need the two clip styles.
    HWND dummy = CreateWindowExA(WS_EX_APPWINDOW, classData.windowClass.lpszClassName, "",
                                 WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 320, 200, nullptr, nullptr,
                                 classData.windowClass.hInstance, nullptr);
    if (!dummy) {
        log.Write("\n  ERROR - Can't create OpenGL dummy window!, GetLastError returned %u",
                  static_cast<unsigned>(GetLastError()));
        return false;
    }
    ShowWindow(dummy, SW_SHOW);
    UpdateWindow(dummy);

    HDC hdc = GetDC(dummy);
    if (!hdc) {
        ShowError("Error getting device context (GetLastError() = %d).", static_cast<int>(GetLastError()));
        ReleaseDummy(dummy, nullptr);
        return false;
    }

    log.Indent(2);
    // SetPixelFormat takes its sizes from these members, not from arguments, and later windows
    // reuse them. A colour depth of 0 makes it fail, and Create with it.
    gl.colorBits = static_cast<int>(nColorBits);
    gl.depthBits = static_cast<int>(nDepthBits);
    gl.stencilBits = static_cast<int>(nStencilBits);
    // This is the function of this namespace, not the Win32 one. It must come before
    // wglCreateContext, which builds the context for the format already set on the device context.
    const bool formatSet = SetPixelFormat(hdc);
    log.Unindent(2);
    if (!formatSet) {
        ReleaseDummy(dummy, hdc);
        return false;
    }

    log.Write("\n  Creating render context:");
    gl.hglrc = wglCreateContext(hdc);
    if (!gl.hglrc) {
        ShowError("Error creating render context (GetLastError() = %d).", static_cast<int>(GetLastError()));
        ReleaseDummy(dummy, hdc);
        return false;
    }
    if (!wglMakeCurrent(hdc, gl.hglrc)) {
        ShowError("Error making render context current: wglMakeCurrent(%u, %u) (GetLastError() = %d).",
                  HandleNumber(hdc), HandleNumber(gl.hglrc), static_cast<int>(GetLastError()));
        ReleaseDummy(dummy, hdc);
        return false;
    }

    // glGetString may return null, and building a std::string from null is undefined, so each text
    // is tested before it is logged or stored.
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    log.Write("\n    HGLRC      : %d", static_cast<int>(reinterpret_cast<intptr_t>(wglGetCurrentContext())));
    log.Write("\n    Vendor     : %s", vendor ? vendor : "(null)");
    log.Write("\n    Renderer   : %s", renderer ? renderer : "(null)");
    log.Write("\n    Version    : %s", version ? version : "(null)");
    log.Write("\n    Extensions : ");
    gl.vendor = vendor ? vendor : "";
    gl.renderer = renderer ? renderer : "";
    gl.version = version ? version : "";
    gl.extensionText = extensions ? extensions : "";
    LogText(log, extensions);

    log.Write("\n  Initializing extensions.");
    // The steps below depend on the filled table: the mode search, the texture unit count and the
    // unit selection in LoadDefaults.
    InitExtensions();

    FindMultisamplingModes(gl, hdc);
    if (!gl.multisamplingModes.empty()) {
        log.Write("\n  Found support for");
        for (const auto& mode : gl.multisamplingModes)
            log.Write(" %u", static_cast<unsigned>(mode.first));
        log.Write(" multisampling mode(s).");
    } else {
        log.Write("\n  No multisampling modes supported");
    }

    log.Write("\n  Loading renderstate cache.");
    // A new context starts with OpenGL's own initial state, so values cached for an earlier one
    // say nothing about it. Invalidating first makes every entry differ and clears the locks, so
    // LoadDefaults sends each default.
    GLUtil::States::Invalidate();
    GLUtil::States::LoadDefaults();

    log.Write("\n  Reseting texturing info.");
    const ContextObjectHandlers& objects = GetContextObjectHandlers();
    if (objects.resetTexturingInfo)
        objects.resetTexturingInfo();

    if (gl.extensions.GL_ARB_multitexture)
        log.Write("\n  Got %u texture units", static_cast<unsigned>(GetTextureUnitCount()));
    else
        log.Write("\n  No multitexturing present!");

    // No upload is needed: the modelview of a new context is already the identity, which equals
    // the product of these two.
    gl.world.SetIdentity();
    gl.view.SetIdentity();
    if (objects.resetFBOs)
        objects.resetFBOs();

    log.Write("\n  Releasing dummy window's device context,");
    ReleaseDC(dummy, hdc);
    log.Write("\n  Deleting dummy window.");
    DestroyWindow(dummy);
    wglMakeCurrent(nullptr, nullptr);
    log.Write("\nOpenGL render context succesfully created.");
    return true;
}

// Having nothing to delete counts as success, with a warning. The driver texts, the mode list and
// the pixel format descriptor keep their values.
bool Delete() {
    CUtilGL& gl = *CUtilGL::Instance();
    CLogger& log = CLogger::Instance();
    // With the colour depth at 0, SetPixelFormat and GetPixelFormatDescriptor refuse to work until
    // the next Create.
    gl.colorBits = gl.depthBits = gl.stencilBits = 0;
    if (!gl.hglrc) {
        log.Write("\nWARNING - CUtilGL::RenderContext::Delete() called over a NULL render context.");
        return true;
    }
    if (CWindowGL::GetClassData()->openWindows > 0)
        log.Write("\nWARNING - CUtilGL::RenderContext::Delete() called with open windows. Continuing.");
    log.Write("\n\nDeleting active render context.");
    // The handler is optional and runs while the context still exists, before the handle is
    // deleted.
    if (GetContextObjectHandlers().freeShadowMapping)
        GetContextObjectHandlers().freeShadowMapping();
    log.Write("\n  Calling wglDeleteContext()");
    const bool deleted = wglDeleteContext(gl.hglrc) != FALSE;
    if (!deleted)
        log.Write(" Error!");
    // The handle is dropped even if the deletion failed, so the next Create doesn't try to delete
    // it again; the failure shows only in the log and the result.
    gl.hglrc = nullptr;
    CWindowGL::UnregisterClass();
    return deleted;
}

bool SetPixelFormat(HDC hdc) {
    CUtilGL& gl = *CUtilGL::Instance();
    CLogger& log = CLogger::Instance();
    if (gl.colorBits == 0) {
        log.Write("\nERROR - UtilGL::RenderContext::SetPixelFormat(). No proper pixelformat info.");
        return false;
    }
    // Zero-initialised, so the fields not set below make no demand on the format.
    PIXELFORMATDESCRIPTOR requested{};
    requested.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    requested.nVersion = 1;
    requested.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
    requested.iPixelType = PFD_TYPE_RGBA;
    // The descriptor holds sizes as bytes, so they must stay below 256: 32 passes unchanged, while
    // 256 would become 0.
    requested.cColorBits = static_cast<BYTE>(gl.colorBits);
    requested.cAlphaBits = static_cast<BYTE>(gl.alphaBits);
    requested.cDepthBits = static_cast<BYTE>(gl.depthBits);
    requested.cStencilBits = static_cast<BYTE>(gl.stencilBits);
    requested.iLayerType = PFD_MAIN_PLANE;

    log.Write("\nChoosing pixel format.");
    int index = 0;
    // PIXELFORMATDESCRIPTOR has no field for samples, so ChoosePixelFormat serves only the plain
    // case; a multisampled format is taken by its index from the mode list.
    if (gl.samples < 2) {
        index = ChoosePixelFormat(hdc, &requested);
    } else {
        auto mode = gl.multisamplingModes.find(gl.samples);
        if (mode == gl.multisamplingModes.end()) {
            // Only an exact count is found: with modes 2, 4 and 8, a request for 6 falls back to
            // 1, not to 4. Storing the 1 lets GetMultisampling and LoadDefaults see what is really
            // in use.
            gl.samples = 1;
            index = ChoosePixelFormat(hdc, &requested);
        } else {
            index = mode->second;
        }
    }
    PIXELFORMATDESCRIPTOR obtained = requested;
    // ChoosePixelFormat reports failure as index 0, which is tested first so that it is never
    // described.
    if (index == 0 || !DescribePixelFormat(hdc, index, sizeof(PIXELFORMATDESCRIPTOR), &obtained)) {
        log.Write(" Error! GetLastError() : %d", static_cast<int>(GetLastError()));
        return false;
    }
    log.Write(" OK, using pixel format index %d.", index);
    log.Write("\nComparing requested values with returned ones.");
    // ChoosePixelFormat gives the closest match, so differences are logged and accepted. A request
    // for 32 depth bits answered with 24 writes a warning and goes on.
    WarnIfDifferent(log, "\nWARNING - Device doesn\xB4t support %ubpp color buffer in this mode, using %u.",
                    requested.cColorBits, obtained.cColorBits);
    WarnIfDifferent(log, "\nWARNING - Device doesn\xB4t support %ubpp depth buffer in this mode, using %u.",
                    requested.cDepthBits, obtained.cDepthBits);
    WarnIfDifferent(log, "\nWARNING - Device doesn\xB4t support %ubpp stencil buffer in this mode, using %u..",
                    requested.cStencilBits, obtained.cStencilBits);
    WarnIfDifferent(log,
                    "\nWARNING - Device doesn\xB4t support %ubpp alpha destination buffer in this mode, using %u..",
                    requested.cAlphaBits, obtained.cAlphaBits);

    log.Write("\nSetting pixel format.");
    // Cleared so that an error code logged below comes from the call that follows.
    SetLastError(0);
    if (!::SetPixelFormat(hdc, index, &obtained)) {
        log.Write(" Error setting pixel format! GetLastError() : %d", static_cast<int>(GetLastError()));
        gl.pixelFormat = PIXELFORMATDESCRIPTOR{};
        return false;
    }
    log.Write(" OK.");
    // Keeps the driver's description rather than the request, for GetPixelFormatDescriptor and the
    // mode search.
    gl.pixelFormat = obtained;
    return true;
}

bool InitExtensions() { return CUtilGL::Instance()->extensions.InitExtensions(); }

} // namespace UtilGL::RenderContext
