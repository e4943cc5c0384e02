// SoundSystemOverride.cpp: the sound system's instance override, apart from the sound
// system, so that a plugin library points it at the host's without taking the audio
// library unless it plays sound itself.
#include "sound/SoundSystem.h"

CSoundSystem* CSoundSystem::s_pOverride = nullptr;

void CSoundSystem::SetInstanceOverride(CSoundSystem* pSoundSystem)
{
    s_pOverride = pSoundSystem;
}
