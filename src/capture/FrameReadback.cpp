// FrameReadback.cpp: the ring of pixel buffer objects.
#include "capture/FrameReadback.h"

#include <cstring>

#include "gl/RenderContext.h"

namespace {

template <typename F>
void Resolve(F& function, const char* szName)
{
    function = reinterpret_cast<F>(reinterpret_cast<void (*)()>(wglGetProcAddress(szName)));
}

// The read-back buffers' own pack state: whatever an effect left is put back afterwards.
struct PackState {
    GLint alignment, rowLength, skipRows, skipPixels, readBuffer, readFramebuffer;
};

} // namespace

void CFrameReadback::Start(int nWidth, int nHeight)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nNext = 0;
    m_nInFlight = 0;
    const CGLExtensions& extensions = UtilGL::RenderContext::GetExtensions();
    m_bBuffered = extensions.QueryGLExtension("GL_ARB_pixel_buffer_object") &&
                  extensions.QueryGLExtension("GL_ARB_vertex_buffer_object");
    if (m_bBuffered) {
        Resolve(m_glGenBuffers, "glGenBuffersARB");
        Resolve(m_glDeleteBuffers, "glDeleteBuffersARB");
        Resolve(m_glBindBuffer, "glBindBufferARB");
        Resolve(m_glBufferData, "glBufferDataARB");
        Resolve(m_glMapBuffer, "glMapBufferARB");
        Resolve(m_glUnmapBuffer, "glUnmapBufferARB");
        m_bBuffered = m_glGenBuffers && m_glDeleteBuffers && m_glBindBuffer && m_glBufferData && m_glMapBuffer &&
                      m_glUnmapBuffer;
    }
    const GLsizeiptrARB size = static_cast<GLsizeiptrARB>(nWidth) * nHeight * 4;
    if (m_bBuffered) {
        m_glGenBuffers(kFramesInFlight, m_buffers);
        for (GLuint buffer : m_buffers) {
            m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, buffer);
            m_glBufferData(GL_PIXEL_PACK_BUFFER_ARB, size, nullptr, GL_STREAM_READ_ARB);
        }
        m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
    } else {
        m_direct.resize(static_cast<size_t>(size));
    }
}

void CFrameReadback::Read()
{
    PackState saved{};
    glGetIntegerv(GL_PACK_ALIGNMENT, &saved.alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &saved.rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &saved.skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &saved.skipPixels);
    glGetIntegerv(GL_READ_BUFFER, &saved.readBuffer);
    const bool framebuffers = UtilGL::RenderContext::GetExtensions().GL_EXT_framebuffer_object != 0;
    if (framebuffers) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &saved.readFramebuffer);
        UtilGL::RenderContext::GetExtensions().glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    // The picture about to be shown: the back buffer, before the swap.
    glReadBuffer(GL_BACK);
    if (m_bBuffered) {
        m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, m_buffers[m_nNext]);
        glReadPixels(0, 0, m_nWidth, m_nHeight, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
        m_nNext = (m_nNext + 1) % kFramesInFlight;
    } else {
        glReadPixels(0, 0, m_nWidth, m_nHeight, GL_BGRA, GL_UNSIGNED_BYTE, m_direct.data());
    }
    ++m_nInFlight;
    glReadBuffer(static_cast<GLenum>(saved.readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, saved.alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, saved.rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, saved.skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, saved.skipPixels);
    if (framebuffers) {
        UtilGL::RenderContext::GetExtensions().glBindFramebufferEXT(GL_FRAMEBUFFER_EXT,
                                                                    static_cast<GLuint>(saved.readFramebuffer));
    }
}

void CFrameReadback::TakeOldest(uint8_t* pOut)
{
    if (m_nInFlight == 0) {
        return;
    }
    const size_t size = static_cast<size_t>(m_nWidth) * m_nHeight * 4;
    if (!m_bBuffered) {
        std::memcpy(pOut, m_direct.data(), size);
        --m_nInFlight;
        return;
    }
    const int oldest = (m_nNext - m_nInFlight + kFramesInFlight) % kFramesInFlight;
    m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, m_buffers[oldest]);
    if (const void* mapped = m_glMapBuffer(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB)) {
        std::memcpy(pOut, mapped, size);
        m_glUnmapBuffer(GL_PIXEL_PACK_BUFFER_ARB);
    }
    m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
    --m_nInFlight;
}

void CFrameReadback::Stop()
{
    if (m_bBuffered && m_glDeleteBuffers != nullptr) {
        m_glDeleteBuffers(kFramesInFlight, m_buffers);
    }
    for (GLuint& buffer : m_buffers) {
        buffer = 0;
    }
    m_nInFlight = 0;
    m_nNext = 0;
}
