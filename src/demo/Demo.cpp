// Demo.cpp: CDemo's settings, its window procedure and the main loop.
#include "demo/Demo.h"

#include <algorithm>

#include "demo/HeardSoundtrack.h"
#include "gl/RenderContext.h"
#include "plugin/PluginManager.h"
#include "script/Effect.h"
#include "sound/SoundModule.h"
#include "platform/win32/Window.h"

namespace {
constexpr const char* kWindowTitle = "Orbelune demo";
}

CDemo::CDemo()
{
    ResetSettings();
}

CDemo::~CDemo()
{
    FreeDemo();
}

// Also runs at the end of FreeDemo, and so at the start of LoadScript: values given to SetLoop,
// SetDemoStart or SetWindowMode last only when set after the script is read. The clock chosen with
// SetClock is kept.
bool CDemo::ResetSettings()
{
    // The music module is not deleted here: FreeData does that before.
    m_pMusic = nullptr;
    m_strMusicFile.clear();
    m_vecHiddenLayers.clear();
    m_fViewportCenterX = 0.5f;
    m_fViewportCenterY = 0.5f;
    m_fViewportWidth = 1.0f;
    m_fViewportHeight = 1.0f;
    m_bViewportScissor = false;
    m_nWindowWidth = 800;
    m_nWindowHeight = 600;
    m_bFullscreen = true;
    m_fLastFrameTime = 0.0f;
    m_fDemoStart = 0.0f;
    m_fDemoLength = 0.0f;
    m_bLoop = false;
    m_bQuitRequested = false;
    m_bSeekFrame = false;
    m_uFrameCount = 0;
    return true;
}

void CDemo::SetWindowMode(int nWidth, int nHeight, bool bFullscreen)
{
    m_nWindowWidth = nWidth;
    m_nWindowHeight = nHeight;
    m_bFullscreen = bFullscreen;
}

bool CDemo::ApplyViewport()
{
    return SetViewport(m_fViewportCenterX - m_fViewportWidth * 0.5f,
                       m_fViewportCenterY - m_fViewportHeight * 0.5f,
                       m_fViewportWidth, m_fViewportHeight, m_bViewportScissor);
}

void CDemo::GetViewport(float* pfCenterX, float* pfCenterY, float* pfWidth, float* pfHeight) const
{
    *pfCenterX = m_fViewportCenterX;
    *pfCenterY = m_fViewportCenterY;
    *pfWidth = m_fViewportWidth;
    *pfHeight = m_fViewportHeight;
}

// The demo owns an accepted effect from here on: FreeDemo deletes it through the plugin manager.
bool CDemo::AddEffect(CEffect* pEffect)
{
    if (pEffect == nullptr) {
        return false;
    }
    pEffect->SetDemo(this);
    m_vecEffects.push_back(pEffect);
    m_timeline.MarkMoved();
    return true;
}

bool CDemo::SortEffects()
{
    // Stable, so effects with equal begin times keep their relative order: begins 5, 2, 5 become
    // 2, then the first 5, then the second.
    std::stable_sort(m_vecEffects.begin(), m_vecEffects.end(), [](const CEffect* a, const CEffect* b) {
        return a->GetBeginTime() < b->GetBeginTime();
    });
    m_timeline.MarkMoved();
    // The frame lists know effects by their list positions, which just moved (also when a
    // command sorts during a frame).
    m_activeEffects.Reindex(m_vecEffects);
    return true;
}

LRESULT CDemo::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Only what the demo's window does differently; creation and destruction are the base's.
    switch (uMsg) {
    case WM_SIZE:
        // Size messages that come before Run makes this window the active one are passed over; Run
        // applies the viewport itself right after that.
        if (GetClassData()->activeWindow == this) {
            ApplyViewport();
            LoadResizeProjection();
        }
        return 1;
    case WM_CLOSE:
        // The window stays: the main loop ends and Run destroys it in order.
        m_bQuitRequested = true;
        return 1;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            m_bQuitRequested = true;
            return 1;
        }
        break;
    default:
        break;
    }
    return CWindowGL::WindowProc(hWnd, uMsg, wParam, lParam);
}

bool CDemo::Run(const std::string& strArchive, const TextureLoadSettings* pTextureSettings)
{
    if (!UtilGL::RenderContext::Create(32, 24, 8)) {
        return false;
    }
    // Runs before the window exists, so a production class can still change the window mode here.
    if (!OnInit()) {
        FreeDemo();
        UtilGL::RenderContext::Delete();
        return false;
    }
    if (Create(kWindowTitle, nullptr, m_nWindowWidth, m_nWindowHeight, m_bFullscreen, 0) == nullptr) {
        UtilGL::RenderContext::Delete();
        return false;
    }
    SetAsActiveWindow();
    ApplyViewport();
    CPluginManager::Instance().NotifyCreateRC();
    if (!LoadData(strArchive, pTextureSettings)) {
        Destroy();
        UtilGL::RenderContext::Delete();
        return false;
    }
    SortEffects();

    CHeardSoundtrack soundtrack(m_pMusic);
    m_soundClock.Follow(m_pMusic != nullptr ? &soundtrack : nullptr);
    OnRunBegin();
    do {
        if (m_pMusic != nullptr) {
            m_pMusic->SetPlayPos(m_fDemoStart);
            m_pMusic->SetVolume(100.0f);
            m_pMusic->Play();
        }
        m_pClock->Start(m_fDemoStart);
        // The frame's time is taken before its message is handled.
        float fTime = static_cast<float>(m_pClock->GetSeconds());
        // A frame exactly at the length is still drawn: with length 60, time 60.0 renders and
        // 60.01 ends the pass.
        while (fTime <= m_fDemoLength && !m_bQuitRequested) {
            MSG msg;
            // At most one message is handled per frame, so three waiting messages take three
            // frames. When a message requests the quit, this frame is still drawn before the loop
            // ends.
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            RenderFrame(fTime, true);
            fTime = static_cast<float>(m_pClock->GetSeconds());
        }
        if (m_pMusic != nullptr) {
            m_pMusic->Stop();
        }
        // m_fLastFrameTime is kept between passes. After a last frame at 59.9, the next pass's
        // first frame near 0 counts as a step back, and RunCommands takes its rewind branch.
        m_pClock->Stop();
    } while (m_bLoop && !m_bQuitRequested);
    // The local soundtrack wraps the music that FreeDemo deletes, so the clock has to let go of it
    // first.
    m_soundClock.Follow(nullptr);
    OnRunEnd();

    // Effects and resources are freed while the window and its render context still exist.
    FreeDemo();
    Destroy();
    UtilGL::RenderContext::Delete();
    return true;
}
