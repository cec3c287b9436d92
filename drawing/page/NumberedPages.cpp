/*
 * Supplies the numbered-notation half of the shared page frame and runs drawing in two stages,
 * recording and then showing. The frame calls BeginPage before a page's other calls, and the
 * offset it stores in style_ shifts the labels, notes, beams and ties that follow. The scene is
 * checked before recording, which may already set noteKey in the score.
 */
#include "drawing/page/NumberedPages.h"

#include "drawing/kit/ClefFamily.h"
#include "drawing/kit/ScoreScene.h"
#include "drawing/numbered/NumberedNotes.h"
#include "score/OveData.h"

namespace drawing {

namespace {

class NumberedPage : public PageContent {
public:
    // The mode is read once here, so a change of OveData::jwp during recording does not reach this
    // content.
    explicit NumberedPage(const PageScore& s) : lineSpace_(s.LineSpace), mode_(Overture::OveData::jwp) {
        style_.scales = s.Scales();
    }
    bool StaffLines() const override { return false; }
    void BeginPage(float w) override { style_.pageOffset = w; }
    // Both key calls end in the same label, and KeyChange adds the page offset, so x must arrive
    // without it.
    void LineKey(ScoreDrawing& out, const Overture::Staff& staff, float x, float center) override {
        KeyChange(out, staff.key, staff.clef, x, center);
    }
    // The key label, movable do only, above a treble-family staff.
    void KeyChange(ScoreDrawing& out, int key, Overture::OveEnum::ClefType clef, float x, float center) override {
        if (mode_ != JwpNote::ShouDiaoJianPu || !TrebleFamily(clef)) return;
        if (const char* label = KeyLabel(key))
            out.Label(label, {x + style_.pageOffset, center + static_cast<float>(2 * lineSpace_) + 30}, 300);
    }
    void Contents(ScoreDrawing& out, Overture::MeasBdatData& data, float center) override {
        DrawNoteData(out, data.noteData, mode_, style_);
        DrawBeam(out, data.beamData, style_);
        DrawTie(out, data.tieData, center, style_);
    }

private:
    NumberedStyle style_ = kPageNumbers;
    int lineSpace_;
    JwpNote mode_;
};

}  // namespace

PageDrawing RecordNumberedPages(PageScore& score) {
    NumberedPage content(score);
    return RecordPages(score, content);
}

void DrawNumberedPages(PageScore& score) {
    CheckScene();
    ShowPages(score, RecordNumberedPages(score));
}

}  // namespace drawing
