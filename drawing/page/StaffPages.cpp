/*
 * Supplies the staff-notation half of the shared page frame and starts its recording and showing.
 * StaffPage holds one style whose page offset changes with each BeginPage, and it passes that
 * style to the engraving functions for keys, notes and marks. Those functions add the offset
 * themselves, so the positions handed to them stay relative to the page.
 */
#include "drawing/page/StaffPages.h"

#include "drawing/kit/ScoreScene.h"
#include "drawing/staff/StaffBeams.h"
#include "drawing/staff/StaffMarks.h"
#include "drawing/staff/StaffNotes.h"
#include "drawing/staff/StaffSignatures.h"
#include "score/OveData.h"

namespace drawing {

namespace {

class StaffPage : public PageContent {
public:
    // Line spacing and glyph scales come from the score; the other style values stay those of
    // kPageStaff.
    explicit StaffPage(const PageScore& s) {
        style_.lineSpace = s.LineSpace;
        style_.scales = s.Scales();
    }
    bool StaffLines() const override { return true; }
    void BeginPage(float w) override { style_.pageOffset = w; }
    void LineKey(ScoreDrawing& out, const Overture::Staff& staff, float x, float center) override {
        DrawKeySignature(out, staff.key, staff.clef, x, center, style_);
    }
    void KeyChange(ScoreDrawing& out, int key, Overture::OveEnum::ClefType clef, float x, float center) override {
        DrawKeySignature(out, key, clef, x, center, style_);
    }
    void Contents(ScoreDrawing& out, Overture::MeasBdatData& data, float center) override {
        // OveData::jwp is read again for each staff of each measure, because drawing a note can
        // change it.
        DrawNoteData(out, data.noteData, Overture::OveData::jwp, style_);
        DrawBeam(out, data.beamData, style_);
        DrawTie(out, data.tieData, center, 0, style_);  // on the staff that holds it
        DrawWedge(out, data.wedgeData, style_);
        DrawOctave(out, data.octaveData, style_);
        DrawDynamics(out, data.dynamicsData, style_);
        DrawClef(out, data.clefData, center, style_);
        DrawArticulation(out, data.articulationData, center, style_);
    }

private:
    StaffStyle style_ = kPageStaff;
};

}  // namespace

PageDrawing RecordStaffPages(PageScore& score) {
    StaffPage content(score);
    return RecordPages(score, content);
}

// The scene is checked first, so a failed check ends the call before recording can change
// OveData::jwp.
void DrawStaffPages(PageScore& score) {
    CheckScene();
    ShowPages(score, RecordStaffPages(score));
}

}  // namespace drawing
