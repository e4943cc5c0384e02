// Loading the demo's data and freeing it: the order, the progress reports, every failure
// message, and what stays after a failure. The soundtrack plays on SDL's disk driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DemoTestSupport.h"
#include "demo/Demo.h"
#include "plugin/PluginManager.h"
#include "script/Effect.h"
#include "sound/SoundSystem.h"
#include "TestSystem.h"

namespace {

// Keeps each progress report in order, repeats included, so a test can check how many were made as
// well as their values.
class CProgressDemo : public CDemo {
public:
    void OnLoadProgress(float fPercent) override { m_percents.push_back(fPercent); }
    std::vector<float> m_percents;
};

// Each test generates a script in a scratch folder, loads it, and judges the outcome by the demo's
// state and the captured log. The plugin's trace classes write their own calls to that log.
class DemoLoading : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CPluginManager::Instance().LoadDll("demo_test_plugin.dll")); }

    void SetUp() override
    {
        // Set before a test loads data, since SDL reads these variables when it opens audio. The
        // disk driver writes the samples to a file, so no sound hardware is needed.
        SetTestEnvironment("SDL_AUDIODRIVER", "disk");
        SetTestEnvironment("SDL_DISKAUDIOFILE", m_folder.Path("audio.raw").c_str());
        m_strMusic = m_folder.Write("music.wav", MakeWav(0.2));
    }

    // A script with the soundtrack (when given), resources and effects of the given classes.
    std::string Script(const std::string& strMusic, const std::vector<std::string>& resources,
                       const std::vector<std::string>& effects) const
    {
        // Names are numbered from 0 by position: the second resource is r1 with file1.png and the
        // second effect is e1. The failure messages expected below rely on this.
        std::string script = "#DemoSettings { #DemoLength = 1";
        if (!strMusic.empty()) {
            script += " #MusicFile = \"" + strMusic + "\"";
        }
        script += " }\n#Resources {\n";
        for (size_t i = 0; i < resources.size(); ++i) {
            script += "#Resource #Name = \"r" + std::to_string(i) + "\" #Class = \"" + resources[i] +
                      "\" #File = \"file" + std::to_string(i) + ".png\"\n";
        }
        script += "}\n";
        for (size_t i = 0; i < effects.size(); ++i) {
            script += "#Effect #Name = \"e" + std::to_string(i) + "\" #Class = \"" + effects[i] +
                      "\" { #Begin = 0 #End = 1 #Layer = 0 }\n";
        }
        return script;
    }
    bool LoadScript(const std::string& strScript)
    {
        return m_demo.LoadScript(m_folder.Write("demo.txt", strScript), "");
    }
    // Joins the log's error lines, each with its leading newline, in the order logged. The marker
    // is 9 characters long, so the search for the line's end starts after it. An indented error is
    // not found, because the newline must stand directly before the word ERROR.
    std::string Errors() const
    {
        std::string errors;
        const std::string strLog = m_log.Text();
        for (size_t at = strLog.find("\nERROR - "); at != std::string::npos; at = strLog.find("\nERROR - ", at + 1)) {
            errors += strLog.substr(at, strLog.find("\n", at + 9) - at);
        }
        return errors;
    }

    // Declared before the log and the demo, so it is destroyed after both.
    CScratchFolder m_folder;
    LogCapture m_log;
    std::string m_strMusic;
    CProgressDemo m_demo;
};

// One soundtrack, three resources and four effects make eight steps of 12.5 percent. A zero comes
// before them and a closing 100 after them, which gives ten reports.
TEST_F(DemoLoading, ProgressInEighthsWithASoundtrack)
{
    ASSERT_TRUE(LoadScript(Script(m_strMusic, {"TraceResource", "TraceResource", "TraceResource"},
                                  {"TraceEffect", "TraceEffect", "TraceEffect", "TraceEffect"})));
    ASSERT_TRUE(m_demo.LoadData("", nullptr)) << Errors();
    EXPECT_EQ(m_demo.m_percents,
              (std::vector<float>{0.0f, 12.5f, 25.0f, 37.5f, 50.0f, 62.5f, 75.0f, 87.5f, 100.0f, 100.0f}));
    EXPECT_NE(m_demo.GetMusic(), nullptr);
    EXPECT_TRUE(CSoundSystem::Instance().IsInitialised());
    EXPECT_NE(m_log.Text().find("\nSetting up music:\n  Loading music file " + m_strMusic +
                                "\n  Initializing sound system\n  Setting Volume\n  Loading soundtrack"),
              std::string::npos);

    // Freeing the data also shuts the sound system down and leaves no modules in it, so the next
    // test starts without a device.
    m_demo.FreeData();
    EXPECT_EQ(m_demo.GetMusic(), nullptr);
    EXPECT_FALSE(CSoundSystem::Instance().IsInitialised());
    EXPECT_TRUE(CSoundSystem::Instance().GetModules().empty());
}

// Two steps remain, one resource and one effect, so the reports go up by 50. The sound system must
// stay uninitialised and the log free of any mention of music.
TEST_F(DemoLoading, WithoutSoundtrackNoDeviceIsOpened)
{
    ASSERT_TRUE(LoadScript(Script("", {"TraceResource"}, {"TraceEffect"})));
    ASSERT_TRUE(m_demo.LoadData("", nullptr));
    EXPECT_EQ(m_demo.m_percents, (std::vector<float>{0.0f, 50.0f, 100.0f, 100.0f}));
    EXPECT_FALSE(CSoundSystem::Instance().IsInitialised());
    const std::string strLog = m_log.Text();
    EXPECT_EQ(strLog.find("Setting up music"), std::string::npos);
    // Resources first, then the effects, each effect's own lines indented by 2.
    EXPECT_NE(strLog.find("\nLoading resources\n@r0() Load\nLoading effects\n  Loading effect e0\n  @e0 LoadData\nDone"),
              std::string::npos) << strLog;
}

// With no steps there is nothing to divide the progress by; just the opening 0 and the closing 100
// are reported.
TEST_F(DemoLoading, NothingToLoadReportsZeroThenHundred)
{
    ASSERT_TRUE(LoadScript(Script("", {}, {})));
    ASSERT_TRUE(m_demo.LoadData("", nullptr));
    EXPECT_EQ(m_demo.m_percents, (std::vector<float>{0.0f, 100.0f}));
}

struct LoadFailureCase {
    const char* what;
    const char* music;  // "" none, "ok" the WAV, else a file name in the scratch folder
    std::vector<std::string> resources;
    std::vector<std::string> effects;
    const char* errors;  // SCRIPT stands for the music file's path
};

class DemoLoadingFailure : public DemoLoading, public testing::WithParamInterface<LoadFailureCase> {};

// Whatever the point of failure, the demo ends without music or sound device but keeps its
// objects, and the errors must match exactly, with no further ones.
TEST_P(DemoLoadingFailure, StopsWithOneMessageAndFreesEverything)
{
    const LoadFailureCase& c = GetParam();
    std::string strMusic = c.music;
    if (strMusic == "ok") {
        strMusic = m_strMusic;
    } else if (!strMusic.empty()) {
        strMusic = m_folder.Path(strMusic);
        // A name with "present" gets a real WAV under an odd extension, so loading fails on the
        // format. Other names are not created, so opening the file fails.
        if (strMusic.find("present") != std::string::npos) {
            m_folder.Write(c.music, MakeWav(0.1));
        }
    }
    ASSERT_TRUE(LoadScript(Script(strMusic, c.resources, c.effects)));
    // The logger is shared by the whole program, so the test compares with the level it found and
    // does not assume zero.
    const int nIndentation = CLogger::Instance().GetIndentation();
    EXPECT_FALSE(m_demo.LoadData("", nullptr));

    std::string expected = c.errors;
    for (size_t at = expected.find("SCRIPT"); at != std::string::npos; at = expected.find("SCRIPT")) {
        expected.replace(at, 6, strMusic);
    }
    EXPECT_EQ(Errors(), expected);
    EXPECT_EQ(CLogger::Instance().GetIndentation(), nIndentation);
    EXPECT_EQ(m_demo.GetMusic(), nullptr);
    EXPECT_FALSE(CSoundSystem::Instance().IsInitialised());
    // The objects stay, their data is released.
    EXPECT_EQ(m_demo.GetResources().size(), c.resources.size());
    EXPECT_EQ(m_demo.GetEffects().size(), c.effects.size());
    const std::string strLog = m_log.Text();
    // Free is logged once for each object, even for those that loading did not reach: when the
    // second of three resources fails, there are still three such lines, and one for the effect.
    EXPECT_EQ(CountOccurrences(strLog, "() Free false"), c.resources.size());
    EXPECT_EQ(CountOccurrences(strLog, " Free Done"), c.effects.size());
}

INSTANTIATE_TEST_SUITE_P(Loading, DemoLoadingFailure, testing::Values(
    LoadFailureCase{"missing soundtrack", "absent.wav", {"TraceResource"}, {"TraceEffect"},
                    "\nERROR - Error opening music file SCRIPT"},
    LoadFailureCase{"soundtrack of an unknown kind", "present.xyz", {}, {"TraceEffect"},
                    "\nERROR - CSoundSystem::LoadSound(): Unknown format (xyz)"
                    "\nERROR - Error loading sound SCRIPT into sound system"},
    LoadFailureCase{"resource that does not load", "ok", {"TraceResource", "FailingResource", "TraceResource"},
                    {"TraceEffect"}, "\nERROR - Error loading resource file1.png"},
    LoadFailureCase{"effect that does not load", "", {"TraceResource"}, {"TraceEffect", "FailingLoadEffect"},
                    "\nERROR - Error loading effect e1's data"}),
    CaseName<testing::TestParamInfo<LoadFailureCase>>);

// Starts from an indentation of 2, so the effect's lines stand at 4 and the error at 2 again. A
// failure inside the effect may not leave the logger indented.
TEST_F(DemoLoading, FailingEffectsLinesAreIndentedAndTheIndentationComesBack)
{
    ASSERT_TRUE(LoadScript(Script("", {}, {"FailingLoadEffect"})));
    CLogger::Instance().Indent(2);
    EXPECT_FALSE(m_demo.LoadData("", nullptr));
    EXPECT_EQ(CLogger::Instance().GetIndentation(), 2);
    // Undoes the test's own indentation, which would otherwise carry over to later tests through
    // the shared logger.
    CLogger::Instance().Unindent(2);
    EXPECT_NE(m_log.Text().find("\n    Loading effect e0\n    @e0 LoadData\n    @nested failure of e0"
                                "\n  ERROR - Error loading effect e0's data"),
              std::string::npos) << m_log.Text();
}

TEST_F(DemoLoading, FreeDemoFreesThenDeletesAndResets)
{
    ASSERT_TRUE(LoadScript(Script(m_strMusic, {"TraceResource"}, {"TraceEffect"})));
    ASSERT_TRUE(m_demo.LoadData("", nullptr));
    EXPECT_TRUE(m_demo.FreeDemo());
    const std::string strLog = m_log.Text();
    // The order matters: the effect and the resource both release their data before either object
    // is destroyed, and in each round the effect goes first.
    EXPECT_NE(strLog.find("\nFreeing effect e0.\n@e0 Free Done\n\n@r0() Free false\nDeleting effect e0.\n@e0 destroyed Done"
                          "\n@r0() destroyed"),
              std::string::npos) << strLog;
    EXPECT_TRUE(m_demo.GetEffects().empty());
    EXPECT_TRUE(m_demo.GetResources().empty());
    // The settings read from the script are reset too: the music file is empty and the length of 1
    // is back to 0.
    EXPECT_EQ(m_demo.GetMusicFile(), "");
    EXPECT_EQ(m_demo.GetDemoLength(), 0.0f);
    EXPECT_FALSE(CSoundSystem::Instance().IsInitialised());
}

}  // namespace
