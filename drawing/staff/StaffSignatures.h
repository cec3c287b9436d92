#pragma once

#include <string>
#include <vector>

#include "drawing/kit/ScoreDrawing.h"
#include "drawing/staff/StaffStyle.h"
#include "score/OveEnum.h"
#include "score/ScoreModel.h"

// Clefs and key signatures on a staff, shared by the staff strip and the staff pages.
namespace drawing {

// A clef's template and the staff line, 1 to 5 from the bottom, that its glyph's origin stands on.
struct ClefMark {
    std::string glyph;  // "" for a value that names no clef
    int line = 3;
};
ClefMark ClefGlyph(Overture::OveEnum::ClefType clef);
// The y of the clef's line on the staff whose middle line is at `center`.
float ClefY(const ClefMark& clef, float center, int lineSpace);

// Clef changes at scale 1.5, 20 px before their x, on the staff whose middle line is at `center`.
void DrawClef(ScoreDrawing& out, const std::vector<Overture::Clef>& clefData, float center, const StaffStyle& style);

// The key signature of a measure's key value on a treble- or bass-family staff whose middle line
// is at `center`, its signs 9 px apart from x0: 1 to 9 sharps and -1 to -9 flats (at most 7), and
// from 10 (-10) on that many less 10 naturals cancelling sharps (flats); nothing for 0, values
// above 99 and other clefs.
void DrawKeySignature(ScoreDrawing& out, int key, Overture::OveEnum::ClefType clef, float x0, float center,
                      const StaffStyle& style);

}  // namespace drawing
