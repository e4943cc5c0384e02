// DemoTestSupport.h: a scratch folder for the demo's tests (their log is read back through
// log/LogCapture.h).
#pragma once

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestSystem.h"
#include "log/LogCapture.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class CScratchFolder {
public:
    CScratchFolder()
    {
        m_path = MakeTemporaryFolder("orb_demo_");
    }
    ~CScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    std::string Path(const std::string& strName) const { return m_path + "/" + strName; }
    std::string Write(const std::string& strName, const std::string& strContent) const
    {
        const std::string strPath = Path(strName);
        std::ofstream(strPath, std::ios::binary) << strContent;
        return strPath;
    }

private:
    std::string m_path;
};

// A short 16-bit mono PCM WAV file: a quiet 440 Hz tone of the given length.
inline std::string MakeWav(double dSeconds)
{
    const uint32_t uRate = 44100;
    const uint32_t uSamples = static_cast<uint32_t>(dSeconds * uRate);
    const uint32_t uDataBytes = uSamples * 2;
    std::string wav;
    const auto put32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto put16 = [&wav](uint16_t v) {
        wav.push_back(static_cast<char>(v & 0xFF));
        wav.push_back(static_cast<char>(v >> 8));
    };
    wav += "RIFF";
    put32(36 + uDataBytes);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(uRate);
    put32(uRate * 2);
    put16(2);
    put16(16);
    wav += "data";
    put32(uDataBytes);
    for (uint32_t i = 0; i < uSamples; ++i) {
        const double dPhase = 2.0 * 3.141592653589793 * 440.0 * i / uRate;
        put16(static_cast<uint16_t>(static_cast<int16_t>(2000.0 * std::sin(dPhase))));
    }
    return wav;
}

// A readable test name from a case's "what" text.
template <class Info>
std::string CaseName(const Info& info)
{
    std::string name = info.param.what;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}
