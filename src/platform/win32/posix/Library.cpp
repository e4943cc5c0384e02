#include "platform/win32/Library.h"

#include <dlfcn.h>

#include <string>

#include "platform/win32/LastError.h"

namespace {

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
    if (!pHandle)
        SetLastErrorWithText(ERROR_MOD_NOT_FOUND, dlerror());
    return static_cast<HMODULE>(pHandle);
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (!hModule || !lpProcName) {
        return nullptr;
    }
    dlerror();
    void* pSymbol = dlsym(hModule, lpProcName);
    if (!pSymbol)
        SetLastErrorWithText(ERROR_PROC_NOT_FOUND, dlerror());
    return reinterpret_cast<FARPROC>(pSymbol);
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
