/*
 * Timeline strings timed events into track data, Track puts a chunk header before it, and File
 * joins the chunks behind the file header, with Be and Vlq writing the numbers. Both chunk lengths
 * can be declared apart from the real data, which allows files whose headers disagree with their
 * contents.
 */
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "keyboard/MidiEvent.h"

// Builds Standard MIDI files byte by byte for the reader and loader tests, and writes out what an
// event read from one carries.
namespace smf {

using Bytes = std::vector<std::uint8_t>;

// Writes the low n bytes of v, highest first, and drops anything above them: 480 in two bytes
// gives 01 E0.
inline void Be(Bytes& out, std::uint32_t v, int n) {
    for (int k = n - 1; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// Seven bits a byte, with the high bit set on all but the last: 200 becomes 81 48, and 0 still
// gives one byte.
inline Bytes Vlq(std::uint32_t v) {
    Bytes tmp{static_cast<std::uint8_t>(v & 0x7F)};
    while (v >>= 7) tmp.insert(tmp.begin(), static_cast<std::uint8_t>((v & 0x7F) | 0x80));
    return tmp;
}

inline Bytes Track(const Bytes& data, std::uint32_t declared) {
    Bytes out{'M', 'T', 'r', 'k'};
    Be(out, declared, 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
inline Bytes Track(const Bytes& data) { return Track(data, static_cast<std::uint32_t>(data.size())); }

// headerLength changes just the declared number; six bytes of fields follow whatever it says.
inline Bytes File(int format, int division, const std::vector<Bytes>& tracks, std::uint32_t headerLength = 6) {
    Bytes out{'M', 'T', 'h', 'd'};
    Be(out, headerLength, 4);
    Be(out, static_cast<std::uint32_t>(format), 2);
    Be(out, static_cast<std::uint32_t>(tracks.size()), 2);
    Be(out, static_cast<std::uint32_t>(division), 2);
    for (const auto& t : tracks) out.insert(out.end(), t.begin(), t.end());
    return out;
}

// Absolute-time events written as one track of delta times.
struct Timeline {
    Bytes data;
    std::uint32_t now = 0;
    Timeline& At(std::uint32_t tick, const Bytes& event) {
        // Ticks must not go backwards, as the unsigned difference would wrap to a huge delta.
        const Bytes d = Vlq(tick - now);
        data.insert(data.end(), d.begin(), d.end());
        data.insert(data.end(), event.begin(), event.end());
        now = tick;
        return *this;
    }
    Bytes End() {
        // Adds the end-of-track event with a delta of zero, so call it once, last.
        At(now, {0xFF, 0x2F, 0x00});
        return Track(data);
    }
};

// Everything an event carries, its five parameter slots included.
inline std::string Describe(const MidiEvent& e) {
    std::string out = std::to_string(e.deltaTime) + " " + std::to_string(e.channel) + " " + std::to_string(e.parameter1) +
                      " " + std::to_string(e.parameter2) + " " + std::to_string(static_cast<int>(e.midiChannelEvent)) + "/" +
                      std::to_string(static_cast<int>(e.midiMetaEvent));
    for (std::size_t k = 0; k < MidiParameters::size(); ++k) {
        out += " [";
        std::visit(
            [&out](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // An empty slot prints as "[]"; it needs its own branch because std::to_string
                // does not take a monostate.
                if constexpr (std::is_same_v<T, std::monostate>) {
                } else if constexpr (std::is_same_v<T, std::string>) {
                    // The quotes keep the text '5' apart from the number 5.
                    out += "'" + v + "'";
                } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
                    out += std::to_string(v.size()) + " bytes";
                } else {
                    out += std::to_string(v);
                }
            },
            e.Parameters()[k]);
        out += "]";
    }
    return out;
}

}  // namespace smf
