/*
 * Writes 16-bit PCM WAV files block by block and reads them back whole. Open starts path + ".part"
 * with a header for zero frames, Write appends samples and counts frames, and Close rewrites the
 * header from that count before renaming the file. A failed write sticks in failed_, so later
 * writes are refused and Close deletes the partial file. ReadWav is independent of the writer and
 * walks the chunks until it has filled a WavData.
 */
#include "host/desktop/WavWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace host::desktop {

namespace {

// Least significant byte first, whatever the machine's own order: 44100 (0xAC44) becomes 44 AC 00
// 00.
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t Get32(const std::uint8_t* p) {
    // The top byte is widened to unsigned first, because as a promoted int a value of 0x80 or more
    // would be shifted into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void Header(std::uint8_t* h, int rate, int channels, std::uint64_t frames) {
    const std::uint64_t bytes64 = frames * static_cast<std::uint64_t>(channels) * 2;
    // Capped so that 36 + bytes in the RIFF size field still fits in 32 bits instead of wrapping
    // to a small number.
    const auto bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes64, 0xFFFFFFFFu - 36));
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, static_cast<std::uint16_t>(channels));
    Put32(h + 24, static_cast<std::uint32_t>(rate));
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
    Put32(h + 28, static_cast<std::uint32_t>(rate * channels * 2));
    Put16(h + 32, static_cast<std::uint16_t>(channels * 2));
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, bytes);
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int sampleRate, int channels, std::string* error) {
    // A file still open is finished under its old path_ before the fields below are overwritten.
    Close();
    path_ = path;
    channels_ = channels;
    frames_ = 0;
    failed_ = false;
    file_ = std::fopen((path + ".part").c_str(), "wb");
    if (!file_) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::uint8_t h[44];
    Header(h, sampleRate, channels, 0);
    // After a short write file_ stays open with failed_ set, and the next Close removes the
    // partial file.
    failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
    sampleRate_ = sampleRate;
    return !failed_;
}

bool WavWriter::Write(const std::int16_t* samples, std::size_t frames) {
    if (!file_ || failed_) return false;
    const std::size_t n = frames * static_cast<std::size_t>(channels_);
    std::vector<std::uint8_t> bytes(n * 2);
    // The cast keeps the two's complement bits, so -1 is stored as FF FF.
    for (std::size_t i = 0; i < n; ++i) Put16(bytes.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
    failed_ = std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
    // Only blocks written whole are counted, as Close derives the header sizes from frames_.
    if (!failed_) frames_ += frames;
    return !failed_;
}

bool WavWriter::Close(std::string* error) {
    if (!file_) return true;
    std::uint8_t h[44];
    Header(h, sampleRate_, channels_, frames_);
    // The new header has the same 44 bytes as the placeholder, so it replaces it without touching
    // the samples.
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    // fclose stands first in the condition so that it runs even after a failure; it also flushes,
    // and an error there counts.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    const std::string part = path_ + ".part";
    std::error_code ec;
    // The rename waits for a successful close, so a failed recording leaves whatever already stood
    // at path_ alone.
    if (ok) std::filesystem::rename(part, path_, ec);
    if (!ok || ec) {
        std::filesystem::remove(part, ec);
        if (error) *error = "cannot write " + path_;
        return false;
    }
    return true;
}

bool ReadWav(const std::string& path, WavData& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read");
    const std::vector<std::uint8_t> b(std::istreambuf_iterator<char>(in), {});
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");
    bool haveFormat = false;
    for (std::size_t p = 12; p + 8 <= b.size();) {
        const std::uint32_t size = Get32(b.data() + p + 4);
        const std::size_t body = p + 8;
        // The loop condition ensures body <= b.size(), so this subtraction can't wrap, whereas
        // body + size might on a 32-bit size_t.
        if (size > b.size() - body) return fail("truncated chunk");
        // The 16 bytes cover the furthest field read below, the two bytes at body + 14.
        if (std::memcmp(b.data() + p, "fmt ", 4) == 0 && size >= 16) {
            if (Get16(b.data() + body) != 1 || Get16(b.data() + body + 14) != 16) return fail("not 16-bit PCM");
            out.channels = Get16(b.data() + body + 2);
            out.sampleRate = static_cast<int>(Get32(b.data() + body + 4));
            haveFormat = out.channels > 0;
        } else if (std::memcmp(b.data() + p, "data", 4) == 0) {
            if (!haveFormat) return fail("data before format");
            // An odd last byte is dropped: 5 bytes of data give 2 samples.
            out.samples.resize(size / 2);
            for (std::size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = static_cast<std::int16_t>(Get16(b.data() + body + 2 * i));
            return true;
        }
        // Chunks are padded to even length, so one of 5 bytes is followed by the next header 6
        // bytes on.
        p = body + size + (size & 1);
    }
    return fail("no data chunk");
}

}  // namespace host::desktop
