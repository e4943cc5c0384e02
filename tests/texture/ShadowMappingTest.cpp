// Shadow-mapping targets on a real context: the production's set-up, its failure paths,
// their release, and a driver without the extensions.
#include "texture/ShadowMapping.h"

#include <gtest/gtest.h>


#include "GLTestContext.h"
#include "log/LogCapture.h"
#include "texture/FBO.h"
#include "texture/FBORegistry.h"
#include "texture/RenderContextData.h"
#include "texture/Texture2D.h"
#include "texture/TextureDepth.h"

namespace {

// Runs InitShadowMapping and FreeShadowMapping on a real context and checks the handles, textures
// and log text they leave behind. SetUp stops a test that has no context and empties the log, so
// what is captured afterwards belongs to the test. The failure tests make one creation step fail,
// by a bad size or a refused render buffer name, and then use NothingSetUp and the object table to
// show that the earlier steps were undone.
class ShadowMappingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_context.IsReady());
        m_log.Clear();
    }
    // A handle of 0 and a null texture both mean "none". All six members are tested, so a set that
    // was released halfway counts as still set up.
    static bool NothingSetUp()
    {
        const ShadowMapObjects& shadows = ShadowData();
        return shadows.depthFBO == 0 && shadows.blurFBO == 0 && shadows.accumFBO == 0 && !shadows.depthTexture &&
               !shadows.blurTexture && !shadows.accumTexture;
    }

    // Declared before the context, so it is built before the context opens and destroyed after it
    // closes.
    LogCapture m_log;
    GLTestContext m_context;
};

TEST_F(ShadowMappingTest, ProductionValuesGiveHandlesOneTwoThree)
{
    ASSERT_TRUE(InitShadowMapping(512, 512, 512, 512, 32, 24));
    const ShadowMapObjects& shadows = ShadowData();
    EXPECT_EQ(shadows.depthFBO, 1);
    EXPECT_EQ(shadows.blurFBO, 2);
    EXPECT_EQ(shadows.accumFBO, 3);
    EXPECT_TRUE(m_log.Contains(
        "\nShadow mapping support initialized succesfully (internal handles: depth=1, blur=2, accum=3).\n"));
    EXPECT_EQ(m_log.Count("Creating new FBO:"), 3u);
    EXPECT_EQ(m_log.Count("-Width   : 512"), 3u);
    EXPECT_EQ(CLogger::Instance().GetIndentation(), 0);

    const CFBO* pDepth = UtilGL::FBO::Find(1);
    const CFBO* pBlur = UtilGL::FBO::Find(2);
    ASSERT_TRUE(pDepth && pBlur && UtilGL::FBO::Find(3));
    // The arguments 32 and 24 go to different objects: the depth object has a colour buffer and no
    // depth buffer, the blur object the reverse.
    EXPECT_EQ(pDepth->GetColorBits(), 32);
    EXPECT_EQ(pDepth->GetDepthBits(), 0);
    EXPECT_EQ(pBlur->GetColorBits(), 0);
    EXPECT_EQ(pBlur->GetDepthBits(), 24);

    ASSERT_TRUE(shadows.depthTexture && shadows.blurTexture && shadows.accumTexture);
    EXPECT_EQ(shadows.depthTexture->GetWidth(), 512);
    EXPECT_TRUE(shadows.blurTexture->IsFlat());
    EXPECT_EQ(shadows.accumTexture->GetHeight(), 512);

    // The handles are copied first because FreeShadowMapping empties the pointers they are read
    // through.
    const GLuint depthHandle = shadows.depthTexture->GetHandle();
    const GLuint blurHandle = shadows.blurTexture->GetHandle();
    EXPECT_TRUE(FreeShadowMapping());
    EXPECT_TRUE(NothingSetUp());
    EXPECT_TRUE(FBOData().objects.empty());
    EXPECT_FALSE(glIsTexture(depthHandle));
    EXPECT_FALSE(glIsTexture(blurHandle));
}

TEST_F(ShadowMappingTest, TwentyDepthBitsAreCorrectedWithWarnings)
{
    ASSERT_TRUE(InitShadowMapping(512, 512, 512, 512, 32, 20));
    EXPECT_TRUE(m_log.Contains("WARNING - CTextureDepth::Create : nComponentSize must be 16, 24 or 32 (is 20)"));
    // The two warnings belong to the blur and accumulation objects; the depth object asks for no
    // depth bits.
    EXPECT_EQ(m_log.Count("WARNING - CFBO::CFBO() : nDepthRBOBits must be 16, 24 or 32 (is 20)"), 2u);
    EXPECT_EQ(UtilGL::FBO::Find(2)->GetDepthBits(), 24);
    FreeShadowMapping();
}

TEST_F(ShadowMappingTest, FailedFlatTextureLeavesNothing)
{
    ASSERT_FALSE(InitShadowMapping(512, 512, -1, -1, 32, 24));
    EXPECT_TRUE(m_log.Contains("\nERROR - UtilGL::Texturing::CTexture2D::LoadFlat() failed!"));
    EXPECT_TRUE(NothingSetUp());
    EXPECT_TRUE(FBOData().objects.empty());
    // The logger is one shared instance, so an error path that kept its indentation would shift
    // the lines logged after it.
    EXPECT_EQ(CLogger::Instance().GetIndentation(), 0);
}

TEST_F(ShadowMappingTest, FailedBlurObjectDeletesTheDepthObject)
{
    {
        // The depth object gets its colour buffer; the blur object's depth buffer is refused.
        RenderbufferNamesRefused refused(1);
        EXPECT_FALSE(InitShadowMapping(512, 512, 512, 512, 32, 24));
    }
    EXPECT_TRUE(m_log.Contains("\nERROR - UtilGL::FBO::Create() failed!"));
    EXPECT_TRUE(NothingSetUp());
    EXPECT_TRUE(FBOData().objects.empty()) << "the depth object is gone";
    EXPECT_EQ(CLogger::Instance().GetIndentation(), 0);
    // This call needs a render buffer name itself, so it has to follow the block that restores the
    // driver's function. Handle 1 went to the deleted depth object and the failed blur object used
    // none, which makes this one 2.
    EXPECT_EQ(UtilGL::FBO::Create(64, 64, 32, 0, 0), 2) << "its handle is not reused";
}

TEST_F(ShadowMappingTest, FailedAccumulationObjectDeletesBoth)
{
    {
        // Two names serve the depth and blur objects, and the accumulation object is refused.
        // Handles 1 and 2 are then spent, so the next is 3.
        RenderbufferNamesRefused refused(2);
        EXPECT_FALSE(InitShadowMapping(512, 512, 512, 512, 32, 24));
    }
    EXPECT_EQ(m_log.Count("ERROR - UtilGL::FBO::Create() failed!"), 1u);
    EXPECT_TRUE(NothingSetUp());
    EXPECT_TRUE(FBOData().objects.empty());
    EXPECT_EQ(UtilGL::FBO::Create(64, 64, 32, 0, 0), 3);
}

TEST_F(ShadowMappingTest, DriverWithoutFramebufferObjectsGetsNone)
{
    ExtensionFlagOverride noFramebuffers(&CGLExtensions::GL_EXT_framebuffer_object, 0);
    EXPECT_FALSE(InitShadowMapping(512, 512, 512, 512, 32, 24));
    EXPECT_EQ(m_log.Text(), "\n\nInitializing shadow mapping support:  No shadow mapping supported.");
    EXPECT_TRUE(NothingSetUp());
    // The flag is still off here, and with nothing set up the release reports false.
    EXPECT_FALSE(FreeShadowMapping());
}

TEST_F(ShadowMappingTest, DeletingTheRenderContextReleasesThem)
{
    ASSERT_TRUE(InitShadowMapping(512, 512, 512, 512, 32, 16));
    // FreeShadowMapping is not called: replacing the context has to empty the shadow data.
    m_context.Recreate();
    EXPECT_TRUE(NothingSetUp());
}

}  // namespace
