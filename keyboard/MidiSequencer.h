#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "keyboard/ChordMidi.h"
#include "keyboard/MidiEvent.h"

// Reads a style file into the one-bar parts of its chord types, re-timed to 10 ms ticks.
class MidiSequencer {
public:
    // Ticks per bar of the last load.
    std::int32_t tickCount = 0;
    ChordMidi chordMidi;

    // paizi: quarter notes per bar. Throws MidiLoadError for a file that cannot be read and for
    // a meter or beat of 0; the parts are only changed by a load that succeeds.
    std::vector<MidiEvent> LoadMidi(std::span<const std::uint8_t> bytes, int onePaiTick, int paizi);
    void DisPose() { chordMidi.DisPose(); }
};
