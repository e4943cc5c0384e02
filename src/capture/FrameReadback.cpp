// FrameReadback.cpp: the slots of pixel buffer objects.
#include "capture/FrameReadback.h"

#include "gl/RenderContext.h"

namespace {

template <typename F>
void Resolve(F& function, const char* szName)
{
    function = reinterpret_cast<F>(reinterpret_cast<void (*)()>(wglGetProcAddress(szName)));
}

// The pack state and bindings a read changes; whatever an effect left is put back.
class CSavedReadState {
public:
    CSavedReadState()
    {
        glGetIntegerv(GL_PACK_ALIGNMENT, &m_alignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &m_rowLength);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &m_skipRows);
        glGetIntegerv(GL_PACK_SKIP_PIXELS, &m_skipPixels);
        glGetIntegerv(GL_READ_BUFFER, &m_readBuffer);
        if (m_extensions.GL_EXT_framebuffer_object) {
            glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &m_framebuffer);
            m_extensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        // The picture about to be shown: the back buffer, before the swap.
        glReadBuffer(GL_BACK);
    }
    ~CSavedReadState()
    {
        glReadBuffer(static_cast<GLenum>(m_readBuffer));
        glPixelStorei(GL_PACK_ALIGNMENT, m_alignment);
        glPixelStorei(GL_PACK_ROW_LENGTH, m_rowLength);
        glPixelStorei(GL_PACK_SKIP_ROWS, m_skipRows);
        glPixelStorei(GL_PACK_SKIP_PIXELS, m_skipPixels);
        if (m_extensions.GL_EXT_framebuffer_object) {
            m_extensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(m_framebuffer));
        }
    }
    CSavedReadState(const CSavedReadState&) = delete;
    CSavedReadState& operator=(const CSavedReadState&) = delete;

private:
    const CGLExtensions& m_extensions = UtilGL::RenderContext::GetExtensions();
    GLint m_alignment = 4, m_rowLength = 0, m_skipRows = 0, m_skipPixels = 0, m_readBuffer = GL_BACK;
    GLint m_framebuffer = 0;
};

} // namespace

void CFrameReadback::Start(int nWidth, int nHeight, int nSlots)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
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
    const size_t size = static_cast<size_t>(nWidth) * nHeight * 4;
    m_slots.assign(static_cast<size_t>(nSlots), Slot{});
    for (Slot& slot : m_slots) {
        if (m_bBuffered) {
            m_glGenBuffers(1, &slot.buffer);
            m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, slot.buffer);
            m_glBufferData(GL_PIXEL_PACK_BUFFER_ARB, static_cast<GLsizeiptrARB>(size), nullptr, GL_STREAM_READ_ARB);
        } else {
            slot.memory.resize(size);
        }
    }
    if (m_bBuffered) {
        m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
    }
}

void CFrameReadback::Read(int nSlot)
{
    Slot& slot = m_slots[static_cast<size_t>(nSlot)];
    const CSavedReadState saved;
    if (m_bBuffered) {
        m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, slot.buffer);
        glReadPixels(0, 0, m_nWidth, m_nHeight, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
    } else {
        glReadPixels(0, 0, m_nWidth, m_nHeight, GL_BGRA, GL_UNSIGNED_BYTE, slot.memory.data());
    }
}

const uint8_t* CFrameReadback::Map(int nSlot)
{
    Slot& slot = m_slots[static_cast<size_t>(nSlot)];
    if (!m_bBuffered) {
        return slot.memory.data();
    }
    m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, slot.buffer);
    const void* mapped = m_glMapBuffer(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB);
    m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
    slot.mapped = mapped != nullptr;
    return static_cast<const uint8_t*>(mapped);
}

void CFrameReadback::Release(int nSlot)
{
    Slot& slot = m_slots[static_cast<size_t>(nSlot)];
    if (!slot.mapped) {
        return;
    }
    m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, slot.buffer);
    m_glUnmapBuffer(GL_PIXEL_PACK_BUFFER_ARB);
    m_glBindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
    slot.mapped = false;
}

void CFrameReadback::Stop()
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Release(static_cast<int>(i));
        if (m_slots[i].buffer != 0) {
            m_glDeleteBuffers(1, &m_slots[i].buffer);
        }
    }
    m_slots.clear();
}
