/*
 * Draws the parts both strips share: line root, staff lines, brace, bar lines, measure numbers,
 * voltas, time signatures and repeat marks. It takes its geometry from the StripScore and its
 * variations from the StripFrameStyle. DrawStaves ends by calling DrawBar, which walks all
 * measures, while DrawTime and DrawRepeat are called by the strips for one measure at a time.
 */
#include "drawing/strip/StripFrame.h"

#include "core/IConstantInterface.h"
#include "drawing/kit/DrawError.h"
#include "drawing/marks/MeasureMarks.h"

namespace drawing {

using Overture::Meas;
using Overture::OveEnum;

namespace {
// The constructor goes through this check, so a frame has at least one measure and the front() and
// back() calls below have an element to return.
std::vector<Meas>& MeasuresOf(StripScore& s) {
    if (!s.measData || s.measData->empty()) throw DrawError("the score has no measures");
    return *s.measData;
}
}  // namespace

StripFrame::StripFrame(StripScore& score, ScoreDrawing& out, const StripFrameStyle& style)
    : s_(score), out_(out), measures_(MeasuresOf(score)), style_(style) {}

void StripFrame::CreateLineRoot() {
    out_.Line({0, s_.Top()}, {0, s_.Bottom()}, 5, IConstantInterface::PARENTLINENAME, true);
}

void StripFrame::DrawStaves() {
    const float endX = s_.Right(measures_.back());
    if (style_.staffLines) {
        const int tracks = std::min(s_.tracksCount, static_cast<int>(kDrawnTracks));
        const auto ls = static_cast<float>(s_.LineSpace);
        // Five lines for each track, from two spaces above its centre to two below: 24, 12, 0, -12
        // and -24 px at LineSpace 12.
        for (int t = 0; t < tracks; ++t)
            for (int k = 2; k >= -2; --k) {
                const float y = s_.TrackCenter(t) + static_cast<float>(k) * ls;
                out_.Line({0, y}, {endX, y}, 1);
            }
    }
    DrawBar(endX);
}

void StripFrame::BarLine(float x, float width) { out_.Line({x, s_.Top()}, {x, s_.Bottom()}, width); }

// The bar line at one edge of a measure; the right edge draws nothing for the plain kinds.
void StripFrame::DrawBarline(OveEnum::BarlineType type, float x, bool leftEdge) {
    const float thin = 1, thick = 3;
    switch (type) {
        case OveEnum::BarlineType::Barline_Double:
            BarLine(x - 2, thin);
            BarLine(x, thin);
            break;
        case OveEnum::BarlineType::Barline_RepeatLeft:
            // The dots go on the side of the repeated measure: right of the lines here, left of
            // them for a right repeat.
            BarLine(x - 4, thick);
            BarLine(x, thin);
            DrawRepeatDots(out_, x + 3, s_.Top(), s_.Bottom(), s_.LineSpace, style_.repeatDot);
            break;
        case OveEnum::BarlineType::Barline_RepeatRight:
            BarLine(x, thick);
            BarLine(x - 4, thin);
            DrawRepeatDots(out_, x - 7, s_.Top(), s_.Bottom(), s_.LineSpace, style_.repeatDot);
            break;
        default:
            // A plain right edge is left out because the next measure's left edge draws that line;
            // the last one gets the closing line in DrawBar.
            if (leftEdge) BarLine(x, thin);
            break;
    }
}

void StripFrame::DrawBar(float endX) {
    if (style_.brace) {
        const int ls = s_.LineSpace;
        const float braceY = s_.staffCenter - 2.5f * static_cast<float>(ls) - static_cast<float>(s_.staffSpace / 2);
        // The height scale grows with the staff distance: a staffSpace of 100 gives 150 * 4 / 100
        // = 6.
        const float braceHeight = static_cast<float>(s_.staffSpace + 50) * 4 / 100;
        out_.Glyph("Brace", s_.Left(measures_.front()) - 15, braceY, {6, braceHeight, 0}, "Brace");
    }
    for (std::size_t i = 0; i < measures_.size(); ++i) {
        const Meas& meas = measures_[i];
        out_.SetMeasure(static_cast<int>(i));
        const float left = s_.Left(meas), right = s_.Right(meas);
        DrawMeaseNO(out_, static_cast<int>(i + 1), left + style_.measureNumberX, s_.Top());
        DrawBarline(meas.measLeftBarline, left, true);
        DrawBarline(meas.measRightBarline, right, false);
        DrawVolta(out_, meas, left, right, s_.Top(), kStripVolta, s_.Scales());
    }
    out_.SetMeasure(-1);
    // Closes the strip, after the measure index is reset.
    BarLine(endX, 4);
}

float StripFrame::DrawTime(const Meas& meas) {
    const float x = s_.Left(meas) + 10;
    float offset = 0;
    for (std::size_t t = 0; t < Tracks(meas); ++t) {
        const int digits = DrawTimeSignature(out_, meas, x, s_.TrackCenter(static_cast<int>(t)), s_.LineSpace);
        // Each track overwrites the offset, so the last track's digit count decides the result;
        // with no tracks it stays 0.
        offset = digits == 2 ? 30.0f : digits == 1 ? 20.0f : 0.0f;
    }
    return offset;
}

void StripFrame::DrawRepeat(const Meas& meas) {
    // The namespace is needed: inside the class the plain name finds this method, not the free
    // function.
    drawing::DrawRepeat(out_, meas, s_.Left(meas), s_.Right(meas), s_.Top(), kStripRepeatMarks);
}

}  // namespace drawing
