#pragma once

#include "drawing/page/PageFrame.h"
#include "drawing/page/PageScore.h"

// The staff-notation pages of OveParse2: the page frame with five lines per staff and key
// signatures, and on each staff the engraving of the staff strip shifted by the page offset: notes
// with their dots, ledger lines, accidentals, stems and flags, rests, beams, ties on the staff,
// hairpins, octave lines, dynamics, clef changes and articulations.
namespace drawing {

// The whole drawing as recorded. Throws DrawError for a score that cannot be drawn. A note in a
// clef without degrees sets OveData::jwp to staff notation (WuXianPu).
PageDrawing RecordStaffPages(PageScore& score);

// OveParse2::DrawMusic: checks the scene and records the drawing, and only then clears the
// previous drawing, places this one and writes the records back.
void DrawStaffPages(PageScore& score);

}  // namespace drawing
