/*
 * Builds the same large MIDI file in memory on each call, so that timing a parser needs no file on
 * disk. Each track is filled in a buffer of its own first, because its chunk header gives the byte
 * length ahead of the data.
 */
#pragma once

#include <cstdint>
#include <vector>

// A format-1 Standard MIDI file of 16 tracks with notes, controllers, running status and texts:
// about 8 MB and 2 million events.
inline std::vector<std::uint8_t> LargeMidiFile() {
    const auto be = [](std::vector<std::uint8_t>& out, std::uint32_t v, int n) {
        for (int k = n - 1; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd'};
    be(out, 6, 4);
    be(out, 1, 2);
    be(out, 16, 2);
    be(out, 480, 2);
    for (int t = 0; t < 16; ++t) {
        std::vector<std::uint8_t> data;
        const auto ch = static_cast<std::uint8_t>(t);
        for (int i = 0; i < 60000; ++i) {
            const auto key = static_cast<std::uint8_t>(36 + (i * 7 + t) % 60);
            // The status is written out for each note-on, since a controller or text event just
            // before it changes or ends the running status.
            data.insert(data.end(), {0x00, static_cast<std::uint8_t>(0x90 | ch), key, 100});
            // The delta 0x81 0x70 is 1 x 128 + 112 = 240 ticks, an eighth note at 480 per quarter.
            data.insert(data.end(), {0x81, 0x70, key, 0});  // running status, velocity 0
            if (i % 16 == 0) data.insert(data.end(), {0x00, static_cast<std::uint8_t>(0xB0 | ch), 7, 100});
            if (i % 256 == 0) data.insert(data.end(), {0x00, 0xFF, 0x01, 0x05, 'v', 'e', 'r', 's', 'e'});
        }
        data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        be(out, static_cast<std::uint32_t>(data.size()), 4);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}
