#include "drawing/strip/NumberedStrip.h"

#include "core/IConstantInterface.h"
#include "drawing/kit/ClefFamily.h"
#include "drawing/kit/DrawError.h"
#include "drawing/kit/ScoreScene.h"
#include "drawing/marks/MeasureMarks.h"
#include "drawing/numbered/NumberedNotes.h"
#include "score/OveData.h"

namespace drawing {

using Overture::Meas;
using Overture::OveEnum;

namespace {

class Strip {
public:
    Strip(StripScore& s, ScoreDrawing& out) : s_(s), out_(out), measures_(*s.measData) {
        style_.scales = s.Scales();
    }

    // The line "ParentLine" from the strip's top to its bottom at x 0.
    void CreateLineRoot() {
        out_.Line({0, s_.Top()}, {0, s_.Bottom()}, 5, IConstantInterface::PARENTLINENAME, true);
    }

    void DrawStaves() { DrawBar(s_.Right(measures_.back())); }

    void DrawMeas(JwpNote mode) {
        for (std::size_t i = 0; i < measures_.size(); ++i) {
            Meas& meas = measures_[i];
            out_.SetMeasure(static_cast<int>(i));
            DrawKeyAndTime(meas, mode);
            DrawRepeat(out_, meas, s_.Left(meas), s_.Right(meas), s_.Top(), kStripRepeatMarks);
            for (std::size_t t = 0; t < meas.measBdatData.size(); ++t) {
                auto& data = meas.measBdatData[t];
                DrawNoteData(out_, data.noteData, mode, style_);
                DrawBeam(out_, data.beamData, style_);
                DrawTie(out_, data.tieData, s_.TrackCenter(static_cast<int>(t)), style_);
            }
        }
        out_.SetMeasure(-1);
    }

private:
    void BarLine(float x, float width) { out_.Line({x, s_.Top()}, {x, s_.Bottom()}, width); }

    // The bar line at one edge of a measure; the right edge draws nothing for the plain kinds.
    void DrawBarline(OveEnum::BarlineType type, float x, bool leftEdge) {
        const float thin = 1, thick = 3;
        switch (type) {
            case OveEnum::BarlineType::Barline_Double:
                BarLine(x - 2, thin);
                BarLine(x, thin);
                break;
            case OveEnum::BarlineType::Barline_RepeatLeft:
                BarLine(x - 4, thick);
                BarLine(x, thin);
                DrawRepeatDots(out_, x + 3, s_.Top(), s_.Bottom(), s_.LineSpace, s_.Scales());
                break;
            case OveEnum::BarlineType::Barline_RepeatRight:
                BarLine(x, thick);
                BarLine(x - 4, thin);
                DrawRepeatDots(out_, x - 7, s_.Top(), s_.Bottom(), s_.LineSpace, s_.Scales());
                break;
            default:
                if (leftEdge) BarLine(x, thin);
                break;
        }
    }

    void DrawBar(float endX) {
        const int ls = s_.LineSpace;
        const float braceY = s_.staffCenter - 2.5f * static_cast<float>(ls) - static_cast<float>(s_.staffSpace / 2);
        const float braceHeight = static_cast<float>(s_.staffSpace + 50) * 4 / 100;
        out_.Glyph("Brace", s_.Left(measures_.front()) - 15, braceY, {6, braceHeight, 0}, "Brace");
        for (std::size_t i = 0; i < measures_.size(); ++i) {
            const Meas& meas = measures_[i];
            out_.SetMeasure(static_cast<int>(i));
            const float left = s_.Left(meas), right = s_.Right(meas);
            DrawMeaseNO(out_, static_cast<int>(i + 1), left, s_.Top());
            DrawBarline(meas.measLeftBarline, left, true);
            DrawBarline(meas.measRightBarline, right, false);
            DrawVolta(out_, meas, left, right, s_.Top(), kStripVolta, s_.Scales());
        }
        out_.SetMeasure(-1);
        BarLine(endX, 4);
    }

    void DrawKeyAndTime(const Meas& meas, JwpNote mode) {
        const float x = s_.Left(meas) + 10;
        float offset = 0;
        for (std::size_t t = 0; t < meas.measBdatData.size(); ++t) {
            const int digits = DrawTimeSignature(out_, meas, x, s_.TrackCenter(static_cast<int>(t)), s_.LineSpace);
            offset = digits == 2 ? 30.0f : digits == 1 ? 20.0f : 0.0f;
        }
        if (meas.key > 99 || mode != JwpNote::ShouDiaoJianPu) return;
        const char* label = KeyLabel(meas.key);
        if (!label) return;
        for (std::size_t t = 0; t < meas.clef.size(); ++t)
            if (TrebleFamily(meas.clef[t]))
                out_.Label(label, {x + offset, s_.TrackCenter(static_cast<int>(t)) + 2.0f * static_cast<float>(s_.LineSpace) + 30}, 300);
    }

    StripScore& s_;
    ScoreDrawing& out_;
    std::vector<Meas>& measures_;
    NumberedStyle style_ = kStripNumbers;
};

}  // namespace

ScoreDrawing RecordNumberedStrip(StripScore& score) {
    if (!score.measData || score.measData->empty()) throw DrawError("the score has no measures");
    ScoreDrawing drawing;
    Strip strip(score, drawing);
    strip.CreateLineRoot();
    strip.DrawStaves();
    strip.DrawMeas(Overture::OveData::jwp);
    return drawing;
}

void DrawNumberedStrip(StripScore& score) {
    CheckScene();
    ShowDrawing(RecordNumberedStrip(score));
}

}  // namespace drawing
