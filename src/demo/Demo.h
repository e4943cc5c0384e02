// Demo.h: CDemo, the demo runtime.
//
// A CDemo is the demo window (a CWindowGL) and everything the demo script describes: the
// settings, the soundtrack, the resources and the effects, all owned here. Its life:
//   LoadScript  reads "demo.txt": settings, resources and effects created through the
//               plugin manager and parsed, nothing loaded (DemoScriptLoader.cpp);
//   Run         render context, OnInit, window, LoadData (soundtrack, resources, effects'
//               data, with progress hooks), then the main loop on its clock (one that
//               follows the soundtrack as heard, the timer without one, unless SetClock
//               names another) until the demo length, Escape
//               or the close box; FreeDemo at the end (Demo.cpp, DemoLoading.cpp);
//   RenderFrame one frame at a demo time: active effects by layer, their timed commands,
//               enter/leave, prepare/draw/finish, the frame hooks (DemoFrame.cpp). The
//               active effects come from a copy of every effect's timing (CEffectTimeline),
//               brought up to date at the next frame after effects are added, moved or
//               reordered.
// A production class (CDemoApp) derives from it and fills in the virtual hooks; the order
// of the virtual operations below is fixed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/ActiveEffectLists.h"
#include "demo/DemoClock.h"
#include "demo/EffectTimeline.h"
#include "demo/SoundClock.h"
#include "gl/WindowGL.h"

class CEffect;
class CInput;
class CResource;
class CSoundModule;
struct TextureLoadSettings;

class CDemo : public CWindowGL {
public:
    CDemo();
    virtual ~CDemo();
    CDemo(const CDemo&) = delete;
    CDemo& operator=(const CDemo&) = delete;

    // Escape and the close box request the quit; a destroyed window posts the quit message;
    // a size change re-applies the viewport and the projection.
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // Hooks for the production class, in this virtual-table order.
    virtual bool OnInit() { return true; }
    virtual void OnLoadBegin() {}
    virtual void OnLoadEnd() {}
    virtual void OnLoadProgress(float fPercent);  // the default progress bar
    virtual void OnRunBegin() {}
    virtual void OnRunEnd() {}
    virtual void OnFrameBegin(float fTime, uint32_t uFrame) {}
    virtual void OnFrameEnd(float fTime, uint32_t uFrame) {}
    virtual void OnEffectBegin(CEffect* pEffect) {}
    virtual void OnEffectEnd(CEffect* pEffect) {}

    // Settings.
    bool ResetSettings();
    void SetLoop(bool bLoop) { m_bLoop = bLoop; }
    void SetWindowMode(int nWidth, int nHeight, bool bFullscreen);
    int GetWindowWidth() const { return m_nWindowWidth; }
    int GetWindowHeight() const { return m_nWindowHeight; }
    void RequestQuit() { m_bQuitRequested = true; }
    // The clock the main loop reads (not owned; it must outlive the run); null gives the
    // demo its own clock back.
    void SetClock(CDemoClock* pClock) { m_pClock = pClock != nullptr ? pClock : &m_soundClock; }
    CDemoClock* GetClock() const { return m_pClock; }
    // Where each pass starts, in place of the script's "#DemoStart" (a start time asked for
    // on the command line).
    void SetDemoStart(float fSeconds) { m_fDemoStart = fSeconds; }
    // The next frame is a jump: each effect active then runs its commands that lie before
    // the frame's time, in order, as a pass replayed from the start would have left it.
    void RequestSeekFrame() { m_bSeekFrame = true; }
    bool ApplyViewport();

    // The script: settings, hidden layers, resources and effects (DemoScriptLoader.cpp).
    bool LoadScript(const std::string& strScriptFile, const std::string& strArchive);
    // The same from a stream already open (a script in memory, tools); strScriptName
    // stands for the file in messages. The stream is read, not kept.
    bool LoadScriptFrom(CInput& script, const std::string& strScriptName);
    bool AddEffect(CEffect* pEffect);
    bool SortEffects();

    // The whole run; true after a complete, orderly run.
    bool Run(const std::string& strArchive, const TextureLoadSettings* pTextureSettings);

    // Loading and freeing (DemoLoading.cpp).
    bool LoadData(const std::string& strArchive, const TextureLoadSettings* pTextureSettings);
    bool FreeData();
    bool FreeDemo();
    // The files of the given resources changed: every effect's data is freed, those
    // resources are loaded again, then every effect's data; the rest stays loaded. A
    // failure is reported as LoadData reports it and leaves the data freed.
    bool ReloadData(const std::vector<CResource*>& changed, const std::string& strArchive,
                    const TextureLoadSettings* pTextureSettings);

    // One frame at demo time fTime (DemoFrame.cpp).
    bool RenderFrame(float fTime, bool bSwapBuffers);

    // Read access for production classes, tools and tests.
    const std::vector<CEffect*>& GetEffects() const { return m_vecEffects; }
    const std::vector<CResource*>& GetResources() const { return m_vecResources; }
    const std::vector<int>& GetHiddenLayers() const { return m_vecHiddenLayers; }
    const std::string& GetMusicFile() const { return m_strMusicFile; }
    CSoundModule* GetMusic() const { return m_pMusic; }
    float GetDemoStart() const { return m_fDemoStart; }
    float GetDemoLength() const { return m_fDemoLength; }
    bool IsFullscreen() const { return m_bFullscreen; }
    bool GetLoop() const { return m_bLoop; }
    bool IsQuitRequested() const { return m_bQuitRequested; }
    float GetLastFrameTime() const { return m_fLastFrameTime; }
    uint32_t GetFrameCount() const { return m_uFrameCount; }
    void GetViewport(float* pfCenterX, float* pfCenterY, float* pfWidth, float* pfHeight) const;

private:
    friend class CDemoScriptLoader;

    bool IsLayerHidden(int nLayer) const;
    void CollectActiveEffects(float fTime);
    void RunCommands(float fTime, float fLastTime);
    void RunCommandsOf(CEffect* pEffect, float fTime, float fLastTime);
    void RunCommandsBefore(float fTime);
    void ExecuteCommand(CEffect* pEffect, int nCommand);
    void NotifyEnterAndLeave(float fTime);
    void DrawActiveEffects(float fTime);
    void DeleteResources();
    // One effect's data, logged; a failure is shown and frees all data.
    bool LoadEffectData(CEffect* pEffect);

    CSoundModule* m_pMusic = nullptr;
    std::vector<CResource*> m_vecResources;
    std::string m_strMusicFile;
    std::vector<CEffect*> m_vecEffects;
    CEffectTimeline m_timeline;          // the effects' timing, rebuilt when stale
    CActiveEffectLists m_activeEffects;  // this frame's and the previous frame's
    std::vector<int> m_vecHiddenLayers;
    float m_fViewportCenterX = 0.5f;
    float m_fViewportCenterY = 0.5f;
    float m_fViewportWidth = 1.0f;
    float m_fViewportHeight = 1.0f;
    bool m_bViewportScissor = false;
    int m_nWindowWidth = 800;
    int m_nWindowHeight = 600;
    bool m_bFullscreen = true;
    float m_fLastFrameTime = 0.0f;
    float m_fDemoStart = 0.0f;
    float m_fDemoLength = 0.0f;
    bool m_bLoop = false;
    bool m_bQuitRequested = false;
    bool m_bSeekFrame = false;
    uint32_t m_uFrameCount = 0;
    CSoundClock m_soundClock;
    CDemoClock* m_pClock = &m_soundClock;
};
