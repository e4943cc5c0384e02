// FrameReadback.cpp: the reading thread, and the read on the render thread where there is none.
#include "capture/FrameReadback.h"

#include "gl/RenderContext.h"
#include "platform/win32/OffscreenSurfaces.h"
#include "platform/win32/Wgl.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Surfaces in the ring: the one drawn into, the one being read, one handed over.
constexpr int kSurfaces = 3;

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
        // An effect may have left a framebuffer object bound; binding 0 makes the read come from
        // the window's own buffers. The old binding is saved first for the destructor.
        if (m_extensions.GL_EXT_framebuffer_object) {
            glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &m_framebuffer);
            m_extensions.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        }
        // Rows are packed without gaps or skips, nWidth * 4 bytes each, which is the layout Read
        // sizes its buffer for.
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

void CFrameReadback::Start(int nWidth, int nHeight)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_bStarted = true;
    // If this returns false no thread starts, and Read does the whole job on its caller's thread.
    m_bOnThread = StartOffscreenPictures(kSurfaces);
    if (m_bOnThread) {
        // Started after the sizes are set, since the thread reads them without a lock.
        m_thread = std::thread(&CFrameReadback::ReadOnThread, this);
    }
}

void CFrameReadback::Read(std::unique_ptr<CapturedFrame> pFrame)
{
    // Four bytes per pixel: 1920 x 1080 needs 8,294,400. The cast comes first so that the product
    // is computed in size_t, not int. A frame that comes round again at the same size keeps its
    // memory.
    pFrame->picture.resize(static_cast<size_t>(m_nWidth) * m_nHeight * 4);
    if (!m_bOnThread) {
        const CSavedReadState saved;
        glReadPixels(0, 0, m_nWidth, m_nHeight, GL_BGRA, GL_UNSIGNED_BYTE, pFrame->picture.data());
        pFrame->read = true;
        m_encoder.Submit(std::move(pFrame));
        return;
    }
    // The picture is presented before its frame is queued, because the thread may start reading as
    // soon as Put returns the lock.
    PresentOffscreenPicture();
    m_handedOver.Put(std::move(pFrame));
}

void CFrameReadback::ReadOnThread()
{
    while (std::unique_ptr<CapturedFrame> frame = m_handedOver.Take()) {
        frame->read = ReadOffscreenPicture(m_nWidth, m_nHeight, frame->picture.data());
        // A frame whose read failed is submitted as well: the encoder's thread sees read == false
        // and marks the capture failed, and the frame still returns to the free set.
        m_encoder.Submit(std::move(frame));
    }
}

// Call this before CEncoderThread::Finish, since frames submitted after that go back unencoded. A
// second call, such as the destructor's, returns at once.
void CFrameReadback::Stop()
{
    if (!m_bStarted) {
        return;
    }
    m_bStarted = false;
    if (!m_bOnThread) {
        return;
    }
    m_handedOver.Close();
    // The join waits until every frame handed over has been read and submitted; only then can the
    // surfaces the thread reads from be stopped.
    m_thread.join();
    StopOffscreenPictures();
    m_bOnThread = false;
}
