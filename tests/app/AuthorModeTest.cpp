// The author mode on the test X server: a real CDemoApp run with its author mode, driven by
// the keys the window receives and by files edited while it plays. Pause holds the time; a
// jump moves the picture and the soundtrack (read back through the sound module's position)
// to the same time; demo.txt, a texture and a plugin edited during play are loaded again
// without a restart, and a broken edit keeps the last good production; the overlay shows in
// the picture and goes again with its key.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/AuthorMode.h"
#include "app/DemoApp.h"
#include "log/LogCapture.h"
#include "plugin/PluginManager.h"
#include "script/Effect.h"
#include "sound/SoundModule.h"
#include "texture/Texture.h"

#include <GL/gl.h>

namespace fs = std::filesystem;

namespace {

// A 2 x 2 24-bit BMP of one colour.
std::string MakeBmp(unsigned char r, unsigned char g, unsigned char b)
{
    std::string bmp = "BM";
    const auto put32 = [&bmp](uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto put16 = [&bmp](uint16_t v) {
        bmp.push_back(static_cast<char>(v & 0xFF));
        bmp.push_back(static_cast<char>(v >> 8));
    };
    put32(54 + 16);
    put32(0);
    put32(54);
    put32(40);
    put32(2);
    put32(2);
    put16(1);
    put16(24);
    put32(0);
    put32(16);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 2; ++x) {
            bmp.push_back(static_cast<char>(b));
            bmp.push_back(static_cast<char>(g));
            bmp.push_back(static_cast<char>(r));
        }
        bmp.append(2, '\0');  // rows are padded to four bytes
    }
    return bmp;
}

// Written as editors and linkers do: a new file renamed over the old, so that a library
// still mapped by the player is never changed in place.
void Replace(const fs::path& path, const std::string& bytes)
{
    const fs::path temporary = path.string() + ".new";
    std::ofstream(temporary, std::ios::binary) << bytes;
    fs::rename(temporary, path);
}

void ReplaceWithCopy(const fs::path& path, const fs::path& from)
{
    const fs::path temporary = path.string() + ".new";
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing);
    fs::rename(temporary, path);
}

// Records every frame's time and the soundtrack's position, and lets a test act after each
// frame (before the buffers are swapped).
class CDrivenApp : public CDemoApp {
public:
    void OnFrameBegin(float fTime, uint32_t uFrame) override
    {
        CDemoApp::OnFrameBegin(fTime, uFrame);
        times.push_back(fTime);
        float fMusic = -1.0f;
        musicAt.push_back(GetMusic() != nullptr && GetMusic()->GetPlayPos(&fMusic) ? fMusic : -1.0f);
    }
    void OnFrameEnd(float fTime, uint32_t uFrame) override
    {
        CDemoApp::OnFrameEnd(fTime, uFrame);
        if (onFrame && !onFrame(uFrame, fTime)) {
            RequestQuit();
        }
    }
    void Key(WPARAM key) { PostMessageA(GetHWND(), WM_KEYDOWN, key, 0); }

    // Returns false to end the run.
    std::function<bool(uint32_t, float)> onFrame;
    std::vector<float> times;
    std::vector<float> musicAt;
};

class AuthorMode : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test X server";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        GetAppSettings() = AppSettings();
        GetAppProcess() = AppProcess();
        m_previous = fs::current_path();
        m_folder = fs::temp_directory_path() / ("orb_author_" + std::to_string(getpid()) + "_" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "data");
        setenv("SDL_DISKAUDIOFILE", (m_folder / "audio.raw").c_str(), 1);
        fs::copy_file(fs::path(ORB_TEST_PLUGIN), m_folder / "demo_test_plugin.dll");
        fs::copy_file(fs::path(ORB_SAMPLE_DIR) / "orb_textures.dll", m_folder / "orb_textures.dll");
        fs::copy_file(fs::path(ORB_SAMPLE_DIR) / "sample.mod", m_folder / "music.mod");
        fs::current_path(m_folder);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override
    {
        fs::current_path(m_previous);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    static std::string Script(const std::string& strMusic, const std::string& strEffect = "fx")
    {
        return "#DemoSettings { #DemoLength = 60 #Window = (640, 480)" +
               (strMusic.empty() ? std::string() : " #MusicFile = \"" + strMusic + "\"") +
               " }\n"
               "#Resources {\n"
               "  #Resource #Name = \"tex\" #Class = \"Texture2D\" #File = \"data\\tex.bmp\"\n"
               "}\n"
               "#Effect #Name = \"" + strEffect + "\" #Class = \"TraceEffect\"\n"
               "{ #Begin = 0 #End = 1000 #Layer = 0\n"
               "  #Command <cue> #Time = 0.05\n"
               "  #Command <two> #Time = 2\n"
               "  #Command <twelve> #Time = 12 }\n";
    }

    // Plugins from the production's folder, the script, and a run with the author mode.
    bool Play(const std::string& strScript)
    {
        std::ofstream("demo.txt", std::ios::binary) << strScript;
        std::ofstream("data/tex.bmp", std::ios::binary) << MakeBmp(255, 0, 0);
        CPluginManager& plugins = CPluginManager::Instance();
        for (const char* szLibrary : {"demo_test_plugin.dll", "orb_textures.dll"}) {
            if (plugins.GetLibraries().count(szLibrary) == 0 && !plugins.LoadDll(szLibrary)) {
                return false;
            }
        }
        if (!m_app.LoadScript("demo.txt", "")) {
            return false;
        }
        const TextureLoadSettings settings{32, 3, true, false};
        CAuthorMode author(m_app, &settings);
        m_pAuthor = &author;
        m_app.SetAuthorMode(&author);
        const bool bRun = m_app.Run("", &settings);
        m_app.SetAuthorMode(nullptr);
        m_pAuthor = nullptr;
        return bRun;
    }

    fs::path m_previous;
    fs::path m_folder;
    LogCapture m_log;
    CDrivenApp m_app;
    CAuthorMode* m_pAuthor = nullptr;
};

struct SoundtrackCase {
    const char* szWhat;
    const char* szFile;
};

class AuthorModeSoundtrack : public AuthorMode, public testing::WithParamInterface<SoundtrackCase> {};

} // namespace

TEST_P(AuthorModeSoundtrack, PauseHoldsAndAJumpMovesPictureAndMusicToTheSameTime)
{
    const std::string strMusic = GetParam().szFile;
    if (strMusic == "music.wav") {
        // Twenty seconds of tone, generated here.
        std::string wav;
        std::ofstream out("music.wav", std::ios::binary);
        const uint32_t uSamples = 44100 * 20;
        const auto put32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        const auto put16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        put32(36 + uSamples * 2);
        out << "WAVEfmt ";
        put32(16);
        put16(1);
        put16(1);
        put32(44100);
        put32(88200);
        put16(2);
        put16(16);
        out << "data";
        put32(uSamples * 2);
        for (uint32_t i = 0; i < uSamples; ++i) {
            put16(static_cast<uint16_t>(static_cast<int16_t>(1000.0 * std::sin(i * 0.0627))));
        }
    }
    float fHeld = -1.0f;
    size_t nPausedFrom = 0;
    size_t nJumpedAt = 0;
    m_app.onFrame = [&](uint32_t uFrame, float fTime) {
        const size_t n = m_app.times.size();
        if (uFrame == 3) {
            m_app.Key(VK_SPACE);
        } else if (uFrame == 6) {
            fHeld = fTime;
            nPausedFrom = n;
        } else if (uFrame == 12) {
            m_app.Key(VK_RIGHT);
        } else if (uFrame == 14) {
            nJumpedAt = n;
            // Shift+Right: ten seconds on, asked of the mode as the window's key would.
            m_pAuthor->HandleKey(VK_RIGHT, true);
            m_app.Key(VK_SPACE);
        }
        return uFrame < 40;
    };
    ASSERT_TRUE(Play(Script(strMusic)));
    ASSERT_GE(m_app.times.size(), 40u);
    // Paused: the same time frame after frame, and the music held with the picture.
    for (size_t i = nPausedFrom; i < 13; ++i) {
        EXPECT_EQ(m_app.times[i], fHeld) << i;
        EXPECT_NEAR(m_app.musicAt[i], fHeld, 0.06) << i;
    }
    // One second on, still paused: picture and music there.
    EXPECT_FLOAT_EQ(m_app.times[nJumpedAt - 1], fHeld + 1.0f);
    EXPECT_NEAR(m_app.musicAt[nJumpedAt - 1], fHeld + 1.0f, 0.01);
    // Ten more, then playing on from there.
    const float fJumped = fHeld + 11.0f;
    EXPECT_NEAR(m_app.times[nJumpedAt + 2], fJumped, 0.2);
    EXPECT_GT(m_app.times.back(), m_app.times[nJumpedAt + 2]);
    EXPECT_NEAR(m_app.musicAt.back(), m_app.times.back(), 0.15);
    // The jump to 11 s is a seek frame: the commands before it ran again, in order.
    const std::string strLog = m_log.Text();
    const size_t nTwelve = strLog.rfind("@fx ExecuteCommand <two>");
    ASSERT_NE(nTwelve, std::string::npos);
    EXPECT_NE(strLog.rfind("@fx ExecuteCommand <cue>", nTwelve), std::string::npos);
    EXPECT_EQ(strLog.find("@fx ExecuteCommand <twelve>"), std::string::npos);
    EXPECT_EQ(CountOccurrences(strLog, "@fx OnEnter"), 1u);
    EXPECT_EQ(CountOccurrences(strLog, "SetPlayPos() not supported"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Soundtracks, AuthorModeSoundtrack,
                         testing::Values(SoundtrackCase{"tracker_module", "music.mod"},
                                         SoundtrackCase{"stream", "music.wav"}),
                         [](const testing::TestParamInfo<SoundtrackCase>& info) { return std::string(info.param.szWhat); });

TEST_F(AuthorMode, EditsDuringPlayAreLoadedAgainAndABrokenEditKeepsTheLastGood)
{
    // Each step makes an edit, then waits for what it must lead to.
    struct Step {
        std::function<void()> edit;
        std::function<bool()> done;
    };
    const auto logCount = [this](const char* szText) { return CountOccurrences(m_log.Text(), szText); };
    const auto effectName = [this] { return m_app.GetEffects().empty() ? std::string() : m_app.GetEffects()[0]->GetName(); };
    const auto error = [this] { return m_pAuthor->GetLastError(); };
    float fTimeAtEdit = 0.0f;
    std::vector<std::string> failures;
    const std::vector<Step> steps = {
        {[&] { Replace("demo.txt", Script("", "fy")); }, [&] { return effectName() == "fy"; }},
        {[&] { Replace("demo.txt", Script("", "fz").replace(0, 15, "#DemoSettings { {")); },
         [&] { return error().find("Parse error (#DemoSettings). Field { }") != std::string::npos; }},
        {[&] { Replace("data/tex.bmp", MakeBmp(0, 255, 0)); },
         [&] { return logCount("\nAuthor mode: reloading") >= 3 && error().empty(); }},
        {[&] { Replace("data/tex.bmp", "no picture"); },
         [&] { return error().find("the image data/tex.bmp cannot be read") != std::string::npos; }},
        {[&] { Replace("data/tex.bmp", MakeBmp(0, 0, 255)); }, [&] { return error().empty(); }},
        {[&] { ReplaceWithCopy("demo_test_plugin.dll", ORB_TEST_PLUGIN); },
         [&] { return logCount("\nInitializing demo_test_plugin.dll") >= 2 && effectName() == "fy"; }},
        {[&] { Replace("demo_test_plugin.dll", "no library"); },
         [&] { return error().find("plugin demo_test_plugin.dll does not load") != std::string::npos; }},
    };
    size_t nStep = 0;
    bool bEdited = false;
    auto started = std::chrono::steady_clock::now();
    m_app.onFrame = [&](uint32_t uFrame, float fTime) {
        if (uFrame < 3) {
            return true;
        }
        if (!bEdited) {
            fTimeAtEdit = fTime;
            steps[nStep].edit();
            bEdited = true;
            started = std::chrono::steady_clock::now();
            return true;
        }
        if (steps[nStep].done()) {
            // Played on at the same time: never back to the start.
            if (fTime + 0.05f < fTimeAtEdit) {
                failures.push_back("step " + std::to_string(nStep) + " went back to " + std::to_string(fTime));
            }
            bEdited = false;
            return ++nStep < steps.size();
        }
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(20)) {
            failures.push_back("step " + std::to_string(nStep) + " never happened; last error: " + error());
            return false;
        }
        return true;
    };
    ASSERT_TRUE(Play(Script("")));
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(nStep, steps.size());
    // The broken script put the last good one back: the effect is "fy", never "fz".
    EXPECT_EQ(m_log.Text().find("@fz"), std::string::npos);
    EXPECT_EQ(effectName(), "");  // freed at the end of the run
}

TEST_F(AuthorMode, TheOverlayShowsInThePictureAndGoesWithItsKey)
{
    std::vector<unsigned char> withOverlay(64 * 32 * 4);
    std::vector<unsigned char> without(64 * 32 * 4);
    m_app.onFrame = [&](uint32_t uFrame, float) {
        // The top-left corner of the frame just drawn, before the swap.
        const int nTop = m_app.GetHeight() - 32;
        if (uFrame == 5) {
            glReadPixels(0, nTop, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE, withOverlay.data());
            m_app.Key('O');
        } else if (uFrame == 10) {
            glReadPixels(0, nTop, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE, without.data());
        }
        return uFrame < 10;
    };
    ASSERT_TRUE(Play(Script("")));
    EXPECT_FALSE(m_pAuthor != nullptr);
    EXPECT_NE(withOverlay, without);
    // Without it, the effect's white quad covers the corner; with it, a dark band.
    EXPECT_EQ(without[0], 255);
    EXPECT_LT(withOverlay[0], 128);
}
