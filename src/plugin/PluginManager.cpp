// PluginManager.cpp: finding, loading and registering plugin libraries, and making and
// deleting their objects by class.
#include "plugin/PluginManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "gl/UtilGL.h"
#include "gl/WindowGL.h"
#include "io/rar/InputRar.h"
#include "log/Logger.h"
#include "platform/win32/FileSearch.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Library.h"
#include "plugin/PluginLayoutStamp.h"
#include "plugin/SharedOptions.h"
#include "script/PluginObject.h"
#include "sound/SoundSystem.h"

namespace {

// Log lines show a module handle as a 32-bit number.
int HandleNumber(HMODULE hModule)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(hModule));
}

// A text asked for with the two-call protocol: the size with a null buffer, then the text.
// False when the library reports no usable size.
template <class Ask>
bool AskText(Ask ask, std::string* pOut)
{
    const int nSize = ask(nullptr);
    if (nSize <= 0) {
        return false;
    }
    std::unique_ptr<char[]> pBuffer(new (std::nothrow) char[static_cast<size_t>(nSize)]);
    if (!pBuffer) {
        return false;
    }
    pBuffer[0] = '\0';
    ask(pBuffer.get());
    // Never read past the buffer, even if the library forgot the terminator.
    pOut->assign(pBuffer.get(), strnlen(pBuffer.get(), static_cast<size_t>(nSize)));
    return true;
}

template <class Proc>
bool LookUp(HMODULE hModule, const char* szName, Proc* pProc)
{
    // FARPROC is a generic function pointer; void (*)() is the type that converts to any.
    *pProc = reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(hModule, szName)));
    return *pProc != nullptr;
}

// A library is a file of the folder searched: a name that holds a path separator (a file
// literally named "..\\x.dll" can exist outside Windows) would be loaded from elsewhere.
bool HoldsPathSeparator(const char* szName)
{
    return std::strpbrk(szName, "\\/") != nullptr;
}

// The first of the ten exports the library lacks, or null.
const char* MissingEntryPoint(HMODULE hModule)
{
    for (int i = 0; i < 10; ++i) {
        if (GetProcAddress(hModule, kPluginExportNames[i]) == nullptr) {
            return kPluginExportNames[i];
        }
    }
    return nullptr;
}

bool LookUpEntryPoints(PluginDllInfo* pInfo)
{
    const HMODULE h = pInfo->hModule;
    const char* const* names = kPluginExportNames;
    return LookUp(h, names[0], &pInfo->pInitQRNDll) && LookUp(h, names[1], &pInfo->pCloseQRNDll) &&
           LookUp(h, names[2], &pInfo->pRefreshStaticData) && LookUp(h, names[3], &pInfo->pGetPluginClassTypeCount) &&
           LookUp(h, names[4], &pInfo->pGetPluginClassType) && LookUp(h, names[5], &pInfo->pGetPluginClassCount) &&
           LookUp(h, names[6], &pInfo->pGetPluginClassName) && LookUp(h, names[7], &pInfo->pNewPlugin) &&
           LookUp(h, names[8], &pInfo->pDeletePlugin) && LookUp(h, names[9], &pInfo->pNotifyCreateRC);
}

// The loader's own reason for the last failure to load a library or find its entry point.
std::string LastLibraryError()
{
    char szReason[512] = {};
    const DWORD nLength = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                         GetLastError(), 0, szReason, sizeof(szReason), nullptr);
    std::string strReason(szReason, nLength);
    while (!strReason.empty() && (strReason.back() == '\n' || strReason.back() == '\r' || strReason.back() == ' '))
        strReason.pop_back();
    return strReason;
}

// A library that carries a layout stamp must carry this host's; one without is loaded as
// before.
bool HasTheHostsLayout(HMODULE hModule, const std::string& strFileName)
{
    const auto* pStamp = reinterpret_cast<const uint32_t*>(GetProcAddress(hModule, kPluginLayoutStampName));
    if (pStamp == nullptr || *pStamp == kPluginLayoutStamp) {
        return true;
    }
    ShowError("Plugin %s was built against another layout of the effect and initialisation data "
              "(layout %08X, this player %08X). Rebuild it against this player's framework.",
              strFileName.c_str(), static_cast<unsigned>(*pStamp), static_cast<unsigned>(kPluginLayoutStamp));
    return false;
}

} // namespace

CPluginManager& CPluginManager::Instance()
{
    if (s_pOverride) {
        return *s_pOverride;
    }
    static CPluginManager manager;
    return manager;
}

CPluginManager::CPluginManager()
{
    // Objects whose construction completes first are destroyed last. (The OpenGL data and
    // the window class data are plain globals and outlive every static of a function.)
    CLogger::Instance();
    CSharedOptions::Instance();
    CSoundSystem::Instance();
}

CPluginManager::~CPluginManager()
{
    // A plugin's own copy of the manager never owns libraries: the host's does.
    if (!s_pOverride) {
        Shutdown();
    }
}

bool CPluginManager::LoadPlugins(const std::string& strFolder)
{
    std::string strPrefix = strFolder;
    if (!strPrefix.empty() && strPrefix.back() != '\\') {
        strPrefix += "\\";
    }
    const std::string strPattern = strPrefix + "*.dll";

    CLogger& log = CLogger::Instance();
    log.Write("\nInitializing plugin manager. Performing search of plugins (path=\"%s\"):\n", strPattern.c_str());
    log.Indent(2);

    WIN32_FIND_DATAA found;
    const HANDLE hSearch = FindFirstFileA(strPattern.c_str(), &found);
    if (hSearch == INVALID_HANDLE_VALUE) {
        ShowError("No plugins found or invalid path: \"%s\"", strFolder.c_str());
        log.Unindent(2);
        return true;
    }
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            continue;
        }
        if (HoldsPathSeparator(found.cFileName)) {
            log.Write("\nWARNING - CPluginManager::LoadPlugins(): %s skipped: a plugin library's name holds a path separator",
                      found.cFileName);
            continue;
        }
        LoadDll(strPrefix + found.cFileName);
    } while (FindNextFileA(hSearch, &found));
    FindClose(hSearch);

    log.Unindent(2);
    log.Write("\nPlugin manager ready.\n");
    return true;
}

bool CPluginManager::LoadDll(const std::string& strFileName)
{
    PluginDllInfo loaded;
    loaded.hModule = LoadLibraryA(strFileName.c_str());
    if (!loaded.hModule) {
        NoteSkippedLibrary(strFileName, LastLibraryError());
        return false;
    }
    if (!LookUpEntryPoints(&loaded)) {
        NoteSkippedLibrary(strFileName, LastLibraryError());
        FreeLibrary(loaded.hModule);
        return false;
    }
    if (!HasTheHostsLayout(loaded.hModule, strFileName)) {
        FreeLibrary(loaded.hModule);
        return false;
    }
    m_skipped.erase(strFileName);
    const auto [entry, bInserted] = m_libraries.emplace(strFileName, loaded);
    if (!bInserted) {
        // The registered entry stays and holds the library once; this load's reference
        // goes back.
        FreeLibrary(loaded.hModule);
    }
    const PluginDllInfo& info = entry->second;

    PluginInitData data;
    data.pLogger = &CLogger::Instance();
    data.pSharedOptions = &CSharedOptions::Instance();
    data.pPluginManager = &CPluginManager::Instance();
    data.pUtilGL = CUtilGL::Instance();
    data.pWindowClassData = CWindowGL::GetClassData();
    data.pSoundSystem = &CSoundSystem::Instance();
    data.strArchivePassword = DataArchivePassword();
    data.bPlayer = true;

    CLogger& log = CLogger::Instance();
    log.Write("\nInitializing %s", strFileName.c_str());
    info.pInitQRNDll(&data);
    // The record dies with this call; its copy of the password is wiped first.
    std::memset(data.strArchivePassword.data(), 0, data.strArchivePassword.size());

    log.Write("\nSearching for plugins:");
    RegisterClasses(info);
    log.Write("\n");
    return true;
}

void CPluginManager::RegisterClasses(const PluginDllInfo& info)
{
    CLogger& log = CLogger::Instance();
    // The counts are asked again before every type and after every class.
    for (int i = 0; i < info.pGetPluginClassTypeCount(); ++i) {
        std::string strType;
        if (!AskText([&](char* szBuffer) { return info.pGetPluginClassType(i, szBuffer); }, &strType)) {
            continue;
        }
        log.Write("\n    Plugin Type \"%s\"", strType.c_str());
        std::vector<std::string>& typeClasses = m_types[strType];
        for (int j = 0; j < info.pGetPluginClassCount(strType.c_str()); ++j) {
            std::string strClass;
            if (!AskText([&](char* szBuffer) { return info.pGetPluginClassName(strType.c_str(), j, szBuffer); },
                         &strClass)) {
                continue;
            }
            log.Write("\n        Class \"%s\"", strClass.c_str());
            m_classes.emplace(strClass, &info);
            typeClasses.push_back(strClass);
        }
    }
}

void CPluginManager::NoteSkippedLibrary(const std::string& strFileName, const std::string& strReason)
{
    // An author must see why a plugin did not load: the loader's own reason.
    CLogger::Instance().Write("\nWARNING - CPluginManager::LoadDll(): %s skipped: %s", strFileName.c_str(),
                              strReason.c_str());
    m_skipped[strFileName] = strReason;
}

bool CPluginManager::CanLoadDll(const std::string& strFileName, std::string* pReason)
{
    // A library is known by its path while loaded: the same name would give the old one.
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path trial = fs::temp_directory_path(error) /
                           ("orbelune-trial-" + std::to_string(reinterpret_cast<uintptr_t>(&error)) + "-" +
                            fs::path(strFileName).filename().string());
    if (error || !fs::copy_file(strFileName, trial, fs::copy_options::overwrite_existing, error)) {
        *pReason = "it cannot be read";
        return false;
    }
    const HMODULE hModule = LoadLibraryA(trial.string().c_str());
    bool bUsable = hModule != nullptr;
    if (!hModule) {
        *pReason = LastLibraryError();
    } else if (const char* szMissing = MissingEntryPoint(hModule)) {
        *pReason = std::string("it lacks the entry point ") + szMissing;
        bUsable = false;
    }
    if (hModule) {
        FreeLibrary(hModule);
    }
    fs::remove(trial, error);
    return bUsable;
}

bool CPluginManager::ReloadDll(const std::string& strFileName, bool bNotifyCreateRC)
{
    const auto found = m_libraries.find(strFileName);
    if (found != m_libraries.end()) {
        UnregisterClasses(found->second);
        found->second.pCloseQRNDll();
        FreeLibrary(found->second.hModule);
        m_libraries.erase(found);
    }
    if (!LoadDll(strFileName)) {
        return false;
    }
    if (bNotifyCreateRC) {
        m_libraries.at(strFileName).pNotifyCreateRC();
    }
    return true;
}

void CPluginManager::UnregisterClasses(const PluginDllInfo& info)
{
    for (auto it = m_classes.begin(); it != m_classes.end();) {
        if (it->second != &info) {
            ++it;
            continue;
        }
        for (auto& [strType, classes] : m_types) {
            const auto named = std::find(classes.begin(), classes.end(), it->first);
            if (named != classes.end()) {
                classes.erase(named);
            }
        }
        it = m_classes.erase(it);
    }
}

void CPluginManager::NotifyCreateRC()
{
    for (const auto& [strName, info] : m_libraries) {
        info.pNotifyCreateRC();
    }
}

CPluginObject* CPluginManager::NewPlugin(const std::string& strType, const std::string& strClass)
{
    CPluginObject* pObject = nullptr;
    const auto found = m_classes.find(strClass);
    if (found != m_classes.end()) {
        const PluginDllInfo& info = *found->second;
        pObject = info.pNewPlugin(strType.c_str(), strClass.c_str());
        // The caller treats the object as the type it asked for: an object of another
        // type would be used through the wrong class.
        if (pObject && pObject->GetClassType() != strType) {
            info.pDeletePlugin(pObject);
            pObject = nullptr;
        }
    }
    if (!pObject) {
        ShowError("Error instancing plugin.\nType=\"%s\" Class=\"%s\"", strType.c_str(), strClass.c_str());
    }
    return pObject;
}

bool CPluginManager::DeletePlugin(CPluginObject* pObject)
{
    if (!pObject) {
        return false;
    }
    const std::string strClass = pObject->GetClassName();
    const auto found = m_classes.find(strClass);
    if (found == m_classes.end()) {
        CLogger::Instance().Write("\nWARNING - CPluginManager::DeletePlugin() : Couldn't find dll info for \"%s\"",
                                  strClass.c_str());
        return true;
    }
    found->second->pDeletePlugin(pObject);
    return true;
}

bool CPluginManager::Shutdown()
{
    CLogger& log = CLogger::Instance();
    log.Write("\nShutting down plugin manager: ");
    for (const auto& [strName, info] : m_libraries) {
        log.Write("\n  -Closing dll handle %d (qrn procedure)", HandleNumber(info.hModule));
        info.pCloseQRNDll();
        log.Write("\n  -Freeing dll handle %d", HandleNumber(info.hModule));
        FreeLibrary(info.hModule);
    }
    log.Write("\n  -Freeing dll database: ");
    m_classes.clear();
    m_types.clear();
    m_libraries.clear();
    log.Write("OK");
    return true;
}
