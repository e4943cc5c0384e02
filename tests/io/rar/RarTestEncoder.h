// RarTestEncoder.h: a small RAR 2.0 compressor (unpack version 20, method 3) for the archives
// the tests and benchmarks write: solid chains of many members, encrypted chains.
//
// One fixed set of code lengths, sent once at the start of the chain (literals 9 bits, match
// lengths 5-6, distances 5-6), and greedy LZ77 matches found through a hash chain over all the
// chain's bytes, so later members refer back into earlier ones through the shared window.
// It aims at valid streams of realistic shape, not at small ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "io/rar/RarCrypt.h"
#include "io/rar/RarTestArchive.h"

namespace RarTest {

class BitWriter {
public:
    // The n low bits of value, most significant first.
    void Put(uint32_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            m_acc = (m_acc << 1) | ((value >> i) & 1);
            if (++m_nBits == 8) {
                m_out.push_back(uint8_t(m_acc));
                m_acc = 0;
                m_nBits = 0;
            }
        }
    }
    // Pads the last byte with zero bits and hands the bytes over.
    Bytes Finish()
    {
        if (m_nBits > 0)
            Put(0, 8 - m_nBits);
        Bytes out;
        out.swap(m_out);
        return out;
    }

private:
    Bytes m_out;
    uint32_t m_acc = 0;
    int m_nBits = 0;
};

class Rar20Encoder {
public:
    // Compresses the members as one solid chain: one packed stream per member.
    std::vector<Bytes> EncodeChain(const std::vector<Bytes>& members)
    {
        for (const Bytes& m : members)
            m_all.insert(m_all.end(), m.begin(), m.end());
        m_head.assign(HashSize, -1);
        m_prev.assign(m_all.size(), -1);
        std::vector<Bytes> packed;
        size_t start = 0;
        for (const Bytes& m : members) {
            BitWriter bits;
            if (start == 0)
                PutTables(bits);
            EncodeRange(bits, start, start + m.size());
            packed.push_back(bits.Finish());
            start += m.size();
        }
        return packed;
    }

private:
    static constexpr uint32_t LiteralCodes = 298, DistanceCodes = 48, RepeatCodes = 28;
    static constexpr size_t HashSize = 1 << 16;
    static constexpr int ChainDepth = 16;
    static constexpr size_t MaxMatch = 255;
    static constexpr size_t MaxDistance = 0xFFF00;

    struct Code {
        uint32_t bits = 0;
        int length = 0;
    };

    static constexpr uint8_t kLengthBase[28] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
    static constexpr uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
    static constexpr uint8_t kDistanceBits[48] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10,
                                                  11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};

    static uint32_t DistanceBase(uint32_t code)
    {
        uint32_t base = 0;
        for (uint32_t c = 0; c < code; ++c)
            base += 1u << kDistanceBits[c];
        return base;
    }

    // Canonical codes: by length, then by symbol, as the decoder assigns them.
    static std::vector<Code> Canonical(const std::vector<uint8_t>& lengths)
    {
        std::vector<Code> codes(lengths.size());
        uint32_t next = 0;
        for (int length = 1; length <= 15; ++length) {
            for (size_t s = 0; s < lengths.size(); ++s)
                if (lengths[s] == length)
                    codes[s] = {next++, length};
            next <<= 1;
        }
        return codes;
    }

    static std::vector<uint8_t> Lengths()
    {
        std::vector<uint8_t> l(LiteralCodes + DistanceCodes + RepeatCodes, 0);
        for (uint32_t s = 0; s < 256; ++s)
            l[s] = 9;
        for (uint32_t s = 270; s < 274; ++s)
            l[s] = 5;
        for (uint32_t s = 274; s < LiteralCodes; ++s)
            l[s] = 6;
        for (uint32_t s = 0; s < DistanceCodes; ++s)
            l[LiteralCodes + s] = s < 16 ? 5 : 6;
        return l;
    }

    void PutTables(BitWriter& bits)
    {
        bits.Put(0, 2); // no audio block, absolute lengths
        for (int s = 0; s < 19; ++s)
            bits.Put(s < 16 ? 4 : 0, 4); // level codes 0-15 of 4 bits: a length's code is itself
        std::vector<uint8_t> lengths = Lengths();
        for (uint8_t l : lengths)
            bits.Put(l, 4);
        std::vector<uint8_t> literal(lengths.begin(), lengths.begin() + LiteralCodes);
        std::vector<uint8_t> distance(lengths.begin() + LiteralCodes, lengths.begin() + LiteralCodes + DistanceCodes);
        m_literal = Canonical(literal);
        m_distance = Canonical(distance);
    }

    uint32_t Hash(size_t p) const { return (uint32_t(m_all[p]) << 10 ^ uint32_t(m_all[p + 1]) << 5 ^ m_all[p + 2]) & (HashSize - 1); }

    void Insert(size_t p)
    {
        if (p + 3 > m_all.size())
            return;
        uint32_t h = Hash(p);
        m_prev[p] = m_head[h];
        m_head[h] = int64_t(p);
    }

    // Extra length the decoder adds for far matches.
    static size_t FarBonus(size_t distance) { return (distance >= 0x2000) + (distance >= 0x40000); }

    void EncodeRange(BitWriter& bits, size_t start, size_t end)
    {
        for (size_t p = start; p < end;) {
            size_t bestLength = 0, bestDistance = 0;
            if (p + 3 <= end) {
                int64_t q = m_head[Hash(p)];
                for (int depth = 0; q >= 0 && depth < ChainDepth; ++depth, q = m_prev[size_t(q)]) {
                    size_t distance = p - size_t(q);
                    if (distance > MaxDistance)
                        break;
                    size_t limit = std::min(MaxMatch, end - p);
                    size_t length = 0;
                    while (length < limit && m_all[size_t(q) + length] == m_all[p + length])
                        ++length;
                    if (length >= 3 + FarBonus(distance) && length > bestLength) {
                        bestLength = length;
                        bestDistance = distance;
                    }
                }
            }
            if (bestLength == 0) {
                PutCode(bits, m_literal[m_all[p]]);
                Insert(p++);
                continue;
            }
            PutMatch(bits, bestLength - FarBonus(bestDistance), bestDistance);
            for (size_t i = 0; i < bestLength; ++i)
                Insert(p++);
        }
    }

    static void PutCode(BitWriter& bits, const Code& code) { bits.Put(code.bits, code.length); }

    void PutMatch(BitWriter& bits, size_t sentLength, size_t distance)
    {
        uint32_t lc = 27;
        while (kLengthBase[lc] > sentLength - 3)
            --lc;
        PutCode(bits, m_literal[270 + lc]);
        bits.Put(uint32_t(sentLength - 3 - kLengthBase[lc]), kLengthBits[lc]);
        uint32_t dc = 47;
        while (DistanceBase(dc) > distance - 1)
            --dc;
        PutCode(bits, m_distance[dc]);
        bits.Put(uint32_t(distance - 1 - DistanceBase(dc)), kDistanceBits[dc]);
    }

    Bytes m_all;
    std::vector<int64_t> m_head;
    std::vector<int64_t> m_prev;
    std::vector<Code> m_literal;
    std::vector<Code> m_distance;
};

// Members of one solid chain, compressed, ready for Writer(true): the first starts the chain,
// the others carry the solid flag. With a password their packed data is encrypted with the
// 2.0 cipher (padded to whole blocks) and flagged.
inline std::vector<Member> SolidChain(const std::vector<std::string>& names, const std::vector<Bytes>& contents,
                                      const char* password = nullptr)
{
    std::vector<Bytes> packed = Rar20Encoder().EncodeChain(contents);
    std::vector<Member> members;
    for (size_t i = 0; i < names.size(); ++i) {
        Member m{names[i], packed[i], 20, uint16_t(i == 0 ? 0 : 0x0010)};
        m.method = '3';
        m.declaredUnpackedSize = uint32_t(contents[i].size());
        m.unpackedCrc = Crc(contents[i]);
        if (password) {
            m.data.resize((m.data.size() + 15) / 16 * 16, 0);
            CRarCrypt crypt;
            crypt.SetKey(20, password, std::char_traits<char>::length(password));
            crypt.Encrypt(m.data.data(), m.data.size());
            m.extraFlags |= 0x0004;
        }
        members.push_back(m);
    }
    return members;
}

// Text-like bytes: words of a small vocabulary, so matches reach back over all distances.
inline Bytes WordText(size_t size, uint32_t seed)
{
    static const char* const kWords[] = {"demo ", "effect ", "layer ", "texture ", "sound ", "time ", "begin ", "end ",
                                         "var ", "command ", "scene ", "camera ", "light ", "shadow ", "frame ", "loop\n"};
    Bytes out;
    uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        const char* word = kWords[(x >> 16) % 16];
        for (const char* c = word; *c && out.size() < size; ++c)
            out.push_back(uint8_t(*c));
        if ((x >> 8) % 7 == 0)
            out.push_back(uint8_t('0' + (x >> 4) % 10)); // some digits break up the repeats
    }
    out.resize(size);
    return out;
}

} // namespace RarTest
