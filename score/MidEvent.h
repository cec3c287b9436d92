/*
 * Plain value type that keeps a score event's timing, position and notation side by side. Each
 * member has a default, so a fresh event is fully defined, but its noteType then reads as a double
 * whole note, not as Note_None.
 */
#pragma once

#include <cstdint>
#include <string>

#include "score/OveEnum.h"

namespace Overture {

// One timed event of an OVE score, in ticks of 480 per quarter note.
struct MidEvent {
    std::uint8_t eventType = 0;
    int startTime = 0;
    int endTime = 0;
    int track = 0;
    int vaule1 = 0;
    int vaule2 = 0;
    int finger = 0;
    std::string lyricFinger;
    bool inChord = false;
    float x = 0;
    float y = 0;
    int chordOffset = 0;
    int screenNO = 0;
    int page = 0;
    int voice = 0;
    int tick = 0;
    OveEnum::NoteType noteType = OveEnum::NoteType::Note_DoubleWhole;
    OveEnum::TieType tie = OveEnum::TieType::Tie_None;
    std::string chord;
    int noteInLine = 0;
    int measureIndex = 0;
    OveEnum::NoteHeadType noteHeadType = OveEnum::NoteHeadType::NoteHead_Standard;
    int dot = 0;
};

}  // namespace Overture
