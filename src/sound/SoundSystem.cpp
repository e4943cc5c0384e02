/*
 * Opens the output device and turns sound files read through CInput into playable modules. Init
 * has to succeed before LoadSound or SetVolume does anything: both test m_bInitialised, which Free
 * clears again. LoadSound reads the input into one buffer, picks music or stream by extension, has
 * the library open that memory, and wraps handle and buffer in a module. The module then owns
 * both, while m_modules only lists it until the module's own release calls RemoveModule.
 */
#include "sound/SoundSystem.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "io/Input.h"
#include "log/Logger.h"
#include "platform/audio/AudioLibrary.h"
#include "sound/MusicModule.h"
#include "sound/StreamModule.h"

namespace {


enum class ESoundKind { Music, Stream, Unknown };

// Extensions in the order they are tested; the library finds the actual format itself.
const char* const kMusicExtensions[] = {"mod", "s3m", "xm", "it", "mid", "rmi", "sgt"};
const char* const kStreamExtensions[] = {"raw", "wav", "mp2", "mp3", "ogg", "wma", "asf"};

// Equal only when both texts end together: "MP3" matches "mp3", but "mp" stops at index 2 with '3'
// left in b and fails. The casts keep bytes above 127 from reaching tolower as negative values.
bool EqualNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

template <size_t N>
bool IsListed(const std::string& strExtension, const char* const (&extensions)[N])
{
    return std::any_of(extensions, extensions + N, [&](const char* e) { return EqualNoCase(strExtension, e); });
}

// The tables hold no dot, so "mp3" is a stream but ".mp3" is Unknown.
ESoundKind KindOf(const std::string& strExtension)
{
    if (IsListed(strExtension, kMusicExtensions))
        return ESoundKind::Music;
    if (IsListed(strExtension, kStreamExtensions))
        return ESoundKind::Stream;
    return ESoundKind::Unknown;
}

} // namespace

CSoundSystem& CSoundSystem::Instance()
{
    if (s_pOverride != nullptr)
        return *s_pOverride;
    static CSoundSystem instance;
    return instance;
}


CSoundSystem::~CSoundSystem()
{
    if (m_bInitialised)
        BASS_Free();
}

bool CSoundSystem::Init(HWND hWnd)
{
    if (m_bInitialised) {
        BASS_Free();
        // Cleared before the new attempt, so that a failure below leaves the object uninitialised
        // and the destructor does not free the device again.
        m_bInitialised = false;
    }
    // Without a device that opens, the demo plays on silently (the "no sound" device keeps
    // the sounds going at the device's pace); only a failure of that one stops it.
    if (BASS_Init(-1, 44100, 0, hWnd) != TRUE) {
        // Saved before the second BASS_Init replaces it. Only a driver or device error leads to
        // the silent device; other errors fail at once.
        const int nError = BASS_ErrorGetCode();
        if ((nError != BASS_ERROR_DRIVER && nError != BASS_ERROR_DEVICE) || BASS_Init(0, 44100, 0, hWnd) != TRUE) {
            ShowError("CSoundSystem::Init(): BASS_Init() failed.");
            return false;
        }
        CLogger::Instance().Write("\nWARNING - CSoundSystem::Init(): no audio device could be opened, playing without sound.");
    }
    // A device that will not start stays open but unused, as it was opened.
    if (BASS_Start() != TRUE) {
        ShowError("CSoundSystem::Init(): BASS_Start() failed.");
        return false;
    }
    BASS_SetGlobalVolumes(100, 100, 100);
    m_bInitialised = true;
    return true;
}

bool CSoundSystem::Free()
{
    if (!m_bInitialised)
        return false;
    BASS_Free();
    m_bInitialised = false;
    return true;
}

bool CSoundSystem::SetVolume(float fPercent)
{
    if (!m_bInitialised)
        return false;
    // Float arithmetic on purpose: it gives 128 for 50 percent, where doubles give 127.
    const float fLevel = fPercent * 2.55f + 0.5f;
    return BASS_SetVolume(static_cast<DWORD>(fLevel)) == TRUE;
}

CSoundModule* CSoundSystem::LoadSound(CInput* pInput, const std::string& strExtension)
{
    if (!m_bInitialised)
        return nullptr;

    pInput->Seek(0, CInput::FromStart);
    const int nLength = pInput->GetLength();
    // An empty input still gets one byte, so a zero or negative length never reaches new and ends
    // in the error branch below.
    unsigned char* pData = new (std::nothrow) unsigned char[nLength > 0 ? nLength : 1];
    if (pData == nullptr)
        return nullptr;
    if (nLength <= 0 || pInput->ReadRawData(nLength, 1, pData) == 0) {
        ShowError("CSoundSystem::LoadSound(): pInput->ReadRawData() failed");
        delete[] pData;
        return nullptr;
    }

    CSoundModule* pModule = nullptr;
    switch (KindOf(strExtension)) {
    case ESoundKind::Music: {
        const HMUSIC hMusic = BASS_MusicLoad(TRUE, pData, 0, static_cast<DWORD>(nLength), 0);
        if (hMusic == 0) {
            ShowError("CSoundSystem::LoadSound(): BASS_MusicLoad() failed");
            delete[] pData;
            return nullptr;
        }
        pModule = new (std::nothrow) CMusicModule(hMusic, pData);
        if (pModule == nullptr) {
            BASS_MusicFree(hMusic);
            delete[] pData;
            return nullptr;
        }
        break;
    }
    case ESoundKind::Stream: {
        // The stream plays out of pData itself, so the buffer has to outlive hStream.
        const HSTREAM hStream = BASS_StreamCreateFile(TRUE, pData, 0, static_cast<DWORD>(nLength), BASS_MP3_SETPOS);
        if (hStream == 0) {
            ShowError("CSoundSystem::LoadSound(): BASS_StreamCreateFile() failed");
            delete[] pData;
            return nullptr;
        }
        pModule = new (std::nothrow) CStreamModule(hStream, pData);
        // Ownership passes to the module only once it exists. Until then each failure path frees
        // the library object first and the buffer after it.
        if (pModule == nullptr) {
            BASS_StreamFree(hStream);
            delete[] pData;
            return nullptr;
        }
        break;
    }
    case ESoundKind::Unknown:
        delete[] pData;
        ShowError("CSoundSystem::LoadSound(): Unknown format (%s)", strExtension.c_str());
        return nullptr;
    }

    // Only a finished module is listed, so the failure paths above have no entry to take back.
    m_modules.push_back(pModule);
    return pModule;
}

bool CSoundSystem::RemoveModule(CSoundModule* pModule)
{
    const auto found = std::find(m_modules.begin(), m_modules.end(), pModule);
    if (found == m_modules.end())
        return false;
    m_modules.erase(found);
    return true;
}
