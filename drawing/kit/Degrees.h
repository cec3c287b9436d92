#pragma once

#include "score/OveEnum.h"
#include "score/ScoreModel.h"

// A note's degree and its accidental's glyph, as the numbered digits and the labelled staff heads
// show them.
namespace drawing {

// The staff degree 1 to 7 of a note by its clef (C = 1); 0 for a clef without degrees.
int StaffDegree(const Overture::Note& note);
// The shift that makes the tonic of noteKey (-6 to 6; 0 otherwise) degree 1.
int KeyShift(int noteKey);
// (degree + shift) mod 7, 0 becoming 7.
inline int ShiftedDegree(int degree, int shift) {
    const int d = (degree + shift) % 7;
    return d == 0 ? 7 : d;
}

// A cautionary accidental as the accidental it repeats (a cautionary sharp a sharp, ...); any
// other as it is.
Overture::OveEnum::AccidentalType PlainAccidental(Overture::OveEnum::AccidentalType a);

// "Sharp", "Flat", "Reduction", "DoubleSharps", "DoubleFlat" for an accidental or its cautionary
// form, or nullptr for any other.
const char* AccidentalGlyph(Overture::OveEnum::AccidentalType a);

}  // namespace drawing
