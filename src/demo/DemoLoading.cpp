// DemoLoading.cpp: loading the demo's data and freeing it again.
//
// LoadData runs once the window is current: soundtrack, then resources, then each effect's
// own data, reporting progress after each step. It stops at the first failure, shows one
// message and frees everything it loaded (FreeData), so no data and no audio device stay.
#include "demo/Demo.h"

#include <GL/gl.h>

#include "io/InputFile.h"
#include "io/OpenInput.h"
#include "log/Logger.h"
#include "platform/win32/Wgl.h"
#include "plugin/PluginManager.h"
#include "script/Effect.h"
#include "script/Resource.h"
#include "sound/SoundModule.h"
#include "sound/SoundSystem.h"
#include "texture/Rendering.h"

bool CDemo::LoadData(const std::string& strArchive, const TextureLoadSettings* pTextureSettings)
{
    CLogger& log = CLogger::Instance();
    OnLoadBegin();
    OnLoadProgress(0.0f);

    // Each effect, each resource and the soundtrack, if there is one, counts as one step. With
    // music, 2 resources and 3 effects the total is 6, and the progress goes 16.7, 33.3, 50 and so
    // on.
    int nTotal = static_cast<int>(m_vecEffects.size() + m_vecResources.size());
    int nDone = 0;

    if (!m_strMusicFile.empty()) {
        ++nTotal;
        log.Write("\nSetting up music:");
        log.Write("\n  Loading music file %s", m_strMusicFile.c_str());
        // The soundtrack is always a plain file: the data archive is not consulted.
        CInputFile musicFile;
        // Opened before the sound system starts, so a missing file fails without touching the
        // audio device.
        if (!musicFile.Open(m_strMusicFile, false)) {
            ShowError("Error opening music file %s", m_strMusicFile.c_str());
            FreeData();
            return false;
        }
        log.Write("\n  Initializing sound system");
        CSoundSystem& sound = CSoundSystem::Instance();
        if (!sound.Init(GetHWND())) {
            ShowError("Error initializing sound system");
            FreeData();
            return false;
        }
        log.Write("\n  Setting Volume");
        sound.SetVolume(100.0f);
        log.Write("\n  Loading soundtrack");
        // musicFile is destroyed at the end of this block, so the returned module must not read
        // from it later. The demo owns the module, and FreeData deletes it.
        m_pMusic = sound.LoadSound(&musicFile, GetExtension(m_strMusicFile));
        if (m_pMusic == nullptr) {
            ShowError("Error loading sound %s into sound system", m_strMusicFile.c_str());
            FreeData();
            return false;
        }
        nDone = 1;
        OnLoadProgress(100.0f / static_cast<float>(nTotal));
    }

    log.Write("\nLoading resources");
    // Resources come before effects because each effect's LoadData is handed the resource list.
    for (CResource* pResource : m_vecResources) {
        if (!pResource->Load(strArchive, pTextureSettings)) {
            ShowError("Error loading resource %s\n%s", pResource->GetFile().c_str(), LogDetailsHint());
            FreeData();
            return false;
        }
        ++nDone;
        OnLoadProgress(static_cast<float>(nDone) * 100.0f / static_cast<float>(nTotal));
    }

    log.Write("\nLoading effects");
    for (CEffect* pEffect : m_vecEffects) {
        if (!LoadEffectData(pEffect)) {
            return false;
        }
        ++nDone;
        OnLoadProgress(static_cast<float>(nDone) * 100.0f / static_cast<float>(nTotal));
    }

    log.Write("\nDone");
    OnLoadProgress(100.0f);
    OnLoadEnd();
    // Waits until OpenGL has carried out the commands given so far, so work queued while loading
    // does not delay the first frame.
    glFinish();
    return true;
}

// Unloads the data but keeps the effect and resource objects in their lists. A failed load calls
// it at whatever step it stopped, so Free also reaches objects that were never loaded and must
// accept that.
bool CDemo::FreeData()
{
    CLogger& log = CLogger::Instance();
    delete m_pMusic;
    m_pMusic = nullptr;
    CSoundSystem::Instance().Free();
    for (CEffect* pEffect : m_vecEffects) {
        if (pEffect != nullptr) {
            log.Write("\nFreeing effect %s.", pEffect->GetName().c_str());
            pEffect->Free();
            log.Write(" Done");
        }
    }
    log.Write("\n");
    for (CResource* pResource : m_vecResources) {
        pResource->Free(false);
    }
    // The previous frame's entries hold effect pointers: without this the next frame could call
    // OnLeave on effects whose data is gone, or on objects FreeDemo has deleted.
    m_activeEffects.ClearPrevious();
    m_timeline.MarkMoved();
    return true;
}

// The pointers in changed should come from m_vecResources, since effects are handed only that
// list. On success the soundtrack is left as it was, and the load hooks are not called.
bool CDemo::ReloadData(const std::vector<CResource*>& changed, const std::string& strArchive,
                       const TextureLoadSettings* pTextureSettings)
{
    CLogger& log = CLogger::Instance();
    // Effects first: one that holds a texture of the same name would keep the old picture.
    for (CEffect* pEffect : m_vecEffects) {
        log.Write("\nFreeing effect %s.", pEffect->GetName().c_str());
        pEffect->Free();
        log.Write(" Done");
    }
    m_activeEffects.ClearPrevious();
    m_timeline.MarkMoved();
    for (CResource* pResource : changed) {
        pResource->Free(false);
        if (!pResource->Load(strArchive, pTextureSettings)) {
            ShowError("Error loading resource %s\n%s", pResource->GetFile().c_str(), LogDetailsHint());
            FreeData();
            return false;
        }
    }
    for (CEffect* pEffect : m_vecEffects) {
        if (!LoadEffectData(pEffect)) {
            return false;
        }
    }
    return true;
}

// On false FreeData has already run, so the caller must stop its loop at once rather than load
// more.
bool CDemo::LoadEffectData(CEffect* pEffect)
{
    CLogger& log = CLogger::Instance();
    log.Write("\n  Loading effect %s", pEffect->GetName().c_str());
    log.Indent(2);
    // The result is kept until the indent is undone, so a failure leaves the log's indentation as
    // it was.
    const bool bLoaded = pEffect->LoadData(m_vecResources);
    log.Unindent(2);
    if (!bLoaded) {
        ShowError("Error loading effect %s's data\n%s", pEffect->GetName().c_str(), LogDetailsHint());
        FreeData();
    }
    return bLoaded;
}

// Data is freed first, while the objects that release it still exist; then the objects go, and the
// settings last. A second call finds empty lists, so the destructor may follow a complete Run.
bool CDemo::FreeDemo()
{
    CLogger& log = CLogger::Instance();
    const bool bFreed = FreeData();
    for (CEffect* pEffect : m_vecEffects) {
        if (pEffect != nullptr) {
            log.Write("\nDeleting effect %s.", pEffect->GetName().c_str());
            CPluginManager::Instance().DeletePlugin(pEffect);
            log.Write(" Done");
        }
    }
    m_strMusicFile.clear();
    m_vecEffects.clear();
    DeleteResources();
    ResetSettings();
    return bFreed;
}

void CDemo::DeleteResources()
{
    for (CResource* pResource : m_vecResources) {
        delete pResource;
    }
    m_vecResources.clear();
}

void CDemo::OnLoadProgress(float fPercent)
{
    const float fWidth = static_cast<float>(GetWidth());
    const float fHeight = static_cast<float>(GetHeight());
    if (fWidth <= 0.0f || fHeight <= 0.0f) {
        return;  // no window to draw on
    }
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Blend codes: source one, destination zero, i.e. no blending.
    constexpr unsigned kOne = 1;
    constexpr unsigned kZero = 0;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Sizes are pixels divided by the window size. The white quad of 254 by 14 with the black one
    // of 250 by 10 on top leaves a 2 pixel border.
    UtilGL::Rendering::DrawCenteredQuad(nullptr, 0.5f, 0.5f, (250.0f + 4.0f) / fWidth,
                                        (10.0f + 4.0f) / fHeight, 0.0f, kWhite, kOne, kZero);
    UtilGL::Rendering::DrawCenteredQuad(nullptr, 0.5f, 0.5f, 250.0f / fWidth, 10.0f / fHeight, 0.0f,
                                        kBlack, kOne, kZero);
    // The fill grows from a fixed left edge, and its full size of 246 by 6 leaves a 2 pixel gap.
    // At width 800 the edge is 0.5 - 246 / 1600 = 0.34625, pixel 277, and 50 percent gives a width
    // of 0.15375, or 123 pixels.
    UtilGL::Rendering::DrawQuad(nullptr, 0.5f - 246.0f / (2.0f * fWidth), 0.5f - 6.0f / (2.0f * fHeight),
                                246.0f / fWidth * fPercent * 0.01f, 6.0f / fHeight, 0.0f, kWhite, kOne,
                                kZero);
    SwapBuffers(GetHDC());
}
