// Paths.cpp: Windows paths on a case-sensitive file system, and text-mode reading.
#include "platform/win32/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool Exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool EqualIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const auto ca = static_cast<unsigned char>(*a);
        const auto cb = static_cast<unsigned char>(*b);
        const auto la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
        const auto lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
        if (la != lb) {
            return false;
        }
    }
    return *a == *b;
}

// The entry of directory that equals name without regard to case; the first in name order
// when several do, so the choice does not depend on the directory's internal order.
bool FindEntryIgnoringCase(const std::string& directory, const std::string& name, std::string* pFound)
{
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        if (EqualIgnoringAsciiCase(entry->d_name, name.c_str()) && (!found || *pFound > entry->d_name)) {
            *pFound = entry->d_name;
            found = true;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

std::string ResolveWindowsPath(const std::string& path)
{
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (slashed.empty() || Exists(slashed)) {
        return slashed;
    }

    std::vector<std::string> components;
    for (size_t begin = 0; begin <= slashed.size();) {
        size_t end = slashed.find('/', begin);
        if (end == std::string::npos) {
            end = slashed.size();
        }
        if (end > begin) {
            components.push_back(slashed.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    std::string resolved = slashed[0] == '/' ? "/" : "";
    for (size_t i = 0; i < components.size(); ++i) {
        std::string candidate = resolved + components[i];
        std::string match;
        if (!Exists(candidate)) {
            if (!FindEntryIgnoringCase(resolved, components[i], &match)) {
                return slashed;
            }
            candidate = resolved + match;
        }
        resolved = candidate;
        if (i + 1 < components.size()) {
            resolved += '/';
        }
    }
    return resolved;
}

// Data files are regular files. A folder opens for reading here, but not on Windows; a FIFO
// or a device would block the open, or every read, for ever. So the file is opened without
// blocking, checked, and only then read as usual.
FILE* OpenFileForReading(const std::string& path, bool /*bTextMode*/)
{
    const std::string resolved = ResolveWindowsPath(path);
    if (resolved.empty()) {
        return nullptr;
    }
    const int fd = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

int ReadTextModeChar(FILE* pFile)
{
    const int c = std::fgetc(pFile);
    if (c == '\r') {
        const int next = std::fgetc(pFile);
        if (next == '\n') {
            return next;
        }
        if (next != EOF) {
            std::ungetc(next, pFile);
        }
    }
    return c;
}

size_t ReadTextMode(void* pDestination, size_t size, size_t count, FILE* pFile)
{
    if (size == 0 || count > SIZE_MAX / size) {
        return 0;
    }
    const size_t wanted = size * count;
    auto* out = static_cast<char*>(pDestination);
    size_t produced = 0;
    while (produced < wanted) {
        const size_t got = std::fread(out + produced, 1, wanted - produced, pFile);
        if (got == 0) {
            break;
        }
        // Compact the new bytes in place, run by run between CRs, dropping every CR that an
        // LF follows; a CR at the end of the block decides on the next byte of the stream.
        const size_t end = produced + got;
        size_t i = produced;
        while (i < end) {
            const void* cr = std::memchr(out + i, '\r', end - i);
            const size_t runEnd = cr != nullptr ? static_cast<size_t>(static_cast<const char*>(cr) - out) : end;
            std::memmove(out + produced, out + i, runEnd - i);
            produced += runEnd - i;
            i = runEnd;
            if (i == end) {
                break;
            }
            if (i + 1 < end) {
                if (out[i + 1] != '\n') {
                    out[produced++] = '\r';
                }
            } else {
                const int next = std::fgetc(pFile);
                if (next == '\n') {
                    out[produced++] = '\n';
                } else {
                    if (next != EOF) {
                        std::ungetc(next, pFile);
                    }
                    out[produced++] = '\r';
                }
            }
            ++i;
        }
    }
    return produced / size;
}

BOOL SetCurrentDirectoryA(const char* szPath)
{
    return szPath != nullptr && chdir(szPath) == 0 ? TRUE : FALSE;
}
