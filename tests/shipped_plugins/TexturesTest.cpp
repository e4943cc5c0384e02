// The texture resource classes: loading from loose files and from the data archive, the
// alpha mask combined into the texture, and the files they refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "PluginTestBed.h"
#include "texture/Texture2D.h"

namespace {

// Loads image files through the texture resource classes into a live OpenGL context and checks
// size, alpha and failure results. Each test gets its own PluginTestBed, whose window and context
// are set up before SetUp runs and outlast the test body. The mask test reads level 0 back from
// OpenGL, so it covers what was uploaded and not just the decoded file.
class TexturesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bed.IsReady()); }

    // The alpha channel of a texture's level 0, rows from the bottom up.
    static std::vector<unsigned char> Alpha(const UtilGL::Texturing::CTexture2D& texture) {
        std::vector<unsigned char> alpha(static_cast<size_t>(texture.GetWidth()) * texture.GetHeight());
        glBindTexture(GL_TEXTURE_2D, texture.GetHandle());
        // Tightly packed rows match the vector's size; under the default alignment of 4, a 5-pixel
        // row would take 8 bytes and run past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return alpha;
    }

    PluginTestBed m_bed;
};

TEST_F(TexturesTest, Texture2DLoadsLooseFilesAndArchiveMembers) {
    CTexture2DResource loose;
    EXPECT_FALSE(loose.NeedsAdditionalPath());
    EXPECT_EQ(loose.GetTexture(), nullptr);
    loose.SetFile(PluginTestBed::SampleFile("data/textures/tiles.tga"));
    ASSERT_TRUE(loose.Load("", nullptr));
    ASSERT_NE(loose.GetTexture(), nullptr);
    EXPECT_EQ(loose.GetTexture()->GetWidth(), 256);
    EXPECT_FALSE(loose.GetTexture()->HasAlpha());
    loose.Free(false);
    EXPECT_EQ(loose.GetTexture(), nullptr);

    // Through demo.dat, named as a script names it.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The archive name given to Load is relative, so the working directory must be the packed
    // folder during both loads.
    std::filesystem::current_path(std::filesystem::path(ORB_SAMPLE_LOOSE_DIR).parent_path() / "packed");
    CTexture2DResource member, missing;
    member.SetFile("data\\textures\\logo.png");
    missing.SetFile("data\\textures\\nothing.png");
    const bool memberLoaded = member.Load("demo.dat", nullptr);
    const bool missingLoaded = missing.Load("demo.dat", nullptr);
    // Put back before an assertion can leave the test.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(memberLoaded);
    EXPECT_TRUE(member.GetTexture()->HasAlpha());
    EXPECT_EQ(member.GetTexture()->GetHeight(), 128);
    EXPECT_FALSE(missingLoaded);
    EXPECT_EQ(missing.GetTexture(), nullptr);
    member.Free(false);
}

TEST_F(TexturesTest, Texture2DAlphaTakesItsTransparencyFromTheMask) {
    CTexture2DAlphaResource ring;
    EXPECT_TRUE(ring.NeedsAdditionalPath());
    ring.SetFile(PluginTestBed::SampleFile("data/textures/ring.jpg"));
    ring.SetAdditionalPath(PluginTestBed::SampleFile("data/textures/ring_alpha.png"));
    TextureLoadSettings noMipmaps{32, 1, false, false};
    ASSERT_TRUE(ring.Load("", &noMipmaps));
    UtilGL::Texturing::CTexture2D* texture = ring.GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->HasAlpha());
    ASSERT_EQ(texture->GetWidth(), 256);
    const std::vector<unsigned char> alpha = Alpha(*texture);
    // Indexes the bottom-up rows with the width asserted above: at(228, 128) is element 128 * 256
    // + 228 = 32996.
    auto at = [&](int x, int y) { return alpha[static_cast<size_t>(y) * 256 + x]; };
    EXPECT_EQ(at(128, 128), 0);    // the mask's hole in the middle
    EXPECT_EQ(at(2, 2), 0);        // and its black corners
    EXPECT_GT(at(128 + 100, 128), 100);  // the ring itself
    ring.Free(false);

    // A mask that cannot be read fails the whole load, even though the colour image is the one
    // that loaded above.
    CTexture2DAlphaResource noMask;
    noMask.SetFile(PluginTestBed::SampleFile("data/textures/ring.jpg"));
    noMask.SetAdditionalPath(PluginTestBed::SampleFile("data/textures/none.png"));
    EXPECT_FALSE(noMask.Load("", nullptr));
    // Here the mask is good and the main file is text, so the load fails and no texture is left
    // behind.
    CTexture2DAlphaResource notAnImage;
    notAnImage.SetFile(PluginTestBed::SampleFile("demo.txt"));
    notAnImage.SetAdditionalPath(PluginTestBed::SampleFile("data/textures/ring_alpha.png"));
    EXPECT_FALSE(notAnImage.Load("", nullptr));
    EXPECT_EQ(notAnImage.GetTexture(), nullptr);
}

}  // namespace
