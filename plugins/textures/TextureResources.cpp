// TextureResources.cpp: loading the two texture resource classes.
#include "textures/TextureResources.h"

#include <memory>
#include <new>

#include <FreeImage.h>

#include "io/Input.h"
#include "texture/Bitmap.h"
#include "io/OpenInput.h"
#include "log/Logger.h"

namespace {

using Bitmap = std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)>;

// A whole file in memory; empty when it could not be read (or memory ran out).
struct FileBytes {
    std::unique_ptr<BYTE[]> data;
    // Stays 0 until the whole file has been read, so Empty() is the test for failure as well, even
    // when data is allocated.
    int size = 0;
    bool Empty() const { return size <= 0; }
};

// The whole file, through the data archive when there is one.
FileBytes ReadWholeFile(const std::string& strFile, const std::string& strArchive) {
    FileBytes bytes;
    std::unique_ptr<CInput> input(OpenInput(strFile, false, strArchive));
    const int nLength = input ? input->GetLength() : 0;
    if (nLength <= 0) {
        return bytes;
    }
    // Running out of memory gives null here instead of an exception, and the caller sees an empty
    // result.
    bytes.data.reset(new (std::nothrow) BYTE[static_cast<size_t>(nLength)]);
    // A short read counts as a failure: size is set only when all nLength bytes arrived.
    if (bytes.data && input->Seek(0, CInput::FromStart) && input->ReadRawData(1, nLength, bytes.data.get()) == nLength) {
        bytes.size = nLength;
    }
    return bytes;
}

Bitmap Decode(FileBytes& bytes) {
    Bitmap none(nullptr, &FreeImage_Unload);
    if (bytes.Empty()) {
        return none;
    }
    // FreeImage reads straight from this buffer without copying it, so bytes must outlive the
    // memory handle. The decoded bitmap has its own pixels and does not need them.
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data.get(), static_cast<DWORD>(bytes.size));
    if (!memory) {
        return none;
    }
    // The format is recognised from the data, so a wrong file extension does no harm here.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, 0);
    FIBITMAP* bitmap = format == FIF_UNKNOWN ? nullptr : FreeImage_LoadFromMemory(format, memory, 0);
    FreeImage_CloseMemory(memory);
    return Bitmap(bitmap, &FreeImage_Unload);
}

// Colour and mask combined into one 32-bit bitmap; null when either does not decode.
Bitmap Combine(FileBytes& colourBytes, FileBytes& maskBytes) {
    Bitmap none(nullptr, &FreeImage_Unload);
    Bitmap colour = Decode(colourBytes);
    Bitmap mask = Decode(maskBytes);
    if (!colour || !mask) {
        return none;
    }
    Bitmap rgba(FreeImage_ConvertTo32Bits(colour.get()), &FreeImage_Unload);
    // Greyscale gives one byte per pixel, which the copy loop below counts on.
    Bitmap grey(FreeImage_ConvertToGreyscale(mask.get()), &FreeImage_Unload);
    if (!rgba || !grey) {
        return none;
    }
    const unsigned width = FreeImage_GetWidth(rgba.get()), height = FreeImage_GetHeight(rgba.get());
    if (FreeImage_GetWidth(grey.get()) != width || FreeImage_GetHeight(grey.get()) != height) {
        // The colour image's size wins: a 256x256 mask for a 512x512 image is stretched to
        // 512x512, so the loop can use one width and height for both.
        grey.reset(FreeImage_Rescale(grey.get(), static_cast<int>(width), static_cast<int>(height), FILTER_BILINEAR));
        if (!grey) {
            return none;
        }
    }
    for (unsigned y = 0; y < height; ++y) {
        BYTE* out = FreeImage_GetScanLine(rgba.get(), static_cast<int>(y));
        const BYTE* alpha = FreeImage_GetScanLine(grey.get(), static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x) {
            // Each pixel takes four bytes, so x = 10 writes byte 43, alpha being the fourth. Mask
            // white (255) becomes opaque and black (0) transparent.
            out[x * 4 + FI_RGBA_ALPHA] = alpha[x];
        }
    }
    return rgba;
}

}  // namespace

bool CTexture2DResource::Load(const std::string& strDataArchive, const TextureLoadSettings* pSettings) {
    std::unique_ptr<CInput> input(OpenInput(m_strFile, false, strDataArchive));
    if (!input) {
        CLogger::Instance().Write("\nERROR - Texture2D::Load(): cannot open %s", m_strFile.c_str());
        return false;
    }
    // The name's extension is handed on with the stream, unlike the masked class below, which
    // decodes in memory first.
    return m_texture.Load(input.get(), m_strFile.c_str(), GetExtension(m_strFile).c_str(), true, pSettings);
}

bool CTexture2DResource::Free(bool) { return m_texture.Free(); }

UtilGL::Texturing::CTexture2D* CTexture2DResource::GetTexture() {
    // Null until a texture is loaded, so callers can tell a resource without one.
    return m_texture.GetHandle() ? &m_texture : nullptr;
}

bool CTexture2DAlphaResource::Load(const std::string& strDataArchive, const TextureLoadSettings* pSettings) {
    CLogger& log = CLogger::Instance();
    FileBytes colourBytes = ReadWholeFile(m_strFile, strDataArchive);
    FileBytes maskBytes = ReadWholeFile(m_strAdditionalPath, strDataArchive);
    // When both files fail, only the colour file is named in the log.
    if (colourBytes.Empty() || maskBytes.Empty()) {
        log.Write("\nERROR - Texture2DAlpha::Load(): cannot read %s",
                  (colourBytes.Empty() ? m_strFile : m_strAdditionalPath).c_str());
        return false;
    }
    Bitmap combined = Combine(colourBytes, maskBytes);
    if (!combined) {
        log.Write("\nERROR - Texture2DAlpha::Load(): cannot decode %s with mask %s", m_strFile.c_str(),
                  m_strAdditionalPath.c_str());
        return false;
    }
    // The pair is the texture's name, so the same colour image with another mask is
    // another texture.
    const std::string name = m_strFile + "|" + m_strAdditionalPath;
    CBitmap bitmap;
    // release() gives the bitmap up to Adopt, so combined no longer frees it; the upload is tried
    // only if Adopt succeeds.
    return bitmap.Adopt(combined.release()) && m_texture.LoadDecoded(bitmap, name.c_str(), true, pSettings);
}

bool CTexture2DAlphaResource::Free(bool) { return m_texture.Free(); }

UtilGL::Texturing::CTexture2D* CTexture2DAlphaResource::GetTexture() {
    return m_texture.GetHandle() ? &m_texture : nullptr;
}
