// Bitmap.h: CBitmap, one image decoded by FreeImage straight from a CInput.
//
// It lives only while CTexture2D::Load uploads the image. The decoder is chosen by the file
// extension (bmp, jpg/jpeg, png, tga, tif/tiff, letter case ignored). What it holds is
// always something the upload can take: images of other bit depths (1, 4, 48, 64 bits,
// 16-bit grey, 5-5-5 colour) are converted to the nearest of 8, 16 (5-6-5), 24 or 32 bits.
#pragma once

#include <FreeImage.h>

class CInput;

class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap() { Unload(); }
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Reads from the stream's current position; the stream is neither owned nor closed.
    // Fails for an unknown extension and for an image that is damaged or cut short.
    bool Load(CInput* pInput, const char* szExtension);
    // Takes an image the caller decoded (or made) with FreeImage, converted as a load's is;
    // false (and the image freed) for none.
    bool Adopt(FIBITMAP* pDecoded);
    bool Unload();

    const unsigned char* GetBits() const { return m_pBitmap ? FreeImage_GetBits(m_pBitmap) : nullptr; }
    unsigned GetBPP() const { return m_pBitmap ? FreeImage_GetBPP(m_pBitmap) : 0; }
    unsigned GetWidth() const { return m_pBitmap ? FreeImage_GetWidth(m_pBitmap) : 0; }
    unsigned GetHeight() const { return m_pBitmap ? FreeImage_GetHeight(m_pBitmap) : 0; }
    unsigned GetPitch() const { return m_pBitmap ? FreeImage_GetPitch(m_pBitmap) : 0; }

private:
    FIBITMAP* m_pBitmap = nullptr;
};
