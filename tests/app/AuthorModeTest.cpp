// The author mode on the test X server: a real CDemoApp run with its author mode, driven by
// the keys the window receives and by files edited while it plays. Pause holds the time; a
// jump moves the picture and the soundtrack (read back through the sound module's position)
// to the same time; demo.txt, a texture and a plugin edited during play are loaded again
// without a restart, and a broken edit keeps the last good production; the overlay shows in
// the picture and goes again with its key.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/AuthorMode.h"
#include "app/DemoApp.h"
#include "log/LogCapture.h"
#include "platform/audio/SoundFiles.h"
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
    bool Play(const std::string& strScript) { return Play(m_app, strScript); }
    bool Play(CDrivenApp& app, const std::string& strScript)
    {
        std::ofstream("demo.txt", std::ios::binary) << strScript;
        std::ofstream("data/tex.bmp", std::ios::binary) << MakeBmp(255, 0, 0);
        CPluginManager& plugins = CPluginManager::Instance();
        for (const char* szLibrary : {"demo_test_plugin.dll", "orb_textures.dll"}) {
            if (plugins.GetLibraries().count(szLibrary) == 0 && !plugins.LoadDll(szLibrary)) {
                return false;
            }
        }
        if (!app.LoadScript("demo.txt", "")) {
            return false;
        }
        const TextureLoadSettings settings{32, 3, true, false};
        CAuthorMode author(app, &settings);
        m_pAuthor = &author;
        app.SetAuthorMode(&author);
        const bool bRun = app.Run("", &settings);
        app.SetAuthorMode(nullptr);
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
    if (strMusic == "music.mid") {
        if (!soundfiles::HaveSoundfont()) {
            GTEST_SKIP() << "no General MIDI soundfont installed (fluid-soundfont-gm)";
        }
        // A note every second for half a minute.
        const soundfiles::Bytes midi = soundfiles::MidiNoteTrain(30, 0);
        std::ofstream("music.mid", std::ios::binary).write(reinterpret_cast<const char*>(midi.data()),
                                                            static_cast<std::streamsize>(midi.size()));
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
                                         SoundtrackCase{"stream", "music.wav"},
                                         SoundtrackCase{"midi", "music.mid"}),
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
        // The overlay shows the reason with its line, no box.
        {[] {},
         [&] {
             const std::vector<std::string> lines = m_pAuthor->GetOverlayLines(0.0f);
             return std::find(lines.begin(), lines.end(), "  demo.txt line 1: missing '}' for the '{' of #DemoSettings") !=
                    lines.end();
         }},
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

namespace {

// What the effects of a run were told, as the trace plugin logs it: "enter", "leave" or the
// text of a command, with the effect's name.
struct Event {
    std::string strEffect;
    std::string strWhat;
    bool operator==(const Event& other) const { return strEffect == other.strEffect && strWhat == other.strWhat; }
};

std::ostream& operator<<(std::ostream& out, const Event& event)
{
    return out << event.strEffect << ":" << event.strWhat;
}

std::vector<Event> EventsIn(const std::string& strLog)
{
    std::vector<Event> events;
    size_t nAt = 0;
    while ((nAt = strLog.find("\n@", nAt)) != std::string::npos) {
        const size_t nName = nAt + 2;
        const size_t nSpace = strLog.find(' ', nName);
        const size_t nEnd = std::min(strLog.find('\n', nName), strLog.size());
        nAt = nName;
        if (nSpace == std::string::npos || nSpace > nEnd) {
            continue;
        }
        const std::string strCall = strLog.substr(nSpace + 1, nEnd - nSpace - 1);
        std::string strWhat;
        if (strCall.compare(0, 8, "OnEnter ") == 0) {
            strWhat = "enter";
        } else if (strCall.compare(0, 8, "OnLeave ") == 0) {
            strWhat = "leave";
        } else if (strCall.compare(0, 16, "ExecuteCommand <") == 0) {
            strWhat = strCall.substr(16, strCall.size() - 17);
        } else {
            continue;
        }
        events.push_back({strLog.substr(nName, nSpace - nName), strWhat});
    }
    return events;
}

// Per frame of a run: its time and how far the log had come at its end.
struct FrameRecord {
    float fTime;
    size_t nLogEnd;
};

} // namespace

TEST_F(AuthorMode, JumpsForwardAndBackLeaveTheEffectsAsAStraightRunToTheSameTime)
{
    // Drawn in layer order: c, a, b.
    const std::string strScript =
        "#DemoSettings { #DemoLength = 12 #Window = (640, 480) }\n"
        "#Resources { }\n"
        "#Effect #Name = \"a\" #Class = \"TraceEffect\" { #Begin = 0 #End = 2 #Layer = 1\n"
        "  #Command <a1> #Time = 0.6\n"
        "  #Command <a2> #Time = 1.6 }\n"
        "#Effect #Name = \"b\" #Class = \"TraceEffect\" { #Begin = 1 #End = 4 #Layer = 2\n"
        "  #Command <b1> #Time = 0.1\n"
        "  #Command <b2> #Time = 2.1 }\n"
        "#Effect #Name = \"c\" #Class = \"TraceEffect\" { #Begin = 3 #End = 12 #Layer = 0\n"
        "  #Command <c1> #Time = 0.35\n"
        "  #Command <c2> #Time = 1.1\n"
        "  #Command <c3> #Time = 5.1 }\n";
    const std::vector<std::string> layerOrder = {"c", "a", "b"};

    // The straight run: paused, at the demo's start, then ordinary frames a quarter of a
    // second apart up to the end at 12 s.
    std::vector<FrameRecord> straight;
    size_t nStraightFrom = 0;
    {
        CDrivenApp app;
        app.onFrame = [&](uint32_t, float fTime) {
            straight.push_back({fTime, m_log.Text().size()});
            const size_t uFrame = straight.size() - 1;
            if (uFrame == 2) {
                m_pAuthor->HandleKey(VK_SPACE, false);
            } else if (uFrame == 3) {
                m_pAuthor->HandleKey(VK_HOME, false);
                nStraightFrom = straight.size();
            } else if (uFrame > 3) {
                const int nQuarter = static_cast<int>(uFrame) - 3;
                m_pAuthor->GetClock().JumpTo(0.25 * nQuarter);
                return nQuarter <= 48;
            }
            return true;
        };
        ASSERT_TRUE(Play(app, strScript));
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    const std::string strStraightLog = m_log.Text();
    ASSERT_GT(straight.size(), nStraightFrom + 48);
    // Per effect at a time of the straight run: active, and the commands it ran up to then.
    const auto straightAt = [&](float fTime, std::map<std::string, bool>* pActive,
                                std::map<std::string, std::vector<std::string>>* pCommands) {
        size_t nFrame = nStraightFrom;
        while (nFrame < straight.size() && straight[nFrame].fTime != fTime) {
            ++nFrame;
        }
        ASSERT_LT(nFrame, straight.size()) << "the straight run never stood at " << fTime;
        for (const Event& event : EventsIn(strStraightLog.substr(0, straight[nFrame].nLogEnd))) {
            if (event.strWhat == "enter" || event.strWhat == "leave") {
                (*pActive)[event.strEffect] = event.strWhat == "enter";
            } else {
                (*pCommands)[event.strEffect].push_back(event.strWhat);
            }
        }
    };

    // The jumps, each from a held picture, by the author's keys and to chosen times.
    struct Jump {
        const char* szHow;
        std::function<void()> act;
        float fTo;
    };
    const std::vector<Jump> jumps = {
        {"Home", [&] { m_pAuthor->HandleKey(VK_HOME, false); }, 0.0f},
        {"Shift+Right", [&] { m_pAuthor->HandleKey(VK_RIGHT, true); }, 10.0f},
        {"Left", [&] { m_pAuthor->HandleKey(VK_LEFT, false); }, 9.0f},
        {"back to 1.5", [&] { m_pAuthor->SeekTo(1.5); }, 1.5f},
        {"Right", [&] { m_pAuthor->HandleKey(VK_RIGHT, false); }, 2.5f},
        {"End", [&] { m_pAuthor->HandleKey(VK_END, false); }, 12.0f},
        {"on to 3.5", [&] { m_pAuthor->SeekTo(3.5); }, 3.5f},
    };
    std::vector<FrameRecord> frames;
    m_app.onFrame = [&](uint32_t, float fTime) {
        frames.push_back({fTime, m_log.Text().size()});
        const size_t uFrame = frames.size() - 1;
        if (uFrame == 3) {
            m_pAuthor->HandleKey(VK_SPACE, false);
        } else if (uFrame >= 5 && uFrame % 2 == 1 && (uFrame - 5) / 2 < jumps.size()) {
            jumps[(uFrame - 5) / 2].act();
        } else if (uFrame == 5 + 2 * jumps.size()) {
            m_pAuthor->HandleKey(VK_OEM_PERIOD, false);
        }
        return uFrame < 7 + 2 * jumps.size();
    };
    ASSERT_TRUE(Play(strScript));
    ASSERT_EQ(frames.size(), 8 + 2 * jumps.size());
    const std::string strJumpLog = m_log.Text();

    std::map<std::string, bool> activeBefore = {{"a", true}};
    for (size_t i = 0; i < jumps.size(); ++i) {
        const Jump& jump = jumps[i];
        const size_t nLanding = 6 + 2 * i;
        ASSERT_EQ(frames[nLanding].fTime, jump.fTo) << jump.szHow;
        std::map<std::string, bool> active;
        std::map<std::string, std::vector<std::string>> commands;
        straightAt(jump.fTo, &active, &commands);
        // The landing frame: the commands before the new time of each effect active there,
        // then the effects entered, then those left, each in drawing order.
        std::vector<Event> expected;
        for (const std::string& strEffect : layerOrder) {
            if (active[strEffect]) {
                for (const std::string& strCommand : commands[strEffect]) {
                    expected.push_back({strEffect, strCommand});
                }
            }
        }
        for (const char* szWhat : {"enter", "leave"}) {
            for (const std::string& strEffect : layerOrder) {
                if (active[strEffect] != activeBefore[strEffect] && active[strEffect] == (szWhat[0] == 'e')) {
                    expected.push_back({strEffect, szWhat});
                }
            }
        }
        const std::string strSegment = strJumpLog.substr(frames[nLanding - 1].nLogEnd,
                                                         frames[nLanding].nLogEnd - frames[nLanding - 1].nLogEnd);
        EXPECT_EQ(EventsIn(strSegment), expected) << jump.szHow;
        // Held there on the next frame, which tells the effects nothing.
        EXPECT_EQ(frames[nLanding + 1].fTime, jump.fTo) << jump.szHow;
        EXPECT_TRUE(EventsIn(strJumpLog.substr(frames[nLanding].nLogEnd,
                                               frames[nLanding + 1].nLogEnd - frames[nLanding].nLogEnd))
                        .empty())
            << jump.szHow;
        activeBefore = active;
    }
    // "." steps one frame on from the held 3.5 s, an ordinary frame: c2 is due only at 4.1.
    const size_t nStep = 6 + 2 * jumps.size();
    EXPECT_FLOAT_EQ(frames[nStep].fTime, 3.5f + static_cast<float>(CAuthorMode::kFrameStep));
    EXPECT_TRUE(EventsIn(strJumpLog.substr(frames[nStep - 1].nLogEnd, frames[nStep].nLogEnd - frames[nStep - 1].nLogEnd)).empty());
}
