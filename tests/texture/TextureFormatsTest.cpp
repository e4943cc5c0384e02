// The tables from image and settings to what OpenGL is given, and the memory rules.
#include "texture/TextureFormats.h"

#include <gtest/gtest.h>

#include <GL/glext.h>

namespace {

using namespace UtilGL::Texturing;

// Checks the functions that turn an image's bits per pixel and the load settings into pixel
// layouts, internal formats, mipmap counts and byte sizes. They are plain calculations, so no
// render context is opened here. The tables hold expected values written out by hand, and the
// failure messages carry the inputs of the case that went wrong.
TEST(PixelLayout, OneEntryPerUploadableDepth)
{
    struct Case { unsigned bpp; GLenum format; GLenum type; bool alpha; };
    const Case cases[] = {
        {8, GL_LUMINANCE, GL_UNSIGNED_BYTE, false},
        {16, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false},
        {24, GL_BGR_EXT, GL_UNSIGNED_BYTE, false},
        {32, GL_BGRA_EXT, GL_UNSIGNED_BYTE, true},
    };
    for (const Case& c : cases) {
        PixelLayout layout = {};
        ASSERT_TRUE(GetPixelLayout(c.bpp, &layout)) << c.bpp;
        EXPECT_EQ(layout.format, c.format) << c.bpp;
        EXPECT_EQ(layout.type, c.type) << c.bpp;
        EXPECT_EQ(layout.hasAlpha, c.alpha) << c.bpp;
    }
    // A depth without a layout gives false, so a caller has to test the result before it uses the
    // layout.
    for (unsigned bpp : {0u, 1u, 4u, 48u, 64u}) {
        PixelLayout layout = {};
        EXPECT_FALSE(GetPixelLayout(bpp, &layout)) << bpp;
    }
}

TEST(InternalFormat, FollowsBppAlphaAndCompressionSupport)
{
    // The first flag stands for the general ARB compression and the second for S3TC. With both
    // set, colour images get a DXT1 format, while 8-bit luminance and alpha stay with the ARB
    // formats.
    const CompressionSupport none = {false, false};
    const CompressionSupport arb = {true, false};
    const CompressionSupport both = {true, true};
    struct Case { int bpp; bool alpha; bool compress; CompressionSupport support; GLint format; bool compressed; };
    const Case cases[] = {
        {8, false, false, both, GL_LUMINANCE8, false},
        {8, true, false, both, GL_ALPHA8, false},
        {16, false, false, both, GL_RGB5, false},
        {16, true, false, both, GL_RGBA4, false},
        {32, false, false, both, GL_RGB8, false},
        {32, true, false, both, GL_RGBA8, false},
        // Compression asked for.
        {8, false, true, arb, GL_COMPRESSED_LUMINANCE_ARB, true},
        {8, true, true, both, GL_COMPRESSED_ALPHA_ARB, true},
        {16, false, true, both, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, true},
        {32, true, true, both, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, true},
        {32, false, true, arb, GL_COMPRESSED_RGB_ARB, true},
        {16, true, true, arb, GL_COMPRESSED_RGBA_ARB, true},
        // Asked for, but the driver offers none.
        {32, true, true, none, GL_RGBA8, false},
        {8, false, true, none, GL_LUMINANCE8, false},
        // A bpp outside 8, 16 and 32 counts as 32.
        {24, false, false, none, GL_RGB8, false},
        {0, true, false, none, GL_RGBA8, false},
        {-8, false, true, both, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, true},
    };
    for (const Case& c : cases) {
        const InternalFormat format = ChooseInternalFormat(c.bpp, c.alpha, c.compress, c.support);
        EXPECT_EQ(format.format, c.format) << "bpp " << c.bpp << " alpha " << c.alpha << " compress " << c.compress;
        EXPECT_EQ(format.compressed, c.compressed) << "bpp " << c.bpp;
    }
}

TEST(MipmapLevels, DownToOneByOneOfTheLargerSide)
{
    struct Case { int width, height; unsigned levels; };
    // Only the larger side counts and halves are rounded down: 300, 150, 75, 37, 18, 9, 4, 2, 1
    // are 9 levels, whether 300 is the width or the height.
    const Case cases[] = {{256, 256, 9}, {1, 1, 1}, {2048, 512, 12}, {300, 20, 9}, {20, 300, 9}, {1024, 1024, 11},
                          {4096, 4096, 13}};
    for (const Case& c : cases)
        EXPECT_EQ(CountMipmapLevels(c.width, c.height), c.levels) << c.width << "x" << c.height;
    // Every power of two, where a floating-point slip would show.
    for (int n = 1, levels = 1; n <= (1 << 16); n *= 2, ++levels)
        EXPECT_EQ(CountMipmapLevels(n, 1), static_cast<unsigned>(levels)) << n;
}

TEST(TextureMemory, UncompressedSizeAddsAThirdForMipmaps)
{
    // 256 x 256 x 4 bytes are 262144, and a third of that, cut to a whole number, is 87381. In the
    // same way 2048 bytes add 682.
    EXPECT_EQ(UncompressedSize(32, 256, 256, true), 262144u + 87381u);
    EXPECT_EQ(UncompressedSize(32, 256, 256, false), 262144u);
    EXPECT_EQ(UncompressedSize(16, 64, 32, false), 4096u);
    EXPECT_EQ(UncompressedSize(8, 64, 32, true), 2048u + 682u);
    EXPECT_EQ(UncompressedSize(24, 10, 10, false), 400u) << "24 counts as 32";
}

TEST(TextureMemory, CompressionPercentDoesNotOverflow)
{
    EXPECT_EQ(CompressionPercent(131072, 262144), 50u);
    // A size of zero has to be caught before the division; the answer is then 0 percent.
    EXPECT_EQ(CompressionPercent(0, 0), 0u);
    const unsigned nLarge = 4096u * 4096u * 4u;
    // An eighth is 12.5 percent, and the fraction is dropped.
    EXPECT_EQ(CompressionPercent(nLarge / 8, nLarge), 12u);
}

}  // namespace
