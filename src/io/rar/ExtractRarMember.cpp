#include "io/rar/ExtractRarMember.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "io/rar/Crc32.h"
#include "io/rar/Rar15Decoder.h"
#include "io/rar/Rar20Decoder.h"
#include "io/rar/RarArchive.h"
#include "io/rar/RarBitInput.h"
#include "io/rar/RarCrypt.h"
#include "io/rar/RarWindow.h"

namespace {

constexpr int MinUnpackVersion = 13;
constexpr int MaxUnpackVersion = 20;
// The most a packed byte can expand to: a one-bit "repeat the last match" code of about 300
// bytes, eight to a byte. A larger declared size cannot be real and is not allocated.
constexpr uint64_t MaxExpansion = 2400;
constexpr uint64_t ExpansionSlack = 4096;
// RAR itself limits passwords to this many characters.
constexpr size_t MaxPasswordLength = 127;

// The caller's password, copied for the call and wiped whatever the outcome.
class CPasswordCopy {
public:
    explicit CPasswordCopy(const char* szPassword)
    {
        if (!szPassword)
            return;
        m_bPresent = true;
        while (m_nLength < MaxPasswordLength && szPassword[m_nLength] != '\0') {
            m_text[m_nLength] = szPassword[m_nLength];
            ++m_nLength;
        }
    }
    ~CPasswordCopy()
    {
        volatile char* p = m_text;
        for (size_t i = 0; i < sizeof(m_text); ++i)
            p[i] = 0;
        m_nLength = 0;
    }
    CPasswordCopy(const CPasswordCopy&) = delete;
    CPasswordCopy& operator=(const CPasswordCopy&) = delete;

    bool IsPresent() const { return m_bPresent; }
    const char* Text() const { return m_text; }
    size_t Length() const { return m_nLength; }

private:
    char m_text[MaxPasswordLength + 1] = {};
    size_t m_nLength = 0;
    bool m_bPresent = false;
};

// "\" and "/" are one separator and letter case does not count.
std::string MatchKey(const char* szName, size_t nLength)
{
    std::string key(szName, nLength < CRarArchive::MaxNameLength ? nLength : CRarArchive::MaxNameLength);
    for (char& c : key)
        c = (c == '\\' || c == '/') ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

bool ContinuesSolidChain(const CRarArchive& archive, const RarFileHeader& header, bool bFirst)
{
    // 2.0 marks each member that goes on from the previous one; 1.5 only marks the archive.
    if (header.flags & RarFileHeader::Solid)
        return true;
    return archive.IsSolid() && header.unpackVersion < 20 && !bFirst;
}

bool IsPlausibleSize(const RarFileHeader& header)
{
    if (header.unpackedSize > uint32_t(INT_MAX))
        return false;
    if (header.IsStored())
        return header.IsEncrypted() ? header.packedSize >= header.unpackedSize : header.packedSize == header.unpackedSize;
    return header.unpackedSize <= uint64_t(header.packedSize) * MaxExpansion + ExpansionSlack;
}

// Everything one extraction works with; the window is the 1 MiB the call allocates.
class CRarExtraction {
public:
    CRarExtraction(CRarArchive& archive, const CPasswordCopy& password) : m_archive(archive), m_password(password) {}

    bool Allocate() { return m_window.Allocate(); }

    // Unpacks one member into pOutput (null: through the window only, for a solid successor).
    bool Unpack(const RarFileHeader& header, uint8_t* pOutput, bool bContinuesChain)
    {
        if (header.unpackVersion < MinUnpackVersion || header.unpackVersion > MaxUnpackVersion)
            return false;
        if (!IsPlausibleSize(header) || (header.flags & (RarFileHeader::SplitBefore | RarFileHeader::SplitAfter)))
            return false;
        if (header.IsEncrypted()) {
            if (!m_password.IsPresent())
                return false;
            m_crypt.SetKey(header.unpackVersion, m_password.Text(), m_password.Length());
        }
        bool ok = header.IsStored() ? CopyStored(header, pOutput) : Decompress(header, pOutput, bContinuesChain);
        m_crypt.Wipe();
        return ok;
    }

private:
    bool CopyStored(const RarFileHeader& header, uint8_t* pOutput)
    {
        if (!pOutput)
            return true;
        FILE* file = m_archive.File();
        if (std::fseek(file, long(header.dataOffset), SEEK_SET) != 0)
            return false;
        if (!header.IsEncrypted())
            return std::fread(pOutput, 1, header.unpackedSize, file) == header.unpackedSize;
        // Decrypted in whole cipher blocks; the padding after the last byte is dropped.
        uint8_t chunk[4096];
        for (uint32_t done = 0; done < header.unpackedSize;) {
            size_t n = std::min<size_t>(sizeof(chunk), header.packedSize - done);
            n -= n % m_crypt.BlockSize();
            if (n == 0 || std::fread(chunk, 1, n, file) != n)
                return false;
            m_crypt.Decrypt(chunk, n);
            size_t useful = std::min<size_t>(n, header.unpackedSize - done);
            std::memcpy(pOutput + done, chunk, useful);
            done += uint32_t(useful);
        }
        return true;
    }

    bool Decompress(const RarFileHeader& header, uint8_t* pOutput, bool bContinuesChain)
    {
        if (!bContinuesChain) {
            m_window.Reset();
            m_decoder15.Reset();
            m_decoder20.Reset();
        }
        if (!m_input.Begin(m_archive.File(), header.dataOffset, header.packedSize, header.IsEncrypted() ? &m_crypt : nullptr))
            return false;
        m_window.BeginMember(pOutput, header.unpackedSize);
        if (header.unpackVersion >= 20)
            return m_decoder20.Unpack(m_input, m_window, header.unpackedSize);
        return m_decoder15.Unpack(m_input, m_window, header.unpackedSize);
    }

    CRarArchive& m_archive;
    const CPasswordCopy& m_password;
    CRarCrypt m_crypt;
    CRarWindow m_window;
    CRarBitInput m_input;
    CRar15Decoder m_decoder15;
    CRar20Decoder m_decoder20;
};

// The target's position in the walk and where its solid chain begins (both file indexes).
struct TargetPlace {
    int target = -1;
    int chainStart = -1;
};

TargetPlace FindTarget(CRarArchive& archive, const std::string& wantedKey, RarFileHeader& target)
{
    TargetPlace place;
    int lastChainStart = -1;
    RarFileHeader header;
    for (int index = 0; archive.NextFile(header); ++index) {
        if (header.IsDirectory())
            continue;
        bool continues = ContinuesSolidChain(archive, header, index == 0);
        if (MatchKey(header.name.data(), header.name.size()) == wantedKey) {
            place.target = index;
            place.chainStart = (!header.IsStored() && continues && lastChainStart >= 0) ? lastChainStart : index;
            target = header;
            return place;
        }
        // Stored members leave the decoder's state alone.
        if (!header.IsStored() && (!continues || lastChainStart < 0))
            lastChainStart = index;
    }
    return place;
}

} // namespace

int ExtractRarMember(char** outBuffer, int* outSize, const char* memberName, const char* archivePath, const char* password)
{
    if (!outBuffer || !outSize)
        return 0;
    *outBuffer = nullptr;
    *outSize = 0;
    CPasswordCopy passwordCopy(password);
    if (!memberName || !archivePath)
        return 0;

    CRarArchive archive;
    if (!archive.Open(archivePath))
        return 0;
    std::unique_ptr<CRarExtraction> extraction(new (std::nothrow) CRarExtraction(archive, passwordCopy));
    if (!extraction || !extraction->Allocate())
        return 0;

    RarFileHeader target;
    TargetPlace place = FindTarget(archive, MatchKey(memberName, std::strlen(memberName)), target);
    if (place.target < 0 || !IsPlausibleSize(target))
        return 0;

    // Solid predecessors go through the window first, their bytes dropped.
    if (place.chainStart < place.target) {
        archive.Rewind();
        RarFileHeader header;
        for (int index = 0; index < place.target && archive.NextFile(header); ++index) {
            if (index < place.chainStart || header.IsDirectory() || header.IsStored())
                continue;
            if (!extraction->Unpack(header, nullptr, index != place.chainStart))
                return 0;
        }
    }

    std::unique_ptr<char[]> block(new (std::nothrow) char[target.unpackedSize]);
    if (!block)
        return 0;
    auto* bytes = reinterpret_cast<uint8_t*>(block.get());
    if (!extraction->Unpack(target, bytes, place.chainStart != place.target) ||
        RarCrc::Of(bytes, target.unpackedSize) != target.crc)
        return 0;

    *outSize = int(target.unpackedSize);
    *outBuffer = block.release();
    return 1;
}
