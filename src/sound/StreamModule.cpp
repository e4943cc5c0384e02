#include "sound/StreamModule.h"

namespace {

// The library's "no position": both 32-bit halves set.
bool IsKnownPosition(QWORD qwBytes)
{
    return qwBytes != 0xFFFFFFFFFFFFFFFFull;
}

} // namespace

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

bool CStreamModule::GetPlayPos(float* pfOutSeconds)
{
    if (!IsValid())
        return false;
    const QWORD qwBytes = BASS_ChannelGetPosition(m_hChannel);
    if (!IsKnownPosition(qwBytes))
        return false;
    *pfOutSeconds = BASS_ChannelBytes2Seconds(m_hChannel, qwBytes);
    return true;
}

bool CStreamModule::GetPlayLength(float* pfOutSeconds)
{
    if (!IsValid())
        return false;
    const QWORD qwBytes = BASS_StreamGetLength(m_hChannel);
    if (!IsKnownPosition(qwBytes))
        return false;
    *pfOutSeconds = BASS_ChannelBytes2Seconds(m_hChannel, qwBytes);
    return true;
}

bool CStreamModule::SetPlayPos(float fSeconds)
{
    if (!IsValid())
        return false;
    const QWORD qwBytes = BASS_ChannelSeconds2Bytes(m_hChannel, fSeconds);
    return BASS_ChannelSetPosition(m_hChannel, qwBytes) == TRUE;
}
