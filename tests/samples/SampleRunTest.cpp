// The sample production played by the real player, unattended on the test X server, in
// both variants (loose files and demo.dat): the exit code of a complete run, the trace in
// log.txt, the screen read back from the X server at three moments of the run, and the
// soundtrack's samples arriving at SDL's disk audio driver.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using Snapshot = std::vector<unsigned char>;

// The lower-right quarter of the sample's 800 x 600 full-screen window, RGB. Test windows of
// other suites open at the top-left corner of the screen, above the player's, and are
// smaller than that quarter's offset, so they do not reach into it.
constexpr int kCaptureX = 400, kCaptureY = 300, kCaptureWidth = 400, kCaptureHeight = 300;

Snapshot Capture() {
    Snapshot rgb;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return rgb;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), kCaptureX, kCaptureY, kCaptureWidth, kCaptureHeight,
                              AllPlanes, ZPixmap);
    if (image) {
        for (int y = 0; y < kCaptureHeight; ++y) {
            for (int x = 0; x < kCaptureWidth; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                rgb.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask)));
                rgb.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask)));
                rgb.push_back(static_cast<unsigned char>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask)));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return rgb;
}

double LitShare(const Snapshot& s) {
    size_t lit = 0;
    for (size_t i = 0; i + 2 < s.size(); i += 3) lit += (s[i] + s[i + 1] + s[i + 2]) > 30 ? 1 : 0;
    return s.empty() ? 0.0 : static_cast<double>(lit) / static_cast<double>(s.size() / 3);
}

double ChangedShare(const Snapshot& a, const Snapshot& b) {
    size_t changed = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        changed += (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2])) > 24 ? 1 : 0;
    }
    return a.empty() ? 0.0 : static_cast<double>(changed) / static_cast<double>(a.size() / 3);
}

// Seconds after the player starts: the title over the ringed moon, the glow over the
// chorus, the shadow scene (each scene lasts long enough to absorb the loading time).
constexpr int kMoments[] = {8, 25, 41};

// Runs the player with "-log" in the folder, reading the screen back at kMoments; its exit
// code, or -1.
int Play(const fs::path& folder, const fs::path& audioFile, std::vector<Snapshot>* pScreens) {
    const auto start = std::chrono::steady_clock::now();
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
    for (int moment : kMoments) {
        std::this_thread::sleep_until(start + std::chrono::seconds(moment));
        pScreens->push_back(Capture());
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

    std::vector<Snapshot> screens;
    ASSERT_EQ(Play(folder, audio, &screens), 1) << "the run did not complete; see " << (folder / "log.txt");

    for (size_t i = 0; i < screens.size(); ++i) {
        EXPECT_GT(LitShare(screens[i]), 0.2) << "the screen " << kMoments[i] << " s in is nearly black";
        for (size_t j = i + 1; j < screens.size(); ++j) {
            EXPECT_GT(ChangedShare(screens[i], screens[j]), 0.1) << kMoments[i] << " s and " << kMoments[j] << " s";
        }
    }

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
