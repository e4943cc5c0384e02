// TextureResources.h: the resource classes of orb_textures.dll.
//
//   "Texture2D"       #File = an image (bmp, jpg, png, tga, tif) loaded as a 2D texture with
//                     the demo's load settings; wraps (repeats) at its edges.
//   "Texture2DAlpha"  #File = a colour image, #AdditionalPath = a mask image whose grey
//                     levels become the texture's alpha (the mask is scaled to the colour
//                     image's size). For photographs that have no alpha channel of their own.
//
// Both read their files through the data archive when the demo has one. Textures of one
// file name are shared with every other loader of that name.
#pragma once

#include "common/TextureResource.h"
#include "texture/Texture2D.h"

class CTexture2DResource : public CTextureResource {
public:
    static constexpr const char* kClassName = "Texture2D";

    std::string GetClassName() const override { return kClassName; }
    bool Load(const std::string& strDataArchive, const TextureLoadSettings* pSettings) override;
    bool Free(bool bFlag) override;
    UtilGL::Texturing::CTexture2D* GetTexture() override;

private:
    UtilGL::Texturing::CTexture2D m_texture;
};

class CTexture2DAlphaResource : public CTextureResource {
public:
    static constexpr const char* kClassName = "Texture2DAlpha";

    std::string GetClassName() const override { return kClassName; }
    bool NeedsAdditionalPath() const override { return true; }
    bool Load(const std::string& strDataArchive, const TextureLoadSettings* pSettings) override;
    bool Free(bool bFlag) override;
    UtilGL::Texturing::CTexture2D* GetTexture() override;

private:
    UtilGL::Texturing::CTexture2D m_texture;
};
