#pragma once

#include "drawing/kit/ScoreDrawing.h"
#include "drawing/strip/StripScore.h"

// The numbered-notation strip of OveParse3: brace, bar lines, measure numbers, repeat dots,
// voltas, time signatures, key labels, repeat marks, digits with their dots, dashes and
// accidentals, underlines and ties, in the notation mode OveData::jwp.
namespace drawing {

// The whole drawing as recorded, line root first. Throws DrawError for a score that cannot be
// drawn (no measures, a non-finite coordinate, a count past what a score holds). In fixed do it
// sets every note's noteKey to 0.
ScoreDrawing RecordNumberedStrip(StripScore& score);

// OveParse3::DrawMusic: checks the scene and records the drawing, and only then clears the
// previous drawing and places this one. Throws DrawError with nothing cleared when it cannot draw.
void DrawNumberedStrip(StripScore& score);

}  // namespace drawing
