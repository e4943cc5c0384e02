// Bitmap.cpp: FreeImage decoding over CInput callbacks, and the bit-depth normalisation.
#include "texture/Bitmap.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "io/Input.h"

namespace {

// FreeImage's JPEG and TARGA readers pad an image that ends early instead of failing, and
// report recoverable data errors only as messages. A decode therefore watches its stream
// and the message channel: running out of data or any report makes the image unusable.
struct DecodeWatch {
    CInput* pInput;
    bool bRanOut;
    bool bReported;
};

DecodeWatch* g_pActiveDecode = nullptr;

void DLL_CALLCONV OnFreeImageMessage(FREE_IMAGE_FORMAT, const char*)
{
    if (g_pActiveDecode)
        g_pActiveDecode->bReported = true;
}

unsigned DLL_CALLCONV ReadProc(void* pBuffer, unsigned nSize, unsigned nCount, fi_handle handle)
{
    auto* pWatch = static_cast<DecodeWatch*>(handle);
    if (nSize == 0 || nCount == 0)
        return 0;
    if (nSize > INT_MAX)
        return 0;
    // The stream counts in ints: never ask it for more than INT_MAX bytes at once.
    const unsigned nMaxCount = static_cast<unsigned>(INT_MAX) / nSize;
    const int nAsked = static_cast<int>(nCount < nMaxCount ? nCount : nMaxCount);
    const int nRead = pWatch->pInput->ReadRawData(static_cast<int>(nSize), nAsked, pBuffer);
    if (nRead <= 0) {
        pWatch->bRanOut = true;
        return 0;
    }
    return static_cast<unsigned>(nRead);
}

unsigned DLL_CALLCONV WriteProc(void*, unsigned, unsigned, fi_handle)
{
    return 0;  // decoding never writes
}

// A position outside the file is data the file does not have. The stream would take it, but a
// decoder that measures the rest of the file from there counts a negative size (a crafted
// TARGA then crashes the decoder); the seek fails instead and the image counts as cut short.
int DLL_CALLCONV SeekProc(fi_handle handle, long nOffset, int nOrigin)
{
    auto* pWatch = static_cast<DecodeWatch*>(handle);
    CInput* pInput = pWatch->pInput;
    long nBase;
    switch (nOrigin) {
    case SEEK_SET: nBase = 0; break;
    case SEEK_CUR: nBase = pInput->Tell(); break;
    case SEEK_END: nBase = pInput->GetLength(); break;
    default: return 1;
    }
    if (nOffset < INT_MIN || nOffset > INT_MAX || nBase + nOffset < 0 || nBase + nOffset > pInput->GetLength()) {
        pWatch->bRanOut = true;
        return 1;
    }
    return pInput->Seek(static_cast<int>(nBase + nOffset), CInput::FromStart) ? 0 : 1;
}

long DLL_CALLCONV TellProc(fi_handle handle)
{
    return static_cast<DecodeWatch*>(handle)->pInput->Tell();
}

FREE_IMAGE_FORMAT FormatFromExtension(const char* szExtension)
{
    static const struct { const char* extension; FREE_IMAGE_FORMAT format; } kFormats[] = {
        {"bmp", FIF_BMP}, {"jpg", FIF_JPEG}, {"jpeg", FIF_JPEG}, {"png", FIF_PNG},
        {"tga", FIF_TARGA}, {"tif", FIF_TIFF}, {"tiff", FIF_TIFF},
    };
    if (!szExtension)
        return FIF_UNKNOWN;
    for (const auto& entry : kFormats) {
        if (strcasecmp(szExtension, entry.extension) == 0)
            return entry.format;
    }
    return FIF_UNKNOWN;
}

bool Is565(FIBITMAP* pBitmap)
{
    return FreeImage_GetRedMask(pBitmap) == FI16_565_RED_MASK && FreeImage_GetGreenMask(pBitmap) == FI16_565_GREEN_MASK &&
           FreeImage_GetBlueMask(pBitmap) == FI16_565_BLUE_MASK;
}

// Replaces the bitmap by one of 8, 16 (5-6-5), 24 or 32 bits; null when FreeImage cannot.
FIBITMAP* ToUploadableDepth(FIBITMAP* pBitmap)
{
    FIBITMAP* pConverted = nullptr;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(pBitmap);
    if (type == FIT_RGB16) {
        pConverted = FreeImage_ConvertTo24Bits(pBitmap);
    } else if (type == FIT_RGBA16) {
        pConverted = FreeImage_ConvertTo32Bits(pBitmap);
    } else if (type != FIT_BITMAP) {
        // 16-bit grey and the other one-channel kinds: scaled to 8 bits.
        pConverted = FreeImage_ConvertToStandardType(pBitmap, TRUE);
    } else {
        switch (FreeImage_GetBPP(pBitmap)) {
        case 8:
        case 24:
        case 32: return pBitmap;
        case 16:
            if (Is565(pBitmap))
                return pBitmap;
            pConverted = FreeImage_ConvertTo16Bits565(pBitmap);
            break;
        default:
            pConverted = FreeImage_IsTransparent(pBitmap) ? FreeImage_ConvertTo32Bits(pBitmap)
                                                          : FreeImage_ConvertTo24Bits(pBitmap);
            break;
        }
    }
    FreeImage_Unload(pBitmap);
    return pConverted;
}

// A damaged header can claim an image of gigabytes that the decoder would allocate and fill
// from a few bytes. Where the decoder can read the header alone, sizes beyond any texture
// (16384 x 16384 pixels) are refused before a pixel is decoded; the stream then starts over.
// A TARGA run repeats one pixel at most 128 times, so its file holds at most 128 pixels a
// byte; its reader pads a file that ends early pixel by pixel, which for a header of millions
// of pixels in a few bytes takes seconds.
bool HasPlausibleSize(FREE_IMAGE_FORMAT format, FreeImageIO* pIO, DecodeWatch* pWatch)
{
    if (!FreeImage_FIFSupportsNoPixels(format))
        return true;
    constexpr uint64_t kMaxPixels = uint64_t(16384) * 16384;
    constexpr uint64_t kMaxTargaPixelsPerByte = 128;
    const int nStart = pWatch->pInput->Tell();
    const uint64_t nFileBytes = static_cast<uint64_t>(pWatch->pInput->GetLength() - nStart);
    FIBITMAP* pHeader = FreeImage_LoadFromHandle(format, pIO, static_cast<fi_handle>(pWatch), FIF_LOAD_NOPIXELS);
    if (!pHeader)
        return false;
    const uint64_t nPixels = uint64_t(FreeImage_GetWidth(pHeader)) * FreeImage_GetHeight(pHeader);
    FreeImage_Unload(pHeader);
    pWatch->bRanOut = false;
    if (format == FIF_TARGA && nPixels > kMaxTargaPixelsPerByte * nFileBytes)
        return false;
    return nPixels <= kMaxPixels && pWatch->pInput->Seek(nStart, CInput::FromStart);
}

// A PNG chunk's declared length is allocated (and cleared) before its data is read: a few
// bytes claiming gigabytes cost that much memory and seconds, though the file ends long
// before. Every chunk up to IEND must fit in the rest of the file; the stream is put back.
bool PngChunksFitTheFile(CInput* pInput)
{
    constexpr int kSignatureBytes = 8;
    constexpr int kChunkFrameBytes = 12;  // length, type, CRC
    const int nStart = pInput->Tell();
    const int64_t nEnd = pInput->GetLength();
    bool bFit = true;
    for (int64_t nAt = nStart + kSignatureBytes; nAt + 8 <= nEnd;) {
        unsigned char header[8];
        if (!pInput->Seek(static_cast<int>(nAt), CInput::FromStart) || pInput->ReadRawData(1, 8, header) != 8)
            break;
        const int64_t nLength = int64_t(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
        if (nLength > nEnd - nAt - kChunkFrameBytes) {
            bFit = false;
            break;
        }
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            break;
        nAt += kChunkFrameBytes + nLength;
    }
    return pInput->Seek(nStart, CInput::FromStart) && bFit;
}

}  // namespace

bool CBitmap::Load(CInput* pInput, const char* szExtension)
{
    Unload();
    const FREE_IMAGE_FORMAT format = FormatFromExtension(szExtension);
    if (format == FIF_UNKNOWN || !pInput)
        return false;

    FreeImageIO io = {ReadProc, WriteProc, SeekProc, TellProc};
    DecodeWatch watch = {pInput, false, false};
    FreeImage_SetOutputMessage(OnFreeImageMessage);
    g_pActiveDecode = &watch;
    FIBITMAP* pDecoded = nullptr;
    if ((format != FIF_PNG || PngChunksFitTheFile(pInput)) && HasPlausibleSize(format, &io, &watch))
        pDecoded = FreeImage_LoadFromHandle(format, &io, static_cast<fi_handle>(&watch), 0);
    g_pActiveDecode = nullptr;

    if (pDecoded && (watch.bRanOut || watch.bReported)) {
        FreeImage_Unload(pDecoded);
        pDecoded = nullptr;
    }
    if (pDecoded)
        m_pBitmap = ToUploadableDepth(pDecoded);
    return m_pBitmap != nullptr;
}

bool CBitmap::Adopt(FIBITMAP* pDecoded)
{
    Unload();
    if (pDecoded)
        m_pBitmap = ToUploadableDepth(pDecoded);
    return m_pBitmap != nullptr;
}

bool CBitmap::Unload()
{
    if (m_pBitmap) {
        FreeImage_Unload(m_pBitmap);
        m_pBitmap = nullptr;
    }
    return true;
}
