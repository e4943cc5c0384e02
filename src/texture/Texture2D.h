// Texture2D.h: UtilGL::Texturing::CTexture2D, a 2D texture loaded from an image stream or
// filled with one colour.
//
// Textures loaded by name are shared through the texture registry: a second load of the same
// name takes the existing OpenGL texture and the first loader's size, without decoding. The
// field order is shared with plugin libraries.
#pragma once

#include "texture/Texture.h"

class CBitmap;
class CInput;

namespace UtilGL::Texturing {

class CTexture2D final : public CTexture {
public:
    CTexture2D() = default;
    ~CTexture2D() { Free(); }
    CTexture2D(const CTexture2D&) = delete;
    CTexture2D& operator=(const CTexture2D&) = delete;

    // The stream is positioned at the image, neither owned nor closed; the name is the path
    // used for sharing and for the log, the extension picks the decoder. Settings may be null.
    bool Load(CInput* pInput, const char* szName, const char* szExtension, bool bRepeat,
              const TextureLoadSettings* pSettings);
    // The same from an image already decoded (a resource that builds its picture from
    // several files); the bitmap is released once uploaded.
    bool LoadDecoded(CBitmap& bitmap, const char* szName, bool bRepeat, const TextureLoadSettings* pSettings);
    // A texture of one colour (four floats in 0..1, clamped), never shared by name. Does not
    // free a texture the object already holds.
    bool LoadFlat(int nWidth, int nHeight, const float* pColor, bool bRepeat, bool bAlpha,
                  const TextureLoadSettings* pSettings);
    bool SetWrap(bool bRepeat);

    int GetKind() override { return Kind2D; }
    bool Bind() override { return BindHandle(m_handle); }
    bool Free() override;
    bool HasAlpha() override { return m_hasAlpha; }
    bool SetPriority(float fPriority) override { return PrioritizeHandle(m_handle, fPriority); }
    bool AddRef() override;
    bool Release() override;

    GLuint GetHandle() const { return m_handle; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsFlat() const { return m_flat; }

private:
    // Decodes from pInput into bitmap first, unless pInput is null (bitmap already holds
    // the image).
    bool LoadBitmap(CBitmap& bitmap, CInput* pInput, const char* szExtension, const char* szName, bool bRepeat,
                    const TextureLoadSettings* pSettings);
    GLuint m_handle = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_flat = false;
    bool m_hasAlpha = false;
};

}  // namespace UtilGL::Texturing
