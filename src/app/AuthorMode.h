// AuthorMode.h: CAuthorMode, what the word "-author" adds to a run: pause, seek, frame
// steps, live reload and the overlay.
//
// It stands between the demo and its clock (CAuthorClock over the production's own clock),
// hears the demo window's keys through the window's message hook, and works between frames:
// a key or a reload is a window message, handled before the next frame is rendered. The
// keys:
//   Space         pause / resume            Left, Right   1 s back / forward
//   Shift+Left/Right  10 s                  Home, End     the demo's start / end
//   .             one frame on, while paused    O         overlay on / off
// A jump is real: the soundtrack is moved to the new time and the next frame is a seek
// frame (CDemo::RequestSeekFrame). When demo.txt, the data archive, the soundtrack, a plugin
// library or a data file changes on disk, the production is loaded again and goes on at the
// same time; a reload that fails puts the last good production back and shows the error in
// the overlay instead of a box.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/ProductionWatch.h"
#include "demo/AuthorClock.h"
#include "platform/win32/Win32Types.h"
#include "platform/win32/Window.h"

class CDemoApp;
class CResource;
struct TextureLoadSettings;

// What a set of changed files asks to load again.
struct ReloadPlan {
    bool bScript = false;                // demo.txt, demo.dat or the soundtrack: everything
    std::vector<std::string> plugins;    // libraries to unload and load (then everything)
    std::vector<CResource*> resources;   // resources whose file changed (then every effect)
    std::vector<std::string> dataFiles;  // the changed files those resources and effects read
    bool Empty() const { return !bScript && plugins.empty() && resources.empty() && dataFiles.empty(); }
    bool IsWhole() const { return bScript || !plugins.empty(); }
};

// Paths relative to the production's folder, with '/' (CProductionWatch); script names are
// Windows paths, compared without regard to case as the file layer opens them. A changed file
// in a subfolder that no resource names is taken as data an effect reads.
ReloadPlan PlanReload(const std::vector<std::string>& changed, const std::string& strMusicFile,
                      const std::vector<CResource*>& resources);

class CAuthorMode {
public:
    static constexpr double kFrameStep = 1.0 / 60.0;
    // Posted to the demo window to reload between frames.
    static constexpr UINT kReloadMessage = WM_APP + 19;

    CAuthorMode(CDemoApp& demo, const TextureLoadSettings* pTextureSettings);
    ~CAuthorMode();
    CAuthorMode(const CAuthorMode&) = delete;
    CAuthorMode& operator=(const CAuthorMode&) = delete;

    // From the demo's hooks: the window exists (loading begins), the run begins, a frame ends.
    void OnWindowReady();
    void OnRunBegin();
    void OnFrameEnd(float fTime);

    // The window's messages, before the demo's window procedure sees them.
    void OnMessage(UINT uMsg, WPARAM wParam);
    // True when the key was one of the author's.
    bool HandleKey(WPARAM key, bool bShift);

    void TogglePause();
    void SeekTo(double dTime);
    void SeekBy(double dSeconds) { SeekTo(m_clock.GetSeconds() + dSeconds); }
    void StepFrame();
    // Loads again what the changed files ask for (normally from the change watch).
    void Reload(const std::vector<std::string>& changed);

    CAuthorClock& GetClock() { return m_clock; }
    bool IsOverlayShown() const { return m_bOverlay; }
    void ShowOverlay(bool bShown) { m_bOverlay = bShown; }
    const std::string& GetLastError() const { return m_strLastError; }
    std::vector<std::string> GetOverlayLines(float fTime) const;

private:
    static void CollectError(const char* szText);
    // Positions the soundtrack at the time, then plays or holds it.
    void PositionMusic(double dTime, bool bPlay);
    bool ReloadWhole(const ReloadPlan& plan);
    bool RestoreLastGood();
    bool LoadDataAndSettings();
    bool TryChangedData(const ReloadPlan& plan);
    std::string ReadScriptText() const;

    CDemoApp& m_demo;
    const TextureLoadSettings* m_pTextureSettings;
    CAuthorClock m_clock;
    CProductionWatch m_watch;
    bool m_bWatching = false;
    std::vector<std::string> m_pendingChanges;
    std::string m_strGoodScript;  // the text of the last script that loaded whole
    bool m_bOverlay = true;
    std::string m_strLastError;
    bool m_bReloading = false;
    std::string m_strCollected;  // error texts of the reload under way
    bool m_bMusicHeld = false;   // the soundtrack was paused with the clock
    std::chrono::steady_clock::time_point m_lastFrameEnd;
    double m_dFrameMilliseconds = 0.0;
    double m_dFramesPerSecond = 0.0;
};
