// AuthorMode.cpp: the author's keys, the moves of time and music, reloads and the overlay.
#include "app/AuthorMode.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "app/AppSettings.h"
#include "app/AuthorOverlay.h"
#include "app/DemoApp.h"
#include "io/InputMemory.h"
#include "io/OpenInput.h"
#include "log/Logger.h"
#include "plugin/PluginManager.h"
#include "script/Resource.h"
#include "sound/SoundModule.h"
#include "texture/Bitmap.h"

namespace {

// Both names are compared with the output of Comparable(), so they have to stay in lower case,
// with forward slashes and no leading "./".
constexpr const char* kScriptFile = "demo.txt";
constexpr const char* kArchiveFile = "demo.dat";

// The one author mode of the process, for the window's message hook and the error sink.
CAuthorMode* g_pAuthorMode = nullptr;

// The hook is a plain function without an object, so it finds the author mode through the global
// pointer. While that is null, messages pass without effect.
LRESULT AuthorMessageHook(HWND /*hwnd*/, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/)
{
    if (g_pAuthorMode != nullptr) {
        g_pAuthorMode->OnMessage(uMsg, wParam);
    }
    return 0;
}

// A Windows path as the watch lists it: forward slashes, lower case.
std::string Comparable(std::string strPath)
{
    // The slashes are turned first so that the loop below also strips a leading ".\":
    // ".\Data\A.PNG" becomes "data/a.png".
    std::replace(strPath.begin(), strPath.end(), '\\', '/');
    while (strPath.compare(0, 2, "./") == 0) {
        strPath.erase(0, 2);
    }
    for (char& c : strPath) {
        // The cast to unsigned char matters for non-ASCII letters: std::tolower is undefined for
        // negative values other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return strPath;
}

bool EndsWith(const std::string& strText, const char* szEnd)
{
    const std::string strEnd(szEnd);
    // The length test comes first; for a text shorter than the ending the subtraction would wrap
    // around.
    return strText.size() >= strEnd.size() && strText.compare(strText.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

// Expects the extension without its dot, in any letter case: "JPG" matches, ".jpg" does not.
bool IsImage(const std::string& strExtension)
{
    static const char* const kImages[] = {"bmp", "jpg", "jpeg", "png", "tga", "tif", "tiff"};
    const std::string strLower = Comparable(strExtension);
    return std::any_of(std::begin(kImages), std::end(kImages), [&](const char* szKind) { return strLower == szKind; });
}

} // namespace

// Sorts each changed path by the first test that fits: script, archive or soundtrack; then a
// library in the top folder; then any file in a subfolder. So "vars.dll" is a plugin but
// "data/vars.dll" is a data file, and a top-level "notes.txt" fits nothing and asks for no reload.
ReloadPlan PlanReload(const std::vector<std::string>& changed, const std::string& strMusicFile,
                      const std::vector<CResource*>& resources)
{
    ReloadPlan plan;
    for (const std::string& strChanged : changed) {
        const std::string strPath = Comparable(strChanged);
        if (strPath == kScriptFile || strPath == kArchiveFile ||
            (!strMusicFile.empty() && strPath == Comparable(strMusicFile))) {
            plan.bScript = true;
        } else if (strPath.find('/') == std::string::npos && EndsWith(strPath, ".dll")) {
            plan.plugins.push_back(strChanged);
        } else if (strPath.find('/') != std::string::npos) {
            plan.dataFiles.push_back(strChanged);
            for (CResource* pResource : resources) {
                // Several resources may name the same file and each is listed, but only once, even
                // when the same path occurs twice among the changes.
                if (Comparable(pResource->GetFile()) == strPath &&
                    std::find(plan.resources.begin(), plan.resources.end(), pResource) == plan.resources.end()) {
                    plan.resources.push_back(pResource);
                }
            }
        }
    }
    return plan;
}

// The initializer list takes the demo's present clock as the base of m_clock before the body
// installs m_clock in its place. The other way round, m_clock would be built on itself.
CAuthorMode::CAuthorMode(CDemoApp& demo, const TextureLoadSettings* pTextureSettings)
    : m_demo(demo), m_pTextureSettings(pTextureSettings), m_clock(*demo.GetClock())
{
    g_pAuthorMode = this;
    m_demo.SetClock(&m_clock);
    // Runtime errors reach the overlay; boxes stay boxes outside a reload.
    SetErrorSink(&CAuthorMode::CollectError, false);
}

CAuthorMode::~CAuthorMode()
{
    SetErrorSink(nullptr, false);
    // The demo must not keep a pointer to a member that is about to go, but a clock somebody else
    // has installed since is left alone.
    if (m_demo.GetClock() == &m_clock) {
        m_demo.SetClock(nullptr);
    }
    g_pAuthorMode = nullptr;
}

// Outside a reload, each new error replaces the one shown. During a reload the texts gather line
// by line in m_strCollected, and Reload() turns them into a single message at its end.
void CAuthorMode::CollectError(const char* szText)
{
    if (g_pAuthorMode == nullptr) {
        return;
    }
    if (!g_pAuthorMode->m_bReloading) {
        g_pAuthorMode->m_strLastError = szText;
        return;
    }
    std::string& strInto = g_pAuthorMode->m_strCollected;
    strInto += (strInto.empty() ? "" : "\n") + std::string(szText);
}

void CAuthorMode::OnWindowReady()
{
    m_demo.SetMessageHook(&AuthorMessageHook, true);
}

// Sets up what the frames and reloads rely on: the clock's end, the script text to fall back on,
// the folder watch, and a starting point for measuring the first frame.
void CAuthorMode::OnRunBegin()
{
    m_clock.SetEnd(m_demo.GetDemoLength());
    m_strGoodScript = ReadScriptText();
    m_bWatching = m_watch.Start(".");
    m_lastFrameEnd = std::chrono::steady_clock::now();
}

void CAuthorMode::OnFrameEnd(float fTime)
{
    const auto now = std::chrono::steady_clock::now();
    const double dMilliseconds = std::chrono::duration<double, std::milli>(now - m_lastFrameEnd).count();
    m_lastFrameEnd = now;
    // Smoothed, so that the figures can be read.
    m_dFrameMilliseconds = m_dFrameMilliseconds == 0.0 ? dMilliseconds : 0.9 * m_dFrameMilliseconds + 0.1 * dMilliseconds;
    // An average of 0 means no frame has been measured, so the first one counts in full. After
    // that a 20 ms frame following an average of 16 ms gives 0.9 * 16 + 0.1 * 20 = 16.4 ms, shown
    // as about 61 fps.
    m_dFramesPerSecond = m_dFrameMilliseconds > 0.0 ? 1000.0 / m_dFrameMilliseconds : 0.0;

    // The clock holds by itself at the end; the soundtrack is held with it.
    if (m_clock.IsPaused() && !m_bMusicHeld) {
        if (CSoundModule* pMusic = m_demo.GetMusic()) {
            pMusic->Pause();
        }
        // Set even without a soundtrack, so this block runs once per hold and not at every frame.
        m_bMusicHeld = true;
    }
    if (m_bOverlay) {
        DrawOverlay(m_demo, GetOverlayLines(fTime));
    }
    if (m_bWatching) {
        const std::vector<std::string> changed = m_watch.TakeChanges();
        if (!changed.empty()) {
            // Changes are added to those still waiting, as more than one frame may end before the
            // window handles the message. Posting it keeps the reload out of the frame that is
            // just ending.
            m_pendingChanges.insert(m_pendingChanges.end(), changed.begin(), changed.end());
            PostMessageA(m_demo.GetHWND(), kReloadMessage, 0, 0);
        }
    }
}

std::vector<std::string> CAuthorMode::GetOverlayLines(float fTime) const
{
    OverlayFacts facts;
    facts.dDemoTime = fTime;
    facts.dDemoLength = m_demo.GetDemoLength();
    facts.bPaused = m_clock.IsPaused();
    facts.dFrameMilliseconds = m_dFrameMilliseconds;
    facts.dFramesPerSecond = m_dFramesPerSecond;
    facts.layers = DescribeActiveLayers(m_demo.GetEffects(), m_demo.GetHiddenLayers(), fTime);
    facts.strLastError = m_strLastError;
    return OverlayLines(facts);
}

void CAuthorMode::OnMessage(UINT uMsg, WPARAM wParam)
{
    if (uMsg == WM_KEYDOWN) {
        HandleKey(wParam, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
    } else if (uMsg == kReloadMessage && !m_pendingChanges.empty()) {
        // The swap takes all waiting changes at once and empties the list, so further reload
        // messages already queued find nothing to do.
        std::vector<std::string> changed;
        changed.swap(m_pendingChanges);
        Reload(changed);
    }
}

bool CAuthorMode::HandleKey(WPARAM key, bool bShift)
{
    switch (key) {
    case VK_SPACE: TogglePause(); return true;
    case VK_LEFT: SeekBy(bShift ? -10.0 : -1.0); return true;
    case VK_RIGHT: SeekBy(bShift ? 10.0 : 1.0); return true;
    case VK_HOME: SeekTo(m_demo.GetDemoStart()); return true;
    case VK_END: SeekTo(m_demo.GetDemoLength()); return true;
    case VK_OEM_PERIOD: StepFrame(); return true;
    case 'O': m_bOverlay = !m_bOverlay; return true;
    default: return false;
    }
}

void CAuthorMode::TogglePause()
{
    if (!m_clock.IsPaused()) {
        m_clock.Pause();
        if (CSoundModule* pMusic = m_demo.GetMusic()) {
            pMusic->Pause();
        }
        m_bMusicHeld = true;
        return;
    }
    // Resuming at the end would have nothing left to play, so both clock and music stay held.
    if (m_clock.GetSeconds() >= m_clock.GetEnd()) {
        return;  // held at the end: a jump back comes first
    }
    // The music is positioned and played, then the clock starts at the same time.
    PositionMusic(m_clock.GetSeconds(), true);
    m_clock.Resume();
}

void CAuthorMode::PositionMusic(double dTime, bool bPlay)
{
    CSoundModule* pMusic = m_demo.GetMusic();
    // Recorded before the null test because OnFrameEnd() reads it whether or not there is a
    // soundtrack.
    m_bMusicHeld = !bPlay;
    if (pMusic == nullptr) {
        return;
    }
    if (!pMusic->SetPlayPos(static_cast<float>(dTime))) {
        // Past the soundtrack's end (or a soundtrack that cannot go there): silence.
        pMusic->Stop();
        return;
    }
    if (m_bMusicHeld) {
        pMusic->Pause();
    } else {
        pMusic->Play();
    }
}

void CAuthorMode::SeekTo(double dTime)
{
    const double dTarget = m_clock.Clamp(dTime);
    // A jump to the end holds there, as playing up to it does.
    if (dTarget >= m_clock.GetEnd() && !m_clock.IsPaused()) {
        m_clock.Pause();
    }
    // IsPaused() is asked after the possible pause above, so a jump to the end also holds the
    // music, and a jump made while paused leaves it held.
    PositionMusic(dTarget, !m_clock.IsPaused());
    m_clock.JumpTo(dTarget);
    m_demo.RequestSeekFrame();
}

// Moves a paused clock on by 1/60 s, for example from 2.000 to about 2.017, with the music placed
// there but held. Unlike SeekTo() it requests no seek frame.
void CAuthorMode::StepFrame()
{
    if (!m_clock.IsPaused()) {
        return;
    }
    // A step is an ordinary frame later: its commands run as time passes them.
    const double dTarget = m_clock.Clamp(m_clock.GetSeconds() + kFrameStep);
    PositionMusic(dTarget, false);
    m_clock.JumpTo(dTarget);
}

std::string CAuthorMode::ReadScriptText() const
{
    std::unique_ptr<CInput> pScript(OpenInput(kScriptFile, true, GetAppProcess().dataArchive));
    if (!pScript) {
        return std::string();
    }
    // A negative length or read count is taken as 0, since converting it to size_t would give a
    // huge size. The text is then cut to the bytes really read.
    std::string strText(static_cast<size_t>(std::max(pScript->GetLength(), 0)), '\0');
    const int nRead = strText.empty() ? 0 : pScript->ReadRawData(1, static_cast<int>(strText.size()), strText.data());
    strText.resize(static_cast<size_t>(std::max(nRead, 0)));
    return strText;
}

// Tries the changed files first, then reloads either everything or just the data, and goes back to
// the last good script if that fails. Errors are collected meanwhile, and at the end clock and
// music are set to the time at which the reload began.
void CAuthorMode::Reload(const std::vector<std::string>& changed)
{
    const ReloadPlan plan = PlanReload(changed, m_demo.GetMusicFile(), m_demo.GetResources());
    if (plan.Empty()) {
        return;
    }
    const double dTime = m_clock.GetSeconds();
    CLogger::Instance().Write("\nAuthor mode: reloading at %.3f s", dTime);
    m_strCollected.clear();
    m_bReloading = true;
    SetErrorSink(&CAuthorMode::CollectError, true);

    // The trial runs before anything is freed, so when it fails the running production is
    // untouched and needs no restoring.
    bool bReloaded = TryChangedData(plan);
    if (bReloaded) {
        bReloaded = plan.IsWhole()
                        ? ReloadWhole(plan)
                        : m_demo.ReloadData(plan.resources, GetAppProcess().dataArchive, m_pTextureSettings);
        if (!bReloaded) {
            // Restoring can report errors of its own into m_strCollected. The copy keeps the
            // message to the cause of the failed reload.
            const std::string strFailure = m_strCollected;
            RestoreLastGood();
            m_strCollected = strFailure;
        }
    }
    m_strLastError = bReloaded ? std::string() : "reload failed, the last good production plays on:\n" + m_strCollected;
    m_strCollected.clear();
    m_bReloading = false;
    SetErrorSink(&CAuthorMode::CollectError, false);

    // On at the same time, with the music where the picture is.
    m_clock.SetEnd(m_demo.GetDemoLength());
    if (CSoundModule* pMusic = m_demo.GetMusic()) {
        pMusic->SetVolume(100.0f);
    }
    // Clamped only after SetEnd() above, because the new script may be shorter: at 95 s in a demo
    // now 80 s long, the old time no longer exists.
    const double dTarget = m_clock.Clamp(dTime);
    PositionMusic(dTarget, !m_clock.IsPaused());
    m_clock.JumpTo(dTarget);
    m_demo.RequestSeekFrame();
}

bool CAuthorMode::TryChangedData(const ReloadPlan& plan)
{
    // What cannot be tried here (a script that does not parse, data an effect rejects) is
    // found by the reload itself, and the last good production is put back.
    bool bUsable = true;
    for (const std::string& strPlugin : plan.plugins) {
        std::string strReason;
        // A failure does not end the loops, so one attempt reports every plugin and image that is
        // unusable.
        if (!CPluginManager::CanLoadDll(strPlugin, &strReason)) {
            CollectError(("plugin " + strPlugin + " does not load: " + strReason).c_str());
            bUsable = false;
        }
    }
    for (const std::string& strFile : plan.dataFiles) {
        const std::string strExtension = GetExtension(strFile);
        if (!IsImage(strExtension)) {
            continue;
        }
        std::unique_ptr<CInput> pImage(OpenInput(strFile, false, GetAppProcess().dataArchive));
        CBitmap bitmap;
        // The image is decoded into a local bitmap just to see whether it reads; the real loading
        // comes later.
        if (!pImage || !bitmap.Load(pImage.get(), strExtension.c_str())) {
            CollectError(("the image " + strFile + " cannot be read").c_str());
            bUsable = false;
        }
    }
    return bUsable;
}

bool CAuthorMode::ReloadWhole(const ReloadPlan& plan)
{
    // The production is freed before any library is reloaded, as objects must not outlive the
    // plugin code they run.
    m_demo.FreeDemo();
    CPluginManager& plugins = CPluginManager::Instance();
    for (const std::string& strPlugin : plan.plugins) {
        // A plugin that fails here is reported but does not stop the reload; whether the script
        // and its data load decides the result.
        if (!plugins.ReloadDll(strPlugin, true) && plugins.GetSkipped().count(strPlugin) != 0) {
            CollectError(("plugin " + strPlugin + " does not load: " + plugins.GetSkipped().at(strPlugin)).c_str());
        }
    }
    if (!m_demo.LoadScript(kScriptFile, GetAppProcess().dataArchive) || !LoadDataAndSettings()) {
        return false;
    }
    // Stored only once script and data have both loaded, so after a failure RestoreLastGood()
    // still finds the earlier text.
    m_strGoodScript = ReadScriptText();
    return true;
}

// Parses the script from memory, since the file on disk may be the very one that failed. The data
// is not kept in memory and is loaded again.
bool CAuthorMode::RestoreLastGood()
{
    CInputMemory script;
    script.Open(m_strGoodScript.data(), static_cast<int>(m_strGoodScript.size()));
    return m_demo.LoadScriptFrom(script, kScriptFile) && LoadDataAndSettings();
}

// The second half of both a whole reload and a restore, run once a script is parsed: dialog
// choices, then data, then the order of the effects.
bool CAuthorMode::LoadDataAndSettings()
{
    m_demo.ApplyDialogChoices();
    if (!m_demo.LoadData(GetAppProcess().dataArchive, m_pTextureSettings)) {
        return false;
    }
    m_demo.SortEffects();
    return true;
}
