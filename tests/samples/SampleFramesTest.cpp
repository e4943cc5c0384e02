// The sample production rendered in process at chosen times, as the main loop would render
// them (the script loaded through the shipped plugins, the data loaded, every frame in
// between rendered so that commands run), with the frames read back: three moments of the
// demo differ from each other and from black, in both variants.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/Demo.h"
#include "gl/RenderContext.h"
#include "plugin/PluginManager.h"
#include "texture/Texture.h"

// The stand-in defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"
#include <GL/gl.h>

namespace {

namespace fs = std::filesystem;

using Frame = std::vector<unsigned char>;

Frame ReadFrame(int width, int height) {
    Frame rgb(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return rgb;
}

// The share of pixels (0..1) whose colour differs by more than a little between two frames.
double ChangedShare(const Frame& a, const Frame& b) {
    size_t changed = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        changed += d > 24 ? 1 : 0;
    }
    return static_cast<double>(changed) / static_cast<double>(a.size() / 3);
}

double LitShare(const Frame& frame) {
    size_t lit = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        lit += (frame[i] + frame[i + 1] + frame[i + 2]) > 30 ? 1 : 0;
    }
    return static_cast<double>(lit) / static_cast<double>(frame.size() / 3);
}

struct Variant {
    const char* folder;
    const char* archive;
};

void PrintTo(const Variant& variant, std::ostream* os) { *os << variant.folder; }

class SampleFramesTest : public ::testing::TestWithParam<Variant> {};

TEST_P(SampleFramesTest, ThreeMomentsDifferAndAreNotBlack) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path previous = fs::current_path();
    fs::current_path(fs::path(ORB_SAMPLE_DIR) / GetParam().folder);
    CPluginManager::Instance().LoadPlugins("");
    CDemo demo;
    ASSERT_TRUE(demo.LoadScript("demo.txt", GetParam().archive));
    const int width = demo.GetWindowWidth(), height = demo.GetWindowHeight();
    ASSERT_TRUE(UtilGL::RenderContext::Create(32, 24, 8));
    ASSERT_NE(demo.Create("Orbelune demo", nullptr, width, height, false, 0), nullptr);
    ASSERT_TRUE(demo.SetAsActiveWindow());
    demo.ApplyViewport();
    CPluginManager::Instance().NotifyCreateRC();
    const TextureLoadSettings settings{32, 3, true, false};
    const bool loaded = demo.LoadData(GetParam().archive, &settings);
    fs::current_path(previous);
    ASSERT_TRUE(loaded);
    demo.SortEffects();

    // The title over the ringed moon, the glow over the chorus, the shadow scene.
    const float moments[] = {6.0f, 24.0f, 40.0f};
    std::vector<Frame> frames;
    float t = 0.0f;
    for (float moment : moments) {
        for (; t < moment; t += 0.25f) {
            demo.RenderFrame(t, false);
        }
        demo.RenderFrame(moment, false);
        frames.push_back(ReadFrame(width, height));
    }
    demo.FreeDemo();
    demo.Destroy();
    UtilGL::RenderContext::Delete();

    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_GT(LitShare(frames[i]), 0.2) << "frame at " << moments[i] << " s is nearly black";
        for (size_t j = i + 1; j < frames.size(); ++j) {
            EXPECT_GT(ChangedShare(frames[i], frames[j]), 0.1) << moments[i] << " s and " << moments[j] << " s";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, SampleFramesTest,
                         ::testing::Values(Variant{"loose", ""}, Variant{"packed", "demo.dat"}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace

namespace {

// Scripts played over the sample's loose folder: the sample's own and the authors' guide's
// example.
struct Timeline {
    const char* name;
    std::string script;
};

void PrintTo(const Timeline& timeline, std::ostream* os) { *os << timeline.name; }

class MultisampledTimelineTest : public ::testing::TestWithParam<Timeline> {};

// The whole timeline at a tenth of a second per frame, with 4 samples per pixel and the
// textures asking for anisotropic filtering, which the driver offers: no frame stalls. On the
// software renderer a frame once took up to 16 s (silhouette triangles of the spinning sphere
// and torus); a frame there takes about 0.1 s, so a second is a stall, not a slow machine.
// A first pass at half-second steps compiles the renderer's programs for every state the
// timeline uses, so that the timed pass measures drawing only.
TEST_P(MultisampledTimelineTest, EveryFrameFinishes) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path previous = fs::current_path();
    fs::current_path(fs::path(ORB_SAMPLE_DIR) / "loose");
    CPluginManager::Instance().LoadPlugins("");
    CDemo demo;
    ASSERT_TRUE(demo.LoadScript(GetParam().script, ""));
    ASSERT_TRUE(UtilGL::RenderContext::Create(32, 24, 8));
    ASSERT_TRUE(UtilGL::RenderContext::GetExtensions().GL_EXT_texture_filter_anisotropic);
    UtilGL::RenderContext::SetMultisampling(4);
    UtilGL::RenderContext::Delete();
    ASSERT_TRUE(UtilGL::RenderContext::Create(32, 24, 8));
    ASSERT_NE(demo.Create("Orbelune demo", nullptr, demo.GetWindowWidth(), demo.GetWindowHeight(), false, 0), nullptr);
    ASSERT_TRUE(demo.SetAsActiveWindow());
    demo.ApplyViewport();
    CPluginManager::Instance().NotifyCreateRC();
    const TextureLoadSettings settings{32, 3, true, false};
    ASSERT_TRUE(demo.LoadData("", &settings));
    fs::current_path(previous);
    demo.SortEffects();
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);
    for (float t = 0.0f; t <= demo.GetDemoLength(); t += 0.5f) {
        demo.RenderFrame(t, true);
        glFinish();
    }
    int frames = 0;
    double longest = 0.0;
    float longestAt = 0.0f;
    for (float t = 0.0f; t <= demo.GetDemoLength(); t += 0.1f, ++frames) {
        const auto start = std::chrono::steady_clock::now();
        demo.RenderFrame(t, true);
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > longest) {
            longest = seconds;
            longestAt = t;
        }
    }
    EXPECT_GT(frames, 100);
    EXPECT_LT(longest, 1.0) << "the frame at " << longestAt << " s";
    demo.FreeDemo();
    demo.Destroy();
    UtilGL::RenderContext::Delete();
}

INSTANTIATE_TEST_SUITE_P(Scripts, MultisampledTimelineTest,
                         ::testing::Values(Timeline{"sample", "demo.txt"},
                                           Timeline{"guide", ORB_GUIDE_EXAMPLE_DIR "/demo.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
