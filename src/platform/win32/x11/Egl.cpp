// Off-screen surfaces on EGL: a window's device context draws into a pixel buffer of the
// window's size. The display is Mesa's surfaceless platform when it offers pixel buffers
// (no X server needed), else EGL on the X display.
#include "platform/win32/x11/Egl.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/win32/OffscreenSurfaces.h"
#include "platform/win32/x11/X11Connection.h"

namespace orb::x11::egl {
namespace {

// The ring of surfaces whose pictures another thread reads (OffscreenSurfaces.h).
struct Pictures {
    // Doubles as the mark that a ring exists: null means none, which is what
    // StartOffscreenPictures, PresentOffscreenPicture and EndPictures test.
    DeviceContext* dc = nullptr;
    EGLContext renderContext = EGL_NO_CONTEXT;
    EGLContext readerContext = EGL_NO_CONTEXT; // shares the render context's objects
    std::vector<EGLSurface> ring;              // ring[drawing] is the window's surface
    // While the ring exists, state.surfaces[dc] must equal ring[drawing]: EndPictures spares this
    // one surface and leaves it to DestroySurface.
    size_t drawing = 0;
    PFNEGLCREATESYNCKHRPROC createSync = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC clientWaitSync = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroySync = nullptr;
    // Guards handedOver and waiting, which the renderer and the reader both change. The reader
    // uses ring, readerContext and the display without it, so those must stay unchanged while
    // pictures are being read.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<bool> handedOver; // until read
    struct Picture {
        size_t surface;
        EGLSyncKHR drawn; // signalled once the renderer's commands before it are done
    };
    // Oldest first, so pictures are read in the order they were drawn. An entry leaves the queue
    // before its pixels are read, so it is handedOver, not this queue, that tells whether a
    // surface may be drawn into again.
    std::deque<Picture> waiting; // handed over, not yet taken by the reader
};

struct State {
    bool inUse = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    // Owns the surfaces. HasSurface goes by the presence of a key, so look up an unknown device
    // context with find or count: operator[] would add an empty entry for it.
    std::map<const DeviceContext*, EGLSurface> surfaces;
    Pictures pictures;
};

State& TheState() {
    static State state;
    return state;
}

// A failed query leaves the value at 0, which the callers take as a feature the config does not
// have.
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
    // With a null array eglGetConfigs gives just the number of configs, which sizes the array for
    // the second call.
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
    // eglCreateContext makes contexts of the API bound here. EGL starts with OpenGL ES bound, so
    // without this call CreateContext would not give desktop OpenGL contexts.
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
        // A pixel buffer has no X visual behind it, so the config's own ID fills the field.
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
        // Each mask starts where the colour below it ends. With 8 bits per colour, blue is 0xFF,
        // green 0xFF00 and red 0xFF0000; with 5, 6 and 5 bits they are 0x1F, 0x7E0 and 0xF800.
        f.greenMask = ((1ul << f.green) - 1) << f.blue;
        f.redMask = ((1ul << f.red) - 1) << (f.blue + f.green);
        formats.push_back(f);
    }
    return formats;
}

bool CreateSurface(DeviceContext* dc, const PixelFormat& format) {
    State& state = TheState();
    const RECT& r = dc->window->rect;
    // A window with an empty or inverted rectangle still gets a surface of 1 × 1, so that a
    // context can be made current on it.
    const EGLint attributes[] = {EGL_WIDTH, std::max<EGLint>(1, r.right - r.left), EGL_HEIGHT,
                                 std::max<EGLint>(1, r.bottom - r.top), EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(state.display, format.eglConfig, attributes);
    if (surface == EGL_NO_SURFACE)
        return false;
    // The old surface goes once the new one exists, so a failure above leaves the device context
    // as it was. If dc owns the ring of pictures, this ends the ring too, and
    // StartOffscreenPictures has to be called again for the new surface.
    DestroySurface(dc);
    state.surfaces[dc] = surface;
    return true;
}

namespace {

// The ring given up: the window keeps the surface it draws into.
void EndPictures(State& state) {
    // Takes no lock, so the reader must have finished its last ReadOffscreenPicture before this
    // runs.
    Pictures& pictures = state.pictures;
    if (!pictures.dc)
        return;
    // These are the fences of pictures that will not be read any more. The fence of a picture
    // already taken from the queue is destroyed by ReadOffscreenPicture.
    for (const Pictures::Picture& picture : pictures.waiting)
        if (picture.drawn != EGL_NO_SYNC_KHR)
            pictures.destroySync(state.display, picture.drawn);
    pictures.waiting.clear();
    for (size_t i = 0; i < pictures.ring.size(); ++i)
        if (i != pictures.drawing)
            eglDestroySurface(state.display, pictures.ring[i]);
    // The reader's context was made by StartOffscreenPictures and ends with the ring. The render
    // context was made by the caller and is left alone.
    eglDestroyContext(state.display, pictures.readerContext);
    pictures.ring.clear();
    pictures.handedOver.clear();
    pictures.dc = nullptr;
}

} // namespace

void DestroySurface(DeviceContext* dc) {
    State& state = TheState();
    // The ring goes first, while drawing still tells which surface is the window's. That one is
    // spared there and destroyed below through the map, so no surface is destroyed twice.
    if (state.pictures.dc == dc)
        EndPictures(state);
    const auto found = state.surfaces.find(dc);
    if (found == state.surfaces.end())
        return;
    // A surface that is still current on some thread lives on until it is released there; EGL puts
    // off the destruction.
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
    // Checked before the lookups below, since operator[] would otherwise add empty entries that
    // HasSurface then reports as surfaces.
    if (!HasSurface(draw) || !HasSurface(read))
        return false;
    return eglMakeCurrent(state.display, state.surfaces[draw], state.surfaces[read], context) == EGL_TRUE;
}

void Swap(DeviceContext* dc) {
    State& state = TheState();
    // EGL gives eglSwapBuffers no effect on a pixel buffer, so the picture stays where it was
    // drawn. Handing pictures on is the work of PresentOffscreenPicture.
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
        // The X connection is asked for just when DISPLAY names a server, so a machine without one
        // gets a plain failure here.
        if (name && *name && GetDisplay())
            state.display = egl::OpenDisplay(EGL_PLATFORM_X11_KHR, GetDisplay());
    }
    // A failure is not remembered: the next call tries both platforms again.
    state.inUse = state.display != EGL_NO_DISPLAY;
    return state.inUse;
}

bool OffscreenSurfacesInUse() { return orb::x11::egl::TheState().inUse; }

namespace {

template <typename F>
F Resolve(const char* name) {
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

// The window whose surface the current context draws into.
orb::x11::DeviceContext* CurrentWindow(orb::x11::egl::State& state) {
    // EGL keeps the current surface per thread, so this finds the window just on the thread that
    // renders into it.
    EGLSurface current = eglGetCurrentSurface(EGL_DRAW);
    for (const auto& [dc, surface] : state.surfaces)
        if (surface == current && current != EGL_NO_SURFACE)
            return const_cast<orb::x11::DeviceContext*>(dc);
    return nullptr;
}

} // namespace

bool StartOffscreenPictures(int nSurfaces) {
    using namespace orb::x11;
    egl::State& state = egl::TheState();
    egl::Pictures& pictures = state.pictures;
    // Must run on the rendering thread with the window's context current. At least two surfaces
    // are needed: with one, the next surface would be the one just handed over, and each present
    // would wait for its own picture to be read. A null dc leaves extensions null, so one test
    // below covers every refusal.
    DeviceContext* dc = state.inUse && !pictures.dc && nSurfaces > 1 ? CurrentWindow(state) : nullptr;
    const char* extensions = dc ? eglQueryString(state.display, EGL_EXTENSIONS) : nullptr;
    if (!extensions || !std::strstr(extensions, "EGL_KHR_fence_sync"))
        return false;
    pictures.createSync = Resolve<PFNEGLCREATESYNCKHRPROC>("eglCreateSyncKHR");
    pictures.clientWaitSync = Resolve<PFNEGLCLIENTWAITSYNCKHRPROC>("eglClientWaitSyncKHR");
    pictures.destroySync = Resolve<PFNEGLDESTROYSYNCKHRPROC>("eglDestroySyncKHR");
    EGLSurface surface = state.surfaces[dc];
    EGLint configId = 0, width = 0, height = 0, found = 0;
    eglQuerySurface(state.display, surface, EGL_CONFIG_ID, &configId);
    eglQuerySurface(state.display, surface, EGL_WIDTH, &width);
    eglQuerySurface(state.display, surface, EGL_HEIGHT, &height);
    // Asking by EGL_CONFIG_ID gives exactly the config the window's surface was made with. The
    // other surfaces and the reader's context are made from it too, so both contexts can be bound
    // to any surface of the ring.
    const EGLint byId[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLConfig config = nullptr;
    if (!pictures.createSync || !pictures.clientWaitSync || !pictures.destroySync ||
        !eglChooseConfig(state.display, byId, &config, 1, &found) || found != 1)
        return false;
    pictures.renderContext = eglGetCurrentContext();
    pictures.readerContext = eglCreateContext(state.display, config, pictures.renderContext, nullptr);
    if (pictures.readerContext == EGL_NO_CONTEXT)
        return false;
    // Set before the other surfaces are made, because EndPictures does nothing without it. If one
    // of them fails below, that call frees the surfaces made so far and the reader's context, and
    // the window keeps its own surface.
    pictures.dc = dc;
    pictures.ring.assign(1, surface);
    pictures.drawing = 0;
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    while (pictures.ring.size() < static_cast<size_t>(nSurfaces)) {
        EGLSurface another = eglCreatePbufferSurface(state.display, config, size);
        if (another == EGL_NO_SURFACE) {
            egl::EndPictures(state);
            return false;
        }
        pictures.ring.push_back(another);
    }
    pictures.handedOver.assign(pictures.ring.size(), false);
    return true;
}

// Hands the finished picture to the reader and moves the window on to the next surface. It belongs
// on the rendering thread, in the place of a swap.
void PresentOffscreenPicture() {
    using namespace orb::x11;
    egl::State& state = egl::TheState();
    egl::Pictures& pictures = state.pictures;
    if (!pictures.dc)
        return;
    EGLSyncKHR drawn = pictures.createSync(state.display, EGL_SYNC_FENCE_KHR, nullptr);
    if (drawn == EGL_NO_SYNC_KHR)
        eglWaitClient(); // no fence: the picture is finished before it is handed over
    // The renderer's commands, the fence's among them, on their way before it draws on.
    glFlush();
    // Wraps round at the end: in a ring of three, surface 2 is followed by 0.
    const size_t next = (pictures.drawing + 1) % pictures.ring.size();
    {
        std::unique_lock<std::mutex> guard(pictures.lock);
        pictures.handedOver[pictures.drawing] = true;
        pictures.waiting.push_back({pictures.drawing, drawn});
        // Waits until the reader has given the next surface back. In a ring of three with nothing
        // read, the first two calls go through and the third stops here until picture 0 has been
        // read, so a reader has to keep reading. The wait releases the lock, which lets the reader
        // take a picture meanwhile.
        pictures.changed.wait(guard, [&] { return !pictures.handedOver[next]; });
    }
    pictures.drawing = next;
    // Keeps the map in step, so that MakeCurrent and DestroySurface act on the surface now being
    // drawn into.
    state.surfaces[pictures.dc] = pictures.ring[next];
    // The context and its GL state carry on, but the new surface holds an older picture, or
    // undefined pixels the first time round, so the renderer cannot build on the last frame.
    eglMakeCurrent(state.display, pictures.ring[next], pictures.ring[next], pictures.renderContext);
}

// Called on the reader's thread. Returns false at once when nothing is waiting, so the caller has
// to ask again. pDest needs nWidth × nHeight × 4 bytes, 1,228,800 for 640 × 480, and is filled
// from the bottom row up.
bool ReadOffscreenPicture(int nWidth, int nHeight, uint8_t* pDest) {
    using namespace orb::x11;
    egl::State& state = egl::TheState();
    egl::Pictures& pictures = state.pictures;
    egl::Pictures::Picture picture{};
    {
        std::lock_guard<std::mutex> guard(pictures.lock);
        if (pictures.waiting.empty())
            return false;
        // Copied out so that the lock is free during the wait and the read. The surface stays
        // marked as handed over, which keeps the renderer off it.
        picture = pictures.waiting.front();
        pictures.waiting.pop_front();
    }
    if (picture.drawn != EGL_NO_SYNC_KHR) {
        // The flags are 0, so this wait flushes nothing itself. It relies on the glFlush in
        // PresentOffscreenPicture to have sent the fence on its way; otherwise it might not end.
        pictures.clientWaitSync(state.display, picture.drawn, 0, EGL_FOREVER_KHR);
        pictures.destroySync(state.display, picture.drawn);
    }
    EGLSurface surface = pictures.ring[picture.surface];
    bool read = eglMakeCurrent(state.display, surface, surface, pictures.readerContext) == EGL_TRUE;
    if (read) {
        // A context of its own: the pack state is the initial one, the read buffer the surface's.
        glReadPixels(0, 0, nWidth, nHeight, GL_BGRA, GL_UNSIGNED_BYTE, pDest);
        read = glGetError() == GL_NO_ERROR;
        // Released before the surface is given back: a surface current on this thread could not be
        // made current by the renderer on its own.
        eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    {
        std::lock_guard<std::mutex> guard(pictures.lock);
        // Done even when the read failed, or the renderer would wait for this surface without end.
        pictures.handedOver[picture.surface] = false;
    }
    pictures.changed.notify_all();
    return read;
}

// Does nothing when no ring exists. The window goes on drawing into the surface it has at that
// moment.
void StopOffscreenPictures() { orb::x11::egl::EndPictures(orb::x11::egl::TheState()); }
