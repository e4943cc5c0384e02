// DriverCheck.h: whether the render context is good enough for the production, and whether
// it can do shadow mapping.
#pragma once

#include "gl/GLExtensions.h"
#include "platform/win32/Wgl.h"

// The message that stops the run, or null when the driver will do. The checks run in a
// fixed order and the first failing one speaks: no descriptor, a software format, OpenGL 1.4,
// cube maps, vertex and fragment programs.
const char* FindDriverProblem(const PIXELFORMATDESCRIPTOR* pDescriptor, const CGLExtensions& extensions);

// Shadow mapping needs depth textures, the shadow comparison and frame buffer objects.
bool HasShadowSupport(const CGLExtensions& extensions);
