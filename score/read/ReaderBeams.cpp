// Beam elements and the stem ends of the containers under them.
#include "score/read/OveReaderState.h"

namespace Overture {

// Turns beam elements into lines with placed ends, and reads those lines back to find where the
// stems of the containers under them end. BeamLines sets the x of each segment; parseBeamByStaves
// or parseBeamOnStaff adds the heights and appends the lines as one array to the measure's
// beamData. BeamStem searches those arrays, so a beam has to be parsed before the containers it
// covers.
std::vector<Beam> OveReaderState::BeamLines(const BeamRecord& r, int measureIndex) const {
    std::vector<Beam> lines;
    for (const BeamSegmentRecord& s : r.segments) {
        Beam b;
        b.beamVoice = r.voice;
        b.beamIsGrace = r.grace;
        b.beamStartOffset = s.startX;
        b.beamStopOffset = s.stopX;
        b.x1 = NoteDataOffset(SpanEndMeasure(measureIndex, s.startMeasure), s.startX);
        b.x2 = NoteDataOffset(SpanEndMeasure(measureIndex, s.stopMeasure), s.stopX);
        if (beamEndAfterStart && b.x2 < b.x1) b.x2 = b.x1 + 60;
        lines.push_back(b);
    }
    return lines;
}

bool OveReaderState::parseBeamByStaves(const ByteView& tmp, int truckIndex, int measureIndex) {
    const BeamRecord r = DecodeBeam(tmp);
    if (!r.valid || r.segments.empty()) return false;
    const OveEnum::BeamType type = BeamTypeFromCode(r.staffCode);
    std::vector<Beam> lines = BeamLines(r, measureIndex);
    for (Beam& b : lines) {
        b.y1 = BeamStartCeant(type, truckIndex) + static_cast<float>((LineSpace * r.startLine) / 2);
        b.y2 = BeamEndCeant(type, truckIndex) + static_cast<float>((LineSpace * r.stopLine) / 2);
    }
    dataAt(measureIndex, truckIndex).beamData.push_back(std::move(lines));
    return true;
}

bool OveReaderState::parseBeamOnStaff(const ByteView& tmp, int truckIndex, int measureIndex) {
    const BeamRecord r = DecodeBeam(tmp);
    if (!r.valid || r.segments.empty()) return false;
    std::vector<Beam> lines = BeamLines(r, measureIndex);
    const OveEnum::BeamType type = BeamTypeFromCode(r.staffCode);
    const float left = underlinesOnBeamStaves ? BeamStartCeant(type, truckIndex) : staffCentre(truckIndex);
    const float right = underlinesOnBeamStaves ? BeamEndCeant(type, truckIndex) : staffCentre(truckIndex);
    // Lines stack 5 apart below the staff; a line that starts well right of the one before stays on its level.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A gap takes one level off the index: the second line normally lies 20 below, but 15,
        // level with the first, when it starts more than 5 past that line's end.
        const int gap = (i > 0 && lines[i].x1 > lines[i - 1].x2 + 5) ? 1 : 0;
        const float below = 15.0f + 5.0f * static_cast<float>(static_cast<int>(i) - gap);
        lines[i].y1 = left - below;
        lines[i].y2 = right - below;
    }
    dataAt(measureIndex, truckIndex).beamData.push_back(std::move(lines));
    return true;
}

// The result includes no staff centre, unlike a beam's y, so Stem::inBeam tells a caller which of
// the two it got. A stemValue of 14 with a LineSpace of 12 gives 84.
float OveReaderState::PlainStem(const ContainerRecord& c) const {
    return static_cast<float>((c.stemValue + 14) * LineSpace) * 0.25f;
}

OveReaderState::Stem OveReaderState::BeamStem(const ContainerRecord& c, int measureIndex, int truckIndex, float x,
                                              const std::function<bool(int, std::size_t)>& skip) {
    Stem stem;
    stem.y = PlainStem(c);
    // The search runs backwards and the latest array of this voice and grace flag wins, even when
    // x lies outside it. Going on into earlier measures finds beams that cross a barline.
    for (int k = measureIndex; k >= 0; --k) {
        auto& arrays = dataAt(k, truckIndex).beamData;
        for (std::size_t i = arrays.size(); i-- > 0;) {
            if (arrays[i].empty() || (skip && skip(k, i))) continue;
            Beam& b = arrays[i].front();
            if (b.beamVoice != c.voice || b.beamIsGrace != c.grace) continue;
            stem.inBeam = true;
            // The flag stays in the stored beam for the later call with its last container, which
            // compares both ends; the first container must therefore be handled before the last.
            if (c.xOffset == b.beamStartOffset) b.beamLeftUp = c.stemUp;
            // A beam of no width has no slope.
            stem.y = b.x2 != b.x1 ? b.y1 + (x - b.x1) * (b.y2 - b.y1) / (b.x2 - b.x1) : b.y1;
            if (c.xOffset == b.beamStopOffset) {
                b.beamRightUp = c.stemUp;
                const int count = static_cast<int>(arrays[i].size());
                // When the stems at the two ends point opposite ways, the last one shifts by 6 for
                // each line after the first: 12 for three lines.
                if (count >= 2) {
                    if (b.beamLeftUp && !b.beamRightUp) stem.y -= static_cast<float>(6 * count - 6);
                    else if (!b.beamLeftUp && b.beamRightUp) stem.y += static_cast<float>(6 * count - 6);
                }
            }
            return stem;
        }
    }
    return stem;
}

}  // namespace Overture
