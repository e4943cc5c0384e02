// Texture.h: the texture load settings every resource load receives, and CTexture, the
// abstract base of the texture classes (CTexture2D, CTextureDepth).
//
// Both layouts are shared with plugin libraries: the field order of TextureLoadSettings and
// the virtual-table order of CTexture must stay as they are. There is no virtual destructor:
// each texture is destroyed through its own class.
#pragma once

#include <cstdint>

// The stand-in first: it defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"

#include <GL/gl.h>

struct TextureLoadSettings {
    int32_t bpp = 32;         // bits per pixel of the internal format: 8, 16 or 32
    int32_t filter = 3;       // 0 nearest, 1 linear, 2 bilinear mipmapped, 3 trilinear mipmapped
    bool anisotropic = true;  // device maximum anisotropy when supported
    bool compress = false;    // compressed internal format when supported
};

class CTexture {
public:
    enum EKind { Kind2D = 1, KindDepth = 5 };

    virtual int GetKind() = 0;
    virtual bool BaseHook(uint32_t nValue);
    virtual bool Bind() = 0;
    virtual bool Free() = 0;
    virtual bool HasAlpha() = 0;
    virtual bool SetPriority(float fPriority) = 0;
    virtual bool AddRef() = 0;
    virtual bool Release() = 0;

protected:
    CTexture() = default;
    ~CTexture() = default;
    CTexture(const CTexture&) = default;
    CTexture& operator=(const CTexture&) = default;

    // What both classes do with their handle.
    static bool BindHandle(GLuint handle);
    static bool PrioritizeHandle(GLuint handle, float fPriority);
};
