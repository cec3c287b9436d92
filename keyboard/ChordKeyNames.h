#pragma once

#include <array>
#include <optional>
#include <string>

// Default labels of the chord keys "chord0" .. "chord14", written in the key of C.
const std::array<std::string, 15>& DefaultChordKeyNames();

// The twelve chord roots of a key (diao: C 0 .. F sharp 6, G -5 .. B -1), in rising semitones
// from its tonic; nullptr for a value that is no key.
const std::array<std::string, 12>* ChordRootNames(int diao);

// Default labels of the chord keys in the given key: each default label of the key of C with its
// root moved to the same degree of that key. Empty for a value that is no key.
std::optional<std::array<std::string, 15>> DefaultChordKeyNames(int diao);
