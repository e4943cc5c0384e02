/*
 * Passes both position queries on to the channel module that the constructor's cast found, and
 * answers false when it found none.
 */
#include "demo/HeardSoundtrack.h"

#include "sound/ChannelModule.h"

CHeardSoundtrack::CHeardSoundtrack(CSoundModule* pModule) : m_pChannel(dynamic_cast<CChannelModule*>(pModule)) {}

bool CHeardSoundtrack::GetPositionSeconds(double* pSeconds)
{
    // The null test must come first; when it fails, *pSeconds is left unwritten.
    return m_pChannel != nullptr && m_pChannel->GetChannelSeconds(pSeconds);
}

bool CHeardSoundtrack::GetHeardSeconds(int64_t nNanoseconds, double* pSeconds)
{
    return m_pChannel != nullptr && m_pChannel->GetHeardSeconds(nNanoseconds, pSeconds);
}
