#pragma once

#include <vector>

#include "drawing/kit/ScoreDrawing.h"
#include "drawing/staff/StaffStyle.h"
#include "score/ScoreModel.h"

namespace drawing {

// Beams of width 3.5 from stem to stem: each group's first beam is the main beam, the others lie
// on its slope, 6 px further from it for every earlier beam they lie within; a one-note stub is 8 px.
void DrawBeam(ScoreDrawing& out, const std::vector<std::vector<Overture::Beam>>& beamData, const StaffStyle& style);

}  // namespace drawing
