// FileSearch.cpp: FindFirstFileA/FindNextFileA over a directory, with Windows' wildcard rules.
#include "platform/win32/FileSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// A copy of one directory entry's data, taken during the scan, so later changes on disk do not
// show in a running search.
struct FoundEntry {
    std::string strName;
    DWORD dwAttributes = FILE_ATTRIBUTE_NORMAL;
    uint64_t nSize = 0;
    uint64_t nWriteTime = 0;   // 100 ns steps since 1601, as Windows counts
};

// The object behind a search handle: FindFirstFileA allocates it, FindNextFileA advances nNext,
// the index of the next entry to hand out, and FindClose deletes it.
struct FindState {
    std::vector<FoundEntry> entries;
    size_t nNext = 0;
};

// Folds ASCII letters only, whatever the locale; bytes of multi-byte characters stay as they are
// and must match exactly.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// "*" matches any run of characters, "?" any one character; letter case is not significant.
bool MatchesWildcard(const char* szMask, const char* szName)
{
    // Only the last star is remembered: a later star can absorb whatever an earlier one would
    // have, so no recursion is needed.
    const char* pStar = nullptr;
    const char* pAfterStar = nullptr;
    while (*szName) {
        if (*szMask == '*') {
            pStar = szMask++;
            pAfterStar = szName;
        } else if (*szMask == '?' || (*szMask && FoldAscii(*szMask) == FoldAscii(*szName))) {
            ++szMask;
            ++szName;
        } else if (pStar) {
            // Let the last star take one more character and retry. With "*ab" on "aab", 'b' fails
            // against the second 'a'; the mask returns to "ab", the name to its second character,
            // and both then match to the end.
            szMask = pStar + 1;
            szName = ++pAfterStar;
        } else {
            return false;
        }
    }
    // The name is used up; stars left over match an empty run.
    while (*szMask == '*') {
        ++szMask;
    }
    return *szMask == '\0';
}

// Orders by folded letters, then length, then raw bytes. The last step gives "Readme" and "README"
// a fixed order although they fold alike.
bool LessCaseInsensitive(const FoundEntry& a, const FoundEntry& b)
{
    const size_t nCommon = std::min(a.strName.size(), b.strName.size());
    for (size_t i = 0; i < nCommon; ++i) {
        const char ca = FoldAscii(a.strName[i]);
        const char cb = FoldAscii(b.strName[i]);
        if (ca != cb) {
            // Compared unsigned, so bytes above 0x7F sort after ASCII even where char is signed.
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        }
    }
    if (a.strName.size() != b.strName.size()) {
        return a.strName.size() < b.strName.size();
    }
    return a.strName < b.strName;
}

// Follows symbolic links. When stat fails, as for a dangling link, the entry keeps its defaults
// and is still listed, with size and time 0.
void Describe(const std::string& strFolder, FoundEntry* pEntry)
{
    struct stat info;
    if (stat((strFolder + "/" + pEntry->strName).c_str(), &info) != 0) {
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        pEntry->dwAttributes = FILE_ATTRIBUTE_DIRECTORY;
    }
    pEntry->nSize = static_cast<uint64_t>(info.st_size);
    const uint64_t kSecondsFrom1601To1970 = 11644473600ULL;
    // Shifted to 1601 before scaling to 100 ns steps: an st_mtime of 0 becomes 116444736000000000.
    pEntry->nWriteTime = (static_cast<uint64_t>(info.st_mtime) + kSecondsFrom1601To1970) * 10000000ULL;
}

// Relies on FindFirstFileA having skipped names of MAX_PATH bytes or more, so that the name and
// its terminator fit in cFileName.
void Fill(const FoundEntry& entry, WIN32_FIND_DATAA* pData)
{
    std::memset(pData, 0, sizeof(*pData));
    pData->dwFileAttributes = entry.dwAttributes;
    pData->ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(entry.nWriteTime);
    pData->ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(entry.nWriteTime >> 32);
    pData->ftCreationTime = pData->ftLastWriteTime;
    pData->ftLastAccessTime = pData->ftLastWriteTime;
    pData->nFileSizeHigh = static_cast<DWORD>(entry.nSize >> 32);
    pData->nFileSizeLow = static_cast<DWORD>(entry.nSize);
    std::memcpy(pData->cFileName, entry.strName.c_str(), entry.strName.size() + 1);
}

} // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, WIN32_FIND_DATAA* lpFindFileData)
{
    if (!lpFileName || !lpFindFileData) {
        return INVALID_HANDLE_VALUE;
    }
    std::string strPattern(lpFileName);
    std::replace(strPattern.begin(), strPattern.end(), '\\', '/');
    // "data\*.txt" splits into folder "data" and mask "*.txt"; without a slash the current
    // directory is searched.
    const size_t nSlash = strPattern.rfind('/');
    std::string strFolder = nSlash == std::string::npos ? "." : strPattern.substr(0, nSlash);
    if (strFolder.empty()) {
        strFolder = "/";
    }
    std::string strMask = nSlash == std::string::npos ? strPattern : strPattern.substr(nSlash + 1);
    if (strMask == "*.*") {
        strMask = "*";   // Windows reads "*.*" as every name, with or without a dot
    }

    DIR* pDir = opendir(strFolder.c_str());
    if (!pDir) {
        return INVALID_HANDLE_VALUE;
    }
    FindState* pState = new (std::nothrow) FindState;
    if (!pState) {
        closedir(pDir);
        return INVALID_HANDLE_VALUE;
    }
    while (const dirent* pEntry = readdir(pDir)) {
        if (std::strlen(pEntry->d_name) >= MAX_PATH || !MatchesWildcard(strMask.c_str(), pEntry->d_name)) {
            continue;
        }
        FoundEntry entry;
        entry.strName = pEntry->d_name;
        Describe(strFolder, &entry);
        pState->entries.push_back(std::move(entry));
    }
    closedir(pDir);

    // No match is reported like a missing folder, and leaves the caller no handle to close.
    if (pState->entries.empty()) {
        delete pState;
        return INVALID_HANDLE_VALUE;
    }
    // readdir gives no particular order; sorting makes the results repeatable.
    std::sort(pState->entries.begin(), pState->entries.end(), LessCaseInsensitive);
    Fill(pState->entries[0], lpFindFileData);
    pState->nNext = 1;
    return static_cast<HANDLE>(pState);
}

BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData)
{
    if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE || !lpFindFileData) {
        return FALSE;
    }
    FindState* pState = static_cast<FindState*>(hFindFile);
    // At the end the caller's data is left untouched.
    if (pState->nNext >= pState->entries.size()) {
        return FALSE;
    }
    Fill(pState->entries[pState->nNext++], lpFindFileData);
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    delete static_cast<FindState*>(hFindFile);
    return TRUE;
}
