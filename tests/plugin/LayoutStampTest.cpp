// The layout stamp: the exports of a plugin library we build (the ten entry points and the
// stamp, nothing else), a library stamped with another layout refused with a clear message,
// and one without a stamp loaded as before.
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "log/LogCapture.h"
#include "plugin/PluginInterface.h"
#include "plugin/PluginLayoutStamp.h"
#include "plugin/PluginManager.h"
#include "script/PluginObject.h"

namespace {

const char* const kStamped = "testplugins/test_twin_a.dll";
const char* const kForeign = "layoutplugins\\test_foreign_layout.dll";
const char* const kUnstamped = "layoutplugins\\test_unstamped.dll";

struct Exports {
    std::set<std::string> functions;
    std::set<std::string> data;
};

// The defined global symbols of a 64-bit ELF library's dynamic symbol table.
Exports ReadExports(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Exports exports;
    if (bytes.size() < sizeof(Elf64_Ehdr)) {
        return exports;
    }
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNSYM) {
            continue;
        }
        const char* pNames = bytes.data() + sections[section.sh_link].sh_offset;
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + section.sh_offset + at, sizeof(symbol));
            const int nBinding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (nBinding != STB_GLOBAL && nBinding != STB_WEAK)) {
                continue;
            }
            (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC ? exports.functions : exports.data).insert(pNames + symbol.st_name);
        }
    }
    return exports;
}

const std::set<std::string> kTenEntryPoints(std::begin(kPluginExportNames), std::end(kPluginExportNames));

TEST(PluginLayoutStamp, APluginExportsTheTenEntryPointsAndTheStampOnly)
{
    const Exports stamped = ReadExports(kStamped);
    EXPECT_EQ(stamped.functions, kTenEntryPoints);
    EXPECT_EQ(stamped.data, std::set<std::string>{kPluginLayoutStampName});

    const Exports unstamped = ReadExports("layoutplugins/test_unstamped.dll");
    EXPECT_EQ(unstamped.functions, kTenEntryPoints);
    EXPECT_TRUE(unstamped.data.empty());
}

TEST(PluginLayoutStamp, ALibraryOfAnotherLayoutIsRefusedWithAClearMessage)
{
    LogCapture log;
    CPluginManager manager;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(manager.LoadDll(kForeign));
    const std::string box = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(manager.GetLibraries().empty());
    EXPECT_TRUE(manager.GetClasses().empty());
    char szLayouts[64];
    std::snprintf(szLayouts, sizeof(szLayouts), "(layout 0BAD0BAD, this player %08X)",
                  static_cast<unsigned>(kPluginLayoutStamp));
    const std::string strMessage = std::string("Plugin ") + kForeign +
                                   " was built against another layout of the effect and initialisation data " +
                                   szLayouts + ". Rebuild it against this player's framework.";
    EXPECT_NE(box.find(strMessage), std::string::npos) << box;
    EXPECT_EQ(log.Text(), "\nERROR - " + strMessage);
}

TEST(PluginLayoutStamp, LibrariesWithTheHostsStampOrNoneLoad)
{
    for (const char* szLibrary : {"testplugins\\test_twin_a.dll", kUnstamped}) {
        SCOPED_TRACE(szLibrary);
        CPluginManager manager;
        ASSERT_TRUE(manager.LoadDll(szLibrary));
        CPluginObject* pObject = manager.NewPlugin("Effect", "TwinEffect");
        ASSERT_NE(pObject, nullptr);
        EXPECT_TRUE(manager.DeletePlugin(pObject));
    }
}

}  // namespace
