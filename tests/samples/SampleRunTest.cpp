// The sample production played by the real player, unattended on the test X server, in
// both variants (loose files and demo.dat): the exit code of a complete run, the trace in
// log.txt, and the soundtrack's samples arriving at SDL's disk audio driver.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the player with "-log" in the folder; its exit code, or -1.
int Play(const fs::path& folder, const fs::path& audioFile) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) {
            _exit(100);
        }
        setenv("ORBELUNE_UNATTENDED", "1", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
        execl(ORB_PLAYER, ORB_PLAYER, "-log", static_cast<char*>(nullptr));
        _exit(101);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

struct Variant {
    const char* folder;
    const char* scriptLine;  // how the loader names the script and the data file
};

void PrintTo(const Variant& variant, std::ostream* os) { *os << variant.folder; }

class SampleRunTest : public ::testing::TestWithParam<Variant> {};

TEST_P(SampleRunTest, PlaysToTheEndWithTraceAndSound) {
    const fs::path folder = fs::path(ORB_SAMPLE_DIR) / GetParam().folder;
    const fs::path audio = fs::temp_directory_path() / ("orbelune-sample-" + std::to_string(getpid()) + ".raw");
    fs::remove(folder / "log.txt");

    ASSERT_EQ(Play(folder, audio), 1) << "the run did not complete; see " << (folder / "log.txt");

    const std::string log = ReadFile(folder / "log.txt");
    EXPECT_NE(log.find(GetParam().scriptLine), std::string::npos);
    EXPECT_NE(log.find("\nFrame 0, time "), std::string::npos);
    EXPECT_NE(log.find("\nEndframe"), std::string::npos);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log.substr(log.find("ERROR"), 300);
    // Every visible effect drew, in its turn; the hidden layer's never did.
    for (const char* effect : {"sky", "moon", "shadows", "torus", "title", "flare", "greetings", "glow", "haze",
                               "flashes"}) {
        EXPECT_NE(log.find(std::string("\n  -") + effect + "\n"), std::string::npos) << effect;
    }
    EXPECT_EQ(log.find("\n  -grid"), std::string::npos);
    // The last frames fall into the closing second of the timeline.
    const size_t last = log.rfind("\nFrame ");
    ASSERT_NE(last, std::string::npos);
    const double lastTime = std::atof(log.c_str() + log.find("time ", last) + 5);
    EXPECT_GT(lastTime, 60.0);
    EXPECT_LE(lastTime, 61.4);

    // The soundtrack reached the disk driver, and it is not silence.
    const std::string samples = ReadFile(audio);
    fs::remove(audio);
    EXPECT_GT(samples.size(), 44100u * 4u * 30u);  // at least half a minute of 16-bit stereo
    size_t loud = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        const int16_t v = static_cast<int16_t>(static_cast<unsigned char>(samples[i]) |
                                               (static_cast<unsigned char>(samples[i + 1]) << 8));
        loud += (v > 2000 || v < -2000) ? 1 : 0;
    }
    EXPECT_GT(loud, samples.size() / 200);
}

INSTANTIATE_TEST_SUITE_P(Variants, SampleRunTest,
                         ::testing::Values(Variant{"loose", "Loading demoscript demo.txt (data file NULL)"},
                                           Variant{"packed", "Loading demoscript demo.txt (data file demo.dat)"}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
