// BoxFilter.h: the mipmap levels of an image built on the processor, level by level, with
// the box filter GLU applies at sizes that are powers of two.
//
// Pure functions, no OpenGL call: the caller uploads each level. Pixels are whole bytes per
// component and rows are 4-byte aligned, as the decoder's rows and OpenGL's default unpack
// alignment are. Levels of colour come out as RGBA whatever the order above them, since
// that is the order a renderer that keeps 32-bit texels stores with the least work.
#pragma once

#include <cstddef>

namespace UtilGL::Texturing {

// The bytes of one pixel, in memory order.
enum class PixelBytes { Grey, BGR, BGRA, RGBA };

constexpr int BytesPerPixel(PixelBytes pixel)
{
    return pixel == PixelBytes::Grey ? 1 : pixel == PixelBytes::BGR ? 3 : 4;
}

// What the levels below an image of that kind hold: grey stays grey, colour becomes RGBA
// (opaque where the image has no alpha).
constexpr PixelBytes BelowPixelBytes(PixelBytes above)
{
    return above == PixelBytes::Grey ? PixelBytes::Grey : PixelBytes::RGBA;
}

// Bytes of one row of nWidth pixels, padded to 4 bytes.
size_t AlignedPitch(int nWidth, int nBytesPerPixel);

// The level below pAbove (nWidth x nHeight, each side a power of two, not both 1):
// max(1, side / 2) a side, each component the mean of the 2 x 2 above it rounded to the
// nearest, or of the 2 where a side is already 1, truncated. pBelow holds
// AlignedPitch(below width, bytes of BelowPixelBytes(above)) x below height bytes.
void HalveLevel(const unsigned char* pAbove, size_t nAbovePitch, int nWidth, int nHeight, PixelBytes above,
                unsigned char* pBelow);

// Every level below an image of nWidth x nHeight (not both 1), one after another, each as
// HalveLevel leaves it: the bytes they take, and the levels built from the image.
size_t LevelsBytes(int nWidth, int nHeight, PixelBytes above);
void BuildLevels(const unsigned char* pImage, size_t nPitch, int nWidth, int nHeight, PixelBytes above,
                 unsigned char* pLevels);

}  // namespace UtilGL::Texturing
