// BoxFilter.cpp: one mipmap level from the one above it.
#include "texture/BoxFilter.h"

#include <algorithm>

namespace UtilGL::Texturing {

namespace {

template <PixelBytes kPixel>
constexpr int kBytes = BytesPerPixel(kPixel);

// Writes one pixel below from the means of the components above, in their order.
template <PixelBytes kAbove>
void WriteBelow(const unsigned* pMeans, unsigned char* pBelow)
{
    if constexpr (kAbove == PixelBytes::Grey) {
        pBelow[0] = static_cast<unsigned char>(pMeans[0]);
    } else if constexpr (kAbove == PixelBytes::RGBA) {
        for (int k = 0; k < 4; ++k)
            pBelow[k] = static_cast<unsigned char>(pMeans[k]);
    } else {
        pBelow[0] = static_cast<unsigned char>(pMeans[2]);
        pBelow[1] = static_cast<unsigned char>(pMeans[1]);
        pBelow[2] = static_cast<unsigned char>(pMeans[0]);
        pBelow[3] = static_cast<unsigned char>(kAbove == PixelBytes::BGRA ? pMeans[3] : 255);
    }
}

// One row below from the two rows above it, each component the mean of its 2 x 2 block
// rounded to the nearest, as GLU takes it. The kind of pixel is a constant, so that the
// compiler unrolls the pixel.
template <PixelBytes kAbove>
void HalveRow(const unsigned char* pTop, const unsigned char* pBottom, int nBelowWidth, unsigned char* pBelow)
{
    constexpr int kAboveBytes = kBytes<kAbove>;
    constexpr int kBelowBytes = kBytes<BelowPixelBytes(kAbove)>;
    for (int x = 0; x < nBelowWidth; ++x) {
        const size_t nLeft = static_cast<size_t>(x) * 2 * kAboveBytes;
        const size_t nRight = nLeft + kAboveBytes;
        unsigned means[kAboveBytes];
        for (int k = 0; k < kAboveBytes; ++k)
            means[k] = (pTop[nLeft + k] + pTop[nRight + k] + pBottom[nLeft + k] + pBottom[nRight + k] + 2u) / 4u;
        WriteBelow<kAbove>(means, pBelow + static_cast<size_t>(x) * kBelowBytes);
    }
}

// A level one pixel wide or high: each pixel the mean of the pair above it, truncated, as GLU
// takes it along a line (where the 2 x 2 mean rounds).
template <PixelBytes kAbove>
void HalveLine(const unsigned char* pAbove, size_t nAboveStep, int nBelowCount, size_t nBelowStep,
               unsigned char* pBelow)
{
    for (int i = 0; i < nBelowCount; ++i) {
        const unsigned char* pFirst = pAbove + static_cast<size_t>(i) * 2 * nAboveStep;
        unsigned means[kBytes<kAbove>];
        for (int k = 0; k < kBytes<kAbove>; ++k)
            means[k] = (pFirst[k] + pFirst[nAboveStep + k]) / 2u;
        WriteBelow<kAbove>(means, pBelow + static_cast<size_t>(i) * nBelowStep);
    }
}

template <PixelBytes kAbove>
void Halve(const unsigned char* pAbove, size_t nAbovePitch, int nWidth, int nHeight, unsigned char* pBelow)
{
    const int nBelowWidth = std::max(1, nWidth / 2);
    const int nBelowHeight = std::max(1, nHeight / 2);
    constexpr int kBelowBytes = kBytes<BelowPixelBytes(kAbove)>;
    const size_t nBelowPitch = AlignedPitch(nBelowWidth, kBelowBytes);
    if (nWidth == 1 || nHeight == 1) {
        // Along a row the pixels follow one another; down a column each has a row of its own.
        const bool bRow = nHeight == 1;
        HalveLine<kAbove>(pAbove, bRow ? kBytes<kAbove> : nAbovePitch, std::max(nBelowWidth, nBelowHeight),
                          bRow ? kBelowBytes : nBelowPitch, pBelow);
        return;
    }
    for (int y = 0; y < nBelowHeight; ++y) {
        const unsigned char* pTop = pAbove + static_cast<size_t>(y) * 2 * nAbovePitch;
        HalveRow<kAbove>(pTop, pTop + nAbovePitch, nBelowWidth, pBelow + static_cast<size_t>(y) * nBelowPitch);
    }
}

}  // namespace

size_t AlignedPitch(int nWidth, int nBytesPerPixel)
{
    return (static_cast<size_t>(nWidth) * nBytesPerPixel + 3) & ~static_cast<size_t>(3);
}

void HalveLevel(const unsigned char* pAbove, size_t nAbovePitch, int nWidth, int nHeight, PixelBytes above,
                unsigned char* pBelow)
{
    switch (above) {
    case PixelBytes::Grey: Halve<PixelBytes::Grey>(pAbove, nAbovePitch, nWidth, nHeight, pBelow); break;
    case PixelBytes::BGR: Halve<PixelBytes::BGR>(pAbove, nAbovePitch, nWidth, nHeight, pBelow); break;
    case PixelBytes::BGRA: Halve<PixelBytes::BGRA>(pAbove, nAbovePitch, nWidth, nHeight, pBelow); break;
    case PixelBytes::RGBA: Halve<PixelBytes::RGBA>(pAbove, nAbovePitch, nWidth, nHeight, pBelow); break;
    }
}

size_t LevelsBytes(int nWidth, int nHeight, PixelBytes above)
{
    const int nBelowBytes = BytesPerPixel(BelowPixelBytes(above));
    size_t nBytes = 0;
    while (nWidth > 1 || nHeight > 1) {
        nWidth = std::max(1, nWidth / 2);
        nHeight = std::max(1, nHeight / 2);
        nBytes += AlignedPitch(nWidth, nBelowBytes) * nHeight;
    }
    return nBytes;
}

void BuildLevels(const unsigned char* pImage, size_t nPitch, int nWidth, int nHeight, PixelBytes above,
                 unsigned char* pLevels)
{
    const PixelBytes below = BelowPixelBytes(above);
    while (nWidth > 1 || nHeight > 1) {
        HalveLevel(pImage, nPitch, nWidth, nHeight, above, pLevels);
        nWidth = std::max(1, nWidth / 2);
        nHeight = std::max(1, nHeight / 2);
        nPitch = AlignedPitch(nWidth, BytesPerPixel(below));
        pImage = pLevels;
        pLevels += nPitch * nHeight;
        above = below;
    }
}

}  // namespace UtilGL::Texturing
