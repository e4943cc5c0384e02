// RarScratchDir.h: the folder the rar suites write their archives to.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "io/rar/RarTestArchive.h"

namespace RarTest {

// A folder of the test's own, named after the process and the test, removed afterwards.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::path(::testing::TempDir()) /
                ("orbelune-rar-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Write(const std::string& name, const Bytes& bytes)
    {
        std::string path = (m_dir / name).string();
        WriteFile(path, bytes);
        return path;
    }

    std::filesystem::path m_dir;
};

} // namespace RarTest
