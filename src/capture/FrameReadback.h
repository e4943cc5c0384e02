// FrameReadback.h: CFrameReadback, the pictures read back from the default frame buffer
// without stalling the renderer.
//
// Pictures go into numbered slots, each a pixel buffer object: a read only starts the
// transfer, and the slot is mapped a few frames later, when the driver has finished it.
// The mapped picture is handed to the encoder's thread as it is, with no copy, and the slot
// is released (unmapped) once the encoder has given it back. Without pixel buffer objects a
// slot is plain memory and the read waits. Needs the render context current on the calling
// thread; Stop releases everything while it still is.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/Wgl.h"

#include <GL/gl.h>
#include <GL/glext.h>

class CFrameReadback {
public:
    CFrameReadback() = default;
    ~CFrameReadback() = default;
    CFrameReadback(const CFrameReadback&) = delete;
    CFrameReadback& operator=(const CFrameReadback&) = delete;

    void Start(int nWidth, int nHeight, int nSlots);
    // Whether reads are transfers that finish later (pixel buffer objects).
    bool IsAsynchronous() const { return m_bBuffered; }
    // Starts reading the picture just drawn into the slot, which must not be mapped.
    void Read(int nSlot);
    // The slot's BGRA rows, bottom row first, valid until Release; null if it cannot be mapped.
    const uint8_t* Map(int nSlot);
    void Release(int nSlot);
    void Stop();

private:
    struct Slot {
        GLuint buffer = 0;
        bool mapped = false;
        std::vector<uint8_t> memory; // without pixel buffer objects
    };

    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bBuffered = false;
    std::vector<Slot> m_slots;
    PFNGLGENBUFFERSARBPROC m_glGenBuffers = nullptr;
    PFNGLDELETEBUFFERSARBPROC m_glDeleteBuffers = nullptr;
    PFNGLBINDBUFFERARBPROC m_glBindBuffer = nullptr;
    PFNGLBUFFERDATAARBPROC m_glBufferData = nullptr;
    PFNGLMAPBUFFERARBPROC m_glMapBuffer = nullptr;
    PFNGLUNMAPBUFFERARBPROC m_glUnmapBuffer = nullptr;
};
