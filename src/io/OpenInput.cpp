// OpenInput.cpp: loose files or archive members, the archive kind by its first four bytes.
#include "io/OpenInput.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "io/InputFile.h"
#include "io/InputZip.h"
#include "io/rar/InputRar.h"
#include "platform/win32/Paths.h"

namespace {

enum class EArchiveKind { None, Zip, Rar };

// The kind from the signature; the archive file is opened for this and closed again, since
// OpenInput keeps nothing about the archive between calls (the RAR extractor keeps a solid
// archive's state itself, checked against the file at every call).
EArchiveKind ArchiveKindOf(const std::string& archiveName)
{
    FILE* file = OpenFileForReading(archiveName, false);
    if (file == nullptr) {
        return EArchiveKind::None;
    }
    char signature[4] = {};
    const size_t got = std::fread(signature, 1, sizeof(signature), file);
    std::fclose(file);
    if (got < sizeof(signature)) {
        return EArchiveKind::None;
    }
    if (signature[0] == 'P' && signature[1] == 'K') {
        return EArchiveKind::Zip;
    }
    if (std::memcmp(signature, "Rar!", 4) == 0) {
        return EArchiveKind::Rar;
    }
    return EArchiveKind::None;
}

template <class TStream, class... TArgs>
CInput* OpenStream(TArgs&&... args)
{
    std::unique_ptr<TStream> stream(new (std::nothrow) TStream);
    if (stream == nullptr || !stream->Open(std::forward<TArgs>(args)...)) {
        return nullptr;
    }
    return stream.release();
}

} // namespace

CInput* OpenInput(const std::string& name, bool bTextMode, const std::string& archiveName)
{
    if (archiveName.empty()) {
        return OpenStream<CInputFile>(name, bTextMode);
    }
    switch (ArchiveKindOf(archiveName)) {
    case EArchiveKind::Zip: {
        std::string member = name;
        std::replace(member.begin(), member.end(), '\\', '/');
        return OpenStream<CInputZip>(archiveName, member);
    }
    case EArchiveKind::Rar:
        return OpenStream<CInputRar>(archiveName, name);
    default:
        return nullptr;
    }
}

bool FileExists(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    FILE* file = OpenFileForReading(path, false);
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

std::string GetExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return std::string();
    }
    return name.substr(dot + 1);
}
