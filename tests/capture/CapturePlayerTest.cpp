// CapturePlayerTest.cpp: the player's -capture, run without any X display, its files
// decoded with FFmpeg's libraries: every frame at its own time (from a start time too), the
// sound that belongs to it, the MP4 quality, lossless captures repeatable, errors before
// anything is drawn, Ctrl-C completing the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/PlayerRun.h"
#include "capture/CaptureDecoding.h"
#include "capture/plugin/CaptureTestSignals.h"

namespace fs = std::filesystem;

namespace {

// Runs the player on small productions written for each test, decodes the files it captured and
// compares them with signals known in advance. A colour that depends only on time shows which
// moment a picture belongs to, and a soundtrack tone and a later beep do the same for the sound.
// Most tests build a folder, call Capture, check the exit code, then pass the file to
// DecodeCapture and look at frames and samples. The player's exit code is 1 after a finished
// capture and 0 after a refused one. 44100 / 30 is exactly 1470, so frame n starts at sample 1470
// * n without rounding.
constexpr int kFps = 30;
constexpr int kRate = 44100;
constexpr int kSamplesPerFrame = kRate / kFps;

// The variable is removed from the test process itself, so the player that the Ctrl-C test forks
// inherits an environment without it.
class CaptureTest : public ::testing::Test {
protected:
    // Nothing here needs a screen: the player finds its off-screen context without one.
    static void SetUpTestSuite() { unsetenv("DISPLAY"); }
};

// The time-colour production: a soundtrack tone throughout, the plugin's beep from 1.5 s.
std::string TimeColourScript(float fSeconds)
{
    std::ostringstream script;
    script << "#DemoSettings { #DemoStart = 0 #DemoLength = " << fSeconds
           << " #MusicFile = \"music.wav\" #Window = (160, 120) #Fullscreen = false }\n"
           << "#Resources { #Resource #Name = \"logo\" #Class = \"Texture2D\" #File = \"data\\textures\\logo.png\" }\n"
           << "#Effect #Name = \"colour\" #Class = \"TimeColour\" { #Begin = 0 #End = " << fSeconds
           << " #Layer = 0 }\n"
           << "#Effect #Name = \"beep\" #Class = \"Beep\" { #Begin = 1.5 #End = " << fSeconds << " #Layer = 1 }\n";
    return script.str();
}

std::unique_ptr<CProductionFolder> TimeColourProduction(const std::string& name, float fSeconds)
{
    auto folder = std::make_unique<CProductionFolder>(name);
    fs::copy_file(ORB_CAPTURE_PLUGIN, fs::path(folder->Path()) / "capture_test_plugin.dll");
    // The music lasts two seconds longer than the production, so the soundtrack cannot run out
    // before the last frame.
    const std::vector<unsigned char> music = MakeToneWav(kSoundtrackHz, 0.3f, fSeconds + 2.0f);
    // Built from a pair of iterators, the string keeps the zero bytes of the WAV data.
    folder->Write("music.wav", std::string(music.begin(), music.end()));
    folder->WriteScript(TimeColourScript(fSeconds));
    return folder;
}

const uint8_t* CentrePixel(const DecodedCapture& capture, size_t nFrame)
{
    // Three bytes a pixel, rows without padding: at 160x120 the offset is 3 * (60 * 160 + 80) =
    // 29040. The frame must exist and have the capture's width and height.
    return capture.frames[nFrame].data() + 3 * (static_cast<size_t>(capture.height / 2) * capture.width + capture.width / 2);
}

// Every frame n shows the colour of time start + n / fps, within the tolerance.
void ExpectFramesShowTheirTimes(const DecodedCapture& capture, int nTolerance, double dStart = 0.0)
{
    // A capture without frames passes this loop unnoticed, so the tests check the number of frames
    // separately.
    for (size_t n = 0; n < capture.frames.size(); ++n) {
        // The sum is made in double and narrowed once at the end, so no error builds up from frame
        // to frame: start 1.0 and frame 15 give 1.5.
        const TimeColour expected = TimeColourOf(static_cast<float>(dStart + static_cast<double>(n) / kFps));
        const uint8_t* pixel = CentrePixel(capture, n);
        EXPECT_NEAR(pixel[0], std::lround(expected.r * 255.0f), nTolerance) << "red of frame " << n;
        EXPECT_NEAR(pixel[1], std::lround(expected.g * 255.0f), nTolerance) << "green of frame " << n;
        EXPECT_NEAR(pixel[2], std::lround(expected.b * 255.0f), nTolerance) << "blue of frame " << n;
    }
}

// The soundtrack's frequency from the sign changes of the stretch before the beep.
double MeasuredSoundtrackHz(const DecodedCapture& capture)
{
    // The first tenth of a second is skipped and one second measured, so the stretch ends at 1.1
    // s, before the beep at 1.5 s. The capture must hold at least 4410 + 44100 = 48510 samples, as
    // the loop does not check.
    const size_t first = kRate / 10;
    const size_t count = kRate;
    int crossings = 0;
    for (size_t i = first + 1; i < first + count; ++i) {
        // Zero counts as positive, so a sample that lands exactly on zero cannot be counted as two
        // crossings.
        if ((capture.left[i - 1] < 0.0f) != (capture.left[i] < 0.0f)) {
            ++crossings;
        }
    }
    // A tone changes sign twice a period, so 880 crossings in one second mean 440 Hz. One crossing
    // more or less moves the result by 0.5 Hz, well inside the 2 Hz the tests allow.
    return crossings / 2.0 / (static_cast<double>(count) / kRate);
}

// A textured, lit moon that turns and comes closer for a second: pictures with detail.
const char* const kMoonScript =
    "#DemoSettings { #DemoStart = 0 #DemoLength = 1 #Window = (320, 240) #Fullscreen = false }\n"
    "#Resources {\n"
    "  #Resource #Name = \"moon\" #Class = \"Texture2D\" #File = \"data\\textures\\moon.jpg\"\n"
    "  #Resource #Name = \"ring\" #Class = \"Texture2DAlpha\" #File = \"data\\textures\\ring.jpg\" "
    "#AdditionalPath = \"data\\textures\\ring_alpha.png\" }\n"
    "#Effect #Name = \"sky\" #Class = \"Background\" { #Begin = 0 #End = 1 #Layer = 0 }\n"
    "#Effect #Name = \"moon\" #Class = \"LitObject\" { #Begin = 0 #End = 1 #Layer = 1\n"
    "  #Resource #Name = \"Texture\" #Class = \"Texture2D\" #Value = \"moon\"\n"
    "  #Resource #Name = \"Ring\" #Class = \"Texture2DAlpha\" #Value = \"ring\"\n"
    "  #Var #Name = \"Shape\" #Class = \"String\" #Value = \"sphere\"\n"
    "  #Var #Name = \"Spin\" #Class = \"Keyframes\" #Value = { linear (0, 0) (1, 90) }\n"
    "  #Var #Name = \"Distance\" #Class = \"Keyframes\" #Value = { linear (0, 8) (1, 5) } }\n";

PlayerResult Capture(const CProductionFolder& folder, const std::vector<std::string>& arguments)
{
    return RunPlayer(folder, arguments, {}, 300);
}

// A file that cannot be opened gives an empty text, so a search for a message in it fails rather
// than the reading.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(CaptureTest, ALosslessCaptureHoldsEveryFrameAtItsTimeWithTheSoundOfEachFrame)
{
    auto folder = TimeColourProduction("lossless", 3.0f);
    const std::string file = folder->Path() + "/out.mkv";
    const PlayerResult run = Capture(*folder, {"-capture=out.mkv", "-fps=30"});
    // 1 is the player's code for success here, not the usual 0.
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("Wrote " + file + ": 0:03 (90 frames at 30 fps, 160x120"), std::string::npos)
        << run.errors;

    const DecodedCapture capture = DecodeCapture(file, file);
    ASSERT_TRUE(capture.ok) << capture.error;
    EXPECT_EQ(capture.width, 160);
    EXPECT_EQ(capture.height, 120);
    // This has to stop the test when it fails, since the checks below count on the frames being
    // there.
    ASSERT_EQ(capture.frames.size(), 90u);
    // The codec loses nothing, so a tolerance of 1 only has to cover the rounding to 8 bits.
    ExpectFramesShowTheirTimes(capture, 1);

    // Exactly the samples of 90 frames, so picture and sound end together.
    EXPECT_EQ(capture.sampleRate, kRate);
    EXPECT_EQ(capture.left.size(), static_cast<size_t>(90 * kSamplesPerFrame));
    EXPECT_NEAR(MeasuredSoundtrackHz(capture), kSoundtrackHz, 2.0);
    // The plugin's beep starts with the samples of the frame whose time is its begin.
    const size_t beepFrame = 45;
    EXPECT_LT(ToneLevel(capture.left, (beepFrame - 1) * kSamplesPerFrame, kSamplesPerFrame, kBeepHz, kRate), 0.02);
    EXPECT_GT(ToneLevel(capture.left, beepFrame * kSamplesPerFrame, kSamplesPerFrame, kBeepHz, kRate), 0.15);
    // The soundtrack must go on under the beep: the two are mixed, one does not replace the other.
    EXPECT_GT(ToneLevel(capture.left, beepFrame * kSamplesPerFrame, kSamplesPerFrame, kSoundtrackHz, kRate), 0.2);
}

TEST_F(CaptureTest, AnMp4CaptureHasEveryFrameAndSoundAsLongAsThePicture)
{
    auto folder = TimeColourProduction("mp4", 3.0f);
    const std::string file = folder->Path() + "/out.mp4";
    const PlayerResult run = Capture(*folder, {"-capture=out.mp4", "-fps=30"});
    ASSERT_EQ(run.exitCode, 1) << run.errors;

    const DecodedCapture capture = DecodeCapture(file, file);
    ASSERT_TRUE(capture.ok) << capture.error;
    ASSERT_EQ(capture.frames.size(), 90u);
    // H.264 at the default quality is lossy and the colours go through another colour space, hence
    // 4 instead of the 1 used for lossless files.
    ExpectFramesShowTheirTimes(capture, 4);
    EXPECT_NEAR(capture.videoSeconds, 3.0, 1e-6);
    // AAC packs sound in blocks of 1024 samples, about 23 ms, so its length need not match to the
    // sample. One frame, 33 ms, leaves room for one block.
    EXPECT_NEAR(capture.audioSeconds, capture.videoSeconds, 1.0 / kFps);
    EXPECT_NEAR(MeasuredSoundtrackHz(capture), kSoundtrackHz, 2.0);
}

TEST_F(CaptureTest, AStartTimeAndAFolderCaptureTheRestOfTheProductionIntoTheCallersFolder)
{
    // Two folders take part: the production is named by its path, while the player runs for the
    // caller's folder. The relative name out.mkv must lead to the latter.
    auto production = TimeColourProduction("later", 3.0f);
    CProductionFolder caller("later-caller");
    const PlayerResult run = Capture(caller, {production->Path(), "-capture=out.mkv", "-fps=30", "-start=1"});
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_FALSE(fs::exists(production->Path() + "/out.mkv"));

    const std::string file = caller.Path() + "/out.mkv";
    const DecodedCapture capture = DecodeCapture(file, file);
    ASSERT_TRUE(capture.ok) << capture.error;
    // Only the time from 1 s to 3 s is captured: 2 * 30 = 60 frames, and the first one shows the
    // colour of 1.0 s.
    ASSERT_EQ(capture.frames.size(), 60u);
    ExpectFramesShowTheirTimes(capture, 1, 1.0);
    EXPECT_EQ(capture.left.size(), static_cast<size_t>(60 * kSamplesPerFrame));
    // The soundtrack from the start; the beep begins at 1.5 s, half a second into this capture.
    const size_t beepFrame = 15;
    EXPECT_GT(ToneLevel(capture.left, 0, kSamplesPerFrame, kSoundtrackHz, kRate), 0.2);
    EXPECT_LT(ToneLevel(capture.left, (beepFrame - 1) * kSamplesPerFrame, kSamplesPerFrame, kBeepHz, kRate), 0.02);
    EXPECT_GT(ToneLevel(capture.left, beepFrame * kSamplesPerFrame, kSamplesPerFrame, kBeepHz, kRate), 0.15);
}

TEST_F(CaptureTest, TheMp4QualityTradesFileSizeForFidelity)
{
    CProductionFolder folder("quality");
    folder.WriteScript(kMoonScript);
    const PlayerResult lossless = Capture(folder, {"-capture=reference.mkv", "-fps=30"});
    ASSERT_EQ(lossless.exitCode, 1) << lossless.errors;
    const std::string referenceFile = folder.Path() + "/reference.mkv";
    const DecodedCapture reference = DecodeCapture(referenceFile, referenceFile);
    ASSERT_TRUE(reference.ok) << reference.error;
    ASSERT_EQ(reference.frames.size(), 30u);

    // The mean difference of every colour value from the lossless pictures.
    auto meanError = [&](const DecodedCapture& capture) {
        double sum = 0.0;
        size_t count = 0;
        for (size_t n = 0; n < capture.frames.size(); ++n) {
            for (size_t i = 0; i < capture.frames[n].size(); ++i) {
                sum += std::abs(capture.frames[n][i] - reference.frames[n][i]);
                ++count;
            }
        }
        return sum / static_cast<double>(count);
    };
    struct Case {
        const char* option;
        uintmax_t size = 0;
        double error = 0.0;
    };
    // The order matters: the checks after the loop compare neighbours and expect the error to grow
    // and the size to shrink from one entry to the next.
    Case cases[] = {{"-quality=0"}, {""}, {"-quality=40"}}; // the default is 18
    // Taken by reference, because size and error are stored in the entry for those checks.
    for (Case& c : cases) {
        // 9 is the length of "-quality=", so the files are q0.mp4, qdefault.mp4 and q40.mp4 and do
        // not overwrite one another.
        const std::string name = std::string("q") + (c.option[0] != '\0' ? c.option + 9 : "default") + ".mp4";
        std::vector<std::string> arguments = {"-capture=" + name, "-fps=30"};
        // The default case must leave the option out altogether, not pass an empty argument.
        if (c.option[0] != '\0') {
            arguments.push_back(c.option);
        }
        const PlayerResult run = Capture(folder, arguments);
        ASSERT_EQ(run.exitCode, 1) << run.errors;
        const DecodedCapture capture = DecodeCapture(folder.Path() + "/" + name, folder.Path() + "/" + name);
        ASSERT_TRUE(capture.ok) << capture.error;
        ASSERT_EQ(capture.frames.size(), 30u) << name;
        c.size = fs::file_size(folder.Path() + "/" + name);
        c.error = meanError(capture);
    }
    // Lossless H.264 differs only by the conversion to and from its colour space.
    EXPECT_LT(cases[0].error, 1.0);
    EXPECT_LT(cases[0].error, cases[1].error);
    EXPECT_LT(cases[1].error, cases[2].error);
    EXPECT_LT(cases[1].error, 1.5) << "the default is close to the lossless pictures";
    EXPECT_GT(cases[0].size, cases[1].size);
    EXPECT_GT(cases[1].size, cases[2].size);
}

TEST_F(CaptureTest, AFolderCaptureWritesNumberedPngFramesAndAWav)
{
    auto folder = TimeColourProduction("frames", 3.0f);
    // The size given here differs from the script's 160x120 window, so the width of 64 checked
    // below shows that the option wins.
    const PlayerResult run = Capture(*folder, {"-capture=frames/", "-fps=30", "-size=64x48"});
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    // Numbers start at 0 and have six digits, so 90 frames end at 000089 and a file 000090 would
    // be one frame too many.
    EXPECT_TRUE(fs::exists(folder->Path() + "/frames/000000.png"));
    EXPECT_TRUE(fs::exists(folder->Path() + "/frames/000089.png"));
    EXPECT_FALSE(fs::exists(folder->Path() + "/frames/000090.png"));

    // FFmpeg's image reader takes the %06d pattern and returns the numbered pictures in order as
    // one video stream, so the same checks work as for a single file.
    const DecodedCapture capture =
        DecodeCapture(folder->Path() + "/frames/%06d.png", folder->Path() + "/frames/sound.wav");
    ASSERT_TRUE(capture.ok) << capture.error;
    EXPECT_EQ(capture.width, 64);
    ASSERT_EQ(capture.frames.size(), 90u);
    ExpectFramesShowTheirTimes(capture, 1);
    EXPECT_EQ(capture.left.size(), static_cast<size_t>(90 * kSamplesPerFrame));
}

TEST_F(CaptureTest, TwoLosslessCapturesOfTheSameProductionGiveIdenticalFrames)
{
    CProductionFolder folder("repeat");
    folder.WriteScript(kMoonScript);
    std::vector<DecodedCapture> captures;
    for (const char* name : {"first.mkv", "second.mkv"}) {
        const PlayerResult run = Capture(folder, {std::string("-capture=") + name, "-fps=30"});
        ASSERT_EQ(run.exitCode, 1) << run.errors;
        captures.push_back(DecodeCapture(folder.Path() + "/" + name, folder.Path() + "/" + name));
        ASSERT_TRUE(captures.back().ok) << captures.back().error;
    }
    // Both counts are asserted before the loop, which indexes the two captures side by side up to
    // 30.
    ASSERT_EQ(captures[0].frames.size(), 30u);
    ASSERT_EQ(captures[1].frames.size(), 30u);
    for (size_t n = 0; n < 30; ++n) {
        // Comparing whole pictures for equality is fair only because .mkv captures use the
        // lossless FFV1; any difference must come from the drawing.
        EXPECT_EQ(captures[0].frames[n], captures[1].frames[n]) << "frame " << n;
    }
    // The moon turns and comes closer: the frames are not all one picture.
    EXPECT_NE(captures[0].frames.front(), captures[0].frames.back());
}

TEST_F(CaptureTest, ACaptureThatCannotBeWrittenFailsWithOneMessageBeforeAnythingIsDrawn)
{
    auto folder = TimeColourProduction("errors", 1.0f);
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Each case is refused for another reason: an unknown ending, a folder that does not exist,
    // and an odd size for MP4.
    const Case cases[] = {
        {{"-capture=out.avi"}, "cannot tell what to write from the name"},
        {{"-capture=/nonexistent-folder/out.mp4"}, "cannot write \"/nonexistent-folder/out.mp4\""},
        {{"-capture=out.mp4", "-size=161x121"}, "width and height must be even"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // The log is needed for the check below that no render context was created.
        arguments.push_back("-log");
        const PlayerResult run = Capture(*folder, arguments);
        EXPECT_EQ(run.exitCode, 0) << c.message;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        // Counting the prefix catches a second message that would follow from the first.
        EXPECT_EQ(CountOf(run.errors, "orbelune: "), 1) << run.errors;
        EXPECT_EQ(CountOf(run.log, "Creating OpenGL render context"), 0) << c.message;
        EXPECT_EQ(CountOf(run.errors, "Capturing:"), 0) << run.errors;
    }
}

TEST_F(CaptureTest, CtrlCEndsTheCaptureWithAFileThatPlays)
{
    // 600 s at 30 fps are 18000 frames, meant to be far more than the player can finish before the
    // signal comes.
    auto folder = TimeColourProduction("interrupt", 600.0f);
    const std::string file = folder->Path() + "/out.mkv";
    const std::string errorsFile = folder->Path() + "/stderr.txt";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(folder->Path().c_str()) != 0) {
            // _exit and not exit, so the child does not run the exit handlers or flush the buffers
            // it shares by copy with the test process.
            _exit(127);
        }
        // The messages go to a file rather than a pipe, since nobody reads them while the player
        // runs and a full pipe would block it.
        const int errors = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(errors, 2);
        dup2(nothing, 1);
        // The list of arguments has no fixed types, so the closing null needs the cast to be
        // passed as a pointer. A successful call does not return; the 127 after it marks a player
        // that could not be started.
        execl(ORB_PLAYER, ORB_PLAYER, "-capture=out.mkv", "-fps=30", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Let it capture for a while, then interrupt it as Ctrl-C in its terminal would.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(pid, SIGINT);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // WNOHANG makes waitpid return at once while the player still runs, so the loop can watch the
    // deadline. Completing the file may take a while, hence up to 120 s, looked at every 50 ms.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The player is killed and then waited for, so a hung one neither outlives the test
            // nor stays behind as a zombie.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the player did not end after Ctrl-C";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string errors = ReadText(errorsFile);
    // A player ended by the signal itself would not have exited, and WEXITSTATUS means something
    // only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
    EXPECT_NE(errors.find("Interrupted: the capture ends after frame"), std::string::npos) << errors;

    const DecodedCapture capture = DecodeCapture(file, file);
    ASSERT_TRUE(capture.ok) << capture.error;
    EXPECT_GT(capture.frames.size(), 0u);
    EXPECT_LT(capture.frames.size(), 600u * kFps);
    // The frame at which the signal arrives varies, but picture and sound must stop together:
    // after 200 frames there have to be 294000 samples.
    EXPECT_EQ(capture.left.size(), capture.frames.size() * kSamplesPerFrame);
    ExpectFramesShowTheirTimes(capture, 1);
}

TEST_F(CaptureTest, BitmapTextIsDrawnInTheXServersFontWithoutAnXServer)
{
    auto folder = TimeColourProduction("text", 1.0f);
    // The colour and beep script is repeated with a text effect added on layer 2, above the other
    // two.
    folder->WriteScript(TimeColourScript(1.0f) +
                        "#Effect #Name = \"text\" #Class = \"Scroller\" { #Begin = 0 #End = 1 #Layer = 2\n"
                        "  #Var #Name = \"Text\" #Class = \"String\" #Value = \"MMMMMMMMMMMMMMMMMMMM\"\n"
                        "  #Var #Name = \"Speed\" #Class = \"Number\" #Value = 1\n"
                        "  #Var #Name = \"Row\" #Class = \"Number\" #Value = 0.5\n"
                        "  #Var #Name = \"Color\" #Class = \"Color\" #Value = (1, 1, 1, 1) }\n");
    const std::string file = folder->Path() + "/out.mkv";
    const PlayerResult run = Capture(*folder, {"-capture=out.mkv", "-fps=30"});
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    const DecodedCapture capture = DecodeCapture(file, file);
    ASSERT_TRUE(capture.ok) << capture.error;
    ASSERT_EQ(capture.frames.size(), 30u);
    // Halfway through, the letters run from the middle to the right edge: white pixels
    // there, in the rows around the text's baseline.
    const std::vector<uint8_t>& frame = capture.frames[15];
    int white = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        // Each comparison adds 1 or 0, so this counts pixels with all three bytes at 255. The loop
        // condition adds to i instead of subtracting from the size, which would wrap around for an
        // empty frame.
        white += frame[i] == 255 && frame[i + 1] == 255 && frame[i + 2] == 255;
    }
    EXPECT_GT(white, 100);
}
