// ChannelModule.cpp: what music and stream modules share: volume, pause, stop, spectrum, position.
#include "sound/ChannelModule.h"

#include "sound/SoundSystem.h"

bool CChannelModule::IsValid()
{
    return m_hChannel != 0 && m_pData != nullptr;
}

// CMusicModule::Free reads the library's error code after this returns, so another library call
// placed after pfnFreeChannel would change its result.
void CChannelModule::Release(void (*pfnFreeChannel)(DWORD))
{
    // The library plays from the file: the channel goes first.
    pfnFreeChannel(m_hChannel);
    // Nulling the pointer is what makes IsValid false while the handle keeps its value, so a
    // destructor that runs after Free does not release a second time.
    delete[] m_pData;
    m_pData = nullptr;
    CSoundSystem::Instance().RemoveModule(this);
}

bool CChannelModule::GetVolume(float* pfOutVolume)
{
    if (!IsValid())
        return false;
    DWORD dwVolume = 0;
    if (BASS_ChannelGetAttributes(m_hChannel, nullptr, &dwVolume, nullptr) != TRUE || dwVolume == 0xFFFFFFFFu)
        return false;
    *pfOutVolume = static_cast<float>(dwVolume);
    return true;
}

// Adding 0.5 before the cast rounds to the nearest whole percent: 49.6 becomes 50.1 and is set as
// 50.
bool CChannelModule::SetVolume(float fPercent)
{
    if (!IsValid())
        return false;
    // -1 keeps the rate and -101 the pan.
    return BASS_ChannelSetAttributes(m_hChannel, -1, static_cast<int>(fPercent + 0.5f), -101) == TRUE;
}

bool CChannelModule::Pause()
{
    return IsValid() && BASS_ChannelPause(m_hChannel) == TRUE;
}

bool CChannelModule::Resume()
{
    return IsValid() && BASS_ChannelResume(m_hChannel) == TRUE;
}

bool CChannelModule::Stop()
{
    return IsValid() && BASS_ChannelStop(m_hChannel) == TRUE;
}

// Asked of the library without the validity test: the library answers for a freed handle.
bool CChannelModule::GetFFT(float* pfOutBuffer)
{
    // The library writes 512 floats for a 1024-sample FFT without knowing the buffer's size, so
    // pfOutBuffer must have room for them.
    return BASS_ChannelGetData(m_hChannel, pfOutBuffer, BASS_DATA_FFT1024) != 0xFFFFFFFFu;
}

bool CChannelModule::BytesToSeconds(QWORD qwBytes, float* pfOutSeconds)
{
    if (qwBytes == 0xFFFFFFFFFFFFFFFFull)
        return false;
    *pfOutSeconds = BASS_ChannelBytes2Seconds(m_hChannel, qwBytes);
    return true;
}

bool CChannelModule::GetPlayPos(float* pfOutSeconds)
{
    return IsValid() && BytesToSeconds(BASS_ChannelGetPosition(m_hChannel), pfOutSeconds);
}

bool CChannelModule::SetPlayPos(float fSeconds)
{
    if (!IsValid())
        return false;
    const QWORD qwBytes = BASS_ChannelSeconds2Bytes(m_hChannel, fSeconds);
    return BASS_ChannelSetPosition(m_hChannel, qwBytes) == TRUE;
}

bool CChannelModule::GetChannelSeconds(double* pSeconds)
{
    if (!IsValid())
        return false;
    const QWORD position = BASS_ChannelGetPosition(m_hChannel);
    if (position == ~QWORD(0))
        return false;
    *pSeconds = BASS_ChannelBytes2Seconds(m_hChannel, position);
    // A negative time is the library's conversion error. It is already stored in pSeconds by then,
    // so the value means nothing when this returns false.
    return *pSeconds >= 0.0;
}

bool CChannelModule::GetHeardSeconds(int64_t nNanoseconds, double* pSeconds)
{
    // The sign is tested before the cast, because -1 as a QWORD would become the largest unsigned
    // time.
    return IsValid() && nNanoseconds >= 0 &&
           BASS_ChannelGetHeardSeconds(m_hChannel, static_cast<QWORD>(nNanoseconds), pSeconds) == TRUE;
}
