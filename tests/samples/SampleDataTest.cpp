// The sample production's generated data: the soundtrack is a valid tracker module of about
// a minute that ends in silence (so a loop starts cleanly), every picture decodes with the
// size and channels the script relies on, and demo.dat holds the loose files byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <FreeImage.h>
#include <libopenmpt/libopenmpt.hpp>

#include "io/Input.h"
#include "io/OpenInput.h"

namespace {

namespace fs = std::filesystem;

const fs::path kLoose = fs::path(ORB_SAMPLE_DIR) / "loose";
const fs::path kPacked = fs::path(ORB_SAMPLE_DIR) / "packed";

std::vector<char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Root mean square of the mixed output over [from, to) seconds, played from the start as
// the player plays it (a seek only estimates the channels' volumes).
double Loudness(const std::vector<char>& bytes, double from, double to) {
    openmpt::module module(bytes);
    std::vector<float> buffer(2 * 4800);
    double sum = 0;
    size_t count = 0;
    for (double t = 0.0; t + 0.05 < to; t += 0.1) {
        const size_t frames = module.read_interleaved_stereo(48000, 4800, buffer.data());
        for (size_t i = 0; t >= from && i < frames * 2; ++i) {
            sum += buffer[i] * buffer[i];
        }
        count += t >= from ? frames * 2 : 0;
    }
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

TEST(SampleDataTest, SoundtrackIsAMinuteOfMusicThatEndsInSilence) {
    const std::vector<char> bytes = ReadFile(kLoose / "sample.mod");
    ASSERT_FALSE(bytes.empty());
    openmpt::module module(bytes);
    EXPECT_EQ(module.get_metadata("type"), "mod");
    EXPECT_EQ(module.get_num_channels(), 4);
    EXPECT_EQ(module.get_num_samples(), 31);  // the format's fixed slots; six are used
    EXPECT_NEAR(module.get_duration_seconds(), 61.44, 0.01);
    EXPECT_GT(Loudness(bytes, 10.0, 20.0), 0.05);
    EXPECT_GT(Loudness(bytes, 30.0, 40.0), 0.05);
    EXPECT_LT(Loudness(bytes, 60.0, 61.4), 0.005);
}

TEST(SampleDataTest, PicturesDecodeAsTheScriptNeedsThem) {
    struct Case {
        const char* file;
        unsigned width, height, bpp;
    } cases[] = {
        {"data/textures/loading/loading.jpg", 1024, 768, 24}, {"data/textures/logo.png", 512, 128, 32},
        {"data/textures/moon.jpg", 256, 256, 24},             {"data/textures/tiles.tga", 256, 256, 24},
        {"data/textures/floor.bmp", 256, 256, 24},            {"data/textures/flare.png", 128, 128, 32},
        {"data/textures/ring.jpg", 256, 256, 24},             {"data/textures/ring_alpha.png", 256, 256, 8},
    };
    for (const Case& c : cases) {
        const std::string path = (kLoose / c.file).string();
        FIBITMAP* bitmap = FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0);
        ASSERT_NE(bitmap, nullptr) << c.file;
        EXPECT_EQ(FreeImage_GetWidth(bitmap), c.width) << c.file;
        EXPECT_EQ(FreeImage_GetHeight(bitmap), c.height) << c.file;
        EXPECT_EQ(FreeImage_GetBPP(bitmap), c.bpp) << c.file;
        FreeImage_Unload(bitmap);
    }
}

TEST(SampleDataTest, DataArchiveHoldsTheLooseFiles) {
    const fs::path previous = fs::current_path();
    fs::current_path(kPacked);
    for (const auto& entry : fs::recursive_directory_iterator(kLoose / "data")) {
        if (!entry.is_regular_file()) {
            continue;
        }
        // Members are named as the script names them: relative, with backslashes.
        std::string name = fs::relative(entry.path(), kLoose).string();
        for (char& c : name) {
            c = c == '/' ? '\\' : c;
        }
        std::unique_ptr<CInput> member(OpenInput(name, false, "demo.dat"));
        ASSERT_NE(member, nullptr) << name;
        std::vector<char> bytes(static_cast<size_t>(member->GetLength()));
        if (!bytes.empty()) {
            ASSERT_EQ(member->ReadRawData(1, static_cast<int>(bytes.size()), bytes.data()), static_cast<int>(bytes.size()));
        }
        EXPECT_EQ(bytes, ReadFile(entry.path())) << name;
    }
    std::unique_ptr<CInput> script(OpenInput("demo.txt", true, "demo.dat"));
    fs::current_path(previous);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetLength(), static_cast<int>(ReadFile(kLoose / "demo.txt").size()));
    EXPECT_FALSE(fs::exists(kPacked / "data"));  // the packed variant has no loose data
}

}  // namespace
