// InputZip.cpp: CInputZip::Open, one ZIP member read whole: minizip walks the archive and
// reads it, or, where the central directory's sizes can be trusted, libdeflate inflates the
// member's raw bytes in one call.
#include "io/InputZip.h"

#include <libdeflate.h>
#include <unzip.h>

#include <climits>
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

bool SizesAreTrustworthy(const unz_file_info& info)
{
    return info.compression_method == kMethodDeflate && (info.flag & (kFlagEncrypted | kFlagDataDescriptor)) == 0 &&
           info.compressed_size > 0 && info.compressed_size <= static_cast<uLong>(INT_MAX);
}

// Inflates the member opened by the caller into pOut, which holds exactly its declared
// size, and checks the CRC. The current file is reopened raw: minizip then hands over the
// deflate stream untouched. Any failure leaves nothing decided: the caller reads the member
// again the minizip way, which gives the same bytes and the failure's own log line.
bool InflateWhole(unzFile archive, const unz_file_info& info, char* pOut)
{
    unzCloseCurrentFile(archive);
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK)
        return false;
    const auto compressedSize = static_cast<int>(info.compressed_size);
    std::unique_ptr<char[]> compressed(new (std::nothrow) char[info.compressed_size]);
    bool inflated = compressed != nullptr &&
                    unzReadCurrentFile(archive, compressed.get(), static_cast<unsigned>(compressedSize)) ==
                        compressedSize;
    if (inflated) {
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        size_t produced = 0;
        inflated = decompressor != nullptr &&
                   libdeflate_deflate_decompress(decompressor, compressed.get(), info.compressed_size, pOut,
                                                 info.uncompressed_size, &produced) == LIBDEFLATE_SUCCESS &&
                   produced == info.uncompressed_size &&
                   libdeflate_crc32(0, pOut, info.uncompressed_size) == info.crc;
        libdeflate_free_decompressor(decompressor);
    }
    unzCloseCurrentFile(archive);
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

    // The declared size comes from the archive: a size the stream cannot address, or a block
    // that cannot be had, is the out-of-memory case, never an exception.
    char* buffer = info.uncompressed_size <= static_cast<uLong>(INT_MAX)
                       ? new (std::nothrow) char[info.uncompressed_size]
                       : nullptr;
    if (buffer == nullptr) {
        log.Write("\nERROR - Out of memory reading file %s inside zip %s", member, archiveName);
        unzCloseCurrentFile(archive);
        unzClose(archive);
        return false;
    }
    const auto size = static_cast<int>(info.uncompressed_size);
    if (SizesAreTrustworthy(info)) {
        if (InflateWhole(archive, info, buffer)) {
            unzClose(archive);
            Attach(buffer, size);
            return true;
        }
        if (unzOpenCurrentFile(archive) != UNZ_OK) {
            log.Write("\nERROR - Couldn't open file %s inside zip %s", member, archiveName);
            unzClose(archive);
            delete[] buffer;
            return false;
        }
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
