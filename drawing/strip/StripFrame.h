#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "drawing/kit/ScoreDrawing.h"
#include "drawing/strip/StripScore.h"

// The frame both strips share: the line root, the staff lines (staff strip), bar lines with their
// repeat dots, measure numbers, voltas, the closing bar line and the time signatures. What the two
// strips draw differently is the style's.
namespace drawing {

struct StripFrameStyle {
    bool brace = true;            // the numbered strip's brace between its tracks
    bool staffLines = false;      // five lines per track from x 0 to the strip's end
    float measureNumberX = 0;     // measure numbers from the measure's left edge
    engine::Vec3 repeatDot{1, 1, 0};
};
inline constexpr StripFrameStyle kNumberedFrame{};
// Repeat dots at the staff size of the staff strip's dots.
inline constexpr StripFrameStyle kStaffFrame{false, true, 10, {1.5f, 1.5f, 0}};

// Tracks drawn: the first two, however many a measure or the reader holds.
inline constexpr std::size_t kDrawnTracks = 2;

class StripFrame {
public:
    // Throws DrawError for a score without measures.
    StripFrame(StripScore& score, ScoreDrawing& out, const StripFrameStyle& style);

    // The line "ParentLine" from the strip's top to its bottom at x 0.
    void CreateLineRoot();
    // Staff lines (when the style has them), then the bar lines, measure numbers and voltas of
    // every measure and the closing bar line.
    void DrawStaves();
    // The time signature of `meas` at xL + 10 on every drawn track; returns the x offset of what
    // follows it (20 after a one-digit numerator, 30 after two, 0 without a time signature).
    float DrawTime(const Overture::Meas& meas);
    // Segno, coda and the other repeat marks of the measure.
    void DrawRepeat(const Overture::Meas& meas);

    // The tracks of `meas` that are drawn: its element sets, at most two.
    static std::size_t Tracks(const Overture::Meas& meas) { return std::min(meas.measBdatData.size(), kDrawnTracks); }

    StripScore& score() { return s_; }
    std::vector<Overture::Meas>& measures() { return measures_; }

private:
    void BarLine(float x, float width);
    void DrawBarline(Overture::OveEnum::BarlineType type, float x, bool leftEdge);
    void DrawBar(float endX);

    StripScore& s_;
    ScoreDrawing& out_;
    std::vector<Overture::Meas>& measures_;
    StripFrameStyle style_;
};

}  // namespace drawing
