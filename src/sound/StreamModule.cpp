// StreamModule.cpp: sampled streams loaded from memory and played as one channel.
#include "sound/StreamModule.h"

CStreamModule::~CStreamModule()
{
    if (IsValid())
        Release(BASS_StreamFree);
}

std::string CStreamModule::GetName()
{
    return IsValid() ? "Generic stream" : "non initialized stream";
}

bool CStreamModule::IsPlaying()
{
    return IsValid() && BASS_ChannelIsActive(m_hChannel) == BASS_ACTIVE_PLAYING;
}

bool CStreamModule::IsStopped()
{
    return IsValid() && BASS_ChannelIsActive(m_hChannel) == BASS_ACTIVE_STOPPED;
}

bool CStreamModule::Free()
{
    if (!IsValid())
        return false;
    Release(BASS_StreamFree);
    return BASS_ErrorGetCode() == BASS_OK;
}

bool CStreamModule::Play()
{
    if (!IsValid())
        return false;
    // Decoding ahead only shortens the start; playing works without it.
    BASS_StreamPreBuf(m_hChannel);
    return BASS_StreamPlay(m_hChannel, FALSE, 0) == TRUE;
}

bool CStreamModule::GetPlayLength(float* pfOutSeconds)
{
    return IsValid() && BytesToSeconds(BASS_StreamGetLength(m_hChannel), pfOutSeconds);
}
