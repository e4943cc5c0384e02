// The library and file-search stand-ins: where a name is loaded from, what a loaded plugin
// exposes, and how a pattern lists a folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/FileSearch.h"
#include "platform/win32/Library.h"

namespace {

TEST(Win32Library, APluginLoadsByItsWindowsPathAndExposesOnlyItsEntryPoints)
{
    const HMODULE hModule = LoadLibraryA("testplugins\\test_recording.dll");
    ASSERT_NE(hModule, nullptr);
    // The mangled name looked up below is CLogger::Instance(). It and AdoptHostServices must not
    // be found, while the entry points must be.
    EXPECT_NE(GetProcAddress(hModule, "InitQRNDll"), nullptr);
    EXPECT_NE(GetProcAddress(hModule, "NotifyCreateRC"), nullptr);
    // The plugin's own copy of the framework stays inside it.
    EXPECT_EQ(GetProcAddress(hModule, "_ZN7CLogger8InstanceEv"), nullptr);
    EXPECT_EQ(GetProcAddress(hModule, "AdoptHostServices"), nullptr);
    EXPECT_EQ(GetProcAddress(hModule, "NoSuchExport"), nullptr);
    // Looking a module up by name adds no reference: two loads are matched by exactly two frees
    // below, in spite of the lookups between them.
    EXPECT_EQ(GetModuleHandleA("testplugins\\test_recording.dll"), hModule);

    // References are counted: a second load gives the same module, which stays until
    // both are freed.
    const HMODULE hAgain = LoadLibraryA("testplugins/test_recording");
    EXPECT_EQ(hAgain, hModule);
    EXPECT_TRUE(FreeLibrary(hAgain));
    EXPECT_EQ(GetModuleHandleA("testplugins\\test_recording.dll"), hModule);
    EXPECT_TRUE(FreeLibrary(hModule));
    EXPECT_EQ(GetModuleHandleA("testplugins\\test_recording.dll"), nullptr);
}

TEST(Win32Library, ABareNameIsLoadedFromTheWorkingDirectoryOnly)
{
    // The C math library is on the library search path, but not in the working directory.
    EXPECT_EQ(LoadLibraryA("libm.so.6"), nullptr);
    // This library does exist, but in testplugins, and that folder is not searched for a bare
    // name.
    EXPECT_EQ(LoadLibraryA("test_recording.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA("testplugins\\broken.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA("testplugins\\x.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "InitQRNDll"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
    // A null name stands for the running program itself, so it gives a handle without a load.
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
}

struct Found {
    std::string strName;
    bool bDirectory;
    bool operator==(const Found&) const = default;
};

// Collects what a pattern finds, in the order found. A pattern without a match gives an invalid
// handle and an empty list, and there is then nothing to close.
std::vector<Found> Search(const char* szPattern)
{
    std::vector<Found> found;
    WIN32_FIND_DATAA data;
    const HANDLE hSearch = FindFirstFileA(szPattern, &data);
    if (hSearch == INVALID_HANDLE_VALUE) {
        return found;
    }
    // FindFirstFileA has already filled in the first entry, so it is stored before the next one is
    // asked for.
    do {
        found.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(hSearch, &data));
    // Asking again after the end must fail again, and the handle has to stay valid until
    // FindClose.
    EXPECT_FALSE(FindNextFileA(hSearch, &data));
    EXPECT_TRUE(FindClose(hSearch));
    return found;
}

TEST(Win32FileSearch, PatternsListMatchingEntriesInNameOrder)
{
    const std::vector<Found> all = {{"broken.dll", false},           {"test_lacking_notify.dll", false},
                                    {"test_lacking_refresh.dll", false}, {"test_recording.dll", false},
                                    {"test_twin_a.dll", false},      {"test_twin_b.dll", false},
                                    {"x.dll", true}};
    EXPECT_EQ(Search("testplugins\\*.dll"), all);
    // Both slashes work and letter case is ignored, while the names come back as they are on disk:
    // "X.DLL" further down finds "x.dll".
    EXPECT_EQ(Search("testplugins/*.DLL"), all);
    EXPECT_EQ(Search("testplugins\\test_twin_?.dll"), (std::vector<Found>{all[4], all[5]}));
    EXPECT_EQ(Search("testplugins\\*twin*"), (std::vector<Found>{all[4], all[5]}));
    EXPECT_EQ(Search("testplugins\\X.DLL"), (std::vector<Found>{all[6]}));
    EXPECT_TRUE(Search("testplugins\\*.so").empty());
    EXPECT_TRUE(Search("nowhere\\*.dll").empty());
    EXPECT_EQ(Search("testplugins"), (std::vector<Found>{{"testplugins", true}}));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST(Win32FileSearch, EntriesCarryTheirSize)
{
    WIN32_FIND_DATAA data;
    const HANDLE hSearch = FindFirstFileA("testplugins\\broken.dll", &data);
    ASSERT_NE(hSearch, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 14u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // The high half of a file time advances about every 429 seconds (2^32 steps of 100 ns) counted
    // from 1601, so it is nonzero for a present-day file.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    FindClose(hSearch);
}

} // namespace
