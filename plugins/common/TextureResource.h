// TextureResource.h: what effects of any shipped library see of a texture resource.
//
// Libraries do not share run-time type information, so an effect recognises a texture
// resource by its class name: every resource class whose name begins with "Texture2D"
// derives from CTextureResource (a rule for whoever adds one), and the texture is then
// reached through the virtual table of the library that made it.
#pragma once

#include <string>

#include "script/Effect.h"
#include "script/Resource.h"

namespace UtilGL::Texturing {
class CTexture2D;
}

class CTextureResource : public CResource {
public:
    static constexpr const char* kClassPrefix = "Texture2D";

    // Position 7: the loaded texture, or null before Load and after Free.
    virtual UtilGL::Texturing::CTexture2D* GetTexture() = 0;

    static bool IsTextureResource(const CResource* pResource) {
        return pResource && pResource->GetClassName().rfind(kClassPrefix, 0) == 0;
    }
};

// The texture resource of that name in the demo's list, or null.
inline CTextureResource* FindTextureResource(const ResourceList& resources, const std::string& strName) {
    for (CResource* pResource : resources) {
        if (pResource && pResource->GetName() == strName && CTextureResource::IsTextureResource(pResource)) {
            return static_cast<CTextureResource*>(pResource);
        }
    }
    return nullptr;
}
