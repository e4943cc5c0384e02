// TextureDepth.h: UtilGL::Texturing::CTextureDepth, an empty depth texture for shadow maps.
//
// Never entered in the texture registry and not counted in the memory total. The field order
// is shared with plugin libraries.
#pragma once

#include "texture/Texture.h"

namespace UtilGL::Texturing {

class CTextureDepth final : public CTexture {
public:
    CTextureDepth() = default;
    ~CTextureDepth() { Free(); }
    CTextureDepth(const CTextureDepth&) = delete;
    CTextureDepth& operator=(const CTextureDepth&) = delete;

    // nComponentSize is the depth precision: 16, 24 or 32 (anything else gives 24). Does not
    // free a texture the object already holds.
    bool Create(int nWidth, int nHeight, int nComponentSize);

    int GetKind() override { return KindDepth; }
    bool Bind() override { return BindHandle(m_handle); }
    bool Free() override;
    bool HasAlpha() override { return false; }
    bool SetPriority(float fPriority) override { return PrioritizeHandle(m_handle, fPriority); }
    bool AddRef() override;
    bool Release() override;

    GLuint GetHandle() const { return m_handle; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    GLuint m_handle = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace UtilGL::Texturing
