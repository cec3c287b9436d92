#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "keyboard/MidiEvent.h"

// Turns a Standard MIDI file into one time-ordered array of events whose deltaTime is the absolute
// time in 10 ms ticks. Note events keep their file track (0-based): Track(), Parameters()[4].
// Tracks missing or cut short at the end of the file are left out (said in the log).
class MidiFileSequencer {
public:
    MidiFileSequencer() = default;

    // The timed events, or none when the file cannot be read (the reason is logged).
    // The keyboard's tempo replaces the file's while KeyBoard::setsudubyme is set.
    std::optional<std::vector<MidiEvent>> LoadMidi(std::span<const std::uint8_t> bytes);

    // The same, with the user's tempo given: userBpm > 0 replaces every tempo of the file.
    // Throws MidiLoadError when the file cannot be read or timed.
    static std::vector<MidiEvent> Timed(std::span<const std::uint8_t> bytes, int userBpm);
};
