// 2D and depth textures on a real context: each image format read back from OpenGL, sharing
// by name, the device limit, mipmaps, compression, flat and depth textures, bad input.
#include "texture/Texture2D.h"

#include <cstring>
#include <gtest/gtest.h>

#include <GL/glu.h>


#include <algorithm>
#include <cstdlib>
#include <vector>

#include "GLTestContext.h"
#include "ImageFiles.h"
#include "log/LogCapture.h"
#include "gl/States.h"
#include "io/InputMemory.h"
#include "texture/Bitmap.h"
#include "texture/RenderContextData.h"
#include "texture/TextureDepth.h"
#include "texture/TextureFormats.h"
#include "texture/TextureLimits.h"
#include "texture/TextureRegistry.h"
#include "texture/TextureUnit.h"

namespace {

using UtilGL::Texturing::CTexture2D;
using UtilGL::Texturing::CTextureDepth;

// Loads images written by ImageMagick or byte by byte into textures, then reads back what OpenGL
// holds and checks it along with the log, the registry tables and the memory count. File bytes go
// through a CInputMemory into CTexture2D::Load, and ReadBack, ReadLevels and InternalFormatOf
// query the result. The size cap, the renderer's name and the extension table are shared with the
// loader, and some tests change them around a few loads. Flat textures, depth textures and damaged
// files follow the ordinary loads.
const char kRedOverBlue[] = "-size 64x24 xc:red -size 64x24 xc:blue -append -depth 8";

// SetUp stops a test that has no context and empties the log, so a test can compare the whole log
// text and not just search it. The context is new for each test, which is why memory counts can be
// compared as absolute numbers.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_context.IsReady());
        m_log.Clear();
    }

    // Loads the file's bytes through a memory stream under the given name.
    bool LoadFile(CTexture2D* pTexture, const std::string& path, const char* szName, const char* szExtension,
                  const TextureLoadSettings* pSettings)
    {
        const std::vector<unsigned char> bytes = ImageFiles::Read(path);
        return LoadBytes(pTexture, bytes, szName, szExtension, pSettings);
    }
    // szExtension chooses the decoder, while szName is the key under which a texture is shared. A
    // test can therefore load the same bytes twice as separate textures by changing the name
    // alone. The stream reads from the caller's vector, which has to live until Load returns.
    static bool LoadBytes(CTexture2D* pTexture, const std::vector<unsigned char>& bytes, const char* szName,
                          const char* szExtension, const TextureLoadSettings* pSettings)
    {
        CInputMemory input;
        input.Open(bytes.data(), static_cast<int>(bytes.size()));
        return pTexture->Load(&input, szName, szExtension, false, pSettings);
    }
    // Returns level 0 with the bottom row first, as OpenGL stores it. The vector is 4 bytes longer
    // than the picture, so a check over the whole image has to stop at width * height *
    // nComponents. The texture stays bound afterwards.
    static std::vector<unsigned char> ReadBack(GLuint handle, GLenum format, int nComponents)
    {
        glBindTexture(GL_TEXTURE_2D, handle);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * nComponents + 4);
        // Rows have to come back without padding for the offset (y * width + x) * nComponents to
        // hold. With the default of 4, a row of 33 one-byte pixels would take 36 bytes. The
        // default is put back after the read.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return pixels;
    }
    // Gives the format the driver really chose for level 0, not the one the loader asked for.
    // Leaves the texture bound.
    static GLint InternalFormatOf(GLuint handle)
    {
        GLint format = 0;
        glBindTexture(GL_TEXTURE_2D, handle);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        return format;
    }

    LogCapture m_log;
    // Members go in reverse order, after the test's own locals: textures declared in a test are
    // destroyed while this context still exists, and the log capture outlives both.
    GLTestContext m_context;
    ImageFiles m_files;
    // In order: 32 bits, filter 1 (linear, without mipmaps), anisotropy on, compression off.
    // Without mipmaps the memory count is simply width * height * 4.
    TextureLoadSettings m_noMipmaps{32, 1, true, false};
};

// The prefix goes in front of the output path and tells ImageMagick which format to write; when it
// is empty the file's suffix decides. The extension is what the loader is given. The last two
// fields are the expected results.
struct FormatCase {
    const char* file;
    const char* prefix;
    const char* extension;
    GLint internalFormat;
    bool alpha;
};

// Named by its file in test names, not by its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.file; }

class TextureFormats : public TextureTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TextureFormats, LoadsAndReadsBackBottomRowFirst)
{
    const FormatCase& c = GetParam();
    const std::string path = std::string(c.extension) == "tga" ? m_files.WriteRedOverBlueTarga(c.file, 64, 48)
                                                                : m_files.Convert(kRedOverBlue, c.file, c.prefix);
    CTexture2D texture;
    ASSERT_TRUE(LoadFile(&texture, path, c.file, c.extension, &m_noMipmaps));
    EXPECT_NE(texture.GetHandle(), 0u);
    // Two pictures of 64x24, one appended below the other, make 64x48.
    EXPECT_EQ(texture.GetWidth(), 64);
    EXPECT_EQ(texture.GetHeight(), 48);
    EXPECT_EQ(texture.HasAlpha(), c.alpha);
    EXPECT_EQ(InternalFormatOf(texture.GetHandle()), c.internalFormat);

    const std::vector<unsigned char> rgba = ReadBack(texture.GetHandle(), GL_RGBA, 4);
    // Row 47 is the last of 48 and therefore the top one; its first pixel is at byte 47 * 64 * 4 =
    // 12032.
    const size_t nTopRow = static_cast<size_t>(47) * 64 * 4;
    // JPEG changes colours slightly, so the channels are held to bounds and not to exact values.
    EXPECT_GT(rgba[2], 200) << "bottom row blue";
    EXPECT_LT(rgba[0], 50) << "bottom row not red";
    EXPECT_GT(rgba[nTopRow], 200) << "top row red";
    EXPECT_LT(rgba[nTopRow + 2], 50) << "top row not blue";
    // OpenGL fills in an alpha of 255 for formats that store none, so this holds for the RGB cases
    // too.
    EXPECT_EQ(rgba[3], 255);
    EXPECT_TRUE(m_log.Contains("Texture loaded succesfully."));
}

// UPPER.JPG repeats the JPEG case with capitals, so the choice of the decoder may not depend on
// the case of the extension. The Targa is written by ImageFiles itself, so its prefix is not used.
INSTANTIATE_TEST_SUITE_P(Formats, TextureFormats,
                         ::testing::Values(FormatCase{"rgba.png", "PNG32:", "png", GL_RGBA8, true},
                                           FormatCase{"rgb.jpg", "", "jpg", GL_RGB8, false},
                                           FormatCase{"UPPER.JPG", "", "JPG", GL_RGB8, false},
                                           FormatCase{"rgb.tga", "", "tga", GL_RGB8, false},
                                           FormatCase{"rgb.tif", "", "tif", GL_RGB8, false}));

TEST_F(TextureTest, PaletteBitmapGoesUpAsItsIndices)
{
    const std::string path = m_files.Convert("-size 64x48 gradient:red-blue -colors 200 -type Palette -compress none", "palette.bmp", "BMP3:");
    CTexture2D texture;
    ASSERT_TRUE(LoadFile(&texture, path, "palette.bmp", "bmp", &m_noMipmaps));
    // The internal format follows the 32 bits of the settings and not the 8 bits of the bitmap,
    // which would have given GL_LUMINANCE8.
    EXPECT_EQ(InternalFormatOf(texture.GetHandle()), GL_RGB8);
    EXPECT_FALSE(texture.HasAlpha());

    const std::vector<unsigned char> bytes = ImageFiles::Read(path);
    CInputMemory input;
    input.Open(bytes.data(), static_cast<int>(bytes.size()));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(&input, "bmp"));
    ASSERT_EQ(bitmap.GetBPP(), 8u);
    // Eight-bit pixels are uploaded as luminance, which OpenGL copies to red, green and blue. The
    // red channel alone therefore shows the index that was sent; the palette's colours are not
    // applied.
    const std::vector<unsigned char> grey = ReadBack(texture.GetHandle(), GL_RED, 1);
    // The steps of 7 and 5 take a sample of the picture. The texture was read back with tight rows
    // of 64 bytes, while the bitmap's rows are a pitch apart, so the two sides need different
    // offsets.
    for (unsigned y = 0; y < 48; y += 7) {
        for (unsigned x = 0; x < 64; x += 5)
            EXPECT_EQ(grey[y * 64 + x], bitmap.GetBits()[y * bitmap.GetPitch() + x]) << x << "," << y;
    }
}

TEST_F(TextureTest, PixelStoreLeftByOthersDoesNotSkewTheRows)
{
    // 33 pixels of 24 bits make rows of 99 bytes, padded to 100 by the decoder.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // If the loader relied on the alignment of 1 set here, OpenGL would start each row one byte
    // earlier than the row before it, and the skew would grow towards the last row.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    CTexture2D texture;
    ASSERT_TRUE(LoadFile(&texture, m_files.Convert("-size 33x4 xc:red -size 33x4 xc:blue -append -depth 8", "odd.jpg"), "odd.jpg", "jpg",
                         &m_noMipmaps));
    // The loader may set its own alignment for the upload but has to hand back the one it found.
    GLint unpack = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    EXPECT_EQ(unpack, 1) << "restored";
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const std::vector<unsigned char> rgba = ReadBack(texture.GetHandle(), GL_RGBA, 4);
    for (int y = 0; y < 8; ++y) {
        // Pixel 32 is the last of a row of 33. Rows 0 to 3 are the blue bottom half, so channel 2
        // is tested there and channel 0 in the red rows above.
        const unsigned char* pRowEnd = &rgba[(static_cast<size_t>(y) * 33 + 32) * 4];
        EXPECT_GT(y < 4 ? pRowEnd[2] : pRowEnd[0], 200) << "row " << y;
    }
}

TEST_F(TextureTest, LogsEachStepOfALoad)
{
    CTexture2D texture;
    ASSERT_TRUE(LoadFile(&texture, m_files.Convert(kRedOverBlue, "a.png", "PNG32:"), "data\\a.png", "png", &m_noMipmaps));
    // The pitch is 64 pixels times 4 bytes. The whole text is compared, so any change to the order
    // or wording of the loader's messages has to be made here as well.
    const std::string expected = "\nLoading texture. Name = data\\a.png:\n  OpenGL texture handle " +
                                 std::to_string(texture.GetHandle()) +
                                 ".\n  Loading bitmap: OK, 64x48x32bpp, pitch=256\n  Setting up parameters.\n"
                                 "  Uploading and setting up. No mipmaps.\n  No compression.\nTexture loaded succesfully.";
    EXPECT_EQ(m_log.Text(), expected);
}

TEST_F(TextureTest, SameNameSharesOneTextureCountedOnce)
{
    const std::string path = m_files.Convert(kRedOverBlue, "a.png", "PNG32:");
    CTexture2D first, second;
    ASSERT_TRUE(LoadFile(&first, path, "data\\a.png", "png", &m_noMipmaps));
    const unsigned nAfterFirst = UtilGL::Texturing::GetTextureMemoryUsage();
    EXPECT_EQ(nAfterFirst, 64u * 48u * 4u);
    m_log.Clear();
    ASSERT_TRUE(LoadFile(&second, path, "data\\a.png", "png", &m_noMipmaps));
    EXPECT_EQ(m_log.Text(), "\nLoading texture. Name = data\\a.png:\nSkipping, already loaded.");
    EXPECT_EQ(second.GetHandle(), first.GetHandle());
    // Nothing was decoded for the second object, so its size and alpha have to come from what the
    // first load recorded under that name.
    EXPECT_EQ(second.GetWidth(), 64);
    EXPECT_EQ(second.GetHeight(), 48);
    EXPECT_TRUE(second.HasAlpha());
    // Sharing uploads nothing, so the count stays at 64 * 48 * 4 = 12288 bytes.
    EXPECT_EQ(UtilGL::Texturing::GetTextureMemoryUsage(), nAfterFirst);

    // Free sets the object's own handle to 0, so the number is kept here to ask OpenGL about the
    // texture afterwards.
    const GLuint handle = first.GetHandle();
    m_log.Clear();
    EXPECT_TRUE(first.Free());
    EXPECT_EQ(m_log.Text(), "") << "the first release only lowers the count";
    EXPECT_EQ(first.GetHandle(), 0u);
    EXPECT_TRUE(glIsTexture(handle));
    EXPECT_EQ(ReadBack(handle, GL_RGBA, 4)[2], 255) << "still usable by the second holder";

    EXPECT_TRUE(second.Free());
    // The count reaches zero with this release. The OpenGL object is deleted then, and its name,
    // count and record leave the registry together.
    EXPECT_EQ(m_log.Text(), "\nDeleting texture object " + std::to_string(handle) + " OK.");
    EXPECT_FALSE(glIsTexture(handle));
    EXPECT_TRUE(TexturingData().names.empty());
    EXPECT_TRUE(TexturingData().counts.empty());
    EXPECT_TRUE(TexturingData().records.empty());
}

TEST_F(TextureTest, TwoSpellingsOfOnePathAreTwoTextures)
{
    const std::string path = m_files.Convert(kRedOverBlue, "a.png", "PNG32:");
    CTexture2D lower, upper;
    ASSERT_TRUE(LoadFile(&lower, path, "data\\a.png", "png", &m_noMipmaps));
    ASSERT_TRUE(LoadFile(&upper, path, "DATA\\A.PNG", "png", &m_noMipmaps));
    // Names are compared as they are written, without folding case, so the same file under two
    // spellings is decoded and counted twice.
    EXPECT_NE(lower.GetHandle(), upper.GetHandle());
    EXPECT_EQ(m_log.Count("Skipping, already loaded."), 0u);
    EXPECT_EQ(UtilGL::Texturing::GetTextureMemoryUsage(), 2u * 64u * 48u * 4u);
}

TEST_F(TextureTest, LoadReleaseLoadCountsTheMemoryTwice)
{
    const std::string path = m_files.Convert(kRedOverBlue, "a.png", "PNG32:");
    CTexture2D texture;
    ASSERT_TRUE(LoadFile(&texture, path, "a.png", "png", &m_noMipmaps));
    texture.Free();
    ASSERT_TRUE(LoadFile(&texture, path, "a.png", "png", &m_noMipmaps));
    // Free does not lower the usage. It adds up the loads that uploaded something, here 2 * 12288
    // bytes, and is not the size of the textures now alive.
    EXPECT_EQ(UtilGL::Texturing::GetTextureMemoryUsage(), 2u * 64u * 48u * 4u);
    EXPECT_EQ(m_log.Count("Loading bitmap: OK"), 2u);
}

TEST_F(TextureTest, ImageAboveTheDeviceLimitIsShrunk)
{
    // Mesa's own limit is far above any test image: the size cap stands for a smaller device.
    UtilGL::Texturing::SetTextureSizeCap(1024);
    CTexture2D texture;
    const bool bLoaded = LoadFile(&texture, m_files.Convert("-size 1024x512 xc:red -size 1024x512 xc:blue +append -depth 8", "wide.png", "PNG24:"),
                                  "wide.png", "png", &m_noMipmaps);
    // The cap is lifted before the first ASSERT, since a failed ASSERT leaves the test at once and
    // would carry the cap over into later tests.
    UtilGL::Texturing::SetTextureSizeCap(0);
    ASSERT_TRUE(bLoaded);
    EXPECT_TRUE(m_log.Contains("\n  Resizing to 1024x512 due to device limits."));
    // The source is 2048x512, two halves side by side. Only its width is above 1024, so the height
    // stays as it was.
    EXPECT_EQ(texture.GetWidth(), 1024);
    EXPECT_EQ(texture.GetHeight(), 512);
    const std::vector<unsigned char> rgba = ReadBack(texture.GetHandle(), GL_RGBA, 4);
    EXPECT_GT(rgba[0], 200) << "left end red";
    // Pixel 1023 is the last of the first row. Blue there shows that the picture was scaled down
    // and not cut off, as a cut would have left red alone.
    EXPECT_GT(rgba[(1023) * 4 + 2], 200) << "right end blue";
    // Counted from the size after shrinking, not from that of the file.
    EXPECT_EQ(UtilGL::Texturing::GetTextureMemoryUsage(), 1024u * 512u * 4u);
}

TEST_F(TextureTest, FlatAndDepthTexturesAboveTheLimitAreCut)
{
    UtilGL::Texturing::SetTextureSizeCap(256);
    const float white[4] = {1, 1, 1, 1};
    CTexture2D flat;
    // Unlike a loaded image, which is rescaled, a flat or depth texture has no picture to keep.
    // Each side above the cap is cut by itself: 300x400 becomes 256x256, and 512x100 becomes
    // 256x100 with no message about the height.
    const bool bFlat = flat.LoadFlat(300, 400, white, false, false, nullptr);
    CTextureDepth depth;
    const bool bDepth = depth.Create(512, 100, 16);
    // Lifted before the ASSERT for the same reason as in the test above.
    UtilGL::Texturing::SetTextureSizeCap(0);
    ASSERT_TRUE(bFlat && bDepth);
    EXPECT_TRUE(m_log.Contains("\n  Card doesn't support 300 width textures. Setting width to 256."));
    EXPECT_TRUE(m_log.Contains("\n  Card doesn't support 400 height textures. Setting height to 256."));
    EXPECT_TRUE(m_log.Contains("\n  Card doesn't support 512 width depth textures. Setting width to 256."));
    EXPECT_FALSE(m_log.Contains("height depth textures"));
    EXPECT_EQ(flat.GetWidth(), 256);
    EXPECT_EQ(flat.GetHeight(), 256);
    EXPECT_EQ(depth.GetWidth(), 256);
    EXPECT_EQ(depth.GetHeight(), 100);
}

TEST_F(TextureTest, MipmapsForFilterTwo)
{
    const TextureLoadSettings bilinear{32, 2, true, false};
    CTexture2D texture;
    ASSERT_TRUE(LoadFile(&texture, m_files.Convert("-size 256x256 gradient:red-blue -depth 8", "square.png", "PNG24:"), "square.png", "png",
                         &bilinear));
    EXPECT_TRUE(m_log.Contains(" Computing 9 mipmap levels."));
    // 256 * 256 * 4 = 262144 bytes for level 0, and a third of that, 87381, for the levels below
    // it.
    EXPECT_EQ(UtilGL::Texturing::GetTextureMemoryUsage(), 349525u);
    GLint minFilter = 0, lastWidth = 0;
    glBindTexture(GL_TEXTURE_2D, texture.GetHandle());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // Level 8 is the ninth and last one: 256 halved eight times is 1.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &lastWidth);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(lastWidth, 1);
}

// The loading picture's shape: GLU rescales it to powers of two (the valgrind suite runs this
// case, since that rescaling reads past the last row of the pixels it is given).
TEST_F(TextureTest, MipmapsOfARgbPictureWhoseSidesAreNotPowersOfTwo)
{
    const TextureLoadSettings trilinear{32, 3, true, false};
    CTexture2D texture;
    ASSERT_TRUE(LoadFile(&texture, m_files.Convert("-size 1024x768 gradient:red-blue -depth 8", "loading.jpg"), "loading.jpg",
                         "jpg", &trilinear));
    // 1024 halves ten times to reach 1, which makes 11 levels with the first.
    EXPECT_TRUE(m_log.Contains(" Computing 11 mipmap levels."));
    EXPECT_EQ(texture.GetWidth(), 1024);
    // The texture reports the size after rescaling: 768 is not a power of two and goes up to 1024.
    EXPECT_EQ(texture.GetHeight(), 1024);
}

// Every level of a mipmapped texture, as OpenGL gives it back.
std::vector<std::vector<unsigned char>> ReadLevels(GLuint handle, GLenum format = GL_RGB, int nComponents = 3)
{
    std::vector<std::vector<unsigned char>> levels;
    glBindTexture(GL_TEXTURE_2D, handle);
    // Tight rows keep the read inside the buffers below. An RGB level of 2x32 takes 192 bytes this
    // way; rows padded to 8 bytes would run past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (GLint level = 0;; ++level) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        // OpenGL reports a size of 0 for a level that was not defined. That is the way out of the
        // loop, so the caller learns the number of levels from the result.
        if (width == 0 || height == 0)
            break;
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * nComponents + 2);
        // The two spare bytes at the end carry the level's width and height, so that a 2x1 level
        // and a 1x2 level with the same pixels compare as different. A side has to fit in one
        // byte; the largest one read here is 128.
        pixels[pixels.size() - 2] = static_cast<unsigned char>(width);
        pixels[pixels.size() - 1] = static_cast<unsigned char>(height);
        glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, pixels.data());
        levels.push_back(std::move(pixels));
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return levels;
}

// The renderer's name as the player sees it, for the length of a scope: the mipmap levels
// are built by the driver or on the processor by what it names.
class RendererOverride {
public:
    explicit RendererOverride(const char* szName) : m_saved(CUtilGL::Instance()->renderer)
    {
        CUtilGL::Instance()->renderer = szName;
    }
    ~RendererOverride() { CUtilGL::Instance()->renderer = m_saved; }
    RendererOverride(const RendererOverride&) = delete;
    RendererOverride& operator=(const RendererOverride&) = delete;

private:
    // Held as a separate string, so it keeps its text when the shared name is replaced.
    std::string m_saved;
};

// The driver's levels against GLU's from the same pixels: the same sizes, level 0 the same
// bytes, and the same box filter below it to within rounding, which each level builds on
// (GLU truncates the average, drivers round it), whichever way the driver offers.
TEST_F(TextureTest, DriverBuiltMipmapsMatchGluLevelByLevel)
{
    // The fixed seed makes the noise repeatable. Noise suits this comparison better than a plain
    // colour, whose averages would be the same under any filter.
    const std::string path = m_files.Convert("-size 128x64 -seed 3 plasma:red-blue -depth 8", "noise.png", "PNG24:");
    const std::vector<unsigned char> bytes = ImageFiles::Read(path);
    CInputMemory input;
    input.Open(bytes.data(), static_cast<int>(bytes.size()));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(&input, "png"));
    // The GLU call below describes the pixels as BGR bytes, which is right only for a 24-bit
    // bitmap.
    ASSERT_EQ(bitmap.GetBPP(), 24u);
    GLuint reference = 0;
    glGenTextures(1, &reference);
    glBindTexture(GL_TEXTURE_2D, reference);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, 128, 64, GL_BGR_EXT, GL_UNSIGNED_BYTE, bitmap.GetBits());
    const std::vector<std::vector<unsigned char>> expected = ReadLevels(reference);
    glDeleteTextures(1, &reference);
    // From 128 down to 1 there are 8 levels.
    ASSERT_EQ(expected.size(), 8u);

    // Any name that does not point to a software renderer makes the loader leave the levels to the
    // driver, even when the tests themselves run on llvmpipe.
    const RendererOverride hardware("A graphics card");
    CGLExtensions& ext = GetGLExtensionTable();
    const CGLExtensions saved = ext;
    struct Way {
        const char* name;
        bool framebufferObjects;
    };
    for (const Way way : {Way{"glGenerateMipmap", true}, Way{"GL_GENERATE_MIPMAP", false}}) {
        // glGenerateMipmap came with the frame buffer object extension. With the flag cleared, the
        // loader has to fall back on the older GL_GENERATE_MIPMAP texture parameter.
        ext.GL_EXT_framebuffer_object = way.framebufferObjects ? saved.GL_EXT_framebuffer_object : 0;
        const TextureLoadSettings trilinear{32, 3, false, false};
        CTexture2D texture;
        // The name differs for each way, so the second load cannot be answered from the registry
        // with the levels of the first.
        ASSERT_TRUE(LoadBytes(&texture, bytes, way.name, "png", &trilinear)) << way.name;
        const std::vector<std::vector<unsigned char>> levels = ReadLevels(texture.GetHandle());
        ASSERT_EQ(levels.size(), expected.size()) << way.name;
        for (size_t level = 0; level < levels.size(); ++level) {
            ASSERT_EQ(levels[level].size(), expected[level].size()) << way.name << " level " << level;
            int largest = 0;
            for (size_t i = 0; i < levels[level].size(); ++i)
                largest = std::max(largest, std::abs(levels[level][i] - expected[level][i]));
            // Level 0 is a plain copy and has to match exactly. Below it each level is averaged
            // from one that was already rounded, so the allowance grows: 1 at level 1, 2 at level
            // 2 and 4 at level 7.
            const int rounding = level == 0 ? 0 : 1 + static_cast<int>(level) / 2;
            EXPECT_LE(largest, rounding) << way.name << " level " << level;
        }
        texture.Free();
    }
    ext = saved;
}

// Where the renderer runs on the processor the loader builds the levels itself: the bytes of
// each level are GLU's, for each kind of pixel it takes that way, at shapes whose levels
// reach a side of 1 early.
TEST_F(TextureTest, ProcessorBuiltMipmapsAreGlusByteForByte)
{
    struct Case {
        const char* file;
        const char* arguments;
        const char* prefix;
        unsigned bpp;
    };
    // The three pixel depths are covered. In each of these shapes a level with more than one row
    // has rows of a multiple of 4 bytes (the 24-bit picture still has 12 at 4x2), so row padding
    // plays no part and the bytes can be compared exactly. A narrower 24-bit case would not belong
    // in this table.
    const Case cases[] = {
        {"noise.png", "-size 128x64 -seed 3 plasma:red-blue -depth 8", "PNG24:", 24},
        {"noise-alpha.png", "-size 32x128 -seed 4 plasma:green-yellow -depth 8 -alpha set -channel A -evaluate set 60% +channel",
         "PNG32:", 32},
        {"narrow.png", "-size 2x32 -seed 5 plasma:red-blue -depth 8", "PNG32:", 32},
        {"grey.bmp", "-size 16x4 -seed 6 plasma:red-blue -colors 200 -type Palette -compress none", "BMP3:", 8},
    };
    // A name with llvmpipe in it sends the loader down its own path for building levels.
    const RendererOverride software("llvmpipe (the processor)");
    for (const Case& c : cases) {
        // The part after the last dot serves as the extension for both the bitmap and the texture.
        const std::string extension = std::string(c.file).substr(std::string(c.file).rfind('.') + 1);
        const std::vector<unsigned char> bytes = ImageFiles::Read(m_files.Convert(c.arguments, c.file, c.prefix));
        CInputMemory input;
        input.Open(bytes.data(), static_cast<int>(bytes.size()));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.Load(&input, extension.c_str())) << c.file;
        ASSERT_EQ(bitmap.GetBPP(), c.bpp) << c.file;
        UtilGL::Texturing::PixelLayout layout = {};
        ASSERT_TRUE(UtilGL::Texturing::GetPixelLayout(bitmap.GetBPP(), &layout));
        // This has to be the format the loader chooses for 32-bit settings, or the two textures
        // would store different channels. The 8-bit bitmap has no alpha and so gets GL_RGB8.
        const GLint internal = layout.hasAlpha ? GL_RGBA8 : GL_RGB8;
        GLuint reference = 0;
        glGenTextures(1, &reference);
        glBindTexture(GL_TEXTURE_2D, reference);
        gluBuild2DMipmaps(GL_TEXTURE_2D, internal, static_cast<GLint>(bitmap.GetWidth()), static_cast<GLint>(bitmap.GetHeight()),
                          layout.format, layout.type, bitmap.GetBits());
        // Read with four channels, so that the averaged alpha is compared as well.
        const std::vector<std::vector<unsigned char>> expected = ReadLevels(reference, GL_RGBA, 4);
        glDeleteTextures(1, &reference);

        const TextureLoadSettings trilinear{32, 3, false, false};
        CTexture2D texture;
        ASSERT_TRUE(LoadBytes(&texture, bytes, c.file, extension.c_str(), &trilinear)) << c.file;
        EXPECT_EQ(InternalFormatOf(texture.GetHandle()), internal) << c.file;
        const std::vector<std::vector<unsigned char>> levels = ReadLevels(texture.GetHandle(), GL_RGBA, 4);
        ASSERT_EQ(levels.size(), expected.size()) << c.file;
        for (size_t level = 0; level < levels.size(); ++level)
            EXPECT_TRUE(levels[level] == expected[level]) << c.file << " level " << level;
    }
}

// Rows of levels whose bytes are not a multiple of 4 are padded to it: GLU builds those levels
// tight and has them read padded, so the driver's levels are the measure there, to within its
// rounding as above.
TEST_F(TextureTest, ProcessorBuiltMipmapsOfPaddedRowsMatchTheDrivers)
{
    // Rows of 2 pixels take 6 bytes and are padded to 8; from level 1 on a row is 1 pixel of 3
    // bytes, padded to 4. A builder that skipped the padding would read from the wrong place after
    // the first row.
    const std::vector<unsigned char> bytes =
        ImageFiles::Read(m_files.Convert("-size 2x32 -seed 5 plasma:red-blue -depth 8", "narrow.png", "PNG24:"));
    const TextureLoadSettings trilinear{32, 3, false, false};
    std::vector<std::vector<unsigned char>> byRenderer[2];
    const char* renderers[] = {"A graphics card", "llvmpipe (the processor)"};
    for (int i = 0; i < 2; ++i) {
        const RendererOverride renderer(renderers[i]);
        CTexture2D texture;
        // The renderer's name doubles as the texture's name, which keeps the two loads apart in
        // the registry.
        ASSERT_TRUE(LoadBytes(&texture, bytes, renderers[i], "png", &trilinear));
        byRenderer[i] = ReadLevels(texture.GetHandle());
    }
    // The larger side decides: 32, 16, 8, 4, 2, 1 are 6 levels.
    ASSERT_EQ(byRenderer[0].size(), 6u);
    ASSERT_EQ(byRenderer[1].size(), byRenderer[0].size());
    for (size_t level = 0; level < byRenderer[0].size(); ++level) {
        ASSERT_EQ(byRenderer[1][level].size(), byRenderer[0][level].size()) << "level " << level;
        int largest = 0;
        for (size_t i = 0; i < byRenderer[0][level].size(); ++i)
            largest = std::max(largest, std::abs(byRenderer[1][level][i] - byRenderer[0][level][i]));
        EXPECT_LE(largest, level == 0 ? 0 : 1 + static_cast<int>(level) / 2) << "level " << level;
    }
}

TEST_F(TextureTest, FilterAndAnisotropySettingsGiveTheirParameters)
{
    // Without the extension the query of the maximum below would be an error and leave fMaximum at
    // 0.
    ASSERT_TRUE(GLExtensionTable().GL_EXT_texture_filter_anisotropic);
    GLfloat fMaximum = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &fMaximum);
    // The software renderer stalls on anisotropic filtering: there the player leaves it off.
    const bool software = std::strstr(reinterpret_cast<const char*>(glGetString(GL_RENDERER)), "llvmpipe") != nullptr;
    // The real renderer's name is used here, without an override, so the expected value has to
    // follow the machine the test runs on. 1 is OpenGL's value for no anisotropy.
    if (software)
        fMaximum = 1.0f;
    struct Case { int filter; bool anisotropic; GLint minFilter, magFilter; GLfloat anisotropy; };
    const Case cases[] = {
        {0, false, GL_NEAREST, GL_NEAREST, 1.0f},
        {1, true, GL_LINEAR, GL_LINEAR, fMaximum},
        {2, false, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, 1.0f},
        {3, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, fMaximum},
        {7, false, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, 1.0f},  // mipmaps, minification left as OpenGL has it
    };
    const std::string path = m_files.Convert(kRedOverBlue, "a.jpg");
    for (const Case& c : cases) {
        const TextureLoadSettings settings{32, c.filter, c.anisotropic, false};
        CTexture2D texture;
        // The name is the same in each pass. That works because the texture of the pass before is
        // gone by then; one still held as a.jpg would be shared, along with its old filter.
        ASSERT_TRUE(LoadFile(&texture, path, "a.jpg", "jpg", &settings)) << c.filter;
        GLint minFilter = 0, magFilter = 0;
        GLfloat anisotropy = 0;
        // There is no bind here: the queries rely on Load leaving its texture bound.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_EQ(minFilter, c.minFilter) << "filter " << c.filter;
        EXPECT_EQ(magFilter, c.magFilter) << "filter " << c.filter;
        EXPECT_EQ(anisotropy, c.anisotropy) << "filter " << c.filter;
    }
}

TEST_F(TextureTest, SixteenBitSettingsWithAlphaGiveRGBA4)
{
    const TextureLoadSettings sixteen{16, 0, false, false};
    CTexture2D texture;
    ASSERT_TRUE(LoadFile(&texture, m_files.Convert(kRedOverBlue, "a.png", "PNG32:"), "a.png", "png", &sixteen));
    // The file has 32 bits per pixel, but the settings ask for 16. With alpha that means 4 bits
    // for each channel, and 2 bytes per pixel in the memory count below.
    EXPECT_EQ(InternalFormatOf(texture.GetHandle()), GL_RGBA4);
    EXPECT_TRUE(texture.HasAlpha());
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(UtilGL::Texturing::GetTextureMemoryUsage(), 64u * 48u * 2u);
}

TEST_F(TextureTest, CompressionWhenTheDriverOffersIt)
{
    ASSERT_TRUE(GLExtensionTable().GL_ARB_texture_compression);
    const TextureLoadSettings compressed{32, 1, true, true};
    CTexture2D texture;
    ASSERT_TRUE(LoadFile(&texture, m_files.Convert("-size 256x256 gradient:red-blue -depth 8", "square.jpg"), "square.jpg", "jpg",
                         &compressed));
    GLint bCompressed = 0;
    glBindTexture(GL_TEXTURE_2D, texture.GetHandle());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_ARB, &bCompressed);
    // Asks the driver itself, since a compressed format is a request that OpenGL is free to answer
    // with an uncompressed one.
    EXPECT_EQ(bCompressed, 1);
    // This is the only texture loaded on this context, so the total is the compressed size of this
    // one.
    const unsigned nUsed = UtilGL::Texturing::GetTextureMemoryUsage();
    EXPECT_GT(nUsed, 0u);
    EXPECT_LT(nUsed, 256u * 256u * 4u);
    // The log gives the compressed size as a whole percentage of the 262144 bytes the picture
    // takes uncompressed, with the fraction dropped.
    EXPECT_TRUE(m_log.Contains("\n  Using texture compression (downsized to " +
                               std::to_string(nUsed * 100u / (256u * 256u * 4u)) + "%)"));
}

TEST_F(TextureTest, CompressionAskedForWithoutSupportIsNone)
{
    // Both flags are switched off, and the settings still ask for compression. The loader has to
    // take the plain GL_RGB8 and go on, not fail the load.
    ExtensionFlagOverride noArb(&CGLExtensions::GL_ARB_texture_compression, 0);
    ExtensionFlagOverride noS3tc(&CGLExtensions::GL_EXT_texture_compression_s3tc, 0);
    const TextureLoadSettings compressed{32, 1, true, true};
    CTexture2D texture;
    ASSERT_TRUE(LoadFile(&texture, m_files.Convert(kRedOverBlue, "a.jpg"), "a.jpg", "jpg", &compressed));
    EXPECT_TRUE(m_log.Contains("\n  No compression."));
    EXPECT_EQ(InternalFormatOf(texture.GetHandle()), GL_RGB8);
}

TEST_F(TextureTest, FlatBlackTextureIsAllZeroBytes)
{
    const float black[4] = {0, 0, 0, 0};
    CTexture2D texture;
    ASSERT_TRUE(texture.LoadFlat(16, 8, black, false, true, nullptr));
    EXPECT_TRUE(m_log.Contains("\nCreating empty 16x8x32bpp texture:\n Setting up parameters.\n  Uploading."));
    EXPECT_TRUE(texture.IsFlat());
    EXPECT_EQ(texture.GetWidth(), 16);
    EXPECT_EQ(texture.GetHeight(), 8);
    EXPECT_EQ(InternalFormatOf(texture.GetHandle()), GL_RGBA8);
    const std::vector<unsigned char> rgba = ReadBack(texture.GetHandle(), GL_RGBA, 4);
    // The count stops after 16 * 8 * 4 = 512 bytes, short of the 4 spare ones ReadBack adds.
    EXPECT_EQ(std::count(rgba.begin(), rgba.begin() + 16 * 8 * 4, 0), 16 * 8 * 4);
    EXPECT_EQ(UtilGL::Texturing::GetTextureMemoryUsage(), 16u * 8u * 4u);
    EXPECT_TRUE(TexturingData().names.empty()) << "flat textures have no name";
    // The handle is counted even though there is no name, so a flat texture can be released by its
    // handle like any other.
    EXPECT_EQ(TexturingData().counts.count(texture.GetHandle()), 1u);
}

TEST_F(TextureTest, FlatColourIsClampedAndTruncated)
{
    const float colour[4] = {2.0f, -1.0f, 0.5f, 1.0f};
    CTexture2D texture;
    ASSERT_TRUE(texture.LoadFlat(4, 4, colour, true, true, nullptr));
    const std::vector<unsigned char> rgba = ReadBack(texture.GetHandle(), GL_RGBA, 4);
    // 2.0 is cut to 1 and -1.0 raised to 0 before scaling. 0.5 * 255 is 127.5, and the fraction is
    // dropped, not rounded to 128.
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 127);
    EXPECT_EQ(rgba[3], 255);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
}

TEST_F(TextureTest, FreeingAFlatTextureDeletesItAndItsEntry)
{
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    CTexture2D texture;
    ASSERT_TRUE(texture.LoadFlat(4, 4, grey, false, false, nullptr));
    const GLuint handle = texture.GetHandle();
    EXPECT_TRUE(texture.Free());
    EXPECT_FALSE(glIsTexture(handle));
    // The entry must go together with the OpenGL object; a count left behind could later be taken
    // for that of a new texture with the same number.
    EXPECT_TRUE(TexturingData().counts.empty());
}

TEST_F(TextureTest, ReleasingAFlatHandleDeletesItAtOnce)
{
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    CTexture2D texture;
    ASSERT_TRUE(texture.LoadFlat(4, 4, grey, false, false, nullptr));
    const GLuint handle = texture.GetHandle();
    m_log.Clear();
    // The release goes by the number alone and not through the object that owns it. A flat texture
    // has a single holder, so one release is enough to delete it.
    EXPECT_TRUE(UtilGL::Texturing::ReleaseTexture(handle));
    EXPECT_EQ(m_log.Text(), "\nDeleting texture object " + std::to_string(handle) + " OK.");
    EXPECT_FALSE(glIsTexture(handle));
    EXPECT_FALSE(UtilGL::Texturing::ReleaseTexture(handle)) << "no longer registered";
}

TEST_F(TextureTest, DepthTextureWithUnsupportedPrecisionGets24Bits)
{
    CTextureDepth depth;
    ASSERT_TRUE(depth.Create(512, 512, 20));
    EXPECT_TRUE(m_log.Contains("\nWARNING - CTextureDepth::Create : nComponentSize must be 16, 24 or 32 (is 20)"));
    // The log keeps the 20 that was asked for; the 24 that replaces it shows in what the driver
    // reports below.
    EXPECT_TRUE(m_log.Contains("\nCreating empty 512x512x20bpp depth texture:"));
    EXPECT_TRUE(m_log.Contains("\n Got handle " + std::to_string(depth.GetHandle()) + ". Setting up parameters."));
    GLint depthBits = 0, width = 0;
    glBindTexture(GL_TEXTURE_2D, depth.GetHandle());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_DEPTH_SIZE, &depthBits);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(depth.GetKind(), 5);
    EXPECT_FALSE(depth.HasAlpha());
    // Since there is no registry entry, counting references fails in both directions, the memory
    // count stays at 0, and Free has to delete the texture directly.
    EXPECT_FALSE(depth.Release()) << "depth textures are never registered";
    EXPECT_FALSE(depth.AddRef());
    EXPECT_EQ(UtilGL::Texturing::GetTextureMemoryUsage(), 0u);
    const GLuint handle = depth.GetHandle();
    EXPECT_TRUE(depth.Free());
    EXPECT_FALSE(glIsTexture(handle));
}

TEST_F(TextureTest, NewRenderContextEmptiesTheRegistry)
{
    const std::string path = m_files.Convert(kRedOverBlue, "a.png", "PNG32:");
    {
        CTexture2D texture;
        ASSERT_TRUE(LoadFile(&texture, path, "a.png", "png", &m_noMipmaps));
        // The texture object is still alive when its context goes. It leaves its scope after the
        // registry was emptied, so its clean-up finds no entry for the old handle.
        m_context.Recreate();
        EXPECT_TRUE(TexturingData().names.empty());
        EXPECT_TRUE(TexturingData().counts.empty());
        EXPECT_TRUE(TexturingData().records.empty());
        // The usage starts again from 0 with the context; this is the one place in these tests
        // where it goes down.
        EXPECT_EQ(UtilGL::Texturing::GetTextureMemoryUsage(), 0u);
        EXPECT_EQ(UtilGL::Texturing::GetActiveTextureUnit(), 0);
    }
    m_log.Clear();
    CTexture2D again;
    ASSERT_TRUE(LoadFile(&again, path, "a.png", "png", &m_noMipmaps));
    EXPECT_TRUE(m_log.Contains("Loading bitmap: OK")) << "decoded again, not skipped";
}

TEST_F(TextureTest, ActiveTextureUnitWithinTheDeviceUnits)
{
    GLint nUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &nUnits);
    // At least two units are needed, or unit 1 would itself be out of range. Valid units run from
    // 0 to nUnits - 1.
    ASSERT_GT(nUnits, 1);
    EXPECT_TRUE(UtilGL::Texturing::SetActiveTextureUnit(1));
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);
    EXPECT_EQ(UtilGL::Texturing::GetActiveTextureUnit(), 1);
    EXPECT_FALSE(UtilGL::Texturing::SetActiveTextureUnit(-1));
    EXPECT_FALSE(UtilGL::Texturing::SetActiveTextureUnit(nUnits));
    // The two refused calls must leave the current unit alone, both in OpenGL and in the number
    // kept beside it.
    EXPECT_EQ(UtilGL::Texturing::GetActiveTextureUnit(), 1);
    EXPECT_TRUE(UtilGL::Texturing::SetActiveTextureUnit(0));
}

TEST_F(TextureTest, BindSwitchesCubeMapsAndRGenerationOff)
{
    ASSERT_TRUE(GLExtensionTable().GL_ARB_texture_cube_map);
    // Both are switched on through the state functions, and the ASSERT below makes sure the cube
    // map really was on, since otherwise the checks after Bind would prove nothing.
    GLUtil::States::Set(GLUtil::States::TEXTURECUBEMAP, 1);
    GLUtil::States::Set(GLUtil::States::TEXGEN_R, 1);
    ASSERT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP_ARB));
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    CTexture2D texture;
    ASSERT_TRUE(texture.LoadFlat(4, 4, grey, false, false, nullptr));
    EXPECT_TRUE(texture.Bind());
    // In fixed-function OpenGL an enabled cube map takes precedence over a 2D texture on the same
    // unit, so a Bind that left it on would not show this texture.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP_ARB));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture.GetHandle());
}

// Damaged images of every format, and names the decoders do not take: a failed load leaves
// no handle, no registry entry and no memory count.
struct BadImageCase {
    const char* file;
    const char* prefix;
    const char* extension;
    // Has no effect when damaged is false; the undamaged rows still have to name some value.
    Damage damage;
    bool damaged;
};

// Named by its file in test names, not by its bytes.
void PrintTo(const BadImageCase& c, std::ostream* os) { *os << c.file; }

class TextureBadInput : public TextureTest, public ::testing::WithParamInterface<BadImageCase> {};

TEST_P(TextureBadInput, FailsWithTheDecodingErrorAndLeavesNothing)
{
    const BadImageCase& c = GetParam();
    // The file is written whole first and damaged in memory afterwards, so the broken bytes differ
    // from a good file in just one way.
    std::vector<unsigned char> bytes = ImageFiles::Read(m_files.Convert("-size 64x48 gradient:red-blue -depth 8", c.file, c.prefix));
    if (c.damaged)
        bytes = Damaged(bytes, c.damage);
    CTexture2D texture;
    EXPECT_FALSE(LoadBytes(&texture, bytes, c.file, c.extension, &m_noMipmaps));
    EXPECT_TRUE(m_log.Contains(std::string("ERROR - CTexture2D::Load():\nError loading texture ") + c.file));
    // The handle is generated before the image is decoded, so a failure has to delete it and set
    // the object back to 0.
    EXPECT_EQ(texture.GetHandle(), 0u);
    EXPECT_TRUE(TexturingData().names.empty());
    EXPECT_TRUE(TexturingData().counts.empty());
    EXPECT_TRUE(TexturingData().records.empty());
    EXPECT_EQ(UtilGL::Texturing::GetTextureMemoryUsage(), 0u);
    // The pattern fits the line about deleting the texture object. The decoder's "Loading bitmap:
    // OK," has a comma after it and would not be counted.
    EXPECT_EQ(m_log.Count(" OK."), 1u) << "the generated handle was deleted";
}

// Scrambling is tried on PNG and JPEG, since in an uncompressed format such as BMP the changed
// bytes would simply be other colours. The last three files are intact: two are PNG data under
// another extension, which shows that the decoder goes by the extension and not by the content,
// and GIF is a format the loader does not take.
INSTANTIATE_TEST_SUITE_P(
    Images, TextureBadInput,
    ::testing::Values(BadImageCase{"t.png", "PNG32:", "png", Damage::Truncated, true},
                      BadImageCase{"t.jpg", "", "jpg", Damage::Truncated, true},
                      BadImageCase{"t.bmp", "BMP3:", "bmp", Damage::Truncated, true},
                      BadImageCase{"t.tga", "", "tga", Damage::Truncated, true},
                      BadImageCase{"t.tif", "", "tif", Damage::Truncated, true},
                      BadImageCase{"h.png", "PNG32:", "png", Damage::HeaderOverwritten, true},
                      BadImageCase{"h.jpg", "", "jpg", Damage::HeaderOverwritten, true},
                      BadImageCase{"h.bmp", "BMP3:", "bmp", Damage::HeaderOverwritten, true},
                      BadImageCase{"h.tga", "", "tga", Damage::HeaderOverwritten, true},
                      BadImageCase{"h.tif", "", "tif", Damage::HeaderOverwritten, true},
                      BadImageCase{"s.png", "PNG32:", "png", Damage::DataScrambled, true},
                      BadImageCase{"s.jpg", "", "jpg", Damage::DataScrambled, true},
                      BadImageCase{"png-named.jpg", "PNG:", "jpg", Damage::Truncated, false},
                      BadImageCase{"png-named.tga", "PNG:", "tga", Damage::Truncated, false},
                      BadImageCase{"an.gif", "GIF:", "gif", Damage::Truncated, false}));

}  // namespace
