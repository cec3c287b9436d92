/*
 * Sorts clefs into a treble and a bass family, each including its octave-shifted forms; any other
 * clef fails both tests.
 */
#pragma once

#include "score/OveEnum.h"

namespace drawing {

inline bool TrebleFamily(Overture::OveEnum::ClefType c) {
    using C = Overture::OveEnum::ClefType;
    return c == C::Clef_Treble || c == C::Clef_Treble8va || c == C::Clef_Treble8vb;
}

inline bool BassFamily(Overture::OveEnum::ClefType c) {
    using C = Overture::OveEnum::ClefType;
    return c == C::Clef_Bass || c == C::Clef_Bass8va || c == C::Clef_Bass8vb;
}

}  // namespace drawing
