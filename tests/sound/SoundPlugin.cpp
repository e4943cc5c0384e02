// A plugin library as the player loads them: its own copy of the sound code, pointed at the
// host's sound system as plugins are at initialisation.
#include "io/InputMemory.h"
#include "sound/SoundModule.h"
#include "sound/SoundSystem.h"

extern "C" __attribute__((visibility("default"))) CSoundModule* LoadSoundInPlugin(CSoundSystem* pHost,
                                                                                  const void* pData, int nLength,
                                                                                  const char* szExtension)
{
    CSoundSystem::SetInstanceOverride(pHost);
    CInputMemory input;
    input.Open(pData, nLength);
    return CSoundSystem::Instance().LoadSound(&input, szExtension);
}
