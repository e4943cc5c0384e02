// PixelFormat.h: one pixel format of the stand-in, a GLX framebuffer config (windows on
// the X display) or an EGL config (off-screen surfaces), with the values a descriptor and
// the WGL_ARB_pixel_format queries report.
#pragma once

#include <vector>

#include <GL/glx.h>

namespace orb::x11 {

struct PixelFormat {
    GLXFBConfig config;
    void* eglConfig; // null for a GLX config
    int visualId;
    int bufferSize, red, green, blue, alpha, depth, stencil;
    int accumRed, accumGreen, accumBlue, accumAlpha, aux;
    int doubleBuffer, stereo, sampleBuffers, samples;
    bool slow;
    unsigned long redMask, greenMask, blueMask;
};

} // namespace orb::x11
