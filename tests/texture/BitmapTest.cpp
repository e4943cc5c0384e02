// Decoding through FreeImage over a stream: every format by extension, the row order, the
// bit depths that are converted, and damaged or mislabelled files.
#include "texture/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "ImageFiles.h"
#include "io/InputMemory.h"

namespace {

// Red over blue: the top half red, the bottom half blue.
const char kRedOverBlue[] = "-size 64x24 xc:red -size 64x24 xc:blue -append";

struct DecodeCase {
    const char* file;
    const char* arguments;
    const char* prefix;
    const char* extension;
    unsigned bpp;
};

// Named by its file in test names, not by its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.file; }

class BitmapDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(BitmapDecoding, DecodesBottomRowFirstWithAlignedPitch)
{
    const DecodeCase& c = GetParam();
    ImageFiles files;
    const std::string path = std::string(c.extension) == "tga" ? files.WriteRedOverBlueTarga(c.file, 64, 48)
                                                                : files.Convert(c.arguments, c.file, c.prefix);
    const std::vector<unsigned char> bytes = ImageFiles::Read(path);
    CInputMemory input;
    ASSERT_TRUE(input.Open(bytes.data(), static_cast<int>(bytes.size())));

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(&input, c.extension));
    EXPECT_EQ(bitmap.GetBPP(), c.bpp);
    EXPECT_EQ(bitmap.GetWidth(), 64u);
    EXPECT_EQ(bitmap.GetHeight(), 48u);
    EXPECT_EQ(bitmap.GetPitch(), (64u * c.bpp / 8 + 3) / 4 * 4);
    if (c.bpp >= 24) {
        // The first row in memory is the bottom one, in blue-green-red order.
        const unsigned char* pFirst = bitmap.GetBits();
        EXPECT_GT(pFirst[0], 200) << "blue";
        EXPECT_LT(pFirst[2], 50) << "red";
        const unsigned char* pLast = bitmap.GetBits() + bitmap.GetPitch() * 47;
        EXPECT_LT(pLast[0], 50) << "blue";
        EXPECT_GT(pLast[2], 200) << "red";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BitmapDecoding,
    ::testing::Values(DecodeCase{"rgba.png", "-size 64x24 xc:red -size 64x24 xc:blue -append -alpha on", "PNG32:", "png", 32},
                      DecodeCase{"rgb.jpg", kRedOverBlue, "", "jpg", 24},
                      DecodeCase{"UPPER.JPG", kRedOverBlue, "", "JPG", 24},
                      DecodeCase{"rgb.jpeg", kRedOverBlue, "", "jpeg", 24},
                      DecodeCase{"rgb.tga", kRedOverBlue, "", "tga", 24},
                      DecodeCase{"rgb.tif", "-size 64x24 xc:red -size 64x24 xc:blue -append -depth 8", "", "tif", 24},
                      DecodeCase{"rgb.tiff", "-size 64x24 xc:red -size 64x24 xc:blue -append -depth 8", "", "TiFf", 24},
                      DecodeCase{"palette.bmp", "-size 64x48 gradient:red-blue -colors 200 -type Palette -compress none", "BMP3:", "bmp", 8}));

// Depths the upload has no format for are converted by FreeImage.
INSTANTIATE_TEST_SUITE_P(
    ConvertedDepths, BitmapDecoding,
    ::testing::Values(DecodeCase{"two-colour.bmp", kRedOverBlue, "BMP3:", "bmp", 24},  // 1 bit a pixel
                      DecodeCase{"sixteen-colour.bmp", "-size 64x24 xc:red -size 64x24 xc:blue -append -colors 16 -type Palette -depth 4", "BMP3:", "bmp", 24},
                      DecodeCase{"deep.png", "-size 64x24 xc:red -size 64x24 xc:blue -append -depth 16", "PNG48:", "png", 24},
                      DecodeCase{"deep-alpha.png", "-size 64x24 xc:red -size 64x24 xc:blue -append -alpha on -depth 16", "PNG64:", "png", 32},
                      DecodeCase{"deep.tif", "-size 64x24 xc:red -size 64x24 xc:blue -append -depth 16", "", "tif", 24},
                      DecodeCase{"grey16.png", "-size 64x48 gradient:white-black -colorspace gray -depth 16", "", "png", 8}));

TEST(BitmapDecoding, FiveFiveFiveColourBecomesFiveSixFive)
{
    // A 2 x 1 BMP of 16 bits without bit fields is 5-5-5: pure red and pure green.
    std::vector<unsigned char> bmp = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                      40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 16, 0, 0, 0, 0, 0,
                                      8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0x00, 0x7C, 0xE0, 0x03, 0, 0, 0, 0};
    CInputMemory input;
    ASSERT_TRUE(input.Open(bmp.data(), static_cast<int>(bmp.size())));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(&input, "bmp"));
    ASSERT_EQ(bitmap.GetBPP(), 16u);
    const auto* pPixels = reinterpret_cast<const uint16_t*>(bitmap.GetBits());
    EXPECT_EQ(pPixels[0], 0xF800) << "red in the top five bits";
    EXPECT_EQ(pPixels[1], 0x07E0) << "green in the middle six";
}

struct BadCase {
    const char* file;
    const char* prefix;
    const char* extension;
    Damage damage;
};

// Named by its file in test names, not by its bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.file; }

class BitmapBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BitmapBadInput, FailsAndHoldsNothing)
{
    const BadCase& c = GetParam();
    ImageFiles files;
    const std::vector<unsigned char> bytes =
        Damaged(ImageFiles::Read(files.Convert("-size 64x48 gradient:red-blue -depth 8", c.file, c.prefix)), c.damage);
    CInputMemory input;
    ASSERT_TRUE(input.Open(bytes.data(), static_cast<int>(bytes.size())));
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.Load(&input, c.extension));
    EXPECT_EQ(bitmap.GetBits(), nullptr);
    EXPECT_EQ(bitmap.GetWidth(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, BitmapBadInput,
    ::testing::Values(BadCase{"a.png", "PNG32:", "png", Damage::Truncated}, BadCase{"a.jpg", "", "jpg", Damage::Truncated},
                      BadCase{"a.bmp", "BMP3:", "bmp", Damage::Truncated}, BadCase{"a.tga", "", "tga", Damage::Truncated},
                      BadCase{"a.tif", "", "tif", Damage::Truncated},
                      BadCase{"b.png", "PNG32:", "png", Damage::HeaderOverwritten},
                      BadCase{"b.jpg", "", "jpg", Damage::HeaderOverwritten},
                      BadCase{"b.bmp", "BMP3:", "bmp", Damage::HeaderOverwritten},
                      BadCase{"b.tga", "", "tga", Damage::HeaderOverwritten},
                      BadCase{"b.tif", "", "tif", Damage::HeaderOverwritten},
                      BadCase{"c.png", "PNG32:", "png", Damage::DataScrambled},
                      BadCase{"c.jpg", "", "jpg", Damage::DataScrambled}));

struct MislabelCase {
    const char* file;
    const char* prefix;
    const char* extension;
};

// Named by its file in test names, not by its bytes.
void PrintTo(const MislabelCase& c, std::ostream* os) { *os << c.file; }

class BitmapMislabelled : public ::testing::TestWithParam<MislabelCase> {};

TEST_P(BitmapMislabelled, ExtensionThatLiesFailsCleanly)
{
    const MislabelCase& c = GetParam();
    ImageFiles files;
    const std::vector<unsigned char> bytes = ImageFiles::Read(files.Convert("-size 64x48 gradient:red-blue -depth 8", c.file, c.prefix));
    CInputMemory input;
    ASSERT_TRUE(input.Open(bytes.data(), static_cast<int>(bytes.size())));
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.Load(&input, c.extension));
    EXPECT_EQ(bitmap.GetBits(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, BitmapMislabelled,
    ::testing::Values(MislabelCase{"png-as.jpg", "PNG:", "jpg"}, MislabelCase{"jpg-as.png", "JPG:", "png"},
                      MislabelCase{"png-as.bmp", "PNG:", "bmp"}, MislabelCase{"png-as.tga", "PNG:", "tga"},
                      MislabelCase{"jpg-as.tif", "JPG:", "tif"}, MislabelCase{"an.gif", "GIF:", "gif"},
                      MislabelCase{"no-extension", "PNG:", ""}));

// Files the fuzzer found, each with the fault it showed.
TEST(BitmapDecoding, FuzzedFilesFailCleanly)
{
    struct Case {
        const char* fault;
        const char* extension;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        // An image id longer than the file puts the RLE data past its end; the decoder sized
        // its read cache from there (negative) and handed back a bitmap without pixels.
        {"RLE TARGA whose id runs past the end", "tga",
         {0x41, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 0x18, 0, 0x87, 0}},
    };
    for (const Case& c : cases) {
        CInputMemory input;
        ASSERT_TRUE(input.Open(c.bytes.data(), static_cast<int>(c.bytes.size())));
        CBitmap bitmap;
        EXPECT_FALSE(bitmap.Load(&input, c.extension)) << c.fault;
        EXPECT_EQ(bitmap.GetBits(), nullptr) << c.fault;
    }
}

// Counts the reads a decode asks for, and the bytes.
class CCountingInput : public CInputMemory {
public:
    int ReadRawData(int nElementSize, int nElementCount, void* pDestination) override
    {
        ++m_nReads;
        m_nAskedBytes += int64_t(nElementSize) * nElementCount;
        return CInputMemory::ReadRawData(nElementSize, nElementCount, pDestination);
    }
    int m_nReads = 0;
    int64_t m_nAskedBytes = 0;
};

// Found by the fuzzer: a chunk after the pixels declaring 1.6 GB in a file of a few hundred
// bytes. The decoder allocated and cleared that much (seconds, and the memory) before it
// found the file ended; it is refused before the decoder sees the file.
TEST(BitmapDecoding, APngChunkLongerThanTheRestOfTheFileIsRefusedUndecoded)
{
    ImageFiles files;
    std::vector<unsigned char> bytes = ImageFiles::Read(files.Convert("-size 8x8 xc:red", "a.png", "PNG24:"));
    ASSERT_GT(bytes.size(), 12u);
    bytes.resize(bytes.size() - 12);  // IEND
    const unsigned char text[] = {0x61, 0x74, 0x65, 0x25, 't', 'E', 'X', 't', 'd', 'a', 't', 'e'};
    bytes.insert(bytes.end(), text, text + sizeof(text));
    CCountingInput input;
    ASSERT_TRUE(input.Open(bytes.data(), static_cast<int>(bytes.size())));
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.Load(&input, "png"));
    EXPECT_LE(input.m_nAskedBytes, static_cast<int64_t>(bytes.size()));
}

// Found by the fuzzer: 130 bytes of RLE TARGA claiming 63240 x 63 pixels. The decoder pads
// what is missing pixel by pixel, one read each, for seconds; no file that small holds them.
TEST(BitmapDecoding, ATargaClaimingMorePixelsThanItsBytesCanHoldIsRefusedUndecoded)
{
    std::vector<unsigned char> bytes = {0, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0xF7, 0x3F, 0, 0x18, 0};
    bytes.resize(130, 0x87);
    CCountingInput input;
    ASSERT_TRUE(input.Open(bytes.data(), static_cast<int>(bytes.size())));
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.Load(&input, "tga"));
    EXPECT_LT(input.m_nReads, 100);
}

TEST(BitmapDecoding, EmptyStreamFails)
{
    const unsigned char nothing[1] = {0};
    CInputMemory input;
    ASSERT_TRUE(input.Open(nothing, 0));
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.Load(&input, "png"));
}

}  // namespace
