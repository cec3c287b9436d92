#pragma once

#include <array>
#include <string>

// The keyboard's chord vocabulary: 36 chord types as fixed ten-note voicings on C, their names on
// the seven natural roots, the root names of each key and the key button's labels.
namespace ChordTable {

using Voicing = std::array<int, 10>;
constexpr int kTypes = 36;

// Voicings by type index, bass first (always 48).
extern const std::array<Voicing, kTypes> voicings;

// Type names on each natural root, in the order C, D, E, F, G, A, B, and each root's shift in
// semitones applied to the C voicing.
extern const std::array<std::array<std::string, kTypes>, 7> rootNames;
extern const std::array<int, 7> rootShift;

// Twelve roots per key, rising from the key's tonic; nullptr for a value that is not a key.
const std::array<std::string, 12>* RootsOfKey(int diao);
// The key button's label ("C调", "降D调", ...); empty for a value that is not a key.
std::string KeyLabel(int diao);
// The value is one of the twelve keys (-5 to 6).
bool IsKey(int diao);

}  // namespace ChordTable
