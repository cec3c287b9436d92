#pragma once

#include "engine/Math.h"

namespace drawing {

// The values in which the staff strip and the staff pages engrave the same elements differently.
struct StaffStyle {
    float pageOffset = 0;  // W: added to every x
    int lineSpace = 12;    // LS
    engine::Vec3 scales{1, 1, 0};  // the reader's default glyph scale (heads, rests, clefs at their own sizes)
    // "Sharp", "Flat", "Reduction", "DoubleSharps", "DoubleFlat", "Dot" and "ThickLines" are shared
    // with the numbered notation, whose templates are sized beside its digits; on a staff they are
    // drawn at these scales instead of `scales`.
    engine::Vec3 accidental{2.5f, 2.5f, 0};  // a sharp about 32 px high: two and a half spaces
    engine::Vec3 dot{1.5f, 1.5f, 0};         // augmentation and staccato dots, 4.5 px
    engine::Vec3 restBar{0.85f, 2.4f, 0};    // a whole or half rest: a block 14 by 6 px
    int curvePoints = 101;                   // points of a tie
};
inline constexpr StaffStyle kStripStaff{};
// The staff pages: ties of 71 points; the page offset is set for each page.
inline constexpr StaffStyle kPageStaff{.curvePoints = 71};

}  // namespace drawing
