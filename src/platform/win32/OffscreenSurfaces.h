// OffscreenSurfaces.h: windows that draw into off-screen surfaces, for a capture.
//
// Not a Win32 function: the player's own switch, set before the render context is created.
// From then on a window is no X window but an off-screen surface of its size (an EGL
// pixel buffer, on Mesa's surfaceless platform where it offers one, else on the X display),
// and pixel formats, contexts and buffer swaps are EGL's. Everything above the stand-in
// works unchanged: the default frame buffer is the surface, and a swap leaves the picture
// in it to be read back. No X display is needed: bitmap fonts come from the "fixed" font's
// file (FixedFont.h), the font the X server would give.
#pragma once

#ifdef _WIN32

// The Windows build has no off-screen surfaces of its own: a capture is refused.
inline bool UseOffscreenSurfaces() { return false; }
inline bool OffscreenSurfacesInUse() { return false; }

#else

// False when EGL gives no display with OpenGL pixel buffers; nothing changes then.
bool UseOffscreenSurfaces();
bool OffscreenSurfacesInUse();

#endif
