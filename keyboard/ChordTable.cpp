/*
 * Supplies the fixed data behind chord playing and key changes: ten-note voicings on C, chord
 * names on the seven natural roots, and twelve root names per key. A chord type is one index
 * shared by the voicings and the name lists, and the natural root picks a row of names and a shift
 * in semitones. Keys are numbered by their distance from C, and the lookups at the end turn such a
 * number into root names or a button label. The tables are constant, so callers may keep pointers
 * into them.
 */
#include "keyboard/ChordTable.h"

namespace ChordTable {

// Row order is the type index and must match kSuffixes entry for entry: row 4 is the minor chord
// and suffix 4 is "m". Inserting or moving a row in one table alone would put the wrong name on a
// sound. Notes rise within a row.
const std::array<Voicing, kTypes> voicings{{
    {48, 52, 55, 60, 64, 67, 72, 76, 79, 84},  // C
    {48, 52, 56, 60, 64, 68, 72, 76, 80, 84},  // Caug
    {48, 52, 55, 60, 62, 64, 67, 72, 74, 76},  // C2
    {48, 55, 57, 60, 64, 67, 69, 72, 76, 79},  // C6
    {48, 51, 55, 60, 63, 67, 72, 75, 79, 84},  // Cm
    {48, 51, 54, 60, 63, 66, 72, 75, 78, 84},  // Cdim
    {48, 55, 60, 62, 63, 67, 72, 74, 75, 79},  // Cm2
    {48, 55, 60, 63, 67, 69, 72, 75, 79, 84},  // Cm6
    {48, 52, 55, 60, 64, 67, 72, 76, 79, 84},  // C5
    {48, 53, 55, 60, 65, 67, 72, 77, 79, 84},  // Csus4
    {48, 50, 55, 60, 62, 67, 72, 74, 79, 84},  // Csus2
    {48, 55, 60, 65, 67, 69, 72, 77, 79, 81},  // C6sus4
    {48, 55, 58, 60, 64, 67, 70, 72, 76, 79},  // C7
    {48, 56, 58, 60, 64, 68, 70, 72, 76, 80},  // Caug7
    {48, 54, 58, 60, 64, 66, 70, 72, 76, 78},  // C7b5
    {48, 55, 58, 61, 64, 67, 70, 73, 76, 79},  // C7b9
    {48, 51, 55, 58, 60, 63, 67, 70, 72, 75},  // Cm7
    {48, 54, 57, 60, 63, 66, 69, 72, 75, 78},  // Cdim7
    {48, 54, 58, 60, 63, 66, 70, 72, 75, 78},  // Cm7-5
    {48, 55, 58, 63, 64, 67, 70, 75, 76, 79},  // C7#9
    {48, 55, 59, 60, 64, 67, 71, 72, 76, 79},  // CM7
    {48, 55, 58, 60, 65, 67, 70, 72, 77, 79},  // C7sus4
    {48, 55, 59, 60, 63, 67, 71, 72, 75, 79},  // CmM7
    {48, 50, 55, 60, 62, 67, 72, 74, 79, 84},  // Cadd9
    {48, 55, 58, 62, 64, 67, 70, 74, 76, 79},  // C9
    {48, 55, 58, 62, 64, 68, 70, 74, 76, 80},  // Caug9
    {48, 55, 58, 62, 64, 66, 70, 74, 76, 78},  // C9b5
    {48, 55, 58, 62, 64, 69, 70, 74, 76, 81},  // C13
    {48, 55, 58, 62, 63, 67, 70, 74, 75, 79},  // Cm9
    {48, 55, 62, 64, 67, 69, 74, 76, 79, 81},  // C69
    {48, 55, 62, 63, 67, 69, 74, 75, 79, 81},  // Cm69
    {48, 55, 58, 62, 63, 69, 70, 74, 75, 81},  // Cm13
    {48, 55, 59, 62, 64, 67, 71, 74, 76, 79},  // CM9
    {48, 55, 58, 62, 64, 67, 70, 74, 77, 79},  // C9sus4
    {48, 55, 58, 62, 63, 65, 70, 74, 75, 77},  // Cm11
    {48, 55, 59, 62, 64, 69, 71, 74, 76, 81},  // CM13
}};

namespace {

// Must stay defined above rootNames: namespace-scope objects in one source file are initialized in
// order of definition, and NamesOn reads these strings while rootNames is being built.
const std::array<std::string, kTypes> kSuffixes{
    "",    "aug",  "2",    "6",   "m",   "dim", "m2",   "m6",   "5",    "sus4", "sus2",  "6sus4",
    "7",   "aug7", "7b5",  "7b9", "m7",  "dim7", "m7-5", "7#9", "M7",   "7sus4", "mM7",  "add9",
    "9",   "aug9", "9b5",  "13",  "m9",  "69",  "m69",  "m13",  "M9",   "9sus4", "m11",  "M13"};

// Puts the root letter before each suffix: 'D' with suffix 4 gives "Dm", and suffix 0 leaves the
// bare "D".
std::array<std::string, kTypes> NamesOn(char root) {
    std::array<std::string, kTypes> names;
    for (int i = 0; i < kTypes; ++i) names[static_cast<std::size_t>(i)] = std::string(1, root) + kSuffixes[static_cast<std::size_t>(i)];
    return names;
}

using Roots = std::array<std::string, 12>;
// In these tables the index is the number of semitones above the tonic, so kG[5] is "C". The
// accidental comes before the letter. One pitch can be spelled differently from key to key ("bE"
// here, "#D" in kE), so carry a root between keys by index, not by comparing text.
const Roots kC{"C", "bD", "D", "bE", "E", "F", "#F", "G", "bA", "A", "bB", "B"};
const Roots kbD{"bD", "D", "bE", "E", "F", "bG", "G", "bA", "A", "bB", "B", "C"};
const Roots kD{"D", "bE", "E", "F", "#F", "G", "bA", "A", "bB", "B", "C", "#C"};
const Roots kbE{"bE", "E", "F", "#F", "G", "bA", "A", "bB", "B", "C", "#C", "D"};
const Roots kE{"E", "F", "#F", "G", "#G", "A", "bB", "B", "C", "#C", "D", "#D"};
const Roots kF{"F", "#F", "G", "#G", "A", "bB", "B", "C", "#C", "D", "#D", "E"};
const Roots kSF{"#F", "G", "#G", "A", "#A", "B", "C", "#C", "D", "#D", "E", "F"};
const Roots kG{"G", "#G", "A", "#A", "B", "C", "#C", "D", "#D", "E", "F", "#F"};
const Roots kbA{"bA", "A", "bB", "B", "C", "bD", "D", "bE", "E", "F", "bG", "G"};
const Roots kA{"A", "bB", "B", "C", "#C", "D", "bE", "E", "F", "#F", "G", "#G"};
const Roots kbB{"bB", "B", "C", "#C", "D", "bE", "E", "F", "#F", "G", "#G", "A"};
const Roots kB{"B", "C", "#C", "D", "#D", "E", "F", "#F", "G", "#G", "A", "#A"};

}  // namespace

const std::array<std::array<std::string, kTypes>, 7> rootNames{
    NamesOn('C'), NamesOn('D'), NamesOn('E'), NamesOn('F'), NamesOn('G'), NamesOn('A'), NamesOn('B')};
// F, G, A and B shift down instead of up, which keeps the bass near C: from 48 - 7 = 41 for F to
// 48 + 4 = 52 for E.
const std::array<int, 7> rootShift{0, 2, 4, -7, -5, -3, -1};

// The range has to agree with the cases in RootsOfKey and KeyLabel. G is -5, not 7.
bool IsKey(int diao) { return diao >= -5 && diao <= 6; }

// Returns the address of a constant table that lives as long as the program; the caller must test
// for null and must not free it.
const std::array<std::string, 12>* RootsOfKey(int diao) {
    switch (diao) {
        case 0: return &kC;
        case 1: return &kbD;
        case 2: return &kD;
        case 3: return &kbE;
        case 4: return &kE;
        case 5: return &kF;
        case 6: return &kSF;
        case -5: return &kG;
        case -4: return &kbA;
        case -3: return &kA;
        case -2: return &kbB;
        case -1: return &kB;
        default: return nullptr;
    }
}

std::string KeyLabel(int diao) {
    switch (diao) {
        case 0: return "C调";
        case 1: return "降D调";
        case 2: return "D调";
        case 3: return "降E调";
        case 4: return "E调";
        case 5: return "F调";
        case 6: return "升F调";
        case -5: return "G调";
        case -4: return "降A调";
        case -3: return "A调";
        case -2: return "降B调";
        case -1: return "B调";
        default: return "";
    }
}

}  // namespace ChordTable
