// InputRar.h: CInputRar, a read stream over one member of a RAR data archive.
//
// The member is unpacked whole by ExtractRarMember at Open and then served from memory like
// every archive member stream. Nothing is logged: OpenInput's callers report failures.
#pragma once

#include <string>

#include "io/InputArchiveMember.h"

class CInputRar : public CInputArchiveMember {
public:
    CInputRar() = default;

    // memberName is the data file's path as the production names it (backslashes, any case).
    bool Open(const std::string& archivePath, const std::string& memberName);
};

// The data archive's password: process-wide and empty for the whole run (no option sets it).
// CInputRar passes it to the extractor (null while empty); the plugin manager copies it into
// every plugin's initialisation record.
std::string& DataArchivePassword();
