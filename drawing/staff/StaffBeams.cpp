#include "drawing/staff/StaffBeams.h"

namespace drawing {

using Overture::Beam;

namespace {

// y on the main beam's line at x; a main beam of no width has no slope.
float OnMain(const Beam& main, float x) {
    if (main.x2 == main.x1) return main.y1;
    return main.y1 + (x - main.x1) * (main.y2 - main.y1) / (main.x2 - main.x1);
}

}  // namespace

void DrawBeam(ScoreDrawing& out, const std::vector<std::vector<Beam>>& beamData, const StaffStyle& style) {
    const float w = style.pageOffset;
    for (const auto& group : beamData) {
        if (group.empty()) continue;
        const Beam& main = group[0];
        const float levelStep = main.beamLeftUp ? -6.0f : 6.0f;
        for (std::size_t j = 0; j < group.size(); ++j) {
            const Beam& beam = group[j];
            float x1 = beam.x1, x2 = beam.x2, ya = main.y1, yb = main.y2, level = 0;
            if (j >= 1) {
                const bool stub = beam.beamStartOffset == beam.beamStopOffset;
                const bool atMainStart = beam.beamStartOffset == main.beamStartOffset;
                const bool atMainStop = beam.beamStopOffset == main.beamStopOffset;
                if (stub) {
                    if (atMainStop && !atMainStart) x1 = x2 - 8;
                    else x2 = x1 + 8;
                }
                ya = OnMain(main, x1);
                yb = OnMain(main, x2);
                // Probe inside the beam: a stub at the group's end looks just left of it.
                const int probe =
                    stub && !atMainStart && atMainStop ? beam.beamStopOffset - 1 : beam.beamStartOffset + 1;
                for (std::size_t k = 0; k < j; ++k)
                    if (group[k].beamStartOffset < probe && probe < group[k].beamStopOffset) level += levelStep;
            }
            out.Line({(main.beamLeftUp ? x1 + 7 : x1 - 7) + w, ya + level},
                     {(main.beamRightUp ? x2 + 7 : x2 - 7) + w, yb + level}, 3.5f);
        }
    }
}

}  // namespace drawing
