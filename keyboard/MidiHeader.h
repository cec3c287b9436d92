#pragma once

#include <cstdint>

#include "keyboard/MidiHelper.h"

struct MidiHeader {
    // Ticks per quarter note: the low 15 bits of the division word.
    std::int32_t DeltaTiming = 0;
    MidiHelper::MidiFormat MidiFormat = MidiHelper::MidiFormat::SingleTrack;
    MidiHelper::MidiTimeFormat TimeFormat = MidiHelper::MidiTimeFormat::TicksPerBeat;

    void setMidiFormat(int format) {
        if (format >= 0 && format <= 2) MidiFormat = static_cast<MidiHelper::MidiFormat>(format);
    }
};
