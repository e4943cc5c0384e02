// TinySoundfont.h: the smallest General MIDI soundfont that plays: one preset (bank 0,
// program 0) of one instrument over a short looped sine. Loading it takes microseconds where
// a full set takes a large part of a second, so a MIDI fuzz target spends its time on the file.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace soundfuzz {

class CSoundfontWriter {
public:
    std::string Build()
    {
        std::string info = Chunk("ifil", Word(2) + Word(1)) + Chunk("isng", Text("EMU8000", 8)) +
                           Chunk("INAM", Text("tiny", 8));
        std::string samples;
        for (int i = 0; i < kSamples; ++i)
            samples += Word(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * kTwoPi / 16))));
        // The format asks for 46 zero points after each sample.
        samples += std::string(46 * 2, '\0');
        const std::string pdta =
            Chunk("phdr", Preset("tiny", 0, 0) + Preset("EOP", 0, 1)) + Chunk("pbag", Bag(0, 0) + Bag(1, 0)) +
            Chunk("pmod", std::string(10, '\0')) + Chunk("pgen", Gen(41, 0) + Gen(0, 0)) +
            Chunk("inst", Text("tiny", 20) + Word(0) + Text("EOI", 20) + Word(1)) +
            Chunk("ibag", Bag(0, 0) + Bag(2, 0)) + Chunk("imod", std::string(10, '\0')) +
            // Sustain the loop (sampleModes 1), then the sample itself.
            Chunk("igen", Gen(54, 1) + Gen(53, 0) + Gen(0, 0)) +
            Chunk("shdr", Sample("sine", 0, kSamples, 0, kSamples, 1) + Sample("EOS", 0, 0, 0, 0, 0));
        return Chunk("RIFF", "sfbk" + List("INFO", info) + List("sdta", Chunk("smpl", samples)) + List("pdta", pdta));
    }

private:
    static constexpr int kSamples = 64;
    static constexpr double kTwoPi = 6.283185307179586;

    static std::string Word(uint16_t n) { return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)}; }
    static std::string Dword(uint32_t n) { return Word(static_cast<uint16_t>(n & 0xFFFF)) + Word(static_cast<uint16_t>(n >> 16)); }
    static std::string Text(const char* sz, size_t nSize)
    {
        std::string s(sz);
        s.resize(nSize, '\0');
        return s;
    }
    static std::string Chunk(const char* szId, const std::string& body) { return szId + Dword(static_cast<uint32_t>(body.size())) + body; }
    static std::string List(const char* szType, const std::string& body) { return Chunk("LIST", szType + body); }
    static std::string Bag(uint16_t nGen, uint16_t nMod) { return Word(nGen) + Word(nMod); }
    static std::string Gen(uint16_t nOperator, uint16_t nAmount) { return Word(nOperator) + Word(nAmount); }
    static std::string Preset(const char* szName, uint16_t nPreset, uint16_t nBag)
    {
        return Text(szName, 20) + Word(nPreset) + Word(0) + Word(nBag) + Dword(0) + Dword(0) + Dword(0);
    }
    static std::string Sample(const char* szName, uint32_t nStart, uint32_t nEnd, uint32_t nLoopStart, uint32_t nLoopEnd,
                              uint16_t nType)
    {
        return Text(szName, 20) + Dword(nStart) + Dword(nEnd) + Dword(nLoopStart) + Dword(nLoopEnd) +
               Dword(nType ? 44100 : 0) + std::string(1, '\x3C') + std::string(1, '\0') + Word(0) + Word(nType);
    }
};

} // namespace soundfuzz
