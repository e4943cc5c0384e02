// OffscreenSurfaces.h: windows that draw into off-screen surfaces, for a capture.
//
// Not a Win32 function: the player's own switch, set before the render context is created.
// From then on a window is no X window but an off-screen surface of its size (an EGL
// pixel buffer, on Mesa's surfaceless platform where it offers one, else on the X display),
// and pixel formats, contexts and buffer swaps are EGL's. Everything above the stand-in
// works unchanged: the default frame buffer is the surface, and a swap leaves the picture
// in it to be read back. No X display is needed: bitmap fonts come from the "fixed" font's
// file (FixedFont.h), the font the X server would give.
//
// Pictures read on another thread while the renderer draws on (a capture's frames): from
// StartOffscreenPictures on, the window of the current context draws into one of a ring of
// surfaces of its size. PresentOffscreenPicture, on the render thread, hands the picture just
// drawn over and draws on into the next surface of the ring, waiting while that one is still
// being read; ReadOffscreenPicture, on one other thread, reads the pictures handed over,
// oldest first, each once the renderer has finished drawing it, with a context of its own:
// a read then waits for that picture only, never for what the renderer draws meanwhile. A
// frame starts on the picture its surface held a ring's length before, as a swapped window's
// back buffer holds no promised picture.
#pragma once

#include <cstdint>

#ifdef _WIN32

// The Windows build has no off-screen surfaces of its own: a capture is refused.
inline bool UseOffscreenSurfaces() { return false; }
inline bool OffscreenSurfacesInUse() { return false; }
inline bool StartOffscreenPictures(int) { return false; }
inline void PresentOffscreenPicture() {}
inline bool ReadOffscreenPicture(int, int, uint8_t*) { return false; }
inline void StopOffscreenPictures() {}

#else

// False when EGL gives no display with OpenGL pixel buffers; nothing changes then.
bool UseOffscreenSurfaces();
bool OffscreenSurfacesInUse();

// False, with nothing changed, where the surfaces or the reading context cannot be made or
// EGL has no fences to tell when a picture is drawn.
bool StartOffscreenPictures(int nSurfaces);
void PresentOffscreenPicture();
// The oldest picture handed over and not yet read, nWidth x nHeight BGRA rows from the bottom
// one up; false when none is waiting or it cannot be read.
bool ReadOffscreenPicture(int nWidth, int nHeight, uint8_t* pDest);
// On the render thread once every picture handed over is read: the window keeps the surface
// it draws into.
void StopOffscreenPictures();

#endif
