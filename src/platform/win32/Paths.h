// Paths.h: Windows' file rules on the local file system.
//
// The production names its files with relative Windows paths: backslashes, letter case not
// significant. On Linux backslashes become slashes and, when the exact path does not exist,
// every component is matched without regard to (ASCII) letter case, so a production made on
// Windows opens unchanged. Text mode reads as the Windows C runtime reads it: each CR LF pair
// arrives as one LF, while positions and the length stay those on disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#ifndef _WIN32
#include <sys/types.h>
#endif

#include "platform/win32/Win32Types.h"

// fseek and ftell with 64-bit offsets: long is 32 bits on Windows, and an archive may be
// larger than 2 GiB.
#ifdef _WIN32
inline int SeekFile(FILE* pFile, int64_t nOffset, int whence) { return _fseeki64(pFile, nOffset, whence); }
inline int64_t TellFile(FILE* pFile) { return _ftelli64(pFile); }
#else
static_assert(sizeof(off_t) >= sizeof(int64_t), "64-bit file offsets");
inline int SeekFile(FILE* pFile, int64_t nOffset, int whence) { return fseeko(pFile, off_t(nOffset), whence); }
inline int64_t TellFile(FILE* pFile) { return int64_t(ftello(pFile)); }
#endif

#ifdef _WIN32
inline std::string ResolveWindowsPath(const std::string& path) { return path; }
inline FILE* OpenFileForReading(const std::string& path, bool bTextMode)
{
    return std::fopen(path.c_str(), bTextMode ? "rt" : "rb");
}
inline int ReadTextModeChar(FILE* pFile) { return std::fgetc(pFile); }
inline size_t ReadTextMode(void* pDestination, size_t size, size_t count, FILE* pFile)
{
    return std::fread(pDestination, size, count, pFile);
}
#else
// The path to hand to the file system: the existing file when one matches without regard to
// case, otherwise the path with slashes (so that opening it fails as usual).
std::string ResolveWindowsPath(const std::string& path);

// The resolved file opened for reading; null when it cannot be opened or is no regular file
// (a folder, a FIFO, a device), found out without blocking. The stream itself is binary: a reader in text mode reads it through the two functions below.
FILE* OpenFileForReading(const std::string& path, bool bTextMode);

// fgetc and fread of a stream opened in text mode: a CR directly followed by LF is dropped.
// ftell and fseek keep working on positions on disk.
int ReadTextModeChar(FILE* pFile);
size_t ReadTextMode(void* pDestination, size_t size, size_t count, FILE* pFile);

// The working directory, where the production's files and plugins are looked for. The
// folder is a path of this system (slashes), not a production's Windows path.
BOOL SetCurrentDirectoryA(const char* szPath);
#endif
