/*
 * Turns a note's staff position into a degree from 1 to 7 and supplies the shift that makes it
 * relative to a key's tonic. Accidentals are first reduced to their plain form, so both forms
 * share one glyph name.
 */
#include "drawing/kit/Degrees.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "drawing/kit/ClefFamily.h"

namespace drawing {

using Overture::OveEnum;

int StaffDegree(const Overture::Note& note) {
    std::int64_t r = 0;
    if (TrebleFamily(note.noteClef)) {
        r = std::int64_t{note.noteInLine} + 56;
    } else if (BassFamily(note.noteClef)) {
        r = std::int64_t{note.noteInLine} + 58;
    } else {
        return 0;
    }
    const int d = static_cast<int>(std::llabs(r) % 7);
    return d == 0 ? 7 : d;
}

int KeyShift(int noteKey) {
    // Indexed by noteKey + 6. For key 1 the shift is 3, which takes its tonic, degree 5, to 8 mod
    // 7 = 1.
    static constexpr std::array<int, 13> shifts{3, 6, 2, 5, 1, 4, 0, 3, 6, 2, 5, 1, 4};
    if (noteKey < -6 || noteKey > 6) return 0;
    return shifts[static_cast<std::size_t>(noteKey + 6)];
}

OveEnum::AccidentalType PlainAccidental(OveEnum::AccidentalType a) {
    using A = OveEnum::AccidentalType;
    switch (a) {
        case A::Accidental_Sharp_Caution: return A::Accidental_Sharp;
        case A::Accidental_Flat_Caution: return A::Accidental_Flat;
        case A::Accidental_Natural_Caution: return A::Accidental_Natural;
        case A::Accidental_DoubleSharp_Caution: return A::Accidental_DoubleSharp;
        case A::Accidental_DoubleFlat_Caution: return A::Accidental_DoubleFlat;
        default: return a;
    }
}

const char* AccidentalGlyph(OveEnum::AccidentalType a) {
    switch (PlainAccidental(a)) {
        case OveEnum::AccidentalType::Accidental_Sharp: return "Sharp";
        case OveEnum::AccidentalType::Accidental_Flat: return "Flat";
        case OveEnum::AccidentalType::Accidental_Natural: return "Reduction";
        case OveEnum::AccidentalType::Accidental_DoubleSharp: return "DoubleSharps";
        case OveEnum::AccidentalType::Accidental_DoubleFlat: return "DoubleFlat";
        // Callers must test for nullptr before using the name.
        default: return nullptr;
    }
}

}  // namespace drawing
