// CaptureDecoding.h: a captured file (or frame folder) read back through FFmpeg's libraries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedCapture {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    double videoSeconds = 0.0; // the streams' durations as the container tells them
    double audioSeconds = 0.0;
    int sampleRate = 0;
    std::vector<std::vector<uint8_t>> frames; // RGB24 pictures, top row first
    std::vector<float> left;                  // the left channel, -1 to 1
};

// Every picture and sample of the file's first video and first audio stream.
DecodedCapture DecodeCapture(const std::string& strVideoFile, const std::string& strAudioFile);

// The magnitude of one frequency in the samples [nFirst, nFirst + nCount) (Goertzel).
double ToneLevel(const std::vector<float>& samples, size_t nFirst, size_t nCount, double dHz, int nRate);
