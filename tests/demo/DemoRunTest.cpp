// CDemo::Run end to end on the test X server: render context, full-screen window, a real
// plugin whose effects draw, a soundtrack on SDL's disk driver, the main loop until the demo
// length, Escape or the close box, and everything released afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DemoTestSupport.h"
#include "demo/Demo.h"
#include "gl/RenderContext.h"
#include "gl/WindowGL.h"
#include "plugin/PluginManager.h"
#include "platform/win32/x11/WindowRecord.h"
#include "platform/win32/x11/X11Connection.h"
#include "sound/SoundModule.h"
#include "sound/SoundSystem.h"
#include "TestSystem.h"

// After the stand-in's headers: GL's headers define APIENTRY only when it is not defined.
#include <GL/gl.h>
#include <X11/Xutil.h>

namespace {

// Reads the centre pixel of every frame before the buffers are swapped and can ask for
// the run to end at a given frame.
class CRunDemo : public CDemo {
public:
    void OnFrameBegin(float fTime, uint32_t uFrame) override
    {
        if (!m_times.empty() && fTime < m_times.back()) {
            ++m_nPasses;
        }
        m_times.push_back(fTime);
        m_frames.push_back(uFrame);
        float fMusicSeconds = -1.0f;
        if (m_musicAtFirstFrame < 0.0f && GetMusic() != nullptr && GetMusic()->GetPlayPos(&fMusicSeconds)) {
            m_musicAtFirstFrame = fMusicSeconds;
        }
        if (m_nPasses >= m_nQuitAfterPasses) {
            RequestQuit();
        }
    }
    void OnFrameEnd(float fTime, uint32_t uFrame) override
    {
        unsigned char pixel[4] = {0, 0, 0, 0};
        glReadPixels(GetWindowWidth() / 2, GetWindowHeight() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        m_centreRed.push_back(pixel[0]);
        if (uFrame == m_uPostAtFrame) {
            PostMessageA(GetHWND(), m_uPostMessage, m_postWParam, 0);
        }
    }

    // The default progress bar's last picture (100 percent) as the X server shows it, down
    // the window's middle column: white where bright, as runs of equal pixels.
    void OnLoadEnd() override
    {
        Display* pDisplay = orb::x11::GetDisplay();
        const orb::x11::WindowRecord* pWindow = orb::x11::FromHandle(GetHWND());
        if (pDisplay == nullptr || pWindow == nullptr) {
            return;
        }
        XSync(pDisplay, False);
        XImage* pImage = XGetImage(pDisplay, pWindow->xid, GetWidth() / 2, GetHeight() / 2 - 12, 1, 25, AllPlanes, ZPixmap);
        if (pImage == nullptr) {
            return;
        }
        for (int y = 0; y < 25; ++y) {
            const bool bWhite = ((XGetPixel(pImage, 0, y) >> 8) & 0xFF) > 127;
            if (m_barRuns.empty() || m_barRuns.back() != bWhite) {
                m_barRuns.push_back(bWhite);
            }
        }
        XDestroyImage(pImage);
    }

    std::vector<bool> m_barRuns;
    std::vector<float> m_times;
    std::vector<uint32_t> m_frames;
    float m_musicAtFirstFrame = -1.0f;  // the soundtrack's position at the first frame
    std::vector<int> m_centreRed;
    int m_nPasses = 1;
    int m_nQuitAfterPasses = 1000;
    uint32_t m_uPostAtFrame = 0xFFFFFFFF;
    UINT m_uPostMessage = WM_NULL;
    WPARAM m_postWParam = 0;
};

class DemoRun : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CPluginManager::Instance().LoadDll("demo_test_plugin.dll")); }

    void SetUp() override
    {
        SetTestEnvironment("SDL_AUDIODRIVER", "disk");
        SetTestEnvironment("SDL_DISKAUDIOFILE", m_folder.Path("audio.raw").c_str());
        // A run ends by destroying its window, which posts the quit message: drop what an
        // earlier run of this process left, or it would end this run's first pass at once.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
        m_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    }

    // strMusic empty: a one-second WAV stream.
    bool LoadScript(const std::string& strSettings, std::string strMusic = std::string())
    {
        if (strMusic.empty()) {
            strMusic = m_folder.Write("music.wav", MakeWav(1.0));
        }
        const std::string strScript =
            "#DemoSettings { " + strSettings + " #MusicFile = \"" + strMusic + "\" }\n"
            "#Hidden Layers { #Layer = 9 }\n"
            "#Resources {\n"
            "  #Resource #Name = \"r\" #Class = \"TraceResource\" #File = \"r.png\"\n"
            "}\n"
            "#Effect #Name = \"fx\" #Class = \"TraceEffect\"\n"
            "{ #Begin = 0 #End = 1000 #Layer = 0 #Command <cue> #Time = 0.05 }\n"
            "#Effect #Name = \"hidden\" #Class = \"TraceEffect\"\n"
            "{ #Begin = 0 #End = 1000 #Layer = 9 }\n";
        return m_demo.LoadScript(m_folder.Write("demo.txt", strScript), "");
    }

    // Window, display mode, audio device and render context are all given back.
    void ExpectEverythingReleased()
    {
        EXPECT_EQ(CWindowGL::GetClassData()->openWindows, 0);
        EXPECT_EQ(UtilGL::RenderContext::GetHGLRC(), nullptr);
        EXPECT_FALSE(CSoundSystem::Instance().IsInitialised());
        EXPECT_TRUE(CSoundSystem::Instance().GetModules().empty());
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), m_nScreenWidth);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), m_nScreenHeight);
        EXPECT_TRUE(m_demo.GetEffects().empty());
        EXPECT_TRUE(m_demo.GetResources().empty());
    }

    CScratchFolder m_folder;
    LogCapture m_log;
    CRunDemo m_demo;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
};

// The positions of texts in the log, in the order given; npos where one is missing or out
// of order.
std::vector<size_t> Sequence(const std::string& strLog, const std::vector<std::string>& texts)
{
    std::vector<size_t> positions;
    size_t from = 0;
    for (const std::string& strText : texts) {
        const size_t at = strLog.find(strText, from);
        positions.push_back(at);
        from = at == std::string::npos ? from : at + strText.size();
    }
    return positions;
}

TEST_F(DemoRun, PlaysToTheEndFullScreenAndReleasesEverything)
{
    ASSERT_TRUE(LoadScript("#DemoLength = 0.4 #Window = (800, 600) #Fullscreen = true"));
    ASSERT_TRUE(m_demo.Run("", nullptr));

    ASSERT_FALSE(m_demo.m_times.empty());
    EXPECT_EQ(m_demo.m_frames.front(), 0u);
    EXPECT_LE(m_demo.m_times.back(), 0.4f);
    // The effect's white quad covers the window.
    EXPECT_EQ(m_demo.m_centreRed.back(), 255);
    // The default loading screen: a white frame around a black well holding the full bar.
    EXPECT_EQ(m_demo.m_barRuns, (std::vector<bool>{false, true, false, true, false, true, false}));

    const std::string strLog = m_log.Text();
    const std::vector<std::string> expected = {
        "\nCreating OpenGL render context.",
        "\nCreating new CWindowGL window \"Orbelune demo\".",
        "\n    Fullscreen?  : Yes.",
        "\n@NotifyCreateRC",
        "\nSetting up music:",
        "\n  Initializing sound system",
        "\nLoading resources",
        "\n@r() Load",
        "\nLoading effects",
        "\n  Loading effect fx",
        "\n  Loading effect hidden",
        "\nDone",
        "\n@fx OnEnter 0.000",
        "\n@fx PrepareFrame",
        "\n@fx DoFrame",
        "\n@fx FinishFrame",
        "\n@fx ExecuteCommand <cue>",
        "\nFreeing effect fx.",
        "\nFreeing effect hidden.",
        "\n@r() Free false",
        "\nDeleting effect fx.",
        "\nDeleting effect hidden.",
        "\n@r() destroyed",
        "\n\nDestroying window Orbelune demo.",
        "\n  Exiting fullscreen mode.",
        "\n\nDeleting active render context.",
    };
    const std::vector<size_t> positions = Sequence(strLog, expected);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(positions[i], std::string::npos) << "missing or out of order: " << expected[i] << "\n" << strLog;
    }
    EXPECT_EQ(strLog.find("@hidden OnEnter"), std::string::npos);
    EXPECT_EQ(CountOccurrences(strLog, "@fx OnEnter"), 1u);
    ExpectEverythingReleased();
}

struct QuitCase {
    const char* what;
    UINT message;
    WPARAM wParam;
};

class DemoRunQuit : public DemoRun, public testing::WithParamInterface<QuitCase> {};

TEST_P(DemoRunQuit, EndsTheLoopingRunAfterTheFrame)
{
    ASSERT_TRUE(LoadScript("#DemoLength = 1000 #Window = (640, 480) #Fullscreen = false"));
    m_demo.SetLoop(true);
    m_demo.m_uPostAtFrame = 3;
    m_demo.m_uPostMessage = GetParam().message;
    m_demo.m_postWParam = GetParam().wParam;
    ASSERT_TRUE(m_demo.Run("", nullptr));
    // The message is handled before frame 4 is rendered; frame 4 is the last.
    EXPECT_EQ(m_demo.m_frames.back(), 4u) << GetParam().what;
    ExpectEverythingReleased();
}

INSTANTIATE_TEST_SUITE_P(Messages, DemoRunQuit, testing::Values(QuitCase{"Escape", WM_KEYDOWN, VK_ESCAPE},
                                                                QuitCase{"close box", WM_CLOSE, 0}),
                         CaseName<testing::TestParamInfo<QuitCase>>);

TEST_F(DemoRun, LoopingStartsAgainAtTheDemoStartAndFramesCountOn)
{
    ASSERT_TRUE(LoadScript("#DemoStart = 0.1 #DemoLength = 0.25 #Window = (640, 480) #Fullscreen = false"));
    m_demo.SetLoop(true);
    m_demo.m_nQuitAfterPasses = 2;
    ASSERT_TRUE(m_demo.Run("", nullptr));
    ASSERT_GE(m_demo.m_nPasses, 2);
    EXPECT_GE(m_demo.m_times.front(), 0.1f);
    for (size_t i = 1; i < m_demo.m_frames.size(); ++i) {
        EXPECT_EQ(m_demo.m_frames[i], m_demo.m_frames[i - 1] + 1);
    }
    // Active at the end of the first pass and at the start of the second: entered once.
    const std::string strLog = m_log.Text();
    EXPECT_EQ(CountOccurrences(strLog, "@fx OnEnter"), 1u);
    EXPECT_EQ(CountOccurrences(strLog, "@fx OnLeave"), 0u);
    ExpectEverythingReleased();
}

class DemoRunFromAStart : public DemoRun, public testing::WithParamInterface<float> {};

// The music module seeks by time, so that the music is where the picture is (it once
// played from 0 while the picture began at the start).
TEST_P(DemoRunFromAStart, TrackerSoundtrackStartsAtTheDemoStartWithThePicture)
{
    const float fStart = GetParam();
    const std::string strModule = m_folder.Path("music.mod");
    ASSERT_EQ(std::system((std::string(ORB_GEN_MODULE) + " " + strModule).c_str()), 0);
    ASSERT_TRUE(LoadScript("#DemoStart = " + std::to_string(fStart) + " #DemoLength = " + std::to_string(fStart + 0.1f) +
                               " #Window = (640, 480) #Fullscreen = false",
                           strModule));
    ASSERT_TRUE(m_demo.Run("", nullptr));
    ASSERT_FALSE(m_demo.m_times.empty());
    EXPECT_GE(m_demo.m_times.front(), fStart);
    EXPECT_EQ(m_log.Count("\nWARNING - CSoundModule::SetPlayPos() not supported."), 0u);
    // The music was moved to the demo start, not played from 0.
    EXPECT_GE(m_demo.m_musicAtFirstFrame, fStart);
    EXPECT_LT(m_demo.m_musicAtFirstFrame, fStart + 0.1f);
    ExpectEverythingReleased();
}

INSTANTIATE_TEST_SUITE_P(Starts, DemoRunFromAStart, testing::Values(0.2f, 10.0f),
                         [](const testing::TestParamInfo<float>& info) {
                             return "at_" + std::to_string(static_cast<int>(info.param * 10)) + "_tenths";
                         });

TEST_F(DemoRun, ZeroLengthStillOpensLoadsAndFrees)
{
    ASSERT_TRUE(LoadScript("#Window = (640, 480) #Fullscreen = false"));
    ASSERT_TRUE(m_demo.Run("", nullptr));
    const std::string strLog = m_log.Text();
    EXPECT_NE(strLog.find("@fx LoadData"), std::string::npos);
    EXPECT_NE(strLog.find("\nDeleting effect fx."), std::string::npos);
    ExpectEverythingReleased();
}

class CRefusingDemo : public CDemo {
public:
    bool OnInit() override { return false; }
};

TEST_F(DemoRun, RefusedInitFreesTheDemoAndOpensNoWindow)
{
    CRefusingDemo demo;
    ASSERT_TRUE(demo.LoadScript(m_folder.Write("demo.txt", "#DemoSettings { } #Resources { }\n"
                                                           "#Effect #Name = \"fx\" #Class = \"TraceEffect\" "
                                                           "{ #Begin = 0 #End = 1 #Layer = 0 }\n"),
                                ""));
    EXPECT_FALSE(demo.Run("", nullptr));
    EXPECT_TRUE(demo.GetEffects().empty());
    EXPECT_EQ(m_log.Text().find("Creating new CWindowGL window"), std::string::npos);
    EXPECT_EQ(UtilGL::RenderContext::GetHGLRC(), nullptr);
}

TEST_F(DemoRun, FailedLoadClosesTheWindowAndKeepsTheObjects)
{
    ASSERT_TRUE(m_demo.LoadScript(m_folder.Write("demo.txt", "#DemoSettings { #DemoLength = 5 #Fullscreen = false }\n"
                                                             "#Resources { #Resource #Name = \"r\" "
                                                             "#Class = \"FailingResource\" #File = \"bad.png\" }\n"),
                                  ""));
    EXPECT_FALSE(m_demo.Run("", nullptr));
    EXPECT_NE(m_log.Text().find("\nERROR - Error loading resource bad.png"), std::string::npos);
    EXPECT_TRUE(m_demo.m_times.empty());
    EXPECT_EQ(m_demo.GetResources().size(), 1u);
    EXPECT_EQ(CWindowGL::GetClassData()->openWindows, 0);
    EXPECT_EQ(UtilGL::RenderContext::GetHGLRC(), nullptr);
    EXPECT_FALSE(CSoundSystem::Instance().IsInitialised());
}

struct WindowMessageCase {
    const char* what;
    UINT message;
    WPARAM wParam;
    LRESULT result;
    bool quitRequested;
};

class DemoWindowProc : public testing::TestWithParam<WindowMessageCase> {};

TEST_P(DemoWindowProc, AnswersAsTheDemo)
{
    const WindowMessageCase& c = GetParam();
    CDemo demo;
    EXPECT_EQ(demo.WindowProc(nullptr, c.message, c.wParam, 0), c.result) << c.what;
    EXPECT_EQ(demo.IsQuitRequested(), c.quitRequested) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Messages, DemoWindowProc, testing::Values(
    WindowMessageCase{"creation", WM_CREATE, 0, 0, false},
    WindowMessageCase{"close box requests the quit", WM_CLOSE, 0, 1, true},
    WindowMessageCase{"Escape requests the quit", WM_KEYDOWN, VK_ESCAPE, 1, true},
    WindowMessageCase{"other keys go to the default procedure", WM_KEYDOWN, VK_SPACE, 0, false},
    WindowMessageCase{"size change of a window that is not active", WM_SIZE, 0, 1, false}),
    CaseName<testing::TestParamInfo<WindowMessageCase>>);

TEST(DemoWindowProcDestroy, PostsTheQuitMessageWithoutRequestingTheQuit)
{
    CDemo demo;
    EXPECT_EQ(demo.WindowProc(nullptr, WM_DESTROY, 0, 0), 1);
    EXPECT_FALSE(demo.IsQuitRequested());
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

}  // namespace
