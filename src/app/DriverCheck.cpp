// DriverCheck.cpp: the driver requirements, in the order they are reported.
#include "app/DriverCheck.h"

// Compares the pixel format and the extensions with what the demo needs. The messages are string
// literals, so the caller must not free them. The null test has to stay first because the next
// check reads the descriptor's flags.
const char* FindDriverProblem(const PIXELFORMATDESCRIPTOR* pDescriptor, const CGLExtensions& extensions)
{
    if (pDescriptor == nullptr) {
        return "Error retrieving pixel format";
    }
    // Either flag is enough to refuse: a generic format is refused even when a driver accelerates
    // part of it.
    if ((pDescriptor->dwFlags & (PFD_GENERIC_FORMAT | PFD_GENERIC_ACCELERATED)) != 0) {
        return "Selected pixel format not hardware accelerated";
    }
    if (!extensions.OpenGL14) {
        return "No OpenGL 1.4 compatible driver found.\nPlease install new drivers.";
    }
    if (!extensions.GL_ARB_texture_cube_map) {
        return "No ARB_texture_cube_map extension found";
    }
    // One message for both program kinds.
    if (!extensions.GL_ARB_vertex_program || !extensions.GL_ARB_fragment_program) {
        return "No ARB_vertex_program extension found";
    }
    return nullptr;
}

bool HasShadowSupport(const CGLExtensions& extensions)
{
    return extensions.GL_ARB_shadow && extensions.GL_ARB_depth_texture && extensions.GL_EXT_framebuffer_object;
}
