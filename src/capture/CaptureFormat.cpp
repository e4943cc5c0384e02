// CaptureFormat.cpp: the table of capture formats.
#include "capture/CaptureFormat.h"

#include <algorithm>
#include <cctype>

namespace {

// x264's quality (the player's setting) and speed preset (CaptureEncoder.cpp) are the
// encoder's business; the table only names what goes where.
const CaptureFormat kMp4 = {"MP4 (H.264 + AAC)", "mp4", "libx264", "yuv420p", nullptr, "aac", "fltp", false};
const CaptureFormat kMkv = {"Matroska (FFV1 + FLAC)", "matroska", "ffv1", "bgr0", nullptr, "flac", "s16", true};
// The only entry with an audio muxer of its own, which is also how VideoFileOf and AudioFileOf
// tell a folder from a single file.
const CaptureFormat kFrames = {"PNG frames + WAV", "image2", "png", "rgb24", "wav", "pcm_s16le", "s16", true};

struct NamedFormat {
    const char* szExtension;
    const CaptureFormat* pFormat;
};

// Extensions stand in lower case because EndsWithNoCase lowers only the path's characters.
const NamedFormat kFormats[] = {{".mp4", &kMp4}, {".mkv", &kMkv}};

bool EndsWithNoCase(const std::string& text, const std::string& end)
{
    // The size test must come first: with a path shorter than the extension, the subtraction would
    // step before the string's start. "Demo.MP4" matches ".mp4" by its last four characters.
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char e, char t) { return std::tolower(static_cast<unsigned char>(t)) == e; });
}

} // namespace

const CaptureFormat* FindCaptureFormat(const std::string& strPath, std::string* pError)
{
    // back() on an empty string is undefined, so emptiness is tested first; an empty path ends at
    // the error below.
    if (!strPath.empty() && strPath.back() == '/') {
        return &kFrames;
    }
    for (const NamedFormat& named : kFormats) {
        if (EndsWithNoCase(strPath, named.szExtension)) {
            return named.pFormat;
        }
    }
    *pError = "cannot tell what to write from the name \"" + strPath +
              "\": give a .mp4 file (H.264 + AAC), a .mkv file (FFV1 + FLAC, lossless) or a folder "
              "ending in / (PNG frames + WAV)";
    return nullptr;
}

std::string VideoFileOf(const CaptureFormat& format, const std::string& strPath)
{
    // Plain joining works because a folder path ends in '/': "out/" becomes "out/%06d.png".
    return format.szAudioMuxer != nullptr ? strPath + "%06d.png" : strPath;
}

std::string AudioFileOf(const CaptureFormat& format, const std::string& strPath)
{
    return format.szAudioMuxer != nullptr ? strPath + "sound.wav" : strPath;
}
