// ImageFiles.h: image files written by the tests themselves with ImageMagick's convert, in
// a temporary folder that goes with the fixture, and the damaged variants of a file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ImageFiles {
public:
    ImageFiles()
    {
        char pattern[] = "/tmp/orbelune-texture-XXXXXX";
        const char* szDir = mkdtemp(pattern);
        if (szDir)
            m_dir = szDir;
    }
    ~ImageFiles()
    {
        std::error_code ignored;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ignored);
    }
    ImageFiles(const ImageFiles&) = delete;
    ImageFiles& operator=(const ImageFiles&) = delete;

    // Runs "convert <arguments> <output>", output being "<format prefix><path of name>";
    // returns the path of name.
    std::string Convert(const std::string& arguments, const std::string& name, const std::string& formatPrefix = "")
    {
        const std::string path = Path(name);
        const std::string command = "convert " + arguments + " '" + formatPrefix + path + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::string path = Path(name);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // An uncompressed 24-bit TARGA, rows from the bottom (ImageMagick writes its rows top
    // first under a bottom-first header): the top half red, the bottom half blue.
    std::string WriteRedOverBlueTarga(const std::string& name, int nWidth, int nHeight)
    {
        std::vector<unsigned char> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                            static_cast<unsigned char>(nWidth & 0xFF), static_cast<unsigned char>(nWidth >> 8),
                                            static_cast<unsigned char>(nHeight & 0xFF), static_cast<unsigned char>(nHeight >> 8),
                                            24, 0};
        for (int y = 0; y < nHeight; ++y) {
            const bool bTop = y >= nHeight / 2;
            for (int x = 0; x < nWidth; ++x) {
                bytes.push_back(bTop ? 0 : 255);  // blue
                bytes.push_back(0);
                bytes.push_back(bTop ? 255 : 0);  // red
            }
        }
        return Write(name, bytes);
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    static std::vector<unsigned char> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string m_dir;
};

// The ways a file is damaged in the bad-input tests.
enum class Damage { Truncated, HeaderOverwritten, DataScrambled };

inline std::vector<unsigned char> Damaged(std::vector<unsigned char> bytes, Damage damage)
{
    switch (damage) {
    case Damage::Truncated: bytes.resize(bytes.size() * 6 / 10); break;
    case Damage::HeaderOverwritten:
        for (size_t i = 0; i < 16 && i < bytes.size(); ++i)
            bytes[i] = 0xFF;
        break;
    case Damage::DataScrambled:
        for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64 && i < bytes.size(); ++i)
            bytes[i] ^= 0xA5;
        break;
    }
    return bytes;
}
