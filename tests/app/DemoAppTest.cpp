// CDemoApp on the real driver: OnInit's decisions, the second multisampled context, the
// loading screen read back from the window, and the frame trace.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

// The stand-in first: GL's header defines APIENTRY only when it is not defined yet.
#include "app/AppSettings.h"
#include "app/DemoApp.h"
#include "gl/RenderContext.h"
#include "log/Logger.h"

#include <GL/gl.h>

#ifndef GL_SAMPLES
#define GL_SAMPLES 0x80A9
#endif

namespace {

class DemoAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test X server";
        GetAppSettings() = AppSettings();
        GetAppProcess() = AppProcess();
        ASSERT_TRUE(UtilGL::RenderContext::Create(32, 24, 8));
    }
    void TearDown() override
    {
        m_app.Destroy();
        UtilGL::RenderContext::Delete();
    }

    // RGB at a point given as fractions of the window, origin at the top-left corner. Mesa's
    // software renderer keeps the back buffer after a swap; the front buffer of a window on a
    // server without a window manager reads back empty.
    void PixelAt(float fx, float fy, unsigned char* rgb)
    {
        const int x = static_cast<int>(fx * static_cast<float>(m_app.GetWidth()));
        const int y = static_cast<int>((1.0f - fy) * static_cast<float>(m_app.GetHeight()));
        unsigned char rgba[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        rgb[0] = rgba[0];
        rgb[1] = rgba[1];
        rgb[2] = rgba[2];
    }

    CDemoApp m_app;
};

} // namespace

TEST_F(DemoAppTest, OnInitRunsFullScreenAtTheScriptsSizeWithTheDialogsChoices)
{
    GetAppSettings().loop = true;
    GetAppSettings().aspect = 2.4f;
    m_app.SetWindowMode(640, 480, false);
    ASSERT_TRUE(m_app.OnInit()); // unattended: the dialog counts as not created
    EXPECT_TRUE(m_app.IsFullscreen());
    EXPECT_EQ(m_app.GetWindowWidth(), 640);
    EXPECT_EQ(m_app.GetWindowHeight(), 480);
    EXPECT_TRUE(m_app.GetLoop());
    EXPECT_FLOAT_EQ(m_app.GetAspect(), 2.4f);
    EXPECT_EQ(UtilGL::RenderContext::GetMultisampling(), 1); // the first context stays
}

TEST_F(DemoAppTest, DepthMapBitsFollowTheVendorAndTheStoredCommandLine)
{
    const std::string vendor = UtilGL::RenderContext::GetVendor();
    ASSERT_TRUE(m_app.OnInit());
    EXPECT_TRUE(GetAppSettings().shadowSupport);
    EXPECT_EQ(GetAppSettings().depthMapBits, vendor.find("NVIDIA") != std::string::npos ? 24 : 16);

    GetAppProcess().commandLine = "-depthmap24 -log -depthmap16";
    ASSERT_TRUE(m_app.OnInit());
    EXPECT_EQ(GetAppSettings().depthMapBits, 24);
}

TEST_F(DemoAppTest, MoreThanOneSampleRebuildsTheContextMultisampled)
{
    int samples = 0;
    int format = 0;
    if (!UtilGL::RenderContext::GetMultisamplingMode(0, &samples, &format)) {
        GTEST_SKIP() << "the driver offers no multisampling mode";
    }
    GetAppSettings().samples = samples;
    ASSERT_TRUE(m_app.OnInit());
    EXPECT_EQ(UtilGL::RenderContext::GetMultisampling(), samples);
    ASSERT_NE(m_app.Create("multisampled", nullptr, 160, 120, false, 0), nullptr);
    ASSERT_TRUE(m_app.SetAsActiveWindow());
    GLint windowSamples = 0;
    glGetIntegerv(GL_SAMPLES, &windowSamples);
    EXPECT_EQ(windowSamples, samples);
}

TEST_F(DemoAppTest, LoadingScreenShowsThePictureWithTheBarOverIt)
{
    const std::filesystem::path folder = std::filesystem::current_path() / "loading_screen";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "data/textures/loading");
    std::filesystem::copy_file(ORB_SAMPLE_DIR "/data/textures/loading/loading.jpg",
                               folder / "data/textures/loading/loading.jpg");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    ASSERT_NE(m_app.Create("loading", nullptr, 512, 384, false, 0), nullptr);
    ASSERT_TRUE(m_app.SetAsActiveWindow());
    m_app.ApplyViewport();

    m_app.OnLoadBegin();
    EXPECT_NE(m_app.GetLoadingTexture(), nullptr);
    m_app.OnLoadProgress(100.0f);
    unsigned char bar[3];
    unsigned char picture[3];
    PixelAt(0.3828125f + 0.16f, 0.546875f + 0.0047f, bar);
    PixelAt(0.1f, 0.1f, picture);
    EXPECT_EQ(bar[0], 255);
    EXPECT_EQ(bar[1], 255);
    EXPECT_EQ(bar[2], 255);
    EXPECT_FALSE(picture[0] == 255 && picture[1] == 255 && picture[2] == 255); // the picture, not white

    m_app.OnLoadEnd();
    EXPECT_EQ(m_app.GetLoadingTexture(), nullptr);

    // Without the picture the screen is the white rectangle, the bar invisible on it.
    std::filesystem::remove_all(folder / "data");
    m_app.OnLoadBegin();
    EXPECT_EQ(m_app.GetLoadingTexture(), nullptr);
    m_app.OnLoadProgress(50.0f);
    PixelAt(0.1f, 0.1f, picture);
    EXPECT_EQ(picture[0], 255);
    EXPECT_EQ(picture[2], 255);
    m_app.OnLoadEnd();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

// Progress is reported after every item, and a frame costs a whole screen: a report draws only
// when the bar moved a pixel and a sixtieth of a second passed since the last frame, or when it
// is complete. A report that draws nothing leaves the back buffer with what was put there since.
TEST_F(DemoAppTest, LoadingScreenDrawsOnlyVisibleStepsAtMostSixtyTimesASecond)
{
    ASSERT_NE(m_app.Create("loading", nullptr, 512, 384, false, 0), nullptr);
    ASSERT_TRUE(m_app.SetAsActiveWindow());
    m_app.ApplyViewport();
    m_app.OnLoadBegin();
    auto Mark = [] {
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    auto Drew = [this] {
        unsigned char rgb[3];
        PixelAt(0.1f, 0.1f, rgb);
        return rgb[1] == 255; // the white screen, not the red mark
    };
    auto Later = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    m_app.OnLoadProgress(10.0f);
    EXPECT_TRUE(Drew()) << "the first report";
    // A busy machine may hold the test longer than a sixtieth between two calls: try again.
    bool bChecked = false;
    float fDrawn = 10.0f;
    for (int attempt = 0; attempt < 20 && !bChecked; ++attempt) {
        Later();
        Mark();
        m_app.OnLoadProgress(fDrawn += 2.0f); // 3.3 pixels more, a sixtieth later
        ASSERT_TRUE(Drew()) << "a visible step";
        const auto drawn = std::chrono::steady_clock::now();
        Mark();
        m_app.OnLoadProgress(fDrawn + 1.0f); // at once
        if (std::chrono::steady_clock::now() - drawn < std::chrono::milliseconds(15)) {
            EXPECT_FALSE(Drew()) << "a visible step within a sixtieth of the last frame";
            bChecked = true;
        }
    }
    EXPECT_TRUE(bChecked);
    Later();
    m_app.OnLoadProgress(50.0f); // a bar of 83.25 pixels
    ASSERT_TRUE(Drew());
    Later();
    Mark();
    m_app.OnLoadProgress(50.1f); // 83.42 pixels
    EXPECT_FALSE(Drew()) << "an invisible step";
    m_app.OnLoadProgress(100.0f);
    EXPECT_TRUE(Drew()) << "the complete bar";
    m_app.OnLoadEnd();
}

TEST_F(DemoAppTest, FrameTraceAndTextureMemoryLine)
{
    char block[512] = {};
    CLogger log;
    log.OpenMemory(block, sizeof(block) - 1);
    CLogger::SetInstanceOverride(&log);
    m_app.OnFrameBegin(1.5f, 3);
    m_app.OnFrameEnd(1.5f, 3);
    m_app.OnLoadEnd();
    CLogger::SetInstanceOverride(nullptr);
    const std::string text = block;
    EXPECT_EQ(text.rfind("\nFrame 3, time 1.500000\nEndframe\n\nTotal texture memory usage: ", 0), 0u) << text;
    EXPECT_NE(text.find("\n\nTotal texture memory usage: "), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}
