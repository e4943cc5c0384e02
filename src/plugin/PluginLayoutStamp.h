// PluginLayoutStamp.h: the stamp of the layouts a plugin library shares with the host (the
// effect and resource base classes, their slots and commands, the initialisation record).
//
// The plugins we build export it as the data symbol "OrbeluneLayoutStamp" beside the ten
// entry points (PluginLayoutStamp.cpp is compiled into each of them); the plugin manager
// refuses a library whose stamp differs from its own, and loads one without a stamp as any
// other. The stamp follows the sizes of those types, which change with the compiler's
// standard library as well; kPluginLayoutRevision is raised by hand when a layout changes
// without changing a size, or when what a library adopts from the host changes (revision 2:
// the count of effect timing changes, read from the host's plugin manager).
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/PluginInterface.h"
#include "script/Effect.h"
#include "script/Resource.h"

inline constexpr const char* kPluginLayoutStampName = "OrbeluneLayoutStamp";
inline constexpr uint32_t kPluginLayoutRevision = 2;

constexpr uint32_t PluginLayoutStampOf(const size_t* pValues, size_t nCount)
{
    uint32_t uHash = 2166136261u;  // FNV-1a over the values' bytes
    for (size_t i = 0; i < nCount; ++i) {
        for (size_t nByte = 0; nByte < sizeof(uint32_t); ++nByte) {
            uHash = (uHash ^ ((static_cast<uint32_t>(pValues[i]) >> (8 * nByte)) & 0xFFu)) * 16777619u;
        }
    }
    return uHash;
}

inline constexpr size_t kPluginSharedLayout[] = {
    kPluginLayoutRevision, sizeof(CEffect),        alignof(CEffect),       sizeof(CResource), alignof(CResource),
    sizeof(ResourceSlot),  sizeof(EffectCommand),  sizeof(PluginInitData), alignof(PluginInitData)};
inline constexpr uint32_t kPluginLayoutStamp =
    PluginLayoutStampOf(kPluginSharedLayout, sizeof(kPluginSharedLayout) / sizeof(kPluginSharedLayout[0]));

// The stamp a plugin library exports (defined in PluginLayoutStamp.cpp).
ORB_PLUGIN_EXPORT const uint32_t OrbeluneLayoutStamp;
