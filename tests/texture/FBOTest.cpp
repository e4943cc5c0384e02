// Frame buffer objects on a real context: creation variants and their warnings, handles,
// binding with a texture, incompleteness, deletion of the bound one.
#include "texture/FBO.h"

#include <gtest/gtest.h>


#include <array>
#include <vector>

#include "GLTestContext.h"
#include "log/LogCapture.h"
#include "texture/FBORegistry.h"
#include "texture/RenderContextData.h"
#include "texture/Texture2D.h"

namespace {

// Each test gets its own GL context, and the registry of frame buffer objects belongs to the
// context. Handles therefore start at 1 in every test, and the tests can expect exact numbers.
class FBOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_context.IsReady());
        ASSERT_TRUE(GLExtensionTable().GL_EXT_framebuffer_object);
        // Removes what creating the context logged, so a test can compare the whole text with what
        // its own calls wrote.
        m_log.Clear();
    }
    static GLint RenderbufferFormat(GLuint buffer)
    {
        const CGLExtensions& ext = GLExtensionTable();
        GLint format = 0;
        // The format can only be asked of the bound render buffer. The buffer stays bound
        // afterwards, but the frame buffer binding is not touched.
        ext.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffer);
        ext.glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT, &format);
        return format;
    }
    static std::array<GLint, 4> Viewport()
    {
        std::array<GLint, 4> viewport = {};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        return viewport;
    }
    static GLint BoundFramebuffer()
    {
        // No frame buffer has the name -1, so a query that wrote nothing cannot be mistaken for
        // the window, which is 0.
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
        return bound;
    }

    // Declared before the context, so it is constructed first and destroyed last and captures over
    // the context's whole life.
    LogCapture m_log;
    GLTestContext m_context;
};

// The sizes asked for come first, then what the object must report and hold after correcting them.
// With packed set, depth and stencil share one texture, so both of their render buffer formats are
// 0.
struct CreationCase {
    int color, depth, stencil;
    const char* warning;  // null: none
    int colorBits, depthBits, stencilBits;
    GLint colorFormat, depthFormat, stencilFormat;  // 0: no such render buffer
    bool packed;
};

// Named by its sizes in test names, not by its bytes.
void PrintTo(const CreationCase& c, std::ostream* os) { *os << c.color << "/" << c.depth << "/" << c.stencil; }

// FBOTest already derives from testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FBOCreation : public FBOTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(FBOCreation, CorrectsBitsAndMakesTheBuffers)
{
    const CreationCase& c = GetParam();
    CFBO fbo(512, 512, c.color, c.depth, c.stencil);
    EXPECT_TRUE(fbo.IsValid());
    if (c.warning) {
        EXPECT_TRUE(m_log.Contains(c.warning)) << m_log.Text();
    } else {
        EXPECT_FALSE(m_log.Contains("WARNING")) << m_log.Text();
    }
    EXPECT_EQ(fbo.GetColorBits(), c.colorBits);
    EXPECT_EQ(fbo.GetDepthBits(), c.depthBits);
    EXPECT_EQ(fbo.GetStencilBits(), c.stencilBits);
    // Both sides are reduced to a bool: a buffer must exist exactly when the case names a format
    // for it.
    EXPECT_EQ(fbo.GetColorBuffer() != 0, c.colorFormat != 0);
    EXPECT_EQ(fbo.GetDepthBuffer() != 0, c.depthFormat != 0);
    EXPECT_EQ(fbo.GetStencilBuffer() != 0, c.stencilFormat != 0);
    if (c.colorFormat) {
        EXPECT_EQ(RenderbufferFormat(fbo.GetColorBuffer()), c.colorFormat);
    }
    if (c.depthFormat) {
        EXPECT_EQ(RenderbufferFormat(fbo.GetDepthBuffer()), c.depthFormat);
    }
    if (c.stencilFormat) {
        EXPECT_EQ(RenderbufferFormat(fbo.GetStencilBuffer()), c.stencilFormat);
    }
    EXPECT_EQ(fbo.GetDepthStencilTexture() != 0, c.packed);
    if (c.packed) {
        // The packed texture takes the place of the depth line in the log, so just one of the two
        // may appear.
        EXPECT_TRUE(m_log.Contains("\n  Packed depth24stencil8 texture: " + std::to_string(fbo.GetDepthStencilTexture())));
        EXPECT_FALSE(m_log.Contains("\n  Depth   :"));
    } else {
        EXPECT_TRUE(m_log.Contains("\n  Depth   : " + std::to_string(fbo.GetDepthBuffer())));
    }
    EXPECT_TRUE(fbo.Destroy());
    EXPECT_EQ(fbo.GetFramebuffer(), 0u);
    EXPECT_FALSE(fbo.IsValid());
}

// Unsupported sizes are corrected with a warning: colour 16 becomes 32, depth 20 becomes 24,
// stencil 2 becomes 8. Depths of 16 and 32 are reported back as asked, though the buffer made has
// 24 bits. Of these cases only depth 24 with stencil 8 is packed; 24 with 4 gets two separate
// buffers.
INSTANTIATE_TEST_SUITE_P(
    Variants, FBOCreation,
    ::testing::Values(
        CreationCase{16, 0, 0, "\nWARNING - CFBO::CFBO() : nColorRBOBits must be 24 or 32 (is 16)", 32, 0, 0, GL_RGBA8, 0, 0, false},
        CreationCase{24, 0, 0, nullptr, 24, 0, 0, GL_RGB8, 0, 0, false},
        CreationCase{32, 16, 0, nullptr, 32, 16, 0, GL_RGBA8, GL_DEPTH_COMPONENT24, 0, false},
        CreationCase{32, 32, 0, nullptr, 32, 32, 0, GL_RGBA8, GL_DEPTH_COMPONENT24, 0, false},
        CreationCase{0, 20, 0, "\nWARNING - CFBO::CFBO() : nDepthRBOBits must be 16, 24 or 32 (is 20)", 0, 24, 0, 0, GL_DEPTH_COMPONENT24, 0, false},
        CreationCase{32, 24, 8, nullptr, 32, 24, 8, GL_RGBA8, 0, 0, true},
        CreationCase{32, 24, 4, nullptr, 32, 24, 4, GL_RGBA8, GL_DEPTH_COMPONENT24, GL_STENCIL_INDEX4_EXT, false},
        CreationCase{32, 16, 16, nullptr, 32, 16, 16, GL_RGBA8, GL_DEPTH_COMPONENT24, GL_STENCIL_INDEX16_EXT, false},
        CreationCase{32, 0, 2, "(is 2)", 32, 0, 8, GL_RGBA8, 0, GL_STENCIL_INDEX8_EXT, false}));

TEST_F(FBOTest, CreationLogsItsArgumentsAndHandles)
{
    CFBO fbo(64, 32, 32, 0, 0);
    EXPECT_EQ(m_log.Text(), "\nCreating new FBO:\n  -Width   : 64\n  -Height  : 32\n  -Color   : 32\n  -Depth   : 0"
                            "\n  -Stencil : 0\nGot Handles:\n  FBO     : " +
                                std::to_string(fbo.GetFramebuffer()) + "\n  Color   : " + std::to_string(fbo.GetColorBuffer()) +
                                "\n  Depth   : 0\n  Stencil : 0");
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0) << "nothing is bound while creating";
    fbo.Destroy();
}

TEST_F(FBOTest, HandlesCountUpAndAFailureUsesNone)
{
    // The handles run 1, 2, then 0 for the failure, then 3, so a failed creation uses up no
    // number. After 2 is deleted the next is 4, so an old handle cannot come to mean a new object.
    EXPECT_EQ(UtilGL::FBO::Create(64, 64, 32, 0, 0), 1);
    EXPECT_EQ(UtilGL::FBO::Create(64, 64, 32, 24, 0), 2);
    {
        // The driver giving no render buffer name is the one failure there is.
        RenderbufferNamesRefused refused;
        EXPECT_EQ(UtilGL::FBO::Create(64, 64, 32, 0, 0), 0);
    }
    // The failed object must not stay behind in the registry.
    EXPECT_EQ(FBOData().objects.size(), 2u);
    EXPECT_EQ(UtilGL::FBO::Create(64, 64, 32, 0, 0), 3);
    EXPECT_TRUE(UtilGL::FBO::Delete(2));
    EXPECT_FALSE(UtilGL::FBO::Delete(2));
    EXPECT_EQ(UtilGL::FBO::Create(64, 64, 32, 0, 0), 4) << "handles are never reused";
}

TEST_F(FBOTest, BindingWithATextureSetsTheRenderSizeToTheTexture)
{
    // No colour buffer is asked for, as the texture will be the colour target. The object's 512 x
    // 512 differs from the texture's 256 x 128, so the viewport shows which size was used.
    const int nHandle = UtilGL::FBO::Create(512, 512, 0, 24, 0);
    ASSERT_NE(nHandle, 0);
    const float black[4] = {0, 0, 0, 1};
    UtilGL::Texturing::CTexture2D texture;
    ASSERT_TRUE(texture.LoadFlat(256, 128, black, false, false, nullptr));

    EXPECT_TRUE(UtilGL::FBO::Bind(nHandle, &texture));
    EXPECT_EQ(UtilGL::FBO::GetBoundHandle(), nHandle);
    EXPECT_EQ(BoundFramebuffer(), static_cast<GLint>(UtilGL::FBO::Find(nHandle)->GetFramebuffer()));
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 256, 128}));
    EXPECT_EQ(UtilGL::FBO::Find(nHandle)->GetAttachedTexture(), &texture);

    // What is drawn lands in the texture.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Back to the window before the texture is read, so it is no longer the target being drawn to.
    EXPECT_TRUE(UtilGL::FBO::Bind(0, nullptr));
    std::vector<unsigned char> rgba(256 * 128 * 4);
    glBindTexture(GL_TEXTURE_2D, texture.GetHandle());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    EXPECT_EQ(rgba[1], 255);
    // Four bytes a pixel: index 1 is the green of the first pixel, and 131072 - 3 = 131069 the
    // green of the last. Both being full shows that the clear reached opposite corners.
    EXPECT_EQ(rgba[rgba.size() - 3], 255);

    EXPECT_EQ(BoundFramebuffer(), 0);
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, m_context.WindowWidth(), m_context.WindowHeight()}));
}

TEST_F(FBOTest, BindingWithoutATextureUsesTheObjectSize)
{
    const int nHandle = UtilGL::FBO::Create(200, 100, 32, 24, 0);
    ASSERT_NE(nHandle, 0);
    EXPECT_TRUE(UtilGL::FBO::Bind(nHandle, nullptr));
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 200, 100}));
    EXPECT_FALSE(m_log.Contains("WARNING"));
}

TEST_F(FBOTest, IncompleteBindWarnsAndStaysBound)
{
    // No buffer at all, bound without a colour texture: nothing is attached.
    const int nHandle = UtilGL::FBO::Create(64, 64, 0, 0, 0);
    ASSERT_NE(nHandle, 0);
    // False does not mean that the old target is back: the incomplete object stays bound, and the
    // caller has to bind 0 to return to the window.
    EXPECT_FALSE(UtilGL::FBO::Bind(nHandle, nullptr));
    EXPECT_TRUE(m_log.Contains("\nWARNING - FBO " + std::to_string(nHandle) + " not complete:"));
    EXPECT_EQ(UtilGL::FBO::GetBoundHandle(), nHandle);
    EXPECT_NE(BoundFramebuffer(), 0);
}

TEST_F(FBOTest, DeletingTheBoundObjectReturnsToTheWindowFirst)
{
    const int nHandle = UtilGL::FBO::Create(512, 512, 32, 24, 0);
    ASSERT_TRUE(UtilGL::FBO::Bind(nHandle, nullptr));
    ASSERT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 512, 512}));
    // The viewport has to go back along with the binding, or drawing to the window would keep the
    // deleted object's 512 x 512.
    EXPECT_TRUE(UtilGL::FBO::Delete(nHandle));
    EXPECT_EQ(UtilGL::FBO::GetBoundHandle(), 0);
    EXPECT_EQ(BoundFramebuffer(), 0);
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, m_context.WindowWidth(), m_context.WindowHeight()}));
    EXPECT_EQ(UtilGL::FBO::Find(nHandle), nullptr);
}

TEST_F(FBOTest, UnknownHandlesChangeNothing)
{
    // Nothing has been created in this context, so 7 names no object, and the failed calls must
    // leave the window bound.
    EXPECT_FALSE(UtilGL::FBO::Bind(7, nullptr));
    EXPECT_FALSE(UtilGL::FBO::Delete(7));
    EXPECT_EQ(UtilGL::FBO::GetBoundHandle(), 0);
}

TEST_F(FBOTest, WithoutTheExtensionNothingIsCreated)
{
    ExtensionFlagOverride noFramebuffers(&CGLExtensions::GL_EXT_framebuffer_object, 0);
    EXPECT_EQ(UtilGL::FBO::Create(64, 64, 32, 0, 0), 0);
    EXPECT_TRUE(FBOData().objects.empty());
    // Returning to the window succeeds even without the extension, so callers need not test for it
    // first.
    EXPECT_TRUE(UtilGL::FBO::Bind(0, nullptr));
}

TEST_F(FBOTest, NewRenderContextStartsTheHandlesAgain)
{
    ASSERT_EQ(UtilGL::FBO::Create(64, 64, 32, 0, 0), 1);
    ASSERT_TRUE(UtilGL::FBO::Bind(1, nullptr));
    // GL names end with their context, so the registry is emptied and the bound handle set back to
    // 0. Numbering starts again at 1, so a handle kept from the old context could name a different
    // object in the new one.
    m_context.Recreate();
    EXPECT_TRUE(FBOData().objects.empty());
    EXPECT_EQ(UtilGL::FBO::GetBoundHandle(), 0);
    EXPECT_EQ(UtilGL::FBO::Create(64, 64, 32, 0, 0), 1);
}

}  // namespace
