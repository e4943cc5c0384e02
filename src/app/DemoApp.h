// DemoApp.h: CDemoApp, the production's demo class.
//
// A CDemo with the production's hooks: before the window opens it checks the driver, decides
// on shadow mapping and its depth precision, shows the start-up dialog and applies the
// choices (always full screen, at the script's window size); while loading it shows the
// loading picture with a progress bar (a new frame only when the bar visibly moved and a
// sixtieth of a second passed); while running it traces every frame to the log.
// Given a capture, it shows no dialog and renders off screen at the capture's size, once
// through, handing every frame to the capture.
#pragma once

#include <cstdint>

#include "app/LoadingScreenPacer.h"
#include "demo/Demo.h"

class CCapture;

namespace UtilGL::Texturing {
class CTexture2D;
}

class CAuthorMode;

class CDemoApp : public CDemo {
public:
    CDemoApp() = default;
    ~CDemoApp() override;

    bool OnInit() override;
    void OnLoadBegin() override;
    void OnLoadEnd() override;
    void OnLoadProgress(float fPercent) override;
    void OnRunEnd() override;
    void OnFrameBegin(float fTime, uint32_t uFrame) override;
    void OnFrameEnd(float fTime, uint32_t uFrame) override;
    void OnEffectBegin(CEffect* pEffect) override;
    void OnRunBegin() override;

    // The dialog's choices applied to the demo: looping, aspect, window mode. Again after
    // the author mode loads the script anew.
    void ApplyDialogChoices();
    // The author mode this run serves (not owned), or null.
    void SetAuthorMode(CAuthorMode* pAuthorMode) { m_pAuthorMode = pAuthorMode; }

    const UtilGL::Texturing::CTexture2D* GetLoadingTexture() const { return m_pLoadingTexture; }
    // Not owned; it must outlive the run. Null plays as usual.
    void SetCapture(CCapture* pCapture) { m_pCapture = pCapture; }

private:
    void DropLoadingTexture();

    UtilGL::Texturing::CTexture2D* m_pLoadingTexture = nullptr; // only while loading
    CLoadingScreenPacer m_loadingPacer;
    CAuthorMode* m_pAuthorMode = nullptr;
    CCapture* m_pCapture = nullptr;
};
