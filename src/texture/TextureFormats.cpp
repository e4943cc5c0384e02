// TextureFormats.cpp: pixel and internal format tables, mipmap count and memory sizes.
#include "texture/TextureFormats.h"

#include <GL/glext.h>

#include <cmath>
#include <cstdint>

namespace UtilGL::Texturing {

bool GetPixelLayout(unsigned nImageBPP, PixelLayout* pOut)
{
    // An 8-bit palette image goes up as its index values (grey levels); rows stay bottom
    // first with a 4-byte pitch, which is OpenGL's default unpack alignment.
    static const struct { unsigned bpp; PixelLayout layout; } kLayouts[] = {
        {8, {GL_LUMINANCE, GL_UNSIGNED_BYTE, false}},
        {16, {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false}},
        {24, {GL_BGR_EXT, GL_UNSIGNED_BYTE, false}},
        {32, {GL_BGRA_EXT, GL_UNSIGNED_BYTE, true}},
    };
    for (const auto& entry : kLayouts) {
        if (entry.bpp == nImageBPP) {
            *pOut = entry.layout;
            return true;
        }
    }
    return false;
}

int EffectiveBPP(int nSettingsBPP)
{
    return (nSettingsBPP == 8 || nSettingsBPP == 16 || nSettingsBPP == 32) ? nSettingsBPP : 32;
}

InternalFormat ChooseInternalFormat(int nSettingsBPP, bool bAlpha, bool bCompress, CompressionSupport support)
{
    const int bpp = EffectiveBPP(nSettingsBPP);
    if (bpp == 8) {
        if (bCompress && support.arb)
            return {bAlpha ? GL_COMPRESSED_ALPHA_ARB : GL_COMPRESSED_LUMINANCE_ARB, true};
        return {bAlpha ? GL_ALPHA8 : GL_LUMINANCE8, false};
    }
    if (bCompress && support.s3tc)
        return {bAlpha ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT, true};
    if (bCompress && support.arb)
        return {bAlpha ? GL_COMPRESSED_RGBA_ARB : GL_COMPRESSED_RGB_ARB, true};
    if (bpp == 16)
        return {bAlpha ? GL_RGBA4 : GL_RGB5, false};
    return {bAlpha ? GL_RGBA8 : GL_RGB8, false};
}

unsigned CountMipmapLevels(int nWidth, int nHeight)
{
    const int nLargest = nWidth > nHeight ? nWidth : nHeight;
    if (nLargest < 1)
        return 1;
    return static_cast<unsigned>(std::log10(static_cast<double>(nLargest)) / std::log10(2.0) + 1.0);
}

unsigned UncompressedSize(int nSettingsBPP, int nWidth, int nHeight, bool bMipmaps)
{
    const unsigned nSize = static_cast<unsigned>(EffectiveBPP(nSettingsBPP) / 8) * static_cast<unsigned>(nWidth) *
                           static_cast<unsigned>(nHeight);
    return bMipmaps ? nSize + nSize / 3 : nSize;
}

unsigned CompressionPercent(unsigned nCompressed, unsigned nUncompressed)
{
    // Wide arithmetic: a 4096 x 4096 texture would overflow 32 bits times 100.
    if (nUncompressed == 0)
        return 0;
    return static_cast<unsigned>(static_cast<uint64_t>(nCompressed) * 100u / nUncompressed);
}

}  // namespace UtilGL::Texturing
