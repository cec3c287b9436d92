#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "keyboard/MidiEvent.h"

// One bar of each of the four parts of one chord type.
struct ChordABCD {
    std::vector<MidiEvent> A, B, C, D;

    // Part 0 to 3 (A to D).
    std::vector<MidiEvent>& Part(int index);
    const std::vector<MidiEvent>& Part(int index) const;
};

// The patterns of the 36 chord types of a style, all written on C.
class ChordMidi {
public:
    using NameTable = std::array<std::string, 36>;
    static const NameTable chord_C, chord_D, chord_E, chord_F, chord_G, chord_A, chord_B;

    ChordABCD C, Caug, C2, C6, Cm, Cdim, Cm2, Cm6, C5, Csus4, Csus2, C6sus4, C7, Caug7, C7b5, C7b9, Cm7, Cdim7, Cm7_5,
        C7S9, CM7, C7sus4, CmM7, Cadd9, C9, Caug9, C9b5, C13, Cm9, C69, Cm69, Cm13, CM9, C9sus4, Cm11, CM13;
    // C-rooted name ("Cm7-5", "C7#9", ...) to the record of its type.
    std::map<std::string, ChordABCD*> chordType;

    ChordMidi();
    ChordMidi(const ChordMidi&) = delete;
    ChordMidi& operator=(const ChordMidi&) = delete;

    void DisPose() { chordType.clear(); }
    // The record of type index 0 to 35, in chord_C order.
    ChordABCD& Type(int index);

private:
    std::array<ChordABCD*, 36> types_{};
};
