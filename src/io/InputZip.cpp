// InputZip.cpp: CInputZip::Open, one ZIP member read whole: minizip walks the archive and
// reads it, or, where the central directory's sizes can be trusted, libdeflate inflates the
// member's raw bytes in one call.
#include "io/InputZip.h"

#include <libdeflate.h>
#include <unzip.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "log/Logger.h"
#include "platform/win32/Paths.h"

namespace {

// unzLocateFile's comparison mode that ignores letter case on every system.
constexpr int kCaseInsensitive = 2;
constexpr int kMethodDeflate = 8;
// General purpose flags: encrypted, and sizes and CRC in a descriptor after the data (the
// headers then hold zeros or guesses).
constexpr uLong kFlagEncrypted = 1u << 0;
constexpr uLong kFlagDataDescriptor = 1u << 3;

bool ReadAt(const std::string& path, ZPOS64_T nOffset, char* pOut, size_t nSize)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    const bool read = nOffset <= static_cast<ZPOS64_T>(INT64_MAX) && SeekFile(file, static_cast<int64_t>(nOffset), SEEK_SET) == 0 &&
                      std::fread(pOut, 1, nSize, file) == nSize;
    std::fclose(file);
    return read;
}

bool SizesAreTrustworthy(const unz_file_info& info)
{
    return info.compression_method == kMethodDeflate && (info.flag & (kFlagEncrypted | kFlagDataDescriptor)) == 0 &&
           info.compressed_size > 0 && info.compressed_size <= kMaxArchiveMemberBytes;
}

// Inflates the member the caller opened (nothing of it read yet) into pOut, which holds
// exactly its declared size, and checks the CRC. The deflate data is read in one block from
// where minizip found it; minizip's own reads go through a small buffer, one copy more. A
// false result leaves the member unread: the caller reads it the minizip way, which gives
// the same bytes or the failure's own log line.
bool InflateWhole(unzFile archive, const std::string& path, const unz_file_info& info, char* pOut)
{
    std::unique_ptr<char[]> compressed(new (std::nothrow) char[info.compressed_size]);
    if (compressed == nullptr || !ReadAt(path, unzGetCurrentFileZStreamPos64(archive), compressed.get(), info.compressed_size))
        return false;
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    size_t produced = 0;
    const bool inflated = decompressor != nullptr &&
                          libdeflate_deflate_decompress(decompressor, compressed.get(), info.compressed_size, pOut,
                                                        info.uncompressed_size, &produced) == LIBDEFLATE_SUCCESS &&
                          produced == info.uncompressed_size &&
                          libdeflate_crc32(0, pOut, info.uncompressed_size) == info.crc;
    libdeflate_free_decompressor(decompressor);
    return inflated;
}

} // namespace

bool CInputZip::Open(const std::string& archivePath, const std::string& memberName)
{
    if (IsOpen()) {
        Close();
    }
    CLogger& log = CLogger::Instance();
    const char* member = memberName.c_str();
    const char* archiveName = archivePath.c_str();

    const std::string path = ResolveWindowsPath(archivePath);
    unzFile archive = unzOpen(path.c_str());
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
    if (SizesAreTrustworthy(info) && InflateWhole(archive, path, info, buffer)) {
        unzCloseCurrentFile(archive);
        unzClose(archive);
        Attach(buffer, size);
        return true;
    }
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
