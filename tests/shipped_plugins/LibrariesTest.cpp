// The shipped libraries as the player meets them: found and registered by the plugin
// manager, every class created and deleted through its library, and the scripts written for
// them (the guide's example, the sample in both variants) loading without an error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "demo/Demo.h"
#include "plugin/PluginManager.h"
#include "script/PluginObject.h"

namespace {

// Checks the plugin libraries through the process-wide CPluginManager: which classes they
// register, that each can be created and deleted, and that scripts using them load through CDemo.
// The fixture loads both plugin folders once per suite, before its first test, and the tests read
// the registry this leaves. ScriptsTest derives from the fixture, so the same loading runs for its
// suite before a script is opened.
class LibrariesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CPluginManager& manager = CPluginManager::Instance();
        manager.LoadPlugins(ORB_SAMPLE_LOOSE_DIR);
        manager.LoadPlugins(ORB_EXAMPLE_PLUGIN_DIR);
    }
};

TEST_F(LibrariesTest, EveryShippedClassIsRegisteredUnderItsType) {
    const auto& types = CPluginManager::Instance().GetTypes();
    const std::set<std::string> expected[] = {
        {"Texture2D", "Texture2DAlpha"},
        {"Background", "Blur", "ExampleSpinner", "Flash", "Image", "LitObject", "Scroller", "ShadowScene"},
    };
    const char* typeNames[] = {"Resource", "Effect"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(types.count(typeNames[i])) << typeNames[i];
        const auto& listed = types.at(typeNames[i]);
        // A set hides order and repeats, so the size is compared as well: a list with Image twice
        // would equal the expected set but hold nine names instead of eight.
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected[i]) << typeNames[i];
        EXPECT_EQ(listed.size(), expected[i].size()) << "a class offered twice";
    }
}

TEST_F(LibrariesTest, ObjectsAreMadeAndDeletedByTheirLibrary) {
    CPluginManager& manager = CPluginManager::Instance();
    for (const auto& [type, classes] : manager.GetTypes()) {
        for (const std::string& name : classes) {
            CPluginObject* object = manager.NewPlugin(type, name);
            ASSERT_NE(object, nullptr) << name;
            EXPECT_EQ(object->GetClassName(), name);
            EXPECT_EQ(object->GetClassType(), type);
            // The object goes back through the manager that made it, not through delete.
            EXPECT_TRUE(manager.DeletePlugin(object));
        }
    }
}

struct ScriptCase {
    const char* folder;     // the working directory
    const char* script;
    // empty when the script runs from loose files
    const char* archive;
    size_t effects;
    size_t resources;
};

// GoogleTest finds this by argument type and prints folder and script instead of raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.folder << "/" << c.script; }

class ScriptsTest : public LibrariesTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptsTest, LoadsWithTheShippedPlugins) {
    const ScriptCase& c = GetParam();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(c.folder);
    CDemo demo;
    const bool loaded = demo.LoadScript(c.script, c.archive);
    // Restored before the assertion, which returns from the test on failure and would leave later
    // tests in the wrong folder.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(demo.GetEffects().size(), c.effects);
    EXPECT_EQ(demo.GetResources().size(), c.resources);
    EXPECT_FALSE(demo.GetHiddenLayers().empty());
    EXPECT_EQ(demo.GetMusicFile(), "sample.mod");
}

// The names depend on the position in Values, so a case inserted ahead of these shifts them.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptsTest,
    ::testing::Values(ScriptCase{ORB_GUIDE_EXAMPLE_DIR, "demo.txt", "", 5, 2},
                      ScriptCase{ORB_SAMPLE_LOOSE_DIR, "demo.txt", "", 11, 6},
                      ScriptCase{ORB_SAMPLE_PACKED_DIR, "demo.txt", "demo.dat", 11, 6}),
    [](const auto& info) { return std::string(info.index == 0 ? "GuideExample" : info.index == 1 ? "SampleLoose" : "SamplePacked"); });

}  // namespace
