// The render context: creation on the dummy window, the pixel format choice and its
// warnings, multisampling modes, and the failures that leave nothing behind.
#include <cstdlib>

#include <algorithm>

#include "GLCallCounter.h"
#include "GLTestSupport.h"
#include "gl/UtilGL.h"

using namespace UtilGL;

namespace {

TEST(RenderContext, CreateLogsTheDriverAndLeavesNoContextCurrent) {
    LogCapture log;
    ASSERT_TRUE(RenderContext::Create(32, 24, 8));
    const std::string text = log.Text();
    for (const char* line : {"\n\nCreating OpenGL render context.", "\n  Properties:", "\n    Color depth       : 32 bits",
                             "\n    Z-Buffer depth    : 24 bits", "\n    Stencil depth     : 8 bits",
                             "\n    Destination Alpha : 0 bits", "\n    Multisampling     : 1 sample(s)",
                             "\n  Creating render context:", "\n  Initializing extensions.",
                             "\n  Loading renderstate cache.", "\n  Reseting texturing info.",
                             "\n  Releasing dummy window's device context,", "\n  Deleting dummy window.",
                             "\nOpenGL render context succesfully created."})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    CUtilGL& gl = *CUtilGL::Instance();
    EXPECT_NE(RenderContext::GetHGLRC(), nullptr);
    // Create() leaves the context detached; drawing becomes possible only once a window is made
    // active on it.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // The vendor is taken from the stored string, because OpenGL cannot be queried while no
    // context is current.
    EXPECT_FALSE(gl.vendor.empty());
    EXPECT_NE(text.find("\n    Vendor     : " + gl.vendor), std::string::npos);
    // The extension text is logged whole, character by character.
    EXPECT_NE(text.find("\n    Extensions : " + gl.extensionText + "\n  Initializing extensions."), std::string::npos);
    const size_t units = text.find("\n  Got ");
    ASSERT_NE(units, std::string::npos);
    // The marker "\n  Got " is 7 characters long, so the number starts at units + 7 and atoi stops
    // at the space behind it.
    EXPECT_GE(std::atoi(text.c_str() + units + 7), 2);
    // The search from the number finds the space after it, and the 15 characters from there must
    // be the rest of the line.
    EXPECT_EQ(text.compare(text.find(' ', units + 7), 15, " texture units\n"), 0);

    PIXELFORMATDESCRIPTOR pfd;
    // The descriptor gives the format that was really chosen, which here meets the request of 32,
    // 24 and 8 bits in full.
    ASSERT_TRUE(RenderContext::GetPixelFormatDescriptor(&pfd));
    EXPECT_EQ(pfd.cColorBits, 32);
    EXPECT_EQ(pfd.cDepthBits, 24);
    EXPECT_EQ(pfd.cStencilBits, 8);
    EXPECT_TRUE(pfd.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_TRUE(RenderContext::Delete());
}

TEST(RenderContext, CreateWithAWindowOpenFailsAndKeepsTheContext) {
    LogCapture log;
    ASSERT_TRUE(RenderContext::Create(32, 24, 8));
    // Kept so that the handle can be compared after the refused call.
    HGLRC context = RenderContext::GetHGLRC();
    CWindowGL window;
    ASSERT_NE(window.Create("open", nullptr, 320, 240, false, 0), nullptr);
    // Emptied so that the comparison below covers everything the refused call logs, and would show
    // any step taken before the refusal.
    log.Clear();
    // The check for open windows comes before the old context is deleted, so a refused call leaves
    // the existing context and its window usable.
    EXPECT_FALSE(RenderContext::Create(32, 24, 8));
    EXPECT_EQ(log.Text(), "\nERROR - UtilGL::RenderContext::Create()() called with 1 open windows");
    EXPECT_EQ(RenderContext::GetHGLRC(), context);
    // The window goes first, then the context, so that neither the count of open windows nor the
    // context carries over into the next test.
    EXPECT_TRUE(window.Destroy());
    EXPECT_TRUE(RenderContext::Delete());
}

TEST(RenderContext, SecondCreateDeletesTheFirstContext) {
    LogCapture log;
    ASSERT_TRUE(RenderContext::Create(32, 24, 8));
    log.Clear();
    ASSERT_TRUE(RenderContext::Create(32, 24, 8));
    const std::string text = log.Text();
    const size_t deleting = text.find("\n\nDeleting active render context.\n  Calling wglDeleteContext()");
    ASSERT_NE(deleting, std::string::npos);
    // The old context must be gone before the new one is begun, so its message has to stand
    // earlier in the log.
    EXPECT_LT(deleting, text.find("\n\nCreating OpenGL render context."));
    EXPECT_NE(RenderContext::GetHGLRC(), nullptr);
    // The window class stayed registered across the two: a window can be made.
    CWindowGL window;
    EXPECT_NE(window.Create("after", nullptr, 320, 240, false, 0), nullptr);
    window.Destroy();
    RenderContext::Delete();
}

TEST(RenderContext, DeleteWithoutContextWarnsAndClearsTheRequest) {
    LogCapture log;
    ASSERT_TRUE(RenderContext::Create(32, 24, 8));
    ASSERT_TRUE(RenderContext::Delete());
    log.Clear();
    // Deleting when there is no context counts as success and leaves only a warning.
    EXPECT_TRUE(RenderContext::Delete());
    EXPECT_EQ(log.Text(), "\nWARNING - CUtilGL::RenderContext::Delete() called over a NULL render context.");
    log.Clear();
    // Without a context there is no chosen pixel format either, so setting one and asking for its
    // descriptor both fail.
    EXPECT_FALSE(RenderContext::SetPixelFormat(nullptr));
    EXPECT_EQ(log.Text(), "\nERROR - UtilGL::RenderContext::SetPixelFormat(). No proper pixelformat info.");
    PIXELFORMATDESCRIPTOR pfd;
    EXPECT_FALSE(RenderContext::GetPixelFormatDescriptor(&pfd));
}

TEST(RenderContext, MissingBitsAreWarnedAndTheFormatIsStillUsed) {
    LogCapture log;
    // The software renderer has at most 24 depth and 8 stencil bits.
    ASSERT_TRUE(RenderContext::Create(32, 32, 16));
    const std::string text = log.Text();
    // The choice runs one indentation step deeper.
    EXPECT_NE(text.find("\n  Comparing requested values with returned ones."
                        "\n  WARNING - Device doesn\xB4t support 32bpp depth buffer in this mode, using 24."
                        "\n  WARNING - Device doesn\xB4t support 16bpp stencil buffer in this mode, using 8.."),
              std::string::npos)
        << text;
    // The 32 colour bits were available, so only depth and stencil are warned about. A shortfall
    // is reported but does not stop Create().
    EXPECT_EQ(text.find("color buffer in this mode"), std::string::npos);
    EXPECT_NE(text.find("\n  Setting pixel format. OK."), std::string::npos);
    RenderContext::Delete();
}

TEST(RenderContext, MultisamplingModesAreListedAndOneIsChosenByIndex) {
    LogCapture log;
    // Set ahead of Create(), since the pixel format is chosen there.
    RenderContext::SetDestinationAlphaBits(8);
    ASSERT_TRUE(RenderContext::Create(32, 24, 8));
    // Mesa's software renderer offers 4-sample formats only.
    EXPECT_NE(log.Text().find("\n  Found support for 4 multisampling mode(s)."), std::string::npos);
    // This counts the entries that can be asked for by index, which is a different number from the
    // 4 in the log line above.
    ASSERT_EQ(RenderContext::GetMultisamplingModeCount(), 1);
    int samples = 0, format = 0;
    ASSERT_TRUE(RenderContext::GetMultisamplingMode(0, &samples, &format));
    EXPECT_EQ(samples, 4);
    // Valid indices run from 0 to the count minus 1. With one mode, index 1 is already refused.
    EXPECT_FALSE(RenderContext::GetMultisamplingMode(RenderContext::GetMultisamplingModeCount(), &samples, &format));

    // The request does not touch the context that exists. It survives the Delete() below and takes
    // effect in the next Create().
    RenderContext::SetMultisampling(4);
    ASSERT_TRUE(RenderContext::Delete());
    log.Clear();
    ASSERT_TRUE(RenderContext::Create(32, 24, 8));
    // The format number listed with the mode earlier is the very index that Create() now uses.
    EXPECT_NE(log.Text().find(" OK, using pixel format index " + std::to_string(format) + "."), std::string::npos);
    EXPECT_EQ(RenderContext::GetMultisampling(), 4);

    CWindowGL window;
    ASSERT_NE(window.Create("ms", nullptr, 320, 240, false, 0), nullptr);
    // The two queries below need a current context, and the sample count belongs to the window it
    // is current on.
    ASSERT_TRUE(window.SetAsActiveWindow());
    GLint bufferSamples = 0;
    glGetIntegerv(GL_SAMPLES_ARB, &bufferSamples);
    EXPECT_EQ(bufferSamples, 4);
    // Having samples in the buffer and having multisampling switched on are separate things, so
    // both are checked.
    EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE_ARB));
    window.Destroy();
    RenderContext::Delete();
}

TEST(RenderContext, AnAbsentSampleCountFallsBackToOneSample) {
    LogCapture log;
    // This first Create() runs before the request for 8 samples, so the modes on offer have been
    // listed by the time the second one looks for it.
    ASSERT_TRUE(RenderContext::Create(32, 24, 8));
    RenderContext::SetMultisampling(8);
    ASSERT_TRUE(RenderContext::Create(32, 24, 8));
    // After Create() the getter returns the count in use, not the 8 that was requested, so callers
    // can tell that the fallback happened.
    EXPECT_EQ(RenderContext::GetMultisampling(), 1);
    EXPECT_NE(log.Text().find("\n  Loading renderstate cache."), std::string::npos);
    RenderContext::Delete();
}

TEST(RenderContext, OnlyAMultisampledRequestEnablesMultisampling) {
    LogCapture log;
    // Both 0 and 1 stand for no multisampling; 4 is the count the renderer offers.
    for (int samples : {0, 1, 4}) {
        RenderContext::SetMultisampling(samples);
        // Emptied in each round so that a call from an earlier Create() cannot be found. Each
        // further Create() also replaces the context of the round before.
        ResetGLCalls();
        ASSERT_TRUE(RenderContext::Create(32, 24, 8));
        // Name and argument must both match, so other capabilities enabled during Create() do not
        // count.
        const bool enabled = std::find(GLCalls().begin(), GLCalls().end(), GLCall{"glEnable", {GL_MULTISAMPLE_ARB}}) !=
                             GLCalls().end();
        EXPECT_EQ(enabled, samples == 4) << samples;
    }
    RenderContext::Delete();
}

TEST(RenderContext, WithoutDisplayCreateFailsCleanly) {
    // X clients read DISPLAY when they connect, so it is pointed at a display with no server
    // before anything here tries to open one.
    setenv("DISPLAY", ":4093", 1);
    LogCapture log;
    EXPECT_FALSE(RenderContext::Create(32, 24, 8));
    EXPECT_NE(log.Text().find("\n  ERROR - Can't create OpenGL dummy window!, GetLastError returned 1425"),
              std::string::npos);
    // The failure leaves no half-made context behind, and as a result the window below is refused
    // as well.
    EXPECT_EQ(RenderContext::GetHGLRC(), nullptr);
    CWindowGL window;
    EXPECT_EQ(window.Create("none", nullptr, 320, 240, false, 0), nullptr);
}

} // namespace
