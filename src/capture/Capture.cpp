// Capture.cpp: the capture session around the demo's run.
#include "capture/Capture.h"

#include <signal.h>

#include <atomic>
#include <filesystem>

#include "capture/CaptureTiming.h"
#include "capture/FrameReadback.h"
#include "demo/Demo.h"
#include "platform/audio/OfflineOutput.h"
#include "platform/win32/OffscreenSurfaces.h"
#include "platform/win32/Wgl.h"

#include <GL/gl.h>

namespace {

// Frames being read back or encoded, at most: the renderer waits beyond. Each holds a
// picture's worth of memory.
constexpr int kFramesInFlight = 9;

// Ctrl-C asks for the end; the frame in progress finishes and the files are completed. A
// second Ctrl-C ends the process as usual.
std::atomic<bool> g_bInterrupted{false};

// A signal handler may do very little, so it only sets the flag; OnFrameEnd looks at it once per
// frame.
void OnInterrupt(int)
{
    g_bInterrupted = true;
}

// The flag is cleared before the handler goes in, so an interrupt from an earlier capture does not
// end this one.
void CatchInterrupt()
{
    g_bInterrupted = false;
#ifdef _WIN32
    // The C runtime puts the default handler back as it delivers the signal.
    signal(SIGINT, OnInterrupt);
#else
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
#endif
}

// Leaves the flag as it is, because Finish still reads it for its message.
void ReleaseInterrupt()
{
    signal(SIGINT, SIG_DFL);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

CCapture::CCapture(const std::string& strPath, int nFps, int nQuality)
    : m_strPath(strPath), m_nFps(nFps), m_nQuality(nQuality), m_clock(nFps), m_progress(stderr)
{
}

// The thread exists only between a successful Open and Finish, so this completes the files of a
// capture that was never finished. There is nobody left to give the error to.
CCapture::~CCapture()
{
    std::string ignored;
    if (m_pThread != nullptr) {
        Finish(&ignored);
    }
}

bool CCapture::Prepare(std::string* pError)
{
    m_pFormat = FindCaptureFormat(m_strPath, pError);
    if (m_pFormat == nullptr || !CCaptureEncoder::IsAvailable(*m_pFormat, pError)) {
        return false;
    }
    if (!UseOffscreenSurfaces()) {
#ifdef _WIN32
        *pError = "no off-screen OpenGL: the Windows build does not capture";
#else
        *pError = "no off-screen OpenGL: EGL offers no pixel buffers on Mesa's surfaceless platform, nor on an X "
                  "display";
#endif
        return false;
    }
    // Switched last, so a Prepare that fails leaves the sound output as it was.
    audio::SetOfflineOutput(true);
    return true;
}

// Each step needs the one before: the thread is given the open encoder, and the readback is given
// the thread. Ctrl-C is caught last, so until then, and after a failure here, it ends the process
// as usual.
bool CCapture::Open(int nWidth, int nHeight, float fDemoStart, float fDemoLength, std::string* pError)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nTotalFrames = CountCaptureFrames(fDemoStart, fDemoLength, m_nFps);
    if (m_nTotalFrames == 0) {
        *pError = "nothing to capture: the demo ends where it starts (#DemoLength " + std::to_string(fDemoLength) +
                  ", start " + std::to_string(fDemoStart) + ")";
        return false;
    }
    if (!m_encoder.Open(*m_pFormat, m_strPath, nWidth, nHeight, m_nFps, m_nQuality, kSampleRate, pError)) {
        return false;
    }
    m_pThread = std::make_unique<CEncoderThread>(m_encoder, kFramesInFlight);
    m_pReadback = std::make_unique<CFrameReadback>(*m_pThread);
    CatchInterrupt();
    return true;
}

void CCapture::OnFrameEnd(CDemo& demo)
{
    // Elapsed time counts from the end of the first frame, so loading does not distort the
    // progress figures.
    if (!m_bStarted) {
        m_bStarted = true;
        m_firstFrame = std::chrono::steady_clock::now();
        m_pReadback->Start(m_nWidth, m_nHeight);
    }
    // The driver starts on the frame's pixels while the sound is mixed.
    glFlush();
    std::unique_ptr<CapturedFrame> frame = m_pThread->TakeFree();
    const int64_t frameNumber = m_clock.GetFrame();
    // Taken as the difference of two absolute positions, so rounding never adds up over the run.
    // At 60 fps a frame gets 735 samples; at 24 fps the exact 1837.5 cannot be met, so frames get
    // 1837 or 1838.
    const int64_t samples = FirstSampleOfFrame(frameNumber + 1, m_nFps, kSampleRate) -
                            FirstSampleOfFrame(frameNumber, m_nFps, kSampleRate);
    // Two interleaved channels: 735 samples take 1470 values.
    frame->samples.resize(2 * static_cast<size_t>(samples));
    // The sound from this frame's moment to the next one's, with what the frame just started.
    audio::RenderOfflineOutput(frame->samples.data(), static_cast<int>(samples));
    // The frame is given away here, so its sound has to be in it already.
    m_pReadback->Read(std::move(frame));

    ++m_nFramesDone;
    // Advanced only after the sound was measured from the old frame number; the next frame is then
    // drawn at the new time.
    m_clock.Advance();
    m_progress.Update(m_nFramesDone, m_nTotalFrames, SecondsSince(m_firstFrame));
    // An encoder failure also ends the run, instead of rendering the rest for nothing; Finish then
    // reports it.
    if (m_nFramesDone >= m_nTotalFrames || g_bInterrupted || !m_pThread->IsHealthy()) {
        demo.RequestQuit();
    }
}

void CCapture::OnRunEnd()
{
    if (m_pReadback != nullptr) {
        m_pReadback->Stop();
    }
}

// The readback stops first, so that its last frames reach the thread before the thread finishes.
// It is also destroyed first, because it was built on a reference to the thread.
bool CCapture::Finish(std::string* pError)
{
    OnRunEnd();
    ReleaseInterrupt();
    if (m_pThread == nullptr) {
        return true;
    }
    // Asked before the thread finishes, so a failure during the run is reported even when the
    // completion itself succeeds.
    const bool healthy = m_pThread->IsHealthy();
    bool finished = m_pThread->Finish(pError);
    m_pReadback.reset();
    m_pThread.reset();
    if (finished && !healthy) {
        *pError = "the encoder failed while writing; the file holds what was encoded before";
        finished = false;
    }
    const double elapsed = m_bStarted ? SecondsSince(m_firstFrame) : 0.0;
    m_progress.End(m_nFramesDone, m_nTotalFrames, elapsed);
    if (g_bInterrupted) {
        std::fprintf(stderr, "Interrupted: the capture ends after frame %lld.\n",
                     static_cast<long long>(m_nFramesDone));
    }
    std::fprintf(stderr, "Wrote %s: %s (%lld frames at %d fps, %dx%d, %s), %s\n", m_strPath.c_str(),
                 FormatDuration(static_cast<double>(m_nFramesDone) / m_nFps).c_str(),
                 static_cast<long long>(m_nFramesDone), m_nFps, m_nWidth, m_nHeight, m_pFormat->szKind,
                 FormatSize(WrittenBytes()).c_str());
    return finished;
}

// For a folder, adds up the regular files directly inside it, including ones that were there
// before the capture. A single file that cannot be measured counts as 0.
uint64_t CCapture::WrittenBytes() const
{
    std::error_code error;
    if (!std::filesystem::is_directory(m_strPath, error)) {
        const auto size = std::filesystem::file_size(m_strPath, error);
        return error ? 0 : size;
    }
    uint64_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_strPath, error)) {
        if (entry.is_regular_file(error)) {
            total += entry.file_size(error);
        }
    }
    return total;
}
