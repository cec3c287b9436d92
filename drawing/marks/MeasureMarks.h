#pragma once

#include "drawing/kit/ScoreDrawing.h"
#include "score/ScoreModel.h"

// Measure furniture shared by the strip and page drawings; the values the layouts differ in are
// parameters.
namespace drawing {

// The digits of n (1 to 999) as glyphs 10 px apart from x, at y + 10, scale 0.8, named "meas1".
void DrawMeaseNO(ScoreDrawing& out, int n, float x, float y);

// Four repeat dots at x: the two spaces next to the middle line of the top track (whose top line
// is at `top`) and of the bottom track (bottom line at `bottom`); two for one staff alone.
void DrawRepeatDots(ScoreDrawing& out, float x, float top, float bottom, int lineSpace, engine::Vec3 scale);

// Heights of a volta bracket above the top line, and where its number stands.
struct VoltaPlace {
    float hookFrom, hookTo;  // the left hook, from top + hookFrom up to top + hookTo (also the bracket's height)
    engine::Vec2 number;     // the number, from (left, top)
};
inline constexpr VoltaPlace kStripVolta{18, 38, {8, 28}};
inline constexpr VoltaPlace kPageVolta{5, 25, {8, 16}};

// The bracket of a first or second ending (RepeatJump 1 or 2) from left to right; the number under "Finger".
void DrawVolta(ScoreDrawing& out, const Overture::Meas& meas, float left, float right, float top,
               const VoltaPlace& place, engine::Vec3 scale);

// x of the repeat marks from the measure's edges.
struct RepeatMarkPlace {
    float segnoCoda;  // segno and coda, from the left edge
    float toCoda;     // from the right edge
    float dsDc;       // D.S. and D.C., from the right edge
    float fine;       // from the right edge
};
inline constexpr RepeatMarkPlace kStripRepeatMarks{10, -10, -20, -20};
inline constexpr RepeatMarkPlace kPageRepeatMarks{20, -20, -30, -20};

// Segno, coda, to coda, D.S., D.C. and Fine marks of the measure, at top + 20, scale 2.
void DrawRepeat(ScoreDrawing& out, const Overture::Meas& meas, float left, float right, float top,
                const RepeatMarkPlace& place);

// The time signature of the measure at x on a track whose middle line is at `center`, when its
// numerator is at most 99: numerator above, denominator below, scale 1.5, named "Time". Returns
// the numerator's digit count drawn (0 when nothing is drawn).
int DrawTimeSignature(ScoreDrawing& out, const Overture::Meas& meas, float x, float center, int lineSpace);
// The same for a numerator and denominator given as values (drawn when the numerator is 0 to 99).
int DrawTimeSignature(ScoreDrawing& out, int numerator, int denominator, float x, float center, int lineSpace);

}  // namespace drawing
