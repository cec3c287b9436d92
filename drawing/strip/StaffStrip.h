#pragma once

#include "drawing/kit/ScoreDrawing.h"
#include "drawing/strip/StripScore.h"

// The staff-notation strip of OveParse: five-line staves, bar lines, measure numbers, repeat dots,
// voltas, time and key signatures, repeat marks, notes with their dots, ledger lines, accidentals,
// stems and flags, rests, beams, ties, hairpins, octave lines, dynamics, clef changes,
// articulations and the clefs at the head of the strip. In the modes ShouDiaoJWP and GuDingJWP
// the heads carry their degree.
namespace drawing {

// The whole drawing as recorded, line root first. Throws DrawError for a score that cannot be
// drawn. A note in a clef without degrees sets OveData::jwp to staff notation (WuXianPu).
ScoreDrawing RecordStaffStrip(StripScore& score);

// OveParse::DrawMusic: checks the scene and records the drawing, and only then clears the
// previous drawing and places this one.
void DrawStaffStrip(StripScore& score);

}  // namespace drawing
