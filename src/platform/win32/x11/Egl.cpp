// Off-screen surfaces on EGL: a window's device context draws into a pixel buffer of the
// window's size. The display is Mesa's surfaceless platform when it offers pixel buffers
// (no X server needed), else EGL on the X display.
#include "platform/win32/x11/Egl.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/win32/OffscreenSurfaces.h"
#include "platform/win32/x11/X11Connection.h"

namespace orb::x11::egl {
namespace {

struct State {
    bool inUse = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    std::map<const DeviceContext*, EGLSurface> surfaces;
};

State& TheState() {
    static State state;
    return state;
}

int Attribute(EGLDisplay display, EGLConfig config, EGLint attribute) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

bool RendersOpenGLOffscreen(EGLDisplay display, EGLConfig config) {
    return (Attribute(display, config, EGL_SURFACE_TYPE) & EGL_PBUFFER_BIT) &&
           (Attribute(display, config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) &&
           Attribute(display, config, EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER;
}

bool HasOffscreenConfig(EGLDisplay display) {
    EGLint count = 0;
    if (!eglGetConfigs(display, nullptr, 0, &count) || count <= 0)
        return false;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglGetConfigs(display, configs.data(), count, &count);
    return std::any_of(configs.begin(), configs.begin() + count,
                       [&](EGLConfig c) { return RendersOpenGLOffscreen(display, c); });
}

// An initialised display of the platform that can render OpenGL into pixel buffers.
EGLDisplay OpenDisplay(EGLenum platform, void* nativeDisplay) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(platform, nativeDisplay, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return EGL_NO_DISPLAY;
    if (!eglBindAPI(EGL_OPENGL_API) || !HasOffscreenConfig(display)) {
        eglTerminate(display);
        return EGL_NO_DISPLAY;
    }
    return display;
}

} // namespace

std::vector<PixelFormat> ListFormats() {
    std::vector<PixelFormat> formats;
    EGLDisplay display = TheState().display;
    EGLint count = 0;
    if (!eglGetConfigs(display, nullptr, 0, &count) || count <= 0)
        return formats;
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    eglGetConfigs(display, configs.data(), count, &count);
    for (EGLint i = 0; i < count; ++i) {
        EGLConfig c = configs[static_cast<size_t>(i)];
        if (!RendersOpenGLOffscreen(display, c))
            continue;
        PixelFormat f{};
        f.eglConfig = c;
        f.visualId = Attribute(display, c, EGL_CONFIG_ID);
        f.red = Attribute(display, c, EGL_RED_SIZE);
        f.green = Attribute(display, c, EGL_GREEN_SIZE);
        f.blue = Attribute(display, c, EGL_BLUE_SIZE);
        f.alpha = Attribute(display, c, EGL_ALPHA_SIZE);
        f.bufferSize = Attribute(display, c, EGL_BUFFER_SIZE);
        f.depth = Attribute(display, c, EGL_DEPTH_SIZE);
        f.stencil = Attribute(display, c, EGL_STENCIL_SIZE);
        f.sampleBuffers = Attribute(display, c, EGL_SAMPLE_BUFFERS);
        f.samples = Attribute(display, c, EGL_SAMPLES);
        f.slow = Attribute(display, c, EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG;
        // A pixel buffer has one colour buffer, which GL draws to and reads from as the back
        // buffer: it serves where a double-buffered window is asked for.
        f.doubleBuffer = 1;
        // Red in the high bits, as the packed 32-bit pixels of a window's visual.
        f.blueMask = (1ul << f.blue) - 1;
        f.greenMask = ((1ul << f.green) - 1) << f.blue;
        f.redMask = ((1ul << f.red) - 1) << (f.blue + f.green);
        formats.push_back(f);
    }
    return formats;
}

bool CreateSurface(DeviceContext* dc, const PixelFormat& format) {
    State& state = TheState();
    const RECT& r = dc->window->rect;
    const EGLint attributes[] = {EGL_WIDTH, std::max<EGLint>(1, r.right - r.left), EGL_HEIGHT,
                                 std::max<EGLint>(1, r.bottom - r.top), EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(state.display, format.eglConfig, attributes);
    if (surface == EGL_NO_SURFACE)
        return false;
    DestroySurface(dc);
    state.surfaces[dc] = surface;
    return true;
}

void DestroySurface(DeviceContext* dc) {
    State& state = TheState();
    const auto found = state.surfaces.find(dc);
    if (found == state.surfaces.end())
        return;
    eglDestroySurface(state.display, found->second);
    state.surfaces.erase(found);
}

bool HasSurface(const DeviceContext* dc) { return dc && TheState().surfaces.count(dc) != 0; }

void* CreateContext(const PixelFormat& format) {
    EGLContext context = eglCreateContext(TheState().display, format.eglConfig, EGL_NO_CONTEXT, nullptr);
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

void DestroyContext(void* context) { eglDestroyContext(TheState().display, context); }

bool MakeCurrent(DeviceContext* draw, DeviceContext* read, void* context) {
    State& state = TheState();
    if (!context)
        return eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    if (!HasSurface(draw) || !HasSurface(read))
        return false;
    return eglMakeCurrent(state.display, state.surfaces[draw], state.surfaces[read], context) == EGL_TRUE;
}

void Swap(DeviceContext* dc) {
    State& state = TheState();
    if (HasSurface(dc))
        eglSwapBuffers(state.display, state.surfaces[dc]);
}

PROC GetProcAddress(const char* name) {
    return reinterpret_cast<PROC>(eglGetProcAddress(name));
}

} // namespace orb::x11::egl

bool UseOffscreenSurfaces() {
    using namespace orb::x11;
    egl::State& state = egl::TheState();
    if (state.inUse)
        return true;
    state.display = egl::OpenDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
    if (state.display == EGL_NO_DISPLAY) {
        const char* name = std::getenv("DISPLAY");
        if (name && *name && GetDisplay())
            state.display = egl::OpenDisplay(EGL_PLATFORM_X11_KHR, GetDisplay());
    }
    state.inUse = state.display != EGL_NO_DISPLAY;
    return state.inUse;
}

bool OffscreenSurfacesInUse() { return orb::x11::egl::TheState().inUse; }
