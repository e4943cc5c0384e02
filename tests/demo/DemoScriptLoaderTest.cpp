// Reading demo.txt: settings and their defaults, hidden layers, resources and effects made
// through a real plugin library, every error message, and nothing left behind on failure.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "DemoTestSupport.h"
#include "demo/Demo.h"
#include "log/Logger.h"
#include "plugin/PluginManager.h"
#include "script/Effect.h"
#include "script/Resource.h"

namespace {

// Checks CDemo::LoadScript by writing small script texts to disk, loading them and comparing the
// demo's getters and the captured log with exact expected values. The fixture's Load and Errors
// carry nearly all the tests: one feeds a script to the demo, the other cuts the error messages
// back out of the log. Two parameterised suites build on it, one for settings that must load and
// one for scripts that must fail. The plugin library has to be loaded before a script names a
// class, since resources and effects are made from the classes it offers. Many expectations hold
// whole messages with line numbers, so a change of wording or of a script's line layout shows up
// here.
constexpr const char* kPlugin = "demo_test_plugin.dll";

// Each test gets a new folder, log capture and demo, because GoogleTest constructs the fixture
// anew for every test. Only the loaded plugin library outlives a test.
class DemoScriptLoader : public testing::Test {
protected:
    // GoogleTest calls this once per test suite, and the derived parameterised fixtures inherit
    // it. In one process LoadDll therefore runs several times for the same library and must return
    // true each time.
    static void SetUpTestSuite() { ASSERT_TRUE(CPluginManager::Instance().LoadDll(kPlugin)); }

    // Every call writes to the same file name, so a second Load in one test replaces the script of
    // the first. The second argument of LoadScript, the data file, stays empty; the log shows that
    // as "data file NULL".
    bool Load(const std::string& strScript)
    {
        return m_demo.LoadScript(m_folder.Write("demo.txt", strScript), "");
    }
    // The "\nERROR - " lines of the log, without that prefix.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        const std::string strLog = m_log.Text();
        const std::string strMark = "\nERROR - ";
        // The loop has no step expression: the body moves on by setting the position to the next
        // mark, and npos after the last message ends it.
        for (size_t at = strLog.find(strMark); at != std::string::npos;) {
            const size_t from = at + strMark.size();
            const size_t next = strLog.find(strMark, from);
            std::string strError = strLog.substr(from, next == std::string::npos ? std::string::npos : next - from);
            // A message ends where the next log line about anything else begins.
            const size_t traced = strError.find("\n@");
            // When no trace line follows, the position is npos and substr returns the whole
            // message. Log text that follows an error without starting with "@" would stay part of
            // the message and break the exact comparisons.
            errors.push_back(strError.substr(0, traced));
            at = next;
        }
        return errors;
    }

    // Members are destroyed in reverse order, so the demo goes first, while the log capture and
    // the folder still exist. Keep the demo last.
    CScratchFolder m_folder;
    LogCapture m_log;
    CDemo m_demo;
};

// The smallest script that loads: both blocks may be empty but neither may be missing, as the
// failure cases for a missing settings key and a missing resources key show.
constexpr const char* kEmpty = "#DemoSettings { }\n#Resources { }\n";

TEST_F(DemoScriptLoader, EmptyBlocksGiveTheDefaults)
{
    ASSERT_TRUE(Load(kEmpty));
    EXPECT_EQ(m_demo.GetDemoStart(), 0.0f);
    EXPECT_EQ(m_demo.GetDemoLength(), 0.0f);
    EXPECT_EQ(m_demo.GetMusicFile(), "");
    EXPECT_EQ(m_demo.GetWindowWidth(), 800);
    EXPECT_EQ(m_demo.GetWindowHeight(), 600);
    EXPECT_TRUE(m_demo.IsFullscreen());
    // Compared exactly, so the default has to be the float 1.3333 and not 4/3, which is a
    // different float.
    EXPECT_EQ(m_demo.GetAspect(), 1.3333f);
    float afViewport[4];
    m_demo.GetViewport(&afViewport[0], &afViewport[1], &afViewport[2], &afViewport[3]);
    EXPECT_EQ(std::vector<float>(afViewport, afViewport + 4), (std::vector<float>{0.5f, 0.5f, 1.0f, 1.0f}));
    EXPECT_TRUE(m_demo.GetHiddenLayers().empty());
    EXPECT_TRUE(m_demo.GetResources().empty());
    EXPECT_TRUE(m_demo.GetEffects().empty());
    EXPECT_TRUE(Errors().empty());
}

// Covers several freedoms of the format at once: plain text before the first key, CR LF line ends,
// fields of a resource in a different order, two settings on one line, and an effect's block
// opening on the line below its key. The comma-decimal locale test and the reload test use it too,
// so they rely on its 120.5 and 25.5 and on its counts of two layers, two resources and two
// effects.
constexpr const char* kExample =
    "Example production\r\n"
    "#DemoSettings {\r\n"
    "  #DemoStart = 2\r\n"
    "  #DemoLength = 120.5\r\n"
    "  #MusicFile = \"music\\soundtrack.ogg\"\r\n"
    "  #Window = (1024, 768) #Fullscreen = false\r\n"
    "  #Aspect = 1.7777\r\n"
    "  #Viewport = (0.5, 0.5, 1, 0.75)\r\n"
    "}\r\n"
    "#Hidden Layers { #Layer = 7 #Layer = 9 }\r\n"
    "#Resources\r\n"
    "{\r\n"
    "  #Resource #Name = \"logo\" #Class = \"TraceResource\" #File = \"logo.png\"\r\n"
    "  #Resource #File = \"font.png\" #Class = \"PathResource\" #AdditionalPath = \"fonts\" #Name = \"font\"\r\n"
    "}\r\n"
    "#Effect #Name = \"intro\" #Class = \"TraceEffect\"\r\n"
    "{\r\n"
    "  #Begin = 10 #End = 25.5\r\n"
    "  #Layer = 2\r\n"
    "  #Command <go> #Time = 4\r\n"
    "}\r\n"
    "#Effect #Name = \"outro\" #Class = \"TraceEffect\"\r\n"
    "  { #Begin = 25.5 #End = 30 #Layer = 1 }\r\n";

TEST_F(DemoScriptLoader, ExampleScriptFillsEverything)
{
    ASSERT_TRUE(Load(kExample));
    EXPECT_EQ(m_demo.GetDemoStart(), 2.0f);
    EXPECT_EQ(m_demo.GetDemoLength(), 120.5f);
    // The C++ literal holds one backslash, as does the script; the path comes back as written,
    // with no separator changed and no escape read.
    EXPECT_EQ(m_demo.GetMusicFile(), "music\\soundtrack.ogg");
    EXPECT_EQ(m_demo.GetWindowWidth(), 1024);
    EXPECT_EQ(m_demo.GetWindowHeight(), 768);
    EXPECT_FALSE(m_demo.IsFullscreen());
    EXPECT_EQ(m_demo.GetAspect(), 1.7777f);
    float afViewport[4];
    m_demo.GetViewport(&afViewport[0], &afViewport[1], &afViewport[2], &afViewport[3]);
    EXPECT_EQ(std::vector<float>(afViewport, afViewport + 4), (std::vector<float>{0.5f, 0.5f, 1.0f, 0.75f}));
    EXPECT_EQ(m_demo.GetHiddenLayers(), (std::vector<int>{7, 9}));

    ASSERT_EQ(m_demo.GetResources().size(), 2u);
    // Resources and effects keep the order of the script, which is why they can be checked by
    // index.
    EXPECT_EQ(m_demo.GetResources()[0]->GetName(), "logo");
    EXPECT_EQ(m_demo.GetResources()[0]->GetFile(), "logo.png");
    EXPECT_EQ(m_demo.GetResources()[1]->GetName(), "font");
    EXPECT_EQ(m_demo.GetResources()[1]->GetFile(), "font.png");
    EXPECT_EQ(m_demo.GetResources()[1]->GetAdditionalPath(), "fonts");

    ASSERT_EQ(m_demo.GetEffects().size(), 2u);
    const CEffect* pIntro = m_demo.GetEffects()[0];
    EXPECT_EQ(pIntro->GetName(), "intro");
    EXPECT_EQ(pIntro->GetBeginTime(), 10.0f);
    EXPECT_EQ(pIntro->GetEndTime(), 25.5f);
    EXPECT_EQ(pIntro->GetLayer(), 2);
    EXPECT_EQ(pIntro->GetCommandCount(), 1);
    EXPECT_EQ(pIntro->GetDemo(), &m_demo);
    EXPECT_EQ(m_demo.GetEffects()[1]->GetName(), "outro");
    EXPECT_EQ(m_demo.GetEffects()[1]->GetLayer(), 1);
    EXPECT_NE(m_log.Text().find("\nLoading demoscript " + m_folder.Path("demo.txt") + " (data file NULL)"),
              std::string::npos);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DemoScriptLoader, NumbersReadTheSameUnderACommaDecimalLocale)
{
    // The name is copied because the pointer setlocale returns may be overwritten by the later
    // calls. A null result falls back to "C".
    const char* szPrevious = std::setlocale(LC_NUMERIC, nullptr);
    const std::string strPrevious = szPrevious != nullptr ? szPrevious : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restoring.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
        GTEST_SKIP() << "no comma-decimal locale installed";
    }
    const bool bLoaded = Load(kExample);
    // Restored before any assertion: a failed ASSERT returns from the test at once and would leave
    // the comma locale in force for the tests after it. A parser that followed the locale would
    // stop at the point and read 120.5 as 120.
    std::setlocale(LC_NUMERIC, strPrevious.c_str());
    ASSERT_TRUE(bLoaded);
    EXPECT_EQ(m_demo.GetDemoLength(), 120.5f);
    EXPECT_EQ(m_demo.GetEffects()[0]->GetEndTime(), 25.5f);
}

// One settings text and the values it must give. Fields the text doesn't mention are expected at
// their defaults: 800 by 600, aspect 1.3333, full screen, length 0.
struct SettingsCase {
    const char* what;
    const char* settings;  // the text inside "#DemoSettings { }"
    int width;
    int height;
    float aspect;
    bool fullscreen;
    float length;
};

class DemoScriptSettings : public DemoScriptLoader, public testing::WithParamInterface<SettingsCase> {};

// The empty error list is part of each case: odd values such as "abc" for a number or "no" for a
// boolean must not make the load fail or log an error.
TEST_P(DemoScriptSettings, ReadAsWritten)
{
    const SettingsCase& c = GetParam();
    ASSERT_TRUE(Load(std::string("#DemoSettings {") + c.settings + "}\n#Resources { }\n")) << c.what;
    EXPECT_EQ(m_demo.GetWindowWidth(), c.width) << c.what;
    EXPECT_EQ(m_demo.GetWindowHeight(), c.height) << c.what;
    EXPECT_EQ(m_demo.GetAspect(), c.aspect) << c.what;
    EXPECT_EQ(m_demo.IsFullscreen(), c.fullscreen) << c.what;
    EXPECT_EQ(m_demo.GetDemoLength(), c.length) << c.what;
    EXPECT_TRUE(Errors().empty()) << c.what;
}

// A fraction is cut off, not rounded: 1024.9 gives 1024. For 1e30 and -1e30 the window must take
// the largest and smallest int, since converting an out-of-range float to int directly is
// undefined in C++. The smallest int is written as -2147483647 - 1 because 2147483648 by itself
// doesn't fit an int.
INSTANTIATE_TEST_SUITE_P(Settings, DemoScriptSettings, testing::Values(
    SettingsCase{"window size truncated", "#Window = (1024.9, 768)", 1024, 768, 1.3333f, true, 0.0f},
    SettingsCase{"aspect 0 becomes 0.01", "#Aspect = 0", 800, 600, 0.01f, true, 0.0f},
    SettingsCase{"misspelt boolean keeps the default", "#Fullscreen = no", 800, 600, 1.3333f, true, 0.0f},
    SettingsCase{"keys in any letter case", "#demolength = 3 #FULLSCREEN = FALSE #wInDoW = (640, 480)",
                 640, 480, 1.3333f, false, 3.0f},
    SettingsCase{"a number that is no number reads 0", "#DemoLength = abc", 800, 600, 1.3333f, true, 0.0f},
    SettingsCase{"a window beyond the integer range saturates", "#Window = (1e30, -1e30)", 2147483647,
                 -2147483647 - 1, 1.3333f, true, 0.0f}),
    CaseName<testing::TestParamInfo<SettingsCase>>);

// At namespace scope because the sink is a plain function, which can't carry a test's own state.
std::vector<std::string> g_collected;

// Stores a copy of the text, so nothing here depends on how long the caller's buffer lives.
void Collect(const char* szText)
{
    g_collected.emplace_back(szText);
}

// In the log, and among the messages an author's overlay collects.
TEST_F(DemoScriptLoader, ALengthThatPlaysNothingIsWarnedAboutOnce)
{
    SetErrorSink(&Collect, false);
    struct Case {
        const char* length;
        const char* warning; // empty: none
    };
    // The number is printed back with six decimals, so -2.5 appears as -2.500000. Zero also plays
    // nothing but is the default length, and gives no warning.
    const Case cases[] = {
        {"nan", "\nWARNING - CDemo::LoadScript(): #DemoLength nan is no length of time: nothing will play."},
        {"-2.5", "\nWARNING - CDemo::LoadScript(): #DemoLength -2.500000 is no length of time: nothing will play."},
        {"-inf", "\nWARNING - CDemo::LoadScript(): #DemoLength -inf is no length of time: nothing will play."},
        {"0", ""},
        {"61.4", ""},
    };
    for (const Case& c : cases) {
        // Log and collected messages are both emptied for each case, so the counts below belong to
        // one script only.
        m_log.Clear();
        g_collected.clear();
        ASSERT_TRUE(Load(std::string("#DemoSettings { #DemoLength = ") + c.length + " }\n#Resources { }\n")) << c.length;
        const std::string strLog = m_log.Text();
        const std::string strWarning = c.warning;
        EXPECT_EQ(CountOccurrences(strLog, "\nWARNING - "), strWarning.empty() ? 0u : 1u) << c.length << strLog;
        if (strWarning.empty()) {
            EXPECT_TRUE(g_collected.empty()) << c.length;
        } else {
            EXPECT_NE(strLog.find(strWarning), std::string::npos) << c.length << strLog;
            // The sink gets the same message with another prefix: "\nWARNING - " is taken off and
            // "warning: " put in front. Comparing the whole vector also proves that the message
            // arrives exactly once.
            EXPECT_EQ(g_collected, std::vector<std::string>{"warning: " + strWarning.substr(strlen("\nWARNING - "))})
                << c.length;
        }
        EXPECT_TRUE(Errors().empty()) << c.length;
    }
    // Takes the sink out again, so that messages of later tests don't reach Collect.
    SetErrorSink(nullptr, false);
}

// A file that is no script warns about its first slips and counts the rest.
TEST_F(DemoScriptLoader, ManySlipsAreCountedPastTheFirstFifty)
{
    std::string script = "#DemoSettings { #DemoLength = 10 }\n#Resources { }\n";
    // Each line opens a string that never closes and so counts as one slip. Of the 80, 50 are
    // shown and 30 are counted; the closing line with that count is a warning itself, which makes
    // 51.
    for (int i = 0; i < 80; ++i) {
        script += "\"never closed\n";
    }
    m_log.Clear();
    Load(script);
    const std::string strLog = m_log.Text();
    EXPECT_EQ(CountOccurrences(strLog, "\nWARNING - "), 51u) << strLog.substr(0, 2000);
    // The size is checked before subtracting because size_t would wrap around on a log shorter
    // than 2000 characters.
    EXPECT_NE(strLog.find("\nWARNING - 30 more warnings of this script are not shown"), std::string::npos)
        << strLog.substr(strLog.size() > 2000 ? strLog.size() - 2000 : 0);
}

// The errors are listed in the order they are logged, and the list must be complete. SCRIPT in a
// message stands for the path of the script file, which depends on the folder of the running test
// and so can't be written into the parameter.
struct FailureCase {
    const char* what;
    std::string script;
    std::vector<std::string> errors;
};

class DemoScriptFailure : public DemoScriptLoader, public testing::WithParamInterface<FailureCase> {};

TEST_P(DemoScriptFailure, ShowsItsMessagesAndLeavesNothing)
{
    const FailureCase& c = GetParam();
    EXPECT_FALSE(Load(c.script));
    std::vector<std::string> expected = c.errors;
    // Works on a copy, as the parameter is const. Only the first SCRIPT in each message is
    // replaced, so a message may hold the path once. The search is case-sensitive and passes over
    // "LoadScript".
    for (std::string& strError : expected) {
        const size_t at = strError.find("SCRIPT");
        if (at != std::string::npos) {
            strError.replace(at, 6, m_folder.Path("demo.txt"));
        }
    }
    EXPECT_EQ(Errors(), expected);
    EXPECT_TRUE(m_demo.GetResources().empty());
    EXPECT_TRUE(m_demo.GetEffects().empty());
    // Every object the plugin made is gone again.
    const std::string strLog = m_log.Text();
    // Compares the plugin's own trace lines, since the demo's empty lists alone would not show an
    // object that was dropped without being deleted.
    EXPECT_EQ(CountOccurrences(strLog, "\n@made "), CountOccurrences(strLog, " destroyed")) << strLog;
}

const std::string kSettings = "#DemoSettings { }\n";
const std::string kResource = "#Resource #Name = \"r\" #Class = \"TraceResource\" #File = \"r.png\"\n";
const std::string kResources = "#Resources {\n" + kResource + "}\n";
const std::string kEffect = "#Effect #Name = \"a\" #Class = \"TraceEffect\" { #Begin = 0 #End = 1 #Layer = 0 }\n";

INSTANTIATE_TEST_SUITE_P(Scripts, DemoScriptFailure, testing::Values(
    FailureCase{"no settings key", "#Resources { }", {"CDemo::LoadScript(): (SCRIPT) Error finding DemoSettings"}},
    FailureCase{"settings block unbalanced", "#DemoSettings { { }\n#Resources { }",
                {"Parse error (#DemoSettings). Field { }\nSCRIPT line 1: missing '}' for the '{' of #DemoSettings"}},
    FailureCase{"hidden layers without a brace after them", "#Resources { }\n#DemoSettings { }\n#Hidden Layers",
                {"Parse error (#Hidden Layers). Field { }\nSCRIPT line 3: no '{' after #Hidden Layers"}},
    FailureCase{"no resources key", "#DemoSettings { }", {"CDemo::LoadScript(): (SCRIPT) Error finding resources"}},
    FailureCase{"resources block unbalanced", "#DemoSettings { }\n#Resources { ",
                {"Parse error (#Resources). Field { }\nSCRIPT line 2: missing '}' for the '{' of #Resources"}},
    FailureCase{"resource without a file", kSettings + "#Resources { #Resource #Name = \"r\" #Class = \"TraceResource\" }",
                {"Parse error on resource 1\nSCRIPT line 2: #Resource without #File"}},
    FailureCase{"resource name on the line below", kSettings +
                "#Resources {\n" + kResource + "#Resource #Class = \"TraceResource\" #File = \"x\"\n#Name = \"n\"\n}",
                {"Parse error on resource 2\nSCRIPT line 4: #Name stands on line 5, not on the line of its #Resource"}},
    FailureCase{"unknown resource class", kSettings +
                "#Resources {\n" + kResource + "#Resource #Name = \"x\" #Class = \"Nope\" #File = \"x\"\n}",
                {"Error instancing plugin.\nType=\"Resource\" Class=\"Nope\"", "Parse error on resource 2. Unknown class (Nope)\nSCRIPT line 4: Nope: no such class\n"
                 "the plugins offer TraceResource, PathResource, FailingResource"}},
    FailureCase{"missing additional path names the resource and the key", kSettings +
                "#Resources {\n" + kResource + "#Resource #Name = \"f\" #Class = \"PathResource\" #File = \"f\"\n}",
                {"Parse error on resource f. Field #AdditionalPath missing"}},
    FailureCase{"two resources on one line", kSettings +
                "#Resources {\n#Resource #Name = \"a\" #Class = \"TraceResource\" #File = \"a\" "
                "#Resource #Name = \"b\" #Class = \"TraceResource\" #File = \"b\"\n}",
                {"Parse error on resource 1\nSCRIPT line 3: two #Resource entries on one line"}},
    FailureCase{"effect without a name", kSettings + kResources + kEffect + "#Effect #Class = \"TraceEffect\" { }",
                {"Parse error on effect 2\nSCRIPT line 6: #Effect without #Name"}},
    FailureCase{"effect without a class", kSettings + kResources + "#Effect #Name = \"b\" { }",
                {"Parse error on effect b\nSCRIPT line 5: #Effect without #Class"}},
    FailureCase{"effect without a block", kSettings + kResources + kEffect + "#Effect #Name = \"b\" #Class = \"TraceEffect\"",
                {"Parse error on effect b. Field { }\nSCRIPT line 6: no '{' after #Effect"}},
    FailureCase{"unknown effect class", kSettings + kResources + kEffect + "#Effect #Name = \"b\" #Class = \"Nope\" { }",
                {"Error instancing plugin.\nType=\"Effect\" Class=\"Nope\"", "Parse error on effect b. Class unknown (Nope)\nSCRIPT line 6: Nope: no such class\n"
                 "the plugins offer TraceEffect, FailingLoadEffect"}},
    FailureCase{"misspelt effect class", kSettings + kResources + kEffect + "#Effect #Name = \"b\" #Class = \"traceEffect\" { }",
                {"Error instancing plugin.\nType=\"Effect\" Class=\"traceEffect\"",
                 "Parse error on effect b. Class unknown (traceEffect)\nSCRIPT line 6: traceEffect: no such class; "
                 "did you mean TraceEffect?\nthe plugins offer TraceEffect, FailingLoadEffect"}},
    FailureCase{"effect block without a layer", kSettings + kResources + kEffect +
                "#Effect #Name = \"b\" #Class = \"TraceEffect\" { #Begin = 0 #End = 1 }",
                {"Error on CEffect::Parse(). Effect b\nSCRIPT line 6: missing #Layer in the block of effect b"}},
    FailureCase{"two effects on one line", kSettings + kResources +
                "#Effect #Name = \"a\" #Class = \"TraceEffect\" { #Begin = 0 #End = 1 #Layer = 0 } "
                "#Effect #Name = \"b\" #Class = \"TraceEffect\" { #Begin = 0 #End = 1 #Layer = 0 }",
                {"Parse error on effect a\nSCRIPT line 5: two #Effect entries on one line"}}),
    CaseName<testing::TestParamInfo<FailureCase>>);

TEST_F(DemoScriptLoader, NumbersNotReadWholeAreWarnedWithTheirLine)
{
    ASSERT_TRUE(Load("#DemoSettings {\n#DemoLength = 1,5\n}\n" + kResources + kEffect));
    EXPECT_FLOAT_EQ(m_demo.GetDemoLength(), 1.0f);
    EXPECT_EQ(CountOccurrences(m_log.Text(), "\nWARNING - " + m_folder.Path("demo.txt") +
                                                 " line 2: #DemoLength = 1,5 is not a number; it reads as 1"),
              1u);
    EXPECT_TRUE(Errors().empty());
}

// Calls LoadScript directly because the fixture's Load would write the file first.
TEST_F(DemoScriptLoader, MissingScriptIsReported)
{
    EXPECT_FALSE(m_demo.LoadScript(m_folder.Path("absent.txt"), ""));
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Unable to open demoscript " + m_folder.Path("absent.txt")}));
}

// The resource "r" and effect "a" exist by the time the unknown class of "b" stops the load. The
// resource must be freed before it is deleted, and the effect must be deleted exactly once.
TEST_F(DemoScriptLoader, FailureFreesAndDeletesWhatWasMadeBefore)
{
    EXPECT_FALSE(Load(kSettings + kResources + kEffect + "#Effect #Name = \"b\" #Class = \"Nope\" { }"));
    const std::string strLog = m_log.Text();
    const size_t freed = strLog.find("\n@r() Free false");
    const size_t deleted = strLog.find("\n@r() destroyed");
    ASSERT_NE(freed, std::string::npos);
    ASSERT_NE(deleted, std::string::npos);
    EXPECT_LT(freed, deleted);
    EXPECT_EQ(CountOccurrences(strLog, "\n@a destroyed"), 1u);
}

TEST_F(DemoScriptLoader, EntryRightAfterTheBlocksFirstLineBreakIsRead)
{
    // The block text starts with the line break after "{": the entry's line is the second.
    ASSERT_TRUE(Load(kSettings + "#Resources {\n#Resource #Name = \"r\" #Class = \"TraceResource\" #File = \"r\"\n}\n"));
    ASSERT_EQ(m_demo.GetResources().size(), 1u);
    EXPECT_EQ(m_demo.GetResources()[0]->GetName(), "r");
}

// An effect above the resources block is passed over without failing the load: the script loads
// with its one resource and no effects.
TEST_F(DemoScriptLoader, EffectsBeforeTheResourcesBlockAreNotSeen)
{
    ASSERT_TRUE(Load(kSettings + kEffect + kResources));
    EXPECT_TRUE(m_demo.GetEffects().empty());
    EXPECT_EQ(m_demo.GetResources().size(), 1u);
}

TEST_F(DemoScriptLoader, FieldsBeforeTheKeyMakeOneEntry)
{
    // The fields may stand anywhere on the entry's line; the next entry is searched after
    // the key, so the loader moves on instead of finding the same entry again.
    ASSERT_TRUE(Load(kSettings +
                     "#Resources {\n#Name = \"r\" #Class = \"TraceResource\" #File = \"r\" #Resource\n}\n"
                     "#Name = \"a\" #Class = \"TraceEffect\" { #Begin = 0 #End = 1 #Layer = 0 } #Effect\n"));
    EXPECT_EQ(m_demo.GetResources().size(), 1u);
    EXPECT_EQ(m_demo.GetEffects().size(), 1u);
}

// Loads into the same demo twice. If the second load kept what the first left, the layers would
// read 7, 9, 7, 9 and there would be four resources and four effects.
TEST_F(DemoScriptLoader, LoadingAgainStartsFromAFreshDemo)
{
    ASSERT_TRUE(Load(kExample));
    ASSERT_TRUE(Load(kExample));
    EXPECT_EQ(m_demo.GetHiddenLayers(), (std::vector<int>{7, 9}));
    EXPECT_EQ(m_demo.GetResources().size(), 2u);
    EXPECT_EQ(m_demo.GetEffects().size(), 2u);
}

}  // namespace
