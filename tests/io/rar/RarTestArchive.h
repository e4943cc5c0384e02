// RarTestArchive.h: a tiny writer of RAR 2.0 archives, for the cases the real fixtures do not
// show (names, flipped CRCs, odd blocks, huge declared sizes). Members are stored as given;
// RarTestEncoder.h makes compressed ones.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace RarTest {

using Bytes = std::vector<uint8_t>;

inline uint32_t Crc(const void* data, size_t size)
{
    return uint32_t(crc32(0, static_cast<const Bytes::value_type*>(data), uInt(size)));
}
inline uint32_t Crc(const Bytes& b) { return Crc(b.data(), b.size()); }
inline Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Member {
    std::string name;
    Bytes data;
    uint8_t unpackVersion = 20;
    uint16_t extraFlags = 0;
    // Overrides for broken archives; 0 means "the true value".
    uint32_t declaredUnpackedSize = 0;
    uint32_t declaredPackedSize = 0;
    bool flipDataCrc = false;
    bool flipHeaderCrc = false;
    char method = '0';
    // The CRC of the unpacked bytes, for members whose data is packed (default: data's CRC).
    std::optional<uint32_t> unpackedCrc = std::nullopt;
};

class Writer {
public:
    explicit Writer(bool solid = false) : m_bSolid(solid) {}

    Writer& Add(const Member& m)
    {
        m_members.push_back(m);
        return *this;
    }
    // A block of another kind before the next member: comments, sub-blocks and the like.
    Writer& AddOtherBlock(uint8_t type, const Bytes& body, const Bytes& longData = {})
    {
        m_other.push_back({m_members.size(), type, body, longData});
        return *this;
    }

    Bytes Build(bool withEndBlock = true) const
    {
        Bytes out = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
        Bytes archiveHeader = {0, 0, 0, 0, 0, 0};
        AppendBlock(out, 0x73, m_bSolid ? 0x0008 : 0x0000, archiveHeader);
        for (size_t i = 0; i <= m_members.size(); ++i) {
            for (const Other& o : m_other)
                if (o.before == i) {
                    Bytes body = o.body;
                    uint16_t flags = 0;
                    if (!o.longData.empty()) {
                        Put32(body, uint32_t(o.longData.size()), 0);
                        flags = 0x8000;
                    }
                    AppendBlock(out, o.type, flags, body);
                    out.insert(out.end(), o.longData.begin(), o.longData.end());
                }
            if (i < m_members.size())
                AppendMember(out, m_members[i]);
        }
        if (withEndBlock)
            AppendBlock(out, 0x7B, 0x4000, {});
        return out;
    }

private:
    struct Other {
        size_t before;
        uint8_t type;
        Bytes body;
        Bytes longData;
    };

    static void Put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
    static void Put32(Bytes& b, uint32_t v, size_t at)
    {
        Bytes four = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        b.insert(b.begin() + long(at), four.begin(), four.end());
    }
    static void Put32(Bytes& b, uint32_t v) { Put32(b, v, b.size()); }

    // Appends CRC, type, flags, size and body; the CRC covers all after the CRC field.
    static void AppendBlock(Bytes& out, uint8_t type, uint16_t flags, const Bytes& body, bool flipCrc = false)
    {
        Bytes header;
        header.push_back(type);
        Put16(header, flags);
        Put16(header, uint32_t(body.size() + 7));
        header.insert(header.end(), body.begin(), body.end());
        uint32_t crc = Crc(header) ^ (flipCrc ? 0xFFFF : 0);
        Put16(out, crc);
        out.insert(out.end(), header.begin(), header.end());
    }

    static void AppendMember(Bytes& out, const Member& m)
    {
        Bytes body;
        Put32(body, m.declaredPackedSize ? m.declaredPackedSize : uint32_t(m.data.size()));
        Put32(body, m.declaredUnpackedSize ? m.declaredUnpackedSize : uint32_t(m.data.size()));
        body.push_back(2); // host: Windows
        Put32(body, m.unpackedCrc.value_or(Crc(m.data)) ^ (m.flipDataCrc ? 1u : 0u));
        Put32(body, 0x5A2A0000); // a DOS time
        body.push_back(m.unpackVersion);
        body.push_back(uint8_t(m.method));
        Put16(body, uint32_t(m.name.size()));
        Put32(body, 0x20); // archive attribute
        body.insert(body.end(), m.name.begin(), m.name.end());
        AppendBlock(out, 0x74, uint16_t(0x8000 | m.extraFlags), body, m.flipHeaderCrc);
        out.insert(out.end(), m.data.begin(), m.data.end());
    }

    bool m_bSolid;
    std::vector<Member> m_members;
    std::vector<Other> m_other;
};

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace RarTest
