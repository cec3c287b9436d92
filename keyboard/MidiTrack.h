/*
 * Holds one track's events beside its totals and program lists; nothing here keeps them in step,
 * so whoever changes the events must update the rest.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "keyboard/MidiEvent.h"

struct MidiTrack {
    std::uint32_t NotesPlayed = 0;
    std::uint64_t TotalTime = 0;
    std::vector<std::uint8_t> Programs;
    std::vector<std::uint8_t> DrumPrograms;
    std::vector<MidiEvent> MidiEvents;

    int EventCount() const { return static_cast<int>(MidiEvents.size()); }
    bool ContainsProgram(std::uint8_t program) const;
    bool ContainsDrumProgram(std::uint8_t program) const;
};
