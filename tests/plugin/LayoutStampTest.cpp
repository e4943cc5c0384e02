// The layout stamp: the exports of a plugin library we build (the ten entry points and the
// stamp, nothing else), a library stamped with another layout refused with a clear message,
// and one without a stamp loaded as before.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <elf.h>
#endif

#include <algorithm>
#include <cstdint>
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

// The slashes differ on purpose: this path is opened directly as a file by ReadExports, while the
// two below go to LoadDll, which takes Windows paths.
const char* const kStamped = "testplugins/test_twin_a.dll";
const char* const kForeign = "layoutplugins\\test_foreign_layout.dll";
const char* const kUnstamped = "layoutplugins\\test_unstamped.dll";

// Exported names, split by whether they refer to code or to data. Sets make the comparison
// independent of the order in the symbol table.
struct Exports {
    std::set<std::string> functions;
    std::set<std::string> data;
};

#ifdef _WIN32

// A read that would pass the end of the file gives 0 instead, so a cut-off file shows up as zero
// counts and offsets. The bytes are copied because a field's offset need not be aligned.
uint32_t Get32(const std::vector<char>& bytes, size_t at)
{
    uint32_t value = 0;
    if (at + sizeof(value) <= bytes.size()) {
        std::memcpy(&value, bytes.data() + at, sizeof(value));
    }
    return value;
}

uint16_t Get16(const std::vector<char>& bytes, size_t at)
{
    uint16_t value = 0;
    if (at + sizeof(value) <= bytes.size()) {
        std::memcpy(&value, bytes.data() + at, sizeof(value));
    }
    return value;
}

// The export table of a 64-bit PE library: each name is a function when it points into an
// executable section, data otherwise.
Exports ReadExports(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Exports exports;
    // The four bytes at 0x3C say where the PE header starts, and 0x00004550 is the signature "PE"
    // followed by two zero bytes. A missing file reads as empty and ends here with no exports.
    const size_t pe = Get32(bytes, 0x3C);
    if (bytes.size() < 0x40 || Get32(bytes, pe) != 0x00004550u) {
        return exports;
    }
    // The signature takes 4 bytes and the COFF header 20. The section table follows the optional
    // header, whose size is read from the COFF header because it is not fixed.
    const size_t coff = pe + 4;
    const size_t optional = coff + 20;
    const size_t sectionTable = optional + Get16(bytes, coff + 16);
    const uint16_t sectionCount = Get16(bytes, coff + 2);
    struct Section {
        uint32_t address, size, fileOffset, characteristics;
    };
    std::vector<Section> sections;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        // Section headers are 40 bytes apart. The reads follow the order of Section's fields, not
        // of the file: the address stands at 12 and the size before it at 8.
        const size_t at = sectionTable + 40u * i;
        sections.push_back({Get32(bytes, at + 12), Get32(bytes, at + 8), Get32(bytes, at + 20), Get32(bytes, at + 36)});
    }
    // Finds the section that holds an address relative to the image base. The upper bound is
    // exclusive, so an address just behind a section does not count as part of it.
    const auto sectionOf = [&](uint32_t rva) -> const Section* {
        for (const Section& section : sections) {
            if (rva >= section.address && rva < section.address + section.size) {
                return &section;
            }
        }
        return nullptr;
    };
    // Turns an image address into a file offset: with a section at address 0x2000 stored at offset
    // 0x600, address 0x2010 gives 0x610. An address outside the sections gives the file size, at
    // which Get16 and Get32 return 0.
    const auto offsetOf = [&](uint32_t rva) -> size_t {
        const Section* section = sectionOf(rva);
        return section != nullptr ? rva - section->address + section->fileOffset : bytes.size();
    };
    // PE32+: the data directories start 112 bytes into the optional header; the first is
    // the export table.
    const uint32_t exportRva = Get32(bytes, optional + 112);
    if (exportRva == 0) {
        return exports;
    }
    // The export directory holds the number of names at 24 and the addresses of three tables:
    // functions at 28, names at 32 and ordinals at 36.
    const size_t directory = offsetOf(exportRva);
    const uint32_t nameCount = Get32(bytes, directory + 24);
    const size_t functions = offsetOf(Get32(bytes, directory + 28));
    const size_t names = offsetOf(Get32(bytes, directory + 32));
    const size_t ordinals = offsetOf(Get32(bytes, directory + 36));
    constexpr uint32_t kExecutable = 0x20000000u;
    for (uint32_t i = 0; i < nameCount; ++i) {
        const size_t name = offsetOf(Get32(bytes, names + 4u * i));
        // Names and functions are not in the same order. Entry i of the ordinal table links them:
        // if name 2 has ordinal entry 5, its address is function entry 5.
        const uint32_t target = Get32(bytes, functions + 4u * Get16(bytes, ordinals + 2u * i));
        const Section* section = sectionOf(target);
        // Entries whose name or target lies outside the sections are left out, since they can be
        // neither read nor sorted into code or data.
        if (name >= bytes.size() || section == nullptr) {
            continue;
        }
        ((section->characteristics & kExecutable) != 0 ? exports.functions : exports.data).insert(bytes.data() + name);
    }
    return exports;
}

#else

// The defined global symbols of a 64-bit ELF library's dynamic symbol table.
Exports ReadExports(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Exports exports;
    // A file that is missing or shorter than the ELF header gives empty sets, which then fail the
    // comparison in the test.
    if (bytes.size() < sizeof(Elf64_Ehdr)) {
        return exports;
    }
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    // The headers are copied into a vector of their own type, so they can be used as structures
    // without relying on the alignment of the byte buffer.
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& section : sections) {
        // The dynamic symbol table is the one the loader resolves names from, so it shows what the
        // library offers to others. The full symbol table would also list internal names.
        if (section.sh_type != SHT_DYNSYM) {
            continue;
        }
        // For a symbol table, sh_link is the index of the section holding its strings, and st_name
        // is an offset into that section.
        const char* pNames = bytes.data() + sections[section.sh_link].sh_offset;
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + section.sh_offset + at, sizeof(symbol));
            const int nBinding = ELF64_ST_BIND(symbol.st_info);
            // Undefined symbols are those the library needs from elsewhere, and local ones cannot
            // be seen from outside. Weak symbols count as exports because the loader can find them
            // just like global ones.
            if (symbol.st_shndx == SHN_UNDEF || (nBinding != STB_GLOBAL && nBinding != STB_WEAK)) {
                continue;
            }
            (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC ? exports.functions : exports.data).insert(pNames + symbol.st_name);
        }
    }
    return exports;
}

#endif

const std::set<std::string> kTenEntryPoints(std::begin(kPluginExportNames), std::end(kPluginExportNames));

TEST(PluginLayoutStamp, APluginExportsTheTenEntryPointsAndTheStampOnly)
{
    // The sets are compared for equality, so an extra exported name fails the test just as a
    // lacking one does.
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
    // The host's stamp is printed as eight capital hex digits with leading zeros, in the same form
    // as the 0BAD0BAD that the message must report for the library.
    std::snprintf(szLayouts, sizeof(szLayouts), "(layout 0BAD0BAD, this player %08X)",
                  static_cast<unsigned>(kPluginLayoutStamp));
    const std::string strMessage = std::string("Plugin ") + kForeign +
                                   " was built against another layout of the effect and initialisation data " +
                                   szLayouts + ". Rebuild it against this player's framework.";
    // Stderr is searched for the message, as other text may surround it, whereas the log must hold
    // this one error and nothing else.
    EXPECT_NE(box.find(strMessage), std::string::npos) << box;
    EXPECT_EQ(log.Text(), "\nERROR - " + strMessage);
}

TEST(PluginLayoutStamp, LibrariesWithTheHostsStampOrNoneLoad)
{
    // Each library gets a manager of its own, so the TwinEffect made in the second round cannot
    // come from the library of the first.
    for (const char* szLibrary : {"testplugins\\test_twin_a.dll", kUnstamped}) {
        SCOPED_TRACE(szLibrary);
        CPluginManager manager;
        ASSERT_TRUE(manager.LoadDll(szLibrary));
        // Making and deleting an object shows that the accepted library can be used, not merely
        // that it was loaded.
        CPluginObject* pObject = manager.NewPlugin("Effect", "TwinEffect");
        ASSERT_NE(pObject, nullptr);
        EXPECT_TRUE(manager.DeletePlugin(pObject));
    }
}

}  // namespace
