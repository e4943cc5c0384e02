// TestSystem.h: the few system services the suites use, written once for Linux and Windows:
// environment variables, a fresh temporary folder, a library opened by its full path, and
// the suite's own program started again as a child process.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "platform/win32/WindowsApi.h"
#else
#include <dlfcn.h>
#include <sys/wait.h>
#endif

#ifdef _WIN32
// Standard error without the text mode's CR before each LF, so that what a suite captures of
// it reads as on Linux.
inline const bool kStandardErrorIsBinary = _setmode(_fileno(stderr), _O_BINARY) != -1;
#endif

// Sets an environment variable for this process and the processes it starts.
inline void SetTestEnvironment(const char* szName, const std::string& strValue)
{
#ifdef _WIN32
    _putenv_s(szName, strValue.c_str());
#else
    setenv(szName, strValue.c_str(), 1);
#endif
}

inline void ClearTestEnvironment(const char* szName)
{
#ifdef _WIN32
    _putenv_s(szName, ""); // an empty value removes the variable
#else
    unsetenv(szName);
#endif
}

// A new, empty folder in the system's temporary folder, named from strPrefix; empty when none
// could be made.
inline std::string MakeTemporaryFolder(const std::string& strPrefix)
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        return {};
    }
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / (strPrefix + std::to_string(entropy()));
        if (std::filesystem::create_directory(candidate, error)) {
            return candidate.string();
        }
    }
    return {};
}

// A library opened by its path on this system, and one of its symbols; null when it fails.
inline void* OpenTestLibrary(const std::string& strPath)
{
#ifdef _WIN32
    return reinterpret_cast<void*>(LoadLibraryA(strPath.c_str()));
#else
    return dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

inline void* TestLibrarySymbol(void* pLibrary, const char* szName)
{
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(pLibrary), szName));
#else
    return dlsym(pLibrary, szName);
#endif
}

inline void CloseTestLibrary(void* pLibrary)
{
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(pLibrary));
#else
    dlclose(pLibrary);
#endif
}

// Runs this suite's program again with only the cases of strFilter, and strVariable=1 in
// its environment so that the case knows it is the child; the child's exit code, -1 when it
// could not be started.
inline int RunSuiteAsChild(const std::string& strFilter, const char* szVariable)
{
    const std::string strProgram = ::testing::internal::GetArgvs().front();
    SetTestEnvironment(szVariable, "1");
    const std::string strCommand = "\"" + strProgram + "\" --gtest_filter=" + strFilter;
#ifdef _WIN32
    // cmd.exe takes the outer quotes off the whole command line.
    const int nCode = std::system(("\"" + strCommand + "\"").c_str());
#else
    const int nStatus = std::system(strCommand.c_str());
    const int nCode = nStatus != -1 && WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
#endif
    ClearTestEnvironment(szVariable);
    return nCode;
}

// True in the child RunSuiteAsChild started.
inline bool IsSuiteChild(const char* szVariable)
{
    const char* szValue = std::getenv(szVariable);
    return szValue != nullptr && std::string(szValue) == "1";
}
