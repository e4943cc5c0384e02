// TexturesPlugin.cpp: the classes orb_textures.dll offers.
#include "common/PluginEntry.h"
#include "textures/TextureResources.h"

// Lists the two texture resource classes for the host; array and table are static, so the returned
// reference stays valid after the call.
const CPluginClassTable& ShippedClassTable() {
    static const PluginClassEntry classes[] = {
        {"Resource", CTexture2DResource::kClassName, &CreatePluginObject<CTexture2DResource>},
        {"Resource", CTexture2DAlphaResource::kClassName, &CreatePluginObject<CTexture2DAlphaResource>},
    };
    static const CPluginClassTable table(classes);
    return table;
}
