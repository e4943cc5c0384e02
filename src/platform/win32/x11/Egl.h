// Egl.h: off-screen surfaces on EGL (OffscreenSurfaces.h), for the pixel-format and context
// file of this folder (Glx.cpp), which answers the Win32 calls for both kinds of window.
#pragma once

#include <vector>

#include "platform/win32/Wgl.h"
#include "platform/win32/x11/PixelFormat.h"
#include "platform/win32/x11/WindowRecord.h"

namespace orb::x11::egl {

// The pixel formats: every config that renders OpenGL into a pixel buffer.
std::vector<PixelFormat> ListFormats();

// The device context's surface, of its window's size; replaced by a later call.
bool CreateSurface(DeviceContext* dc, const PixelFormat& format);
void DestroySurface(DeviceContext* dc);

void* CreateContext(const PixelFormat& format);
void DestroyContext(void* context);
// Null draw, read and context release the current context.
bool MakeCurrent(DeviceContext* draw, DeviceContext* read, void* context);
bool HasSurface(const DeviceContext* dc);
void Swap(DeviceContext* dc);
PROC GetProcAddress(const char* name);

} // namespace orb::x11::egl
