// DemoApp.cpp: the driver checks and the dialog, the loading screen, the frame trace.
#include "app/DemoApp.h"

#include <GL/gl.h>

#include <memory>

#include "app/AppSettings.h"
#include "app/AuthorMode.h"
#include "app/CommandLine.h"
#include "app/DriverCheck.h"
#include "app/StartupDialog.h"
#include "capture/Capture.h"
#include "gl/RenderContext.h"
#include "io/OpenInput.h"
#include "log/Logger.h"
#include "platform/win32/Clock.h"
#include "script/Effect.h"
#include "texture/Rendering.h"
#include "texture/ShadowMapping.h"
#include "texture/Texture2D.h"
#include "texture/TextureLimits.h"
#include "texture/TextureRegistry.h"

namespace {

// Takes the demo from the driver checks through loading to the traced frames. OnInit settles the
// shadow settings first, then either adopts the capture's size or shows the dialog and applies its
// choices. OnLoadBegin resets the pacer and loads the picture that OnLoadProgress draws, and
// OnLoadEnd releases it. The frame hooks write the log and then pass control to the author mode
// and the capture, where these are set.
const char* const kLoadingPicture = "data\\textures\\loading\\loading.jpg";

// Blend codes of the state cache: source one, destination zero, i.e. no blending.
constexpr unsigned kBlendOne = 1;
constexpr unsigned kBlendZero = 0;
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// The progress bar's width per percent, as a fraction of the window.
constexpr float kBarWidthPerPercent = 0.003251953f;

// Ticks divided by ticks per second: a count of 25,000,000 at 10,000,000 per second gives 2.5. The
// starting point is arbitrary, so only the difference between two calls means anything, and that
// is all the pacer uses.
double NowSeconds()
{
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

// Covers a load that never reached OnLoadEnd; after a normal load the pointer is already null and
// nothing happens.
CDemoApp::~CDemoApp()
{
    DropLoadingTexture();
}

bool CDemoApp::OnInit()
{
    PIXELFORMATDESCRIPTOR descriptor{};
    const bool hasDescriptor = UtilGL::RenderContext::GetPixelFormatDescriptor(&descriptor);
    const CGLExtensions& extensions = UtilGL::RenderContext::GetExtensions();
    // A failed query is passed on as null, so it is reported like the other driver problems. Past
    // this point the descriptor is known to be filled, which the context's re-creation below
    // relies on.
    if (const char* problem = FindDriverProblem(hasDescriptor ? &descriptor : nullptr, extensions)) {
        ShowError("%s", problem);
        return false;
    }

    if (extensions.GL_EXT_texture_filter_anisotropic && UtilGL::Texturing::AnisotropyStallsTheRenderer()) {
        CLogger::Instance().Write("\nWARNING - Anisotropic filtering is off on the software renderer %s: it stalls there.",
                                  UtilGL::RenderContext::GetRenderer().c_str());
    }

    AppSettings& settings = GetAppSettings();
    // Settled before the dialog opens and before OnLoadBegin, which reads both shadow flags and
    // the depth bits to set up the shadow maps.
    if (HasShadowSupport(extensions)) {
        settings.depthMapBits = ChooseDepthMapBits(UtilGL::RenderContext::GetVendor(), GetAppProcess().commandLine);
    } else {
        settings.shadows = false;
        settings.shadowSupport = false;
    }

    if (m_pCapture != nullptr) {
        // No dialog and no display mode: the capture's size, its aspect in the dialog's
        // scale (1.5 times the ratio), once through.
        SetLoop(false);
        // A 1280 by 720 capture gives 1.5 * 1280 / 720, about 2.667. The cast to float keeps the
        // division from being cut to a whole number.
        SetAspect(1.5f * static_cast<float>(m_pCapture->GetWidth()) / static_cast<float>(m_pCapture->GetHeight()));
        SetWindowMode(m_pCapture->GetWidth(), m_pCapture->GetHeight(), false);
        return true;
    }

    // A dialog that cannot be created counts as "Run Demo" with the settings unchanged.
    if (ShowStartupDialog(GetAppProcess().instance) == 0) {
        return false;
    }

    // The sample count is part of the pixel format, which is fixed when a context is made. So the
    // count is set first, then the context is deleted and built again with the colour, depth and
    // stencil bits of the old one.
    if (settings.samples > 1) {
        UtilGL::RenderContext::SetMultisampling(settings.samples);
        UtilGL::RenderContext::Delete();
        if (!UtilGL::RenderContext::Create(descriptor.cColorBits, descriptor.cDepthBits, descriptor.cStencilBits)) {
            return false;
        }
    }

    ApplyDialogChoices();
    return true;
}

void CDemoApp::ApplyDialogChoices()
{
    const AppSettings& settings = GetAppSettings();
    SetLoop(settings.loop);
    SetAspect(settings.aspect);
    // The window keeps the size it already has; only the last argument, full screen, depends on
    // the options. It is false with -window or -author.
    SetWindowMode(GetWindowWidth(), GetWindowHeight(), !PlaysInWindow(GetAppProcess().options));
}

void CDemoApp::OnLoadBegin()
{
    // The pacer may still hold the last bar of an earlier load; without the reset, the first
    // report of this one could be skipped.
    m_loadingPacer.Reset();
    if (m_pAuthorMode != nullptr) {
        m_pAuthorMode->OnWindowReady();
    }
    std::unique_ptr<CInput> picture(OpenInput(kLoadingPicture, false, GetAppProcess().dataArchive));
    if (picture != nullptr) {
        // OnLoadBegin can find a texture left from a load that did not end; it is released before
        // the pointer is overwritten.
        DropLoadingTexture();
        m_pLoadingTexture = new UtilGL::Texturing::CTexture2D;
        const TextureLoadSettings loadSettings{32, 3, true, false};
        const std::string extension = GetExtension(kLoadingPicture);
        // A picture that does not decode leaves the plain white screen; not an error.
        m_pLoadingTexture->Load(picture.get(), kLoadingPicture, extension.c_str(), false, &loadSettings);
    }
    const AppSettings& settings = GetAppSettings();
    // Both flags must hold: shadows is the setting, shadowSupport is what the driver check found.
    if (settings.shadows && settings.shadowSupport) {
        InitShadowMapping(512, 512, 512, 512, 32, settings.depthMapBits);
    }
}

void CDemoApp::OnLoadProgress(float fPercent)
{
    // The width in pixels, for the pacer alone; the quad below takes the same width as a fraction
    // of the window. In a window 1024 pixels wide, 50 percent gives about 166.5 pixels and the
    // full bar about 333.
    const float fBarWidth = fPercent * kBarWidthPerPercent * static_cast<float>(GetWidth());
    if (!m_loadingPacer.ShouldDraw(fBarWidth, fPercent >= 100.0f, NowSeconds())) {
        return;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    UtilGL::Rendering::DrawCenteredQuad(m_pLoadingTexture, 0.5f, 0.5f, 1.0f, 1.0f, 0.0f, kWhite, kBlendOne,
                                        kBlendZero);
    UtilGL::Rendering::DrawQuad(nullptr, 0.3828125f, 0.546875f, fPercent * kBarWidthPerPercent, 0.00951041f, 0.0f, kWhite,
                                kBlendOne, kBlendZero);
    // Waits until the drawing is done, so that the time handed to the pacer below is that of a
    // finished frame.
    glFinish();
    SwapBuffers(GetHDC());
    // The clock is read again because the frame itself took time. With the time from the test
    // above, a slow frame would use up its own waiting period and the next report could draw at
    // once.
    m_loadingPacer.Drawn(fBarWidth, NowSeconds());
}

void CDemoApp::OnLoadEnd()
{
    DropLoadingTexture();
    CLogger::Instance().Write("\n\nTotal texture memory usage: %u bytes\n",
                              UtilGL::Texturing::GetTextureMemoryUsage());
}

void CDemoApp::OnFrameBegin(float fTime, uint32_t uFrame)
{
    CLogger::Instance().Write("\nFrame %u, time %f", static_cast<unsigned>(uFrame), static_cast<double>(fTime));
}

void CDemoApp::OnFrameEnd(float fTime, uint32_t /*uFrame*/)
{
    CLogger::Instance().Write("\nEndframe");
    if (m_pAuthorMode != nullptr) {
        m_pAuthorMode->OnFrameEnd(fTime);
    }
    if (m_pCapture != nullptr) {
        m_pCapture->OnFrameEnd(*this);
    }
}

void CDemoApp::OnRunBegin()
{
    if (m_pAuthorMode != nullptr) {
        m_pAuthorMode->OnRunBegin();
    }
}

void CDemoApp::OnRunEnd()
{
    if (m_pCapture != nullptr) {
        m_pCapture->OnRunEnd();
    }
}

void CDemoApp::OnEffectBegin(CEffect* pEffect)
{
    CLogger::Instance().Write("\n  -%s", pEffect->GetNameRef().c_str());
}

void CDemoApp::DropLoadingTexture()
{
    // The pointer is cleared after the delete, so OnLoadBegin, OnLoadEnd and the destructor may
    // call this in turn and only the first call that finds a texture frees it.
    if (m_pLoadingTexture != nullptr) {
        m_pLoadingTexture->Free();
        delete m_pLoadingTexture;
        m_pLoadingTexture = nullptr;
    }
}
