/*
 * Records the staff strip into a ScoreDrawing, then shows it. StripFrame lays down the line root,
 * staves and bar lines first; the measure loop adds signatures, repeat marks and each track's
 * elements, and the head clefs come last. Both steps work on the caller's StripScore, whose
 * spacing and scales override the shared strip style.
 */
#include "drawing/strip/StaffStrip.h"

#include "drawing/kit/ScoreScene.h"
#include "drawing/staff/StaffBeams.h"
#include "drawing/staff/StaffMarks.h"
#include "drawing/staff/StaffNotes.h"
#include "drawing/staff/StaffSignatures.h"
#include "drawing/strip/StripFrame.h"
#include "score/OveData.h"

namespace drawing {

using Overture::Meas;

namespace {

// The clefs at the strip's head: a track without a track head (a single-track file), or whose
// clef value names no clef, takes the clef of the track above it.
void DrawHeadClef(ScoreDrawing& out, const StripScore& s) {
    static const std::vector<Overture::TrakHead> none;
    const auto& heads = s.trakHead ? *s.trakHead : none;
    // Declared outside the loop so that a track without a usable clef keeps the one found above
    // it.
    ClefMark clef;
    for (int t = 0; t < static_cast<int>(kDrawnTracks); ++t) {
        if (static_cast<std::size_t>(t) < heads.size()) {
            const ClefMark own = ClefGlyph(heads[static_cast<std::size_t>(t)].clef);
            if (!own.glyph.empty()) clef = own;
        }
        out.Glyph(clef.glyph, 30, ClefY(clef, s.TrackCenter(t), s.LineSpace), {3, 3, 0}, "Clef");
    }
}

}  // namespace

ScoreDrawing RecordStaffStrip(StripScore& score) {
    ScoreDrawing out;
    StripFrame frame(score, out, kStaffFrame);
    frame.CreateLineRoot();
    frame.DrawStaves();

    StaffStyle style = kStripStaff;
    style.lineSpace = score.LineSpace;
    style.scales = score.Scales();
    const auto trackDistance = static_cast<float>(score.TrackDistance());
    auto& measures = frame.measures();
    for (std::size_t i = 0; i < measures.size(); ++i) {
        const Meas& meas = measures[i];
        out.SetMeasure(static_cast<int>(i));
        // DrawTime both draws and returns the room it took: with Left at 160 and a one-digit
        // numerator, the key starts at 160 + 10 + 20 = 190.
        const float keyX = score.Left(meas) + 10 + frame.DrawTime(meas);
        // Bounded by the clef list, not by Tracks(), since the two lists may differ in length.
        for (std::size_t t = 0; t < std::min(meas.clef.size(), kDrawnTracks); ++t)
            DrawKeySignature(out, meas.key, meas.clef[t], keyX, score.TrackCenter(static_cast<int>(t)), style);
        frame.DrawRepeat(meas);
        for (std::size_t t = 0; t < StripFrame::Tracks(meas); ++t) {
            const auto& data = meas.measBdatData[t];
            const float center = score.TrackCenter(static_cast<int>(t));
            DrawNoteData(out, data.noteData, Overture::OveData::jwp, style);
            DrawBeam(out, data.beamData, style);
            DrawTie(out, data.tieData, center, trackDistance, style);
            DrawWedge(out, data.wedgeData, style);
            DrawOctave(out, data.octaveData, style);
            DrawDynamics(out, data.dynamicsData, style);
            DrawClef(out, data.clefData, center, style);
            DrawArticulation(out, data.articulationData, center, style);
        }
    }
    // Takes the head clefs out of the last measure's index.
    out.SetMeasure(-1);
    DrawHeadClef(out, score);
    return out;
}

void DrawStaffStrip(StripScore& score) {
    CheckScene();
    // The argument is evaluated before ShowDrawing runs, so a DrawError while recording leaves the
    // previous drawing in place.
    ShowDrawing(RecordStaffStrip(score));
}

}  // namespace drawing
