// The plugin manager against the real test plugin libraries in testplugins/: discovery,
// registration and its log, shared services, creation and deletion by class, shutdown.
#include <gtest/gtest.h>

#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gl/UtilGL.h"
#include "gl/WindowGL.h"
#include "log/Logger.h"
#include "plugin/PluginManager.h"
#include "plugin/RecordingPlugin.h"
#include "script/Effect.h"
#include "log/LogCapture.h"
#include "sound/SoundSystem.h"
#include "TestSystem.h"

namespace {

using Lines = std::vector<std::string>;

// Spelled exactly as the manager keys its libraries: folder, backslash, file name. The tests use
// these constants for map lookups as well as for loading.
const char* const kRecording = "testplugins\\test_recording.dll";
const char* const kTwinA = "testplugins\\test_twin_a.dll";
const char* const kTwinB = "testplugins\\test_twin_b.dll";

class PluginManagerTest : public testing::Test {
protected:
    // TakeRecord hands over the recorded lines and leaves the record empty. Calling it on both
    // sides of a test keeps lines from one test out of the next.
    void SetUp() override { TakeRecord(); }
    void TearDown() override { TakeRecord(); }
};

// The keys come in the map's own order, so comparing them with a list checks the order too.
std::vector<std::string> Keys(const auto& map)
{
    std::vector<std::string> keys;
    for (const auto& entry : map) {
        keys.push_back(entry.first);
    }
    return keys;
}

TEST_F(PluginManagerTest, LoadPluginsRegistersCompleteLibrariesInNameOrderAndLogsTheSearch)
{
    // The capture outlives the manager in the inner block. Its text therefore ends with the lines
    // of the manager's shutdown, which is why only the beginning is compared below.
    LogCapture log;
    {
        CPluginManager manager;
        EXPECT_TRUE(manager.LoadPlugins("testplugins"));
        EXPECT_EQ(CLogger::Instance().GetIndentation(), 0);

        // broken.dll is no library, the two lacking ones miss an entry point: each is skipped
        // with the loader's reason in the log. x.dll is a directory, which no search lists.
        EXPECT_EQ(Keys(manager.GetLibraries()), (Lines{kRecording, kTwinA, kTwinB}));
        // TwinEffect is offered by two libraries but is listed once, because classes are keyed by
        // name.
        EXPECT_EQ(Keys(manager.GetClasses()), (Lines{"Only_twin_a", "Only_twin_b", "PathResource", "RecordingEffect",
                                                     "RecordingResource", "TwinEffect"}));
        // The library loaded first keeps the class: test_twin_a comes before test_twin_b. The
        // value is a pointer to the entry inside the manager's own library map, not to a copy.
        EXPECT_EQ(manager.GetClasses().at("TwinEffect"), &manager.GetLibraries().at(kTwinA));
        EXPECT_EQ(manager.GetClasses().at("Only_twin_b"), &manager.GetLibraries().at(kTwinB));
        // Unlike the class map, the list of a type keeps repeated names in the order they were
        // registered, so TwinEffect appears twice.
        EXPECT_EQ(manager.GetTypes().at("Effect"),
                  (Lines{"RecordingEffect", "TwinEffect", "Only_twin_a", "TwinEffect", "Only_twin_b"}));
        EXPECT_EQ(manager.GetTypes().at("Resource"), (Lines{"RecordingResource", "PathResource"}));
        EXPECT_EQ(manager.GetTypes().size(), 2u);

        const Lines record = TakeRecord();
        ASSERT_EQ(record.size(), 4u);
        EXPECT_EQ(record[0], "recording.InitQRNDll");
        EXPECT_EQ(record[2], "twin_a.InitQRNDll");
        EXPECT_EQ(record[3], "twin_b.InitQRNDll");
    }
    const std::string strLog = log.Text();
    // The lines within the search are indented by two spaces. The manager names a library with a
    // backslash, while the loader's reason shows the path with a forward slash, as it was handed
    // to the loader.
    const std::string strSearch =
        "\nInitializing plugin manager. Performing search of plugins (path=\"testplugins\\*.dll\"):\n"
        "\n  WARNING - CPluginManager::LoadDll(): testplugins\\broken.dll skipped: testplugins/broken.dll: file too short"
        "\n  WARNING - CPluginManager::LoadDll(): testplugins\\test_lacking_notify.dll skipped: "
        "testplugins/test_lacking_notify.dll: undefined symbol: NotifyCreateRC"
        "\n  WARNING - CPluginManager::LoadDll(): testplugins\\test_lacking_refresh.dll skipped: "
        "testplugins/test_lacking_refresh.dll: undefined symbol: RefreshStaticData"
        "\n  Initializing testplugins\\test_recording.dll"
        "\n  recording: logging to the host's log"
        "\n  Searching for plugins:"
        "\n      Plugin Type \"Effect\""
        "\n          Class \"RecordingEffect\""
        "\n      Plugin Type \"Resource\""
        "\n          Class \"RecordingResource\""
        "\n          Class \"PathResource\""
        "\n  "
        "\n  Initializing testplugins\\test_twin_a.dll"
        "\n  Searching for plugins:"
        "\n      Plugin Type \"Effect\""
        "\n          Class \"TwinEffect\""
        "\n          Class \"Only_twin_a\""
        "\n  "
        "\n  Initializing testplugins\\test_twin_b.dll"
        "\n  Searching for plugins:"
        "\n      Plugin Type \"Effect\""
        "\n          Class \"TwinEffect\""
        "\n          Class \"Only_twin_b\""
        "\n  "
        "\nPlugin manager ready.\n";
    EXPECT_EQ(strLog.substr(0, strSearch.size()), strSearch);
}

TEST_F(PluginManagerTest, TheFolderGivesTheSearchPattern)
{
    // A trailing backslash is not doubled, and an empty folder gives a bare pattern that searches
    // the working directory.
    struct { const char* szFolder; const char* szPattern; } cases[] = {
        {"testplugins", "testplugins\\*.dll"},
        {"testplugins\\", "testplugins\\*.dll"},
        {"", "*.dll"},
        {"nowhere", "nowhere\\*.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szFolder);
        LogCapture log;
        CPluginManager manager;
        EXPECT_TRUE(manager.LoadPlugins(c.szFolder));
        const std::string strFirst =
            std::string("\nInitializing plugin manager. Performing search of plugins (path=\"") + c.szPattern + "\"):\n";
        EXPECT_EQ(log.Text().substr(0, strFirst.size()), strFirst);
    }
}

TEST_F(PluginManagerTest, AFolderWithoutLibrariesShowsOneErrorAndCarriesOn)
{
    // The working directory of the suite holds no "*.dll"; "nowhere" does not exist.
    for (const char* szFolder : {"", "nowhere"}) {
        SCOPED_TRACE(szFolder);
        LogCapture log;
        CPluginManager manager;
        // Finding nothing does not count as a failure of LoadPlugins. The error is just logged,
        // and the indentation must still return to 0.
        EXPECT_TRUE(manager.LoadPlugins(szFolder));
        EXPECT_TRUE(manager.GetLibraries().empty());
        EXPECT_EQ(CLogger::Instance().GetIndentation(), 0);
        const std::string strText = log.Text();
        const std::string strError = std::string("\n  ERROR - No plugins found or invalid path: \"") + szFolder + "\"";
        // The opening line ends with ":\n", so adding 2 to its position skips it. All the text
        // after it has to equal the error, which proves that it is logged once and alone.
        EXPECT_EQ(strText.substr(strText.find(":\n") + 2), strError);
        EXPECT_EQ(strText.find("Plugin manager ready."), std::string::npos);
    }
}

TEST_F(PluginManagerTest, ALibraryLackingAnEntryPointIsNotUsedAtAllAndTheLogSaysWhy)
{
    struct Case {
        const char* szLibrary;
        const char* szReason; // the dynamic loader's own words
    };
    const Case cases[] = {
        {"testplugins\\test_lacking_notify.dll", "testplugins/test_lacking_notify.dll: undefined symbol: NotifyCreateRC"},
        {"testplugins\\test_lacking_refresh.dll",
         "testplugins/test_lacking_refresh.dll: undefined symbol: RefreshStaticData"},
        {"testplugins\\broken.dll", "testplugins/broken.dll: file too short"},
        {"testplugins\\missing.dll", "testplugins/missing.dll: cannot open shared object file: No such file or directory"},
        {"testplugins\\x.dll", "testplugins/x.dll: cannot read file data: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szLibrary);
        LogCapture log;
        CPluginManager manager;
        // A direct LoadDll reports failure to its caller, whereas LoadPlugins goes on with the
        // next library.
        EXPECT_FALSE(manager.LoadDll(c.szLibrary));
        EXPECT_TRUE(manager.GetLibraries().empty());
        EXPECT_TRUE(manager.GetClasses().empty());
        // The warning has no leading spaces here, unlike in the folder search, because a direct
        // call runs at indentation 0.
        EXPECT_EQ(log.Text(), std::string("\nWARNING - CPluginManager::LoadDll(): ") + c.szLibrary + " skipped: " + c.szReason);
        // An empty record shows that no entry point of a refused library ran.
        EXPECT_TRUE(TakeRecord().empty());
    }
}

// A file literally named "..\\..\\evil.dll" is a name like any other outside Windows; taken
// as a path it would load a library from two folders up.
TEST_F(PluginManagerTest, ANameHoldingAPathSeparatorIsNoLibraryOfTheFolder)
{
    namespace fs = std::filesystem;
    // The working directory belongs to the whole process and other tests find testplugins relative
    // to it, so it is remembered here and restored at the end.
    const fs::path previous = fs::current_path();
    const fs::path top = previous / "separator_test";
    // Clears what an interrupted earlier run may have left, since copying onto an existing file
    // would fail.
    fs::remove_all(top);
    fs::create_directories(top / "a" / "b");
    // A real library is put where "..\..\evil.dll" would lead from a/b if taken as a path. Loading
    // it would succeed and show up in the list of libraries and in the record.
    fs::copy_file(previous / "testplugins" / "test_recording.dll", top / "evil.dll");
    std::ofstream(top / "a" / "b" / "..\\..\\evil.dll") << "named like a path\n";
    fs::current_path(top / "a" / "b");
    {
        LogCapture log;
        CPluginManager manager;
        EXPECT_TRUE(manager.LoadPlugins(""));
        EXPECT_TRUE(manager.GetLibraries().empty());
        EXPECT_NE(log.Text().find("\n  WARNING - CPluginManager::LoadPlugins(): ..\\..\\evil.dll skipped: a plugin "
                                  "library's name holds a path separator"),
                  std::string::npos)
            << log.Text();
        EXPECT_TRUE(TakeRecord().empty());
    }
    // The process has to leave the folder tree before the tree is removed.
    fs::current_path(previous);
    fs::remove_all(top);
}

TEST_F(PluginManagerTest, LibrariesWorkOnTheHostsServices)
{
    LogCapture log;
    CPluginManager manager;
    ASSERT_TRUE(manager.LoadDll(kRecording));
    char szExpected[256];
    // The plugin reports the addresses of the services it works with. They must equal the host's
    // own, and the manager among them is the one from Instance(), not the local one that loads the
    // library.
    std::snprintf(szExpected, sizeof(szExpected), "recording.Shared(%p,%p,%p,%p,%p,,1)",
                  static_cast<void*>(&CLogger::Instance()), static_cast<void*>(&CPluginManager::Instance()),
                  static_cast<void*>(CUtilGL::Instance()), static_cast<void*>(CWindowGL::GetClassData()),
                  static_cast<void*>(&CSoundSystem::Instance()));
    EXPECT_EQ(TakeRecord(), (Lines{"recording.InitQRNDll", szExpected}));
    EXPECT_NE(log.Text().find("\nrecording: logging to the host's log"), std::string::npos);
}

TEST_F(PluginManagerTest, ObjectsComeFromTheLibraryThatFirstOfferedTheirClass)
{
    LogCapture log;
    CPluginManager manager;
    manager.LoadPlugins("testplugins");
    // Drops the lines written during loading, so that the comparison below starts with the first
    // NewPlugin.
    TakeRecord();

    CPluginObject* pTwin = manager.NewPlugin("Effect", "TwinEffect");
    ASSERT_NE(pTwin, nullptr);
    // The description names the library that made the object, which tells the two TwinEffect
    // classes apart.
    EXPECT_EQ(static_cast<CEffect*>(pTwin)->GetDescription(), "twin_a");
    CPluginObject* pOnlyB = manager.NewPlugin("Effect", "Only_twin_b");
    ASSERT_NE(pOnlyB, nullptr);
    EXPECT_EQ(static_cast<CEffect*>(pOnlyB)->GetDescription(), "twin_b");
    CPluginObject* pEffect = manager.NewPlugin("Effect", "RecordingEffect");
    ASSERT_NE(pEffect, nullptr);
    EXPECT_EQ(pEffect->GetClassType(), "Effect");
    // The name appears in the line its destructor records, "fx.~".
    static_cast<CEffect*>(pEffect)->SetName("fx");

    EXPECT_TRUE(manager.DeletePlugin(pTwin));
    EXPECT_TRUE(manager.DeletePlugin(pOnlyB));
    EXPECT_TRUE(manager.DeletePlugin(pEffect));
    // Each deletion goes back to the library that made the object, not just to one that knows its
    // type. "fx.~" stands after recording.DeletePlugin, so the object is destroyed within that
    // call.
    EXPECT_EQ(TakeRecord(), (Lines{"twin_a.NewPlugin(Effect,TwinEffect)", "twin_b.NewPlugin(Effect,Only_twin_b)",
                                   "recording.NewPlugin(Effect,RecordingEffect)", "twin_a.DeletePlugin(TwinEffect)",
                                   "twin_b.DeletePlugin(Only_twin_b)", "recording.DeletePlugin(RecordingEffect)",
                                   "fx.~"}));
    EXPECT_EQ(log.Text().find("ERROR"), std::string::npos);
}

TEST_F(PluginManagerTest, AClassThatCannotBeMadeAsTheTypeAskedForIsAnError)
{
    CPluginManager manager;
    manager.LoadPlugins("testplugins");
    // The record shows how far a request gets: an unknown class reaches no library, while a known
    // class is forwarded even with an unsuitable type. Type names are case sensitive, so "effect"
    // is refused.
    struct { const char* szType; const char* szClass; Lines record; } cases[] = {
        {"Effect", "Nope", {}},
        // The request is forwarded; the library decides and makes nothing.
        {"Resource", "RecordingEffect", {"recording.NewPlugin(Resource,RecordingEffect)"}},
        // The library makes an effect whatever it is asked for: the host hands it back.
        {"Resource", "TwinEffect", {"twin_a.NewPlugin(Resource,TwinEffect)", "twin_a.DeletePlugin(TwinEffect)"}},
        {"effect", "RecordingEffect", {"recording.NewPlugin(effect,RecordingEffect)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.szType) + " " + c.szClass);
        TakeRecord();
        LogCapture log;
        EXPECT_EQ(manager.NewPlugin(c.szType, c.szClass), nullptr);
        EXPECT_EQ(TakeRecord(), c.record);
        // The four cases end in the same error text, whether the library was not asked, made
        // nothing, or made an object of the wrong type that was handed back.
        EXPECT_EQ(log.Text(), std::string("\nERROR - Error instancing plugin.\nType=\"") + c.szType + "\" Class=\"" +
                                  c.szClass + "\"");
    }
    CPluginObject* pResource = manager.NewPlugin("Resource", "PathResource");
    ASSERT_NE(pResource, nullptr);
    EXPECT_EQ(pResource->GetClassType(), "Resource");
    delete pResource;   // resources are deleted through their own destructor
}

// An effect whose class name no loaded library offers. Its destructor sets a flag of the test, so
// a deletion can be noticed.
class CStrangerEffect : public CEffect {
public:
    explicit CStrangerEffect(bool* pDeleted) : m_pDeleted(pDeleted) {}
    ~CStrangerEffect() override { *m_pDeleted = true; }
    std::string GetClassName() const override { return "Stranger"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }

private:
    // Not owned. The flag has to outlive the object, so the test declares it before the object.
    bool* m_pDeleted;
};

TEST_F(PluginManagerTest, DeletingAnObjectOfAnUnknownClassOnlyWarns)
{
    LogCapture log;
    CPluginManager manager;
    manager.LoadPlugins("testplugins");
    // Null gives false without touching an object, while an object of an unknown class gives true
    // and a warning.
    EXPECT_FALSE(manager.DeletePlugin(nullptr));
    bool bDeleted = false;
    // The object lives on the stack, so the manager must leave it alone. Passing it to delete
    // would be undefined behaviour.
    CStrangerEffect stranger(&bDeleted);
    EXPECT_TRUE(manager.DeletePlugin(&stranger));
    EXPECT_FALSE(bDeleted);
    const std::string strText = log.Text();
    const std::string strWarning = "\nWARNING - CPluginManager::DeletePlugin() : Couldn't find dll info for \"Stranger\"";
    // Only the end of the log is compared, because the lines from loading the plugins come before
    // the warning.
    EXPECT_EQ(strText.substr(strText.size() - strWarning.size()), strWarning);
}

TEST_F(PluginManagerTest, NotifyCreateRCAndShutdownVisitLibrariesInNameOrder)
{
    LogCapture log;
    CPluginManager manager;
    manager.LoadPlugins("testplugins");
    TakeRecord();
    manager.NotifyCreateRC();
    EXPECT_EQ(TakeRecord(), (Lines{"recording.NotifyCreateRC", "twin_a.NotifyCreateRC", "twin_b.NotifyCreateRC"}));

    std::string strExpected = "\nShutting down plugin manager: ";
    // The expected text is built before Shutdown, which empties this map. Walking the map also
    // gives the order in which the libraries must be closed.
    for (const auto& [strName, info] : manager.GetLibraries()) {
        // The log shows handles as int, so a wide handle is cut to its lower 32 bits. The same
        // conversion is made here to get the same number.
        const int nHandle = static_cast<int>(reinterpret_cast<intptr_t>(info.hModule));
        strExpected += "\n  -Closing dll handle " + std::to_string(nHandle) + " (qrn procedure)";
        strExpected += "\n  -Freeing dll handle " + std::to_string(nHandle);
    }
    strExpected += "\n  -Freeing dll database: OK";
    // Marks where the log stands, so that the comparison covers only what Shutdown adds.
    const size_t nBefore = log.Text().size();
    EXPECT_TRUE(manager.Shutdown());
    EXPECT_EQ(log.Text().substr(nBefore), strExpected);
    EXPECT_EQ(TakeRecord(), (Lines{"recording.CloseQRNDll", "twin_a.CloseQRNDll", "twin_b.CloseQRNDll"}));
    EXPECT_TRUE(manager.GetLibraries().empty());
    EXPECT_TRUE(manager.GetClasses().empty());
    EXPECT_TRUE(manager.GetTypes().empty());
    // After the shutdown no class is known, so a request gives null instead of reaching an
    // unloaded library.
    EXPECT_EQ(manager.NewPlugin("Effect", "RecordingEffect"), nullptr);
}

TEST_F(PluginManagerTest, TheManagersDestructorShutsDownUnlessOverridden)
{
    {
        CPluginManager manager;
        manager.LoadDll(kTwinA);
        TakeRecord();
    }
    // The manager was not shut down by hand, so this line can only come from its destructor.
    EXPECT_EQ(TakeRecord(), (Lines{"twin_a.CloseQRNDll"}));

    // Declared outside the inner block, so it is still alive while the override points at it.
    CPluginManager host;
    {
        CPluginManager pluginCopy;
        pluginCopy.LoadDll(kTwinB);
        TakeRecord();
        // The override is in force when pluginCopy is destroyed, and its destructor then leaves
        // the libraries alone: the record stays empty, with no twin_b.CloseQRNDll.
        CPluginManager::SetInstanceOverride(&host);
    }
    // Has to be taken back before host goes out of scope, or Instance() would go on referring to a
    // destroyed object.
    CPluginManager::SetInstanceOverride(nullptr);
    EXPECT_TRUE(TakeRecord().empty());
    EXPECT_EQ(&CPluginManager::Instance(), &CPluginManager::Instance());
    EXPECT_NE(&CPluginManager::Instance(), &host);
}

// At process exit the manager closes and unloads every library while the log is still
// open: the shutdown lines come before the log's closing banner.
TEST(PluginManagerAtExit, ClosesTheLibrariesBeforeTheLogCloses)
{
    const std::string strPath = testing::TempDir() + "orbelune-exit-log.txt";
    // The test program starts itself again to watch a real process exit. In the child this branch
    // runs and ends the process, while the parent skips it and reads the log the child left.
    if (IsSuiteChild("ORB_EXIT_LOG_CHILD")) {
        CPluginManager::Instance().LoadPlugins("testplugins");
        // The log file is opened after the manager has been created and has loaded its plugins, so
        // the closing order cannot simply rely on the log having been opened first.
        CLogger::Instance().Open(strPath.c_str());
        CLogger::Instance().Write("\nopened after the manager");
        // std::exit runs the destructors of static objects, which is the step under test, but not
        // those of local variables.
        std::exit(0);
    }
    // Removes an older log, so that the parent cannot mistake it for the child's output.
    std::remove(strPath.c_str());
    // The first argument must match this test's full name, because it selects what the child runs.
    // The second names the mark the child looks for.
    ASSERT_EQ(RunSuiteAsChild("PluginManagerAtExit.ClosesTheLibrariesBeforeTheLogCloses", "ORB_EXIT_LOG_CHILD"), 0);
    std::ifstream file(strPath);
    const std::string strLog((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t nShutdown = strLog.find("\nShutting down plugin manager: ");
    const size_t nClosed = strLog.find("Log closed on");
    // Both positions must be found before they are compared. A missing banner would give npos, the
    // largest value, and the order check would then pass by mistake.
    ASSERT_NE(nShutdown, std::string::npos);
    ASSERT_NE(nClosed, std::string::npos);
    EXPECT_LT(nShutdown, nClosed);
    EXPECT_NE(strLog.find("-Freeing dll database: OK"), std::string::npos);
    std::remove(strPath.c_str());
}

} // namespace
