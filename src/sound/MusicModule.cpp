// MusicModule.cpp: tracker and MIDI music loaded from memory and played as one channel.
#include "sound/MusicModule.h"

#include "log/Logger.h"

CMusicModule::~CMusicModule()
{
    if (IsValid())
        Release(BASS_MusicFree);
}

std::string CMusicModule::GetName()
{
    const char* szName = BASS_MusicGetName(m_hChannel);
    return szName != nullptr ? szName : "";
}

// The state is asked of the library directly, valid or not.
bool CMusicModule::IsPlaying()
{
    return BASS_ChannelIsActive(m_hChannel) == BASS_ACTIVE_PLAYING;
}

bool CMusicModule::IsStopped()
{
    return BASS_ChannelIsActive(m_hChannel) == BASS_ACTIVE_STOPPED;
}

bool CMusicModule::Free()
{
    if (!IsValid())
        return false;
    Release(BASS_MusicFree);
    return BASS_ErrorGetCode() == BASS_OK;
}

bool CMusicModule::Play()
{
    return IsValid() && BASS_MusicPlay(m_hChannel) == TRUE;
}

// The length of a tracker module depends on the way it is played: not given in seconds.
bool CMusicModule::GetPlayLength(float* pfOutSeconds)
{
    CLogger::Instance().Write("\nWARNING - CSoundModule::GetPlayLength() not supported.");
    return false;
}

// Tracker modules and MIDI both seek by time; a note struck before the time is not struck
// again.
bool CMusicModule::SetPlayPos(float fSeconds)
{
    if (CChannelModule::SetPlayPos(fSeconds))
        return true;
    CLogger::Instance().Write("\nWARNING - CSoundModule::SetPlayPos() not supported.");
    return false;
}
