#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/keyboard/SmfBuilder.h"

// A format-1 Standard MIDI file of `tracks` tracks with notes, controllers, running status and
// texts, of about `bytes` bytes: each track plays the same grid, so events at one time come from
// every track. The default is about 8 MB and 2 million events.
inline std::vector<std::uint8_t> LargeMidiFile(std::size_t bytes = 8'000'000, int tracks = 16) {
    // A note takes 8 bytes, a controller every 16 notes 4, a text every 256 notes 9.
    const auto notes = static_cast<int>(bytes * 256 / (static_cast<std::size_t>(tracks) * (8 * 256 + 4 * 16 + 9)));
    std::vector<std::uint8_t> out;
    out.reserve(bytes + 1024);
    const std::vector<std::uint8_t> header = smf::File(1, 480, {});
    out.insert(out.end(), header.begin(), header.end());
    out[10] = static_cast<std::uint8_t>(tracks >> 8);
    out[11] = static_cast<std::uint8_t>(tracks);
    std::vector<std::uint8_t> data;
    for (int t = 0; t < tracks; ++t) {
        data.clear();
        const auto ch = static_cast<std::uint8_t>(t & 0x0F);
        for (int i = 0; i < notes; ++i) {
            const auto key = static_cast<std::uint8_t>(36 + (i * 7 + t) % 60);
            data.insert(data.end(), {0x00, static_cast<std::uint8_t>(0x90 | ch), key, 100});
            data.insert(data.end(), {0x81, 0x70, key, 0});  // running status, velocity 0
            if (i % 16 == 0) data.insert(data.end(), {0x00, static_cast<std::uint8_t>(0xB0 | ch), 7, 100});
            if (i % 256 == 0) data.insert(data.end(), {0x00, 0xFF, 0x01, 0x05, 'v', 'e', 'r', 's', 'e'});
        }
        data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
        const std::vector<std::uint8_t> chunk = smf::Track(data);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

// Shaped like a real orchestral score of about 233 KB: a conductor track (name, meter, key, tempo
// changes) and 39 short parts, each with its name, program and set-up controllers, notes on a
// beat grid offset per part, and between them dense expression and modulation controllers and
// pitch bends, written with running status wherever the status repeats. Half the parts end notes
// with 0x8n, the others with velocity 0.
inline std::vector<std::uint8_t> OrchestralMidiFile() {
    constexpr int kParts = 39;
    constexpr std::uint32_t kBar = 1920;  // 480 ticks a quarter, 4/4
    constexpr std::uint32_t kBars = 13;
    std::vector<std::vector<std::uint8_t>> tracks;
    smf::Timeline conductor;
    conductor.At(0, {0xFF, 0x03, 0x05, 'S', 'c', 'o', 'r', 'e'})
        .At(0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08})
        .At(0, {0xFF, 0x59, 0x02, 0xFE, 0x00});
    for (std::uint32_t bar = 0; bar < kBars; bar += 2) {
        const std::uint32_t mpqn = 500000 + bar * 4000;
        conductor.At(bar * kBar, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(mpqn >> 16),
                                  static_cast<std::uint8_t>(mpqn >> 8), static_cast<std::uint8_t>(mpqn)});
    }
    conductor.now = kBars * kBar;
    tracks.push_back(conductor.End());
    struct Message {
        std::uint32_t at;
        std::uint8_t status, d1, d2;
    };
    for (int p = 0; p < kParts; ++p) {
        const auto ch = static_cast<std::uint8_t>(p % 16 == 9 ? 10 : p % 16);
        const auto cc = static_cast<std::uint8_t>(0xB0 | ch);
        const auto bend = static_cast<std::uint8_t>(0xE0 | ch);
        const auto on = static_cast<std::uint8_t>(0x90 | ch);
        std::vector<Message> messages;
        const auto offset = static_cast<std::uint32_t>(p % 4) * 3;
        for (std::uint32_t beat = 0; beat < kBars * 4; beat += 2) {
            const std::uint32_t at = beat * 480 + offset;
            const auto key = static_cast<std::uint8_t>(40 + (beat * 5 + static_cast<std::uint32_t>(p) * 7) % 48);
            messages.push_back({at, on, key, 80});
            // Expression and modulation every 60 ticks, a bend every 30.
            for (std::uint32_t k = 0; k < 16; ++k) {
                messages.push_back({at + 10 + k * 60, cc, 11, static_cast<std::uint8_t>(70 + k)});
                messages.push_back({at + 20 + k * 60, cc, 1, static_cast<std::uint8_t>(k * 4)});
            }
            for (std::uint32_t k = 0; k < 31; ++k)
                messages.push_back({at + 5 + k * 30, bend, static_cast<std::uint8_t>(k * 3), static_cast<std::uint8_t>(0x40 + k % 4)});
            if (p % 2 == 1) {
                messages.push_back({at + 940, static_cast<std::uint8_t>(0x80 | ch), key, 64});
            } else {
                messages.push_back({at + 940, on, key, 0});
            }
        }
        std::stable_sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) { return a.at < b.at; });
        smf::Timeline t;
        t.At(0, {0xFF, 0x03, 0x06, 'P', 'a', 'r', 't', static_cast<std::uint8_t>('A' + p % 26),
                 static_cast<std::uint8_t>('0' + p / 26)})
            .At(0, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(p * 3 % 128)})
            .At(0, {cc, 7, 100})
            .At(0, {10, static_cast<std::uint8_t>(p * 5 % 128)});
        std::uint8_t running = cc;
        for (const Message& m : messages) {
            if (m.status == running) {
                t.At(m.at, {m.d1, m.d2});
            } else {
                t.At(m.at, {m.status, m.d1, m.d2});
            }
            running = m.status;
        }
        tracks.push_back(t.End());
    }
    return smf::File(1, 480, tracks);
}

// `tracks` tracks of 40 notes `gap` ticks apart, each track offset by 0 to 6 ticks from the grid,
// so that tracks meet at some times and not at others; track 0 changes the tempo now and then.
inline std::vector<std::uint8_t> StaggeredMidiFile(int tracks, std::uint32_t gap) {
    std::vector<std::vector<std::uint8_t>> data;
    for (int t = 0; t < tracks; ++t) {
        smf::Timeline line;
        if (t == 0) line.At(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
        for (std::uint32_t k = 0; k < 40; ++k) {
            const auto at = k * gap + static_cast<std::uint32_t>(t % 7);
            const auto key = static_cast<std::uint8_t>(30 + (k + static_cast<std::uint32_t>(t)) % 60);
            line.At(at, {static_cast<std::uint8_t>(0x90 | t % 16), key, 90}).At(at + gap * 3 / 4, {key, 0});
            if (t == 0 && k % 10 == 9) line.At(at + gap * 3 / 4, {0xFF, 0x51, 0x03, 0x03, 0xD0, static_cast<std::uint8_t>(k)});
        }
        data.push_back(line.End());
    }
    return smf::File(1, 96, data);
}

// The files of the reader's benchmarks: 0 to 3 generated 16-track files of 80 KB, 1 MB, 8 MB and
// 64 MB, 4 the one shaped like an orchestral score, 5 a file of one empty track (the baseline of
// the memory driver).
constexpr int kBenchMidiFiles = 5;
inline const char* BenchMidiName(int which) {
    constexpr const char* kNames[] = {"gen-80KB", "gen-1MB", "gen-8MB", "gen-64MB", "orchestral", "empty"};
    return kNames[which];
}
inline std::vector<std::uint8_t> BenchMidiFile(int which) {
    constexpr std::size_t kSizes[] = {80'000, 1'000'000, 8'000'000, 64'000'000};
    if (which < 4) return LargeMidiFile(kSizes[which]);
    return which == 4 ? OrchestralMidiFile() : smf::File(0, 480, {smf::Track({0x00, 0xFF, 0x2F, 0x00})});
}
