#pragma once

#include <string>
#include <vector>

#include "drawing/kit/ScoreDrawing.h"
#include "drawing/staff/StaffStyle.h"
#include "score/OveEnum.h"
#include "score/ScoreModel.h"

// Staff notation's notes and rests: heads (with their degree in the modes that label heads),
// augmentation dots, ledger lines, accidentals, stems, flags and rests, shared by the staff strip
// and the staff pages.
namespace drawing {

using JwpNote = Overture::OveEnum::JwpNote;

// Glyph names by note type: the head, the rest and the flag; "" for a type without one.
std::string NoteType(Overture::OveEnum::NoteType noteType);
std::string RestType(Overture::OveEnum::NoteType noteType);
std::string TailType(Overture::OveEnum::NoteType noteType);

// Every container of a track: rests, heads, and one stem (with its flag outside beams) per chord.
// A note in a clef without degrees switches `mode` to staff notation for itself and what follows.
void DrawNoteData(ScoreDrawing& out, const std::vector<std::vector<Overture::Note>>& noteData, JwpNote& mode,
                  const StaffStyle& style);
// One note's head, dots, ledger lines and accidental. Throws DrawError for a note more ledger
// lines from its staff than a staff position can reach.
void DrawNoteHead(ScoreDrawing& out, const Overture::Note& note, JwpNote& mode, const StaffStyle& style);
// The flag at the end of a stem: mirrored for a stem down.
void DrawTail(ScoreDrawing& out, const Overture::Note& note, float yStemEnd, const StaffStyle& style);

}  // namespace drawing
