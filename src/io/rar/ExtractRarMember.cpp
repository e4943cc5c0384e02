// ExtractRarMember.cpp: the extractor's entry: the archive opened, the member found, unpacked
// once or through the solid state kept from the call before.
#include "io/rar/ExtractRarMember.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "io/rar/RarArchive.h"
#include "io/rar/RarChainState.h"
#include "io/rar/RarDirectory.h"
#include "io/rar/RarPassword.h"

namespace {

// The last solid archive members were asked of, as long as its file stays the same.
struct KeptArchive {
    std::string path;
    RarFileIdentity identity;
    CRarDirectory directory;
    std::unique_ptr<CRarChainState> chains; // after directory: it refers to it
};

std::mutex& ExtractionLock()
{
    static std::mutex lock;
    return lock;
}

std::unique_ptr<KeptArchive>& Kept()
{
    static std::unique_ptr<KeptArchive> kept;
    return kept;
}

// Whether a compressed member of the chain up to index is encrypted: what it unpacks to
// depends on the password, which nothing may keep past the call.
bool ChainIsEncrypted(const CRarDirectory& directory, int index)
{
    const auto& entries = directory.Entries();
    for (int i = entries[size_t(index)].chainStart; i <= index; ++i) {
        const RarFileHeader& header = entries[size_t(i)].header;
        if (!header.IsDirectory() && !header.IsStored() && header.IsEncrypted())
            return true;
    }
    return false;
}

// The member found and unpacked by a state of its own, released when the call ends.
RarMemberBytes ExtractOnce(CRarArchive& archive, const std::string& key, const CRarPasswordCopy& password)
{
    CRarDirectory directory;
    directory.Read(archive, &key);
    int index = directory.Find(key);
    if (index < 0)
        return {};
    CRarChainState once(directory, false);
    return once.Extract(archive, index, password);
}

// A solid archive's member through the kept state, which is let go once nothing in it can
// serve a later request, after damage, or when another archive (or a changed file) is asked.
RarMemberBytes ExtractFromSolid(CRarArchive& archive, const std::string& path, const std::string& key,
                                const CRarPasswordCopy& password)
{
    std::unique_ptr<KeptArchive>& kept = Kept();
    if (kept && (kept->path != path || !(kept->identity == archive.Identity())))
        kept.reset();
    if (!kept) {
        if (!archive.Identity().IsKnown())
            return ExtractOnce(archive, key, password);
        kept.reset(new (std::nothrow) KeptArchive{path, archive.Identity(), {}, nullptr});
        if (!kept)
            return {};
        kept->directory.Read(archive, nullptr);
    }
    int index = kept->directory.Find(key);
    if (index < 0)
        return {};
    if (ChainIsEncrypted(kept->directory, index))
        return ExtractOnce(archive, key, password);
    if (!kept->chains) {
        kept->chains.reset(new (std::nothrow) CRarChainState(kept->directory, true));
        if (!kept->chains)
            return {};
    }
    RarMemberBytes member = kept->chains->Extract(archive, index, password);
    if (!kept->chains->IsSound() || !kept->chains->HasWorkToKeep())
        kept.reset();
    return member;
}

} // namespace

int ExtractRarMember(char** outBuffer, int* outSize, const char* memberName, const char* archivePath, const char* password)
{
    if (!outBuffer || !outSize)
        return 0;
    *outBuffer = nullptr;
    *outSize = 0;
    CRarPasswordCopy passwordCopy(password);
    if (!memberName || !archivePath)
        return 0;

    std::lock_guard<std::mutex> hold(ExtractionLock());
    CRarArchive archive;
    if (!archive.Open(archivePath))
        return 0;
    const std::string key = CRarDirectory::MatchKey(memberName, std::strlen(memberName));
    RarMemberBytes member = archive.IsSolid() ? ExtractFromSolid(archive, archivePath, key, passwordCopy)
                                              : ExtractOnce(archive, key, passwordCopy);
    if (!member.block)
        return 0;
    *outSize = member.size;
    *outBuffer = member.block.release();
    return 1;
}
