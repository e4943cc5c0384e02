// GLExtensions.h: CGLExtensions, the extension table of the render context.
//
// One flag (1 present, 0 absent) per known WGL and OpenGL extension and per OpenGL version
// from 1.2 to 2.0, then one function pointer per entry point of every family the loader
// resolves (null while not resolved). InitExtensions fills it with a context current; it
// runs once per UtilGL::RenderContext::Create. A flag carries the extension's own name
// (table.GL_ARB_multitexture); GL's headers' macros of those names are undefined here.
// An entry point is usable when its family's flag is set: on X11 a non-null pointer proves
// nothing, since GLX hands out a pointer for any name.
#pragma once

// The stand-in first: GL's headers define APIENTRY only when it is not defined yet.
#include "platform/win32/Wgl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "gl/GLExtensionsEntryPoints.inc"
#include "gl/GLExtensionsFlags.inc"

class CGLExtensions {
public:
    // Flags, in their fixed order: 12 WGL, 98 OpenGL, 5 versions.
#define ORB_FLAG(name) int name = 0;
    ORB_WGL_EXTENSION_FLAGS(ORB_FLAG)
    ORB_GL_EXTENSION_FLAGS(ORB_FLAG)
#undef ORB_FLAG
    int OpenGL12 = 0;
    int OpenGL13 = 0;
    int OpenGL14 = 0;
    int OpenGL15 = 0;
    int OpenGL20 = 0;

    // WGL entry points.
    PFNWGLGETEXTENSIONSSTRINGARBPROC wglGetExtensionsStringARB = nullptr;
    PFNWGLGETEXTENSIONSSTRINGEXTPROC wglGetExtensionsStringEXT = nullptr;
    PFNWGLMAKECONTEXTCURRENTARBPROC wglMakeContextCurrentARB = nullptr;
    PFNWGLGETCURRENTREADDCARBPROC wglGetCurrentReadDCARB = nullptr;
    PFNWGLSWAPINTERVALEXTPROC wglSwapIntervalEXT = nullptr;
    PFNWGLGETSWAPINTERVALEXTPROC wglGetSwapIntervalEXT = nullptr;
    PFNWGLBINDTEXIMAGEARBPROC wglBindTexImageARB = nullptr;
    PFNWGLRELEASETEXIMAGEARBPROC wglReleaseTexImageARB = nullptr;
    PFNWGLSETPBUFFERATTRIBARBPROC wglSetPbufferAttribARB = nullptr;
    PFNWGLGETPIXELFORMATATTRIBIVARBPROC wglGetPixelFormatAttribivARB = nullptr;
    PFNWGLGETPIXELFORMATATTRIBFVARBPROC wglGetPixelFormatAttribfvARB = nullptr;
    PFNWGLCHOOSEPIXELFORMATARBPROC wglChoosePixelFormatARB = nullptr;
    PFNWGLCREATEPBUFFERARBPROC wglCreatePbufferARB = nullptr;
    PFNWGLGETPBUFFERDCARBPROC wglGetPbufferDCARB = nullptr;
    PFNWGLRELEASEPBUFFERDCARBPROC wglReleasePbufferDCARB = nullptr;
    PFNWGLDESTROYPBUFFERARBPROC wglDestroyPbufferARB = nullptr;
    PFNWGLQUERYPBUFFERARBPROC wglQueryPbufferARB = nullptr;
    PFNWGLCREATEBUFFERREGIONARBPROC wglCreateBufferRegionARB = nullptr;
    PFNWGLDELETEBUFFERREGIONARBPROC wglDeleteBufferRegionARB = nullptr;
    PFNWGLSAVEBUFFERREGIONARBPROC wglSaveBufferRegionARB = nullptr;
    PFNWGLRESTOREBUFFERREGIONARBPROC wglRestoreBufferRegionARB = nullptr;
    PFNWGLALLOCATEMEMORYNVPROC wglAllocateMemoryNV = nullptr;
    PFNWGLFREEMEMORYNVPROC wglFreeMemoryNV = nullptr;

    // OpenGL entry points of every resolved version and extension family.
#define ORB_ENTRY_POINT(name, result, parameters) result(APIENTRY* name) parameters = nullptr;
    ORB_GL_ALL_ENTRY_POINTS(ORB_ENTRY_POINT)
#undef ORB_ENTRY_POINT

    // Fills the whole table from the current context; always true.
    bool InitExtensions();
    // Whole-word searches in glGetString(GL_EXTENSIONS) and in the WGL extension string.
    bool QueryGLExtension(const char* szName) const;
    bool QueryWGLExtension(const char* szName) const;

    // The version and OpenGL extension flags from given texts (InitExtensions passes the
    // context's); a null version text leaves every flag as it is.
    void DetectGLFlags(const char* szVersion, const char* szExtensions);

    // True when szName occurs in the blank-separated szList as a whole word; an empty name
    // or one with a blank is never found, and neither is a prefix of a listed name.
    static bool ContainsWholeWord(const char* szList, const char* szName);

private:
    void ResolveGLEntryPoints();
    void InitWGLExtensions();
};

// The one table of the process (zero at start).
CGLExtensions& GetGLExtensionTable();
