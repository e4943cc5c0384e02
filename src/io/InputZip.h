// InputZip.h: CInputZip, a read stream over one member of a ZIP data archive.
//
// The member is inflated whole through minizip at Open, into one buffer of its exact size,
// and then served from memory like every archive member stream. Each failing step writes
// one error line to the log (no message box); the caller decides what to tell the user.
#pragma once

#include <string>

#include "io/InputArchiveMember.h"

class CInputZip : public CInputArchiveMember {
public:
    CInputZip() = default;

    // memberName uses forward slashes (OpenInput converts the production's backslashes);
    // letter case is ignored. The archive path goes through the platform's file layer.
    bool Open(const std::string& archivePath, const std::string& memberName);
};
