#pragma once

#include <algorithm>
#include <vector>

#include "score/MidEvent.h"
#include "score/OveEnum.h"

// Rules for the notes of a container that every reader applies alike.
namespace Overture {

// A length above 3840 ticks becomes the nominal length of the note type (types 0 .. 9).
inline int NominalLength(int length, int noteType) {
    return length > 3840 && noteType >= 0 && noteType <= 9 ? 3840 >> noteType : length;
}

// The accidental drawn: the low nibble when bit 5 is set, otherwise none.
inline OveEnum::AccidentalType AccidentalOf(int accidentalByte) {
    return (accidentalByte & 0x20) ? static_cast<OveEnum::AccidentalType>(accidentalByte & 0x0F)
                                   : OveEnum::AccidentalType::UnShow;
}

inline int ClampMidi(int value) { return std::clamp(value, 0, 127); }

// A pitch outside 0 .. 127 moves by octaves into range.
inline int FoldPitch(int pitch) {
    while (pitch > 127) pitch -= 12;
    while (pitch < 0) pitch += 12;
    return pitch;
}

// True when `hand` already holds a note-on of this start and pitch, looking back one bar.
inline bool Repeated(const std::vector<MidEvent>& hand, const MidEvent& on, int barTicks) {
    const long long oldest = static_cast<long long>(on.startTime) - barTicks;
    for (auto it = hand.rbegin(); it != hand.rend() && it->startTime >= oldest; ++it)
        if (it->startTime == on.startTime && it->vaule1 == on.vaule1) return true;
    return false;
}

// Seconds of a chord: a note one staff step from the note before it moves to the other side of the
// stem, the second note of each run of such steps only.
class ChordSeconds {
public:
    explicit ChordSeconds(bool stemUp) : side_(stemUp ? 14 : -14) {}

    // The x shift of the next note of the chord, given its staff position.
    int Next(int line) {
        const bool adjacent = started_ && line - previous_ < 2 && line - previous_ > -2;
        const bool moved = adjacent && !adjacent_;
        if (moved) chordOffset_ = side_;
        adjacent_ = adjacent;
        previous_ = line;
        started_ = true;
        return moved ? side_ : 0;
    }
    // +14 or -14 once a note has moved, else 0.
    int ChordOffset() const { return chordOffset_; }

private:
    int side_;
    int previous_ = 0;
    bool started_ = false;
    bool adjacent_ = false;
    int chordOffset_ = 0;
};

}  // namespace Overture
