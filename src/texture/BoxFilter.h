// BoxFilter.h: the mipmap levels of an image built on the processor, level by level, with
// the box filter GLU applies at sizes that are powers of two.
//
// Pure functions, no OpenGL call: the caller uploads each level. Pixels are whole bytes per
// component (1, 3 or 4 bytes a pixel, in any component order) and rows are 4-byte aligned,
// as the decoder's rows and OpenGL's default unpack alignment are.
#pragma once

#include <cstddef>

namespace UtilGL::Texturing {

// Bytes of one row of nWidth pixels, padded to 4 bytes.
size_t AlignedPitch(int nWidth, int nBytesPerPixel);

// The level below pAbove (nWidth x nHeight, each side a power of two, not both 1):
// max(1, side / 2) a side, each byte the mean of the 2 x 2 bytes above it rounded to the
// nearest, or of the 2 where a side is already 1, truncated. pBelow holds
// AlignedPitch(below width) x below height bytes.
void HalveLevel(const unsigned char* pAbove, size_t nAbovePitch, int nWidth, int nHeight, int nBytesPerPixel,
                unsigned char* pBelow);

}  // namespace UtilGL::Texturing
