/*
 * Records the numbered-notation strip and then shows it. StripFrame supplies the line root, staves
 * and bar lines first; each measure then adds its time signature, key label and repeat marks
 * before its tracks' notes, beams and ties.
 */
#include "drawing/strip/NumberedStrip.h"

#include "drawing/kit/ClefFamily.h"
#include "drawing/kit/ScoreScene.h"
#include "drawing/numbered/NumberedNotes.h"
#include "drawing/strip/StripFrame.h"
#include "score/OveData.h"

namespace drawing {

using Overture::Meas;

namespace {

// The key label, movable do only, above every treble track, after the time signature.
void DrawKeyLabel(ScoreDrawing& out, StripScore& s, const Meas& meas, float offset, JwpNote mode) {
    // A key above 99 gets no label, nor does one for which KeyLabel returns null.
    if (meas.key > 99 || mode != JwpNote::ShouDiaoJianPu) return;
    const char* label = KeyLabel(meas.key);
    if (!label) return;
    const float x = s.Left(meas) + 10 + offset;
    // With LineSpace 12 the label stands 54 px above the track's centre.
    for (std::size_t t = 0; t < std::min(meas.clef.size(), kDrawnTracks); ++t)
        if (TrebleFamily(meas.clef[t]))
            out.Label(label, {x, s.TrackCenter(static_cast<int>(t)) + 2.0f * static_cast<float>(s.LineSpace) + 30},
                      300);
}

}  // namespace

ScoreDrawing RecordNumberedStrip(StripScore& score) {
    ScoreDrawing out;
    StripFrame frame(score, out, kNumberedFrame);
    frame.CreateLineRoot();
    frame.DrawStaves();

    // Read once, so the label and every track use the same mode.
    const JwpNote mode = Overture::OveData::jwp;
    NumberedStyle style = kStripNumbers;
    style.scales = score.Scales();
    auto& measures = frame.measures();
    for (std::size_t i = 0; i < measures.size(); ++i) {
        Meas& meas = measures[i];
        out.SetMeasure(static_cast<int>(i));
        // DrawTime draws the time signature while the arguments are evaluated; its width moves the
        // label right.
        DrawKeyLabel(out, score, meas, frame.DrawTime(meas), mode);
        frame.DrawRepeat(meas);
        for (std::size_t t = 0; t < StripFrame::Tracks(meas); ++t) {
            auto& data = meas.measBdatData[t];
            DrawNoteData(out, data.noteData, mode, style);
            DrawBeam(out, data.beamData, style);
            DrawTie(out, data.tieData, score.TrackCenter(static_cast<int>(t)), style);
        }
    }
    out.SetMeasure(-1);
    return out;
}

void DrawNumberedStrip(StripScore& score) {
    CheckScene();
    ShowDrawing(RecordNumberedStrip(score));
}

}  // namespace drawing
