#pragma once

#include <vector>

#include "drawing/kit/ScoreDrawing.h"
#include "drawing/staff/StaffStyle.h"
#include "score/MidEvent.h"
#include "score/ScoreModel.h"

// Staff notation's marks around the notes, shared by the staff strip and the staff pages.
namespace drawing {

// Ties as arches of width 4 between their staff positions, on the staff whose middle line is at
// `center`, moved by `staffShift` for each staff the tie's `staff` field changes (the strip's
// track distance; 0 on pages, where a tie stays on the staff that holds it).
void DrawTie(ScoreDrawing& out, const std::vector<Overture::Tie>& tieData, float center, float staffShift,
             const StaffStyle& style);

// Crescendo, decrescendo and double hairpins as thin lines.
void DrawWedge(ScoreDrawing& out, const std::vector<Overture::Wedge>& wedgeData, const StaffStyle& style);

// Octave lines: the 8va or 8vb label at a span's start, dashes 3 px long every 6 px, a hook at its
// stop. The label and the dashes' start offset carry from one span of the list to the next.
void DrawOctave(ScoreDrawing& out, const std::vector<Overture::Octave>& octaveData, const StaffStyle& style);

// Dynamics as rows of the letters p, m and f, 15 px apart.
void DrawDynamics(ScoreDrawing& out, const std::vector<Overture::Dynamics>& dynamicsData, const StaffStyle& style);

// Ornaments, accents, staccato, tenuto, arpeggios and fermatas at their notes; pedal marks 60 px
// below the middle line `center` of the track.
void DrawArticulation(ScoreDrawing& out, const std::vector<std::vector<Overture::Articulation>>& articulationData,
                      float center, const StaffStyle& style);

// A zigzag of the given width from startY down to endY (its last segment may pass endY).
void DrawArpeggiate(ScoreDrawing& out, float x, float startY, float endY, float width, const StaffStyle& style);

// Finger numbers of the note-ons of `events` under "Finger"; no reader's drawing calls it.
void DrawFinger(ScoreDrawing& out, const std::vector<Overture::MidEvent>& events);

}  // namespace drawing
