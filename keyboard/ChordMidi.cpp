/*
 * Gives the 36 chord patterns of a style two ways in, by type index and by C-rooted name. The
 * suffix table fixes the order of the types; the name tables are built from it, and the
 * constructor pairs each C name with the member that holds its pattern.
 */
#include "keyboard/ChordMidi.h"

#include <stdexcept>

namespace {
// The position is the type index and has to agree with the records list in the constructor: index
// 18 is "m7-5" here and Cm7_5 there.
const std::array<const char*, 36> kSuffixes = {
    "",   "aug",  "2",   "6",    "m",   "dim", "m2",  "m6",  "5",   "sus4", "sus2", "6sus4",
    "7",  "aug7", "7b5", "7b9",  "m7",  "dim7", "m7-5", "7#9", "M7", "7sus4", "mM7", "add9",
    "9",  "aug9", "9b5", "13",   "m9",  "69",  "m69", "m13", "M9",  "9sus4", "m11", "M13"};

ChordMidi::NameTable Names(const char* root) {
    ChordMidi::NameTable t;
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = std::string(root) + kSuffixes[i];
    return t;
}
}  // namespace

const ChordMidi::NameTable ChordMidi::chord_C = Names("C");
const ChordMidi::NameTable ChordMidi::chord_D = Names("D");
const ChordMidi::NameTable ChordMidi::chord_E = Names("E");
const ChordMidi::NameTable ChordMidi::chord_F = Names("F");
const ChordMidi::NameTable ChordMidi::chord_G = Names("G");
const ChordMidi::NameTable ChordMidi::chord_A = Names("A");
const ChordMidi::NameTable ChordMidi::chord_B = Names("B");

std::vector<MidiEvent>& ChordABCD::Part(int index) {
    switch (index) {
        case 0: return A;
        case 1: return B;
        case 2: return C;
        case 3: return D;
        default: throw std::out_of_range("part index");
    }
}

// The other overload changes nothing itself, so the cast only reuses its switch and its exception.
const std::vector<MidiEvent>& ChordABCD::Part(int index) const { return const_cast<ChordABCD*>(this)->Part(index); }

ChordMidi::ChordMidi() {
    ChordABCD* records[36] = {&C,     &Caug,  &C2,   &C6,    &Cm,    &Cdim,  &Cm2,  &Cm6,   &C5,
                              &Csus4, &Csus2, &C6sus4, &C7,  &Caug7, &C7b5,  &C7b9, &Cm7,   &Cdim7,
                              &Cm7_5, &C7S9,  &CM7,  &C7sus4, &CmM7, &Cadd9, &C9,   &Caug9, &C9b5,
                              &C13,   &Cm9,   &C69,  &Cm69,  &Cm13,  &CM9,   &C9sus4, &Cm11, &CM13};
    for (std::size_t i = 0; i < 36; ++i) {
        // Both tables point at members of this same object, so a copy's pointers would still lead
        // to the original; the class forbids copying.
        types_[i] = records[i];
        chordType[chord_C[i]] = records[i];
    }
}

// An index outside 0 to 35 throws std::out_of_range, a negative one too, since the cast makes it
// huge. DisPose clears only the name map, so this lookup still works afterwards.
ChordABCD& ChordMidi::Type(int index) { return *types_.at(static_cast<std::size_t>(index)); }
