// PluginInterface.cpp: AdoptHostServices and the text protocol of the enumeration exports.
#include "plugin/PluginInterface.h"

#include <cstring>

#include "gl/UtilGL.h"
#include "log/Logger.h"
#include "plugin/PluginManager.h"
#include "plugin/SharedOptions.h"
#include "sound/SoundSystem.h"

// Points this library's accessors at the host's objects and copies text out for the enumeration
// calls. Only pointers are taken from the record, and a null record leaves the accessors as they
// were.
void AdoptHostServices(const PluginInitData* pData)
{
    if (!pData) {
        return;
    }
    CLogger::SetInstanceOverride(pData->pLogger);
    CSharedOptions::SetInstanceOverride(pData->pSharedOptions);
    CPluginManager::SetInstanceOverride(pData->pPluginManager);
    CUtilGL::SetInstance(pData->pUtilGL);
    CWindowGL::SetClassData(pData->pWindowClassData);
    CSoundSystem::SetInstanceOverride(pData->pSoundSystem);
    const CPluginManager* pHost = pData->pPluginManager;
    CEffectTimingChanges::SetInstanceOverride(pHost != nullptr ? pHost->GetEffectTimingChanges() : nullptr);
}

int CopyPluginText(const std::string& strText, char* szBuffer)
{
    // The size counts the NUL, so "Fade" gives 5, with or without a buffer.
    const int nSize = static_cast<int>(strText.size()) + 1;
    if (szBuffer) {
        // The buffer must already hold nSize bytes; c_str() supplies the NUL.
        std::memcpy(szBuffer, strText.c_str(), static_cast<size_t>(nSize));
    }
    return nSize;
}
