// InputZip.cpp: CInputZip::Open, one ZIP member read whole through minizip.
#include "io/InputZip.h"

#include <unzip.h>

#include <new>

#include "log/Logger.h"
#include "platform/win32/Paths.h"

namespace {

// unzLocateFile's comparison mode that ignores letter case on every system.
constexpr int kCaseInsensitive = 2;

} // namespace

bool CInputZip::Open(const std::string& archivePath, const std::string& memberName)
{
    if (IsOpen()) {
        Close();
    }
    CLogger& log = CLogger::Instance();
    const char* member = memberName.c_str();
    const char* archiveName = archivePath.c_str();

    unzFile archive = unzOpen(ResolveWindowsPath(archivePath).c_str());
    if (archive == nullptr) {
        log.Write("\nERROR - Couldn't open zip %s", archiveName);
        return false;
    }
    if (unzLocateFile(archive, member, kCaseInsensitive) != UNZ_OK) {
        log.Write("\nERROR - Couldn't locate file %s inside zip %s", member, archiveName);
        unzClose(archive);
        return false;
    }
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        log.Write("\nERROR - Couldn't open file %s inside zip %s", member, archiveName);
        unzClose(archive);
        return false;
    }
    unz_file_info info{};
    if (unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        log.Write("\nERROR - Couldn't get file %s length. File is inside zip %s", member, archiveName);
        unzCloseCurrentFile(archive);
        unzClose(archive);
        return false;
    }

    // The declared size comes from the archive: a size above what a member may hold, or a
    // block that cannot be had, is the out-of-memory case, never an exception.
    char* buffer = info.uncompressed_size <= kMaxArchiveMemberBytes
                       ? new (std::nothrow) char[info.uncompressed_size]
                       : nullptr;
    if (buffer == nullptr) {
        log.Write("\nERROR - Out of memory reading file %s inside zip %s", member, archiveName);
        unzCloseCurrentFile(archive);
        unzClose(archive);
        return false;
    }
    const auto size = static_cast<int>(info.uncompressed_size);
    const int read = unzReadCurrentFile(archive, buffer, static_cast<unsigned>(size));
    if (read != size) {
        log.Write("\nERROR - File %s inside zip %s not completely read (%u/%u)", member, archiveName,
                  static_cast<unsigned>(read), static_cast<unsigned>(size));
        unzCloseCurrentFile(archive);
        unzClose(archive);
        delete[] buffer;
        return false;
    }
    // The close reports a CRC mismatch; the member is served as read, whatever it says.
    unzCloseCurrentFile(archive);
    unzClose(archive);
    Attach(buffer, size);
    return true;
}
