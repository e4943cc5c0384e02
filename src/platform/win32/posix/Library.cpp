#include "platform/win32/Library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

thread_local std::string t_lastLoadFailure;

// The name dlopen gets: always with a slash, so that it is opened as a path and never
// searched for on the library path.
std::string LibraryPath(const char* szName)
{
    std::string path(szName);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    const size_t nSlash = path.rfind('/');
    if (path.find('.', nSlash == std::string::npos ? 0 : nSlash + 1) == std::string::npos) {
        path += ".dll";
    }
    if (nSlash == std::string::npos) {
        path = "./" + path;
    }
    return path;
}

} // namespace

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (!lpLibFileName || !*lpLibFileName) {
        return nullptr;
    }
    // Each library keeps its own symbols: a plugin carries its own copy of the framework.
    void* pHandle = dlopen(LibraryPath(lpLibFileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!pHandle) {
        const char* szReason = dlerror();
        t_lastLoadFailure = szReason ? szReason : "";
    }
    return static_cast<HMODULE>(pHandle);
}

DWORD FormatMessageA(DWORD /*dwFlags*/, LPCVOID /*lpSource*/, DWORD dwMessageId, DWORD /*dwLanguageId*/,
                     LPSTR lpBuffer, DWORD nSize, void* /*pArguments*/)
{
    if (dwMessageId != ERROR_MOD_NOT_FOUND || !lpBuffer || nSize == 0 || t_lastLoadFailure.empty()) {
        return 0;
    }
    const size_t nCopied = std::min<size_t>(t_lastLoadFailure.size(), nSize - 1);
    std::memcpy(lpBuffer, t_lastLoadFailure.data(), nCopied);
    lpBuffer[nCopied] = '\0';
    return static_cast<DWORD>(nCopied);
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (!hModule || !lpProcName) {
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(dlsym(hModule, lpProcName));
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    return hLibModule && dlclose(hLibModule) == 0 ? TRUE : FALSE;
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    void* pHandle = dlopen(lpModuleName ? LibraryPath(lpModuleName).c_str() : nullptr,
                           RTLD_LAZY | RTLD_NOLOAD);
    if (pHandle) {
        // RTLD_NOLOAD still counts a reference; this call must not keep one.
        dlclose(pHandle);
    }
    return static_cast<HMODULE>(pHandle);
}
