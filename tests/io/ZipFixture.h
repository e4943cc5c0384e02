// ZipFixture.h: a test folder with ZIP archives made by the real zip tool, and a log capture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "log/Logger.h"

class ZipFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        m_previous = fs::current_path();
        m_folder = m_previous / (std::string("zip_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        fs::current_path(m_folder);
        m_log.OpenMemory(m_logText, sizeof(m_logText) - 1);
        CLogger::SetInstanceOverride(&m_log);
    }
    void TearDown() override
    {
        CLogger::SetInstanceOverride(nullptr);
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        const std::filesystem::path p(path);
        if (p.has_parent_path()) {
            std::filesystem::create_directories(p.parent_path());
        }
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Puts the archive the build packed with the zip tool (tests/fixtures/MakeArchives.sh)
    // into the test folder as strAs.
    static void UseBuiltArchive(const std::string& strArchive, const std::string& strAs)
    {
        const std::filesystem::path built = std::filesystem::path(ORB_BUILT_FIXTURES) / "zip" / (strArchive + ".zip");
        ASSERT_TRUE(std::filesystem::exists(built)) << built << " is missing: the build makes it with the build machine's zip";
        WriteFile(strAs, ReadFile(built.string()));
    }
    // A member of that archive as the build wrote it before packing it.
    static std::string BuiltMember(const std::string& strArchive, const std::string& strMember)
    {
        return ReadFile((std::filesystem::path(ORB_BUILT_FIXTURES) / "zip" / strArchive / strMember).string());
    }

    // Sets the CRC and both sizes of the first member in its local and its central header, so
    // that the archive stays consistent and only the member's declarations lie.
    static void PatchFirstMember(const std::string& archive, uint32_t compressedSize, uint32_t uncompressedSize)
    {
        std::string bytes = ReadFile(archive);
        auto put32 = [&bytes](size_t at, uint32_t value) {
            for (int i = 0; i < 4; ++i) {
                bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
            }
        };
        const size_t local = bytes.find("PK\x03\x04");
        const size_t central = bytes.find("PK\x01\x02");
        ASSERT_NE(local, std::string::npos);
        ASSERT_NE(central, std::string::npos);
        put32(local + 18, compressedSize);
        put32(local + 22, uncompressedSize);
        put32(central + 20, compressedSize);
        put32(central + 24, uncompressedSize);
        WriteFile(archive, bytes);
    }
    static uint32_t CompressedSizeOfFirstMember(const std::string& archive)
    {
        const std::string bytes = ReadFile(archive);
        const size_t central = bytes.find("PK\x01\x02");
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) {
            value = (value << 8) | static_cast<unsigned char>(bytes[central + 20 + static_cast<size_t>(i)]);
        }
        return value;
    }

    std::string LogText() const { return m_logText; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
    char m_logText[8192] = {};
    CLogger m_log;
};
