/*
 * Tells whether a program is in either of a track's two program lists, by linear search; empty
 * lists give false.
 */
#include "keyboard/MidiTrack.h"

#include <algorithm>

bool MidiTrack::ContainsProgram(std::uint8_t program) const {
    return std::find(Programs.begin(), Programs.end(), program) != Programs.end();
}

bool MidiTrack::ContainsDrumProgram(std::uint8_t program) const {
    return std::find(DrumPrograms.begin(), DrumPrograms.end(), program) != DrumPrograms.end();
}
