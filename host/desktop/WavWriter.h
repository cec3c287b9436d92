#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host::desktop {

// A 16-bit PCM WAV file written in blocks. It is written under a temporary name and appears
// under its own name only when closed, with its sizes filled in.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& path, int sampleRate, int channels, std::string* error = nullptr);
    // Interleaved samples, frames * channels of them.
    bool Write(const std::int16_t* samples, std::size_t frames);
    bool Close(std::string* error = nullptr);
    bool isOpen() const { return file_ != nullptr; }
    std::uint64_t frames() const { return frames_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    int channels_ = 2;
    int sampleRate_ = 44100;
    std::uint64_t frames_ = 0;
    bool failed_ = false;
};

// Samples of a 16-bit PCM WAV file (mono or interleaved), for checks of rendered audio.
struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
};
// false when the file is not a 16-bit PCM WAV.
bool ReadWav(const std::string& path, WavData& out, std::string* error = nullptr);

}  // namespace host::desktop
