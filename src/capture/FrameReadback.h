// FrameReadback.h: CFrameReadback, the pictures read back from the default frame buffer
// without stalling the renderer.
//
// Each frame's read goes into a pixel buffer object of its own; the picture is taken out
// only when the ring is full, a few frames later, by which time the driver has finished
// it. Without pixel buffer objects the read waits at once. Needs the render context
// current; Stop releases the buffers while it still is.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/Wgl.h"

#include <GL/gl.h>
#include <GL/glext.h>

class CFrameReadback {
public:
    static constexpr int kFramesInFlight = 3;

    CFrameReadback() = default;
    ~CFrameReadback() = default;
    CFrameReadback(const CFrameReadback&) = delete;
    CFrameReadback& operator=(const CFrameReadback&) = delete;

    void Start(int nWidth, int nHeight);
    // Starts reading the picture just drawn.
    void Read();
    // Reads not yet taken out, and how many may be before the oldest must be.
    int InFlight() const { return m_nInFlight; }
    int Capacity() const { return m_bBuffered ? kFramesInFlight : 1; }
    // The oldest read's BGRA rows, bottom row first, into pOut (width * height * 4 bytes).
    void TakeOldest(uint8_t* pOut);
    void Stop();

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bBuffered = false;
    GLuint m_buffers[kFramesInFlight] = {};
    int m_nNext = 0;     // the buffer the next read goes into
    int m_nInFlight = 0;
    PFNGLGENBUFFERSARBPROC m_glGenBuffers = nullptr;
    PFNGLDELETEBUFFERSARBPROC m_glDeleteBuffers = nullptr;
    PFNGLBINDBUFFERARBPROC m_glBindBuffer = nullptr;
    PFNGLBUFFERDATAARBPROC m_glBufferData = nullptr;
    PFNGLMAPBUFFERARBPROC m_glMapBuffer = nullptr;
    PFNGLUNMAPBUFFERARBPROC m_glUnmapBuffer = nullptr;
    // Without pixel buffer objects the one read waits here.
    std::vector<uint8_t> m_direct;
};
