// BoxFilter.cpp: one mipmap level from the one above it.
#include "texture/BoxFilter.h"

#include <algorithm>
#include <cstdint>

namespace UtilGL::Texturing {

namespace {

// One row below from the two rows above it, each byte the mean of its 2 x 2 block rounded to
// the nearest, as GLU takes it. The component count is a constant, so that the
// compiler unrolls the pixel.
template <int kBytesPerPixel>
void HalveRow(const unsigned char* pTop, const unsigned char* pBottom, int nBelowWidth, unsigned char* pBelow)
{
    for (int x = 0; x < nBelowWidth; ++x) {
        const size_t nLeft = static_cast<size_t>(x) * 2 * kBytesPerPixel;
        const size_t nRight = nLeft + kBytesPerPixel;
        for (int k = 0; k < kBytesPerPixel; ++k)
            pBelow[x * kBytesPerPixel + k] = static_cast<unsigned char>(
                (pTop[nLeft + k] + pTop[nRight + k] + pBottom[nLeft + k] + pBottom[nRight + k] + 2) / 4);
    }
}

// A level one pixel wide or high: each pixel the mean of the pair above it, truncated, as GLU
// takes it along a line (where the 2 x 2 mean rounds).
void HalveLine(const unsigned char* pAbove, size_t nAboveStep, int nBelowCount, int nBytesPerPixel, size_t nBelowStep,
               unsigned char* pBelow)
{
    for (int i = 0; i < nBelowCount; ++i) {
        const unsigned char* pFirst = pAbove + static_cast<size_t>(i) * 2 * nAboveStep;
        unsigned char* pPixel = pBelow + static_cast<size_t>(i) * nBelowStep;
        for (int k = 0; k < nBytesPerPixel; ++k)
            pPixel[k] = static_cast<unsigned char>((pFirst[k] + pFirst[nAboveStep + k]) / 2);
    }
}

}  // namespace

size_t AlignedPitch(int nWidth, int nBytesPerPixel)
{
    return (static_cast<size_t>(nWidth) * nBytesPerPixel + 3) & ~static_cast<size_t>(3);
}

void HalveLevel(const unsigned char* pAbove, size_t nAbovePitch, int nWidth, int nHeight, int nBytesPerPixel,
                unsigned char* pBelow)
{
    const int nBelowWidth = std::max(1, nWidth / 2);
    const int nBelowHeight = std::max(1, nHeight / 2);
    const size_t nBelowPitch = AlignedPitch(nBelowWidth, nBytesPerPixel);
    if (nWidth == 1 || nHeight == 1) {
        // Along a row the pixels follow one another; down a column each has a row of its own.
        const bool bRow = nHeight == 1;
        HalveLine(pAbove, bRow ? nBytesPerPixel : nAbovePitch, std::max(nBelowWidth, nBelowHeight), nBytesPerPixel,
                  bRow ? nBytesPerPixel : nBelowPitch, pBelow);
        return;
    }
    for (int y = 0; y < nBelowHeight; ++y) {
        const unsigned char* pTop = pAbove + static_cast<size_t>(y) * 2 * nAbovePitch;
        const unsigned char* pBottom = pTop + nAbovePitch;
        unsigned char* pRow = pBelow + static_cast<size_t>(y) * nBelowPitch;
        switch (nBytesPerPixel) {
        case 1: HalveRow<1>(pTop, pBottom, nBelowWidth, pRow); break;
        case 3: HalveRow<3>(pTop, pBottom, nBelowWidth, pRow); break;
        default: HalveRow<4>(pTop, pBottom, nBelowWidth, pRow); break;
        }
    }
}

}  // namespace UtilGL::Texturing
