// Screen-aligned quads, read back from the frame buffer.
#include "gl/GLTestSupport.h"
#include "gl/Transforming.h"
#include "texture/Rendering.h"

#include <GL/glu.h>

using namespace UtilGL;

namespace {

// Draws quads with Rendering::DrawQuad and DrawCenteredQuad on an 800 x 600 window and checks
// single pixels read back from the frame buffer. SetUp clears the window to opaque black, so a
// pixel the quad misses equals kBlack. Probes count from the top-left corner, as the quad's own
// position does, and At turns them over for OpenGL, whose rows start at the bottom.
class RenderingTest : public GLWindowTest {
protected:
    void SetUp() override {
        GLWindowTest::SetUp();
        window.SetViewport(0.0f, 0.0f, 1.0f, 1.0f, false);
        // Any projection works: the quad is unprojected through whatever is current.
        Transforming::ClearMatrix(Transforming::MATRIX_WORLD);
        Transforming::ClearMatrix(Transforming::MATRIX_PROJECTION);
        // gluPerspective multiplies the current matrix and does not replace it, so the projection
        // has to be cleared first.
        gluPerspective(60.0, 800.0 / 600.0, 0.1, 100.0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Pixel in window coordinates with the origin at the top-left corner.
    std::vector<unsigned char> At(int x, int y) { return ReadPixel(x, 599 - y); }
};

const std::vector<unsigned char> kBlack = {0, 0, 0, 255};
const std::vector<unsigned char> kWhite = {255, 255, 255, 255};
const float kWhiteColor[4] = {1, 1, 1, 1};

TEST_F(RenderingTest, AFullQuadCoversTheViewportAndRestoresStates) {
    ASSERT_TRUE(Rendering::DrawQuad(nullptr, 0, 0, 1, 1, 0, kWhiteColor, 1, 0));
    for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}})
        EXPECT_EQ(At(x, y), kWhite) << x << "," << y;
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(RenderingTest, APartialQuadCoversItsFractionFromTheTopLeft) {
    const float red[4] = {1, 0, 0, 1};
    ASSERT_TRUE(Rendering::DrawQuad(nullptr, 0, 0, 0.5f, 0.25f, 0, red, 1, 0));
    // Half of 800 and a quarter of 600 make 400 x 150 pixels: 390 and 140 lie just inside, 410 and
    // 160 just outside.
    EXPECT_EQ(At(10, 10), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(At(390, 140), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(At(410, 10), kBlack);
    EXPECT_EQ(At(10, 160), kBlack);
}

TEST_F(RenderingTest, NinetyDegreesTurnsTheQuadAboutItsCentre) {
    // 400 x 150 pixels about the centre; turned, it is narrow and tall.
    ASSERT_TRUE(Rendering::DrawCenteredQuad(nullptr, 0.5f, 0.5f, 0.5f, 0.25f, 90.0f, kWhiteColor, 1, 0));
    // The turned quad covers x 325 to 475 and y 100 to 500, so 180 pixels from the centre is
    // inside vertically and outside horizontally.
    EXPECT_EQ(At(400, 300), kWhite);
    EXPECT_EQ(At(400, 300 - 180), kWhite);
    EXPECT_EQ(At(400, 300 + 180), kWhite);
    EXPECT_EQ(At(400 + 180, 300), kBlack);
    EXPECT_EQ(At(400 - 180, 300), kBlack);
}

TEST_F(RenderingTest, ATinyAngleDrawsTheQuadUnrotated) {
    ASSERT_TRUE(Rendering::DrawCenteredQuad(nullptr, 0.5f, 0.5f, 0.5f, 0.25f, 0.00005f, kWhiteColor, 1, 0));
    EXPECT_EQ(At(400 + 180, 300), kWhite);
    EXPECT_EQ(At(400, 300 - 100), kBlack);
}

TEST_F(RenderingTest, OneZeroInEitherOrderDrawsOpaque) {
    const float halfRed[4] = {1, 0, 0, 0.5f};
    struct Case {
        unsigned src, dst;
        unsigned char red;
    };
    for (Case c : {Case{1, 0, 255}, {0, 1, 255}, {6, 7, 128}}) {
        // Without this clear the blended third case would mix with the red of the second and not
        // with black, where half of 255 gives 128.
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(Rendering::DrawQuad(nullptr, 0, 0, 1, 1, 0, halfRed, c.src, c.dst));
        EXPECT_NEAR(At(400, 300)[0], c.red, 1) << c.src << "," << c.dst;
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
}

} // namespace
