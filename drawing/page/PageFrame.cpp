/*
 * Records a whole score of pages as one drawing, then shows it and writes the results back.
 * RecordPages checks the score first, so the drawing code can index lines, staves and measures
 * without testing again. A Pages object then lays the pages side by side, drawing for each page
 * the frame of all its lines and after it the measures' contents, which a PageContent supplies.
 * The frame pass and the content pass each count measures on their own, so both must visit the
 * same measures in the same order. The page spans, staff records and next measure number wait in
 * PageDrawing until ShowPages copies them into the score.
 */
#include "drawing/page/PageFrame.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "core/IConstantInterface.h"
#include "drawing/kit/DrawError.h"
#include "drawing/kit/ScoreScene.h"
#include "drawing/marks/MeasureMarks.h"
#include "drawing/staff/StaffSignatures.h"

namespace drawing {

using Overture::Line;
using Overture::Meas;
using Overture::OveEnum;
using Overture::Page;

namespace {

std::string LineOfPage(std::size_t line, std::size_t page) {
    return "line " + std::to_string(line + 1) + " of page " + std::to_string(page + 1);
}

// What the frame reads before it draws anything: the line root and the closing bar line stand on
// the first and the last line, every line needs a staff, and each drawn measure must be held.
void CheckPages(const PageScore& s) {
    if (!s.pageData || s.pageData->empty()) throw DrawError("the score has no pages");
    const auto& pages = *s.pageData;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (pages[p].line.empty()) throw DrawError("page " + std::to_string(p + 1) + " has no lines");
        for (std::size_t l = 0; l < pages[p].line.size(); ++l) {
            const Line& line = pages[p].line[l];
            // Top and Bottom index the first and last drawn staff with no check of their own, so a
            // line that passes here is what makes them valid.
            if (s.Staves(line) < 1) throw DrawError(LineOfPage(l, p) + " has no staves");
            // The loops below run to barCount and index meas directly; a line counting 4 measures
            // but holding 3 stops here.
            if (line.barCount < 1 || static_cast<std::size_t>(line.barCount) > line.meas.size())
                throw DrawError(LineOfPage(l, p) + " counts " + std::to_string(line.barCount) + " measures and holds " +
                                std::to_string(line.meas.size()));
        }
    }
}

// One recording pass over checked pages. It keeps references to the score, the content and the
// PageDrawing, and its measure counters are never reset, so an object serves for one Draw.
class Pages {
public:
    Pages(PageScore& s, PageContent& content, PageDrawing& d) : s_(s), content_(content), d_(d), out_(d.drawing) {}

    void Draw() {
        CreateLineRoot();
        float w = 0;
        // w is the x offset of the current page, the sum of the widths before it: pages 800 wide
        // start at 0, 800 and 1600. BeginPage must come before the page's other content calls,
        // because LineKey and KeyChange receive x without this offset.
        for (std::size_t p = 0; p < s_.pageData->size(); ++p) {
            Page& page = (*s_.pageData)[p];
            content_.BeginPage(w);
            DrawStaves(p, w);
            DrawMeas(page, w);
            w += static_cast<float>(page.pageWidth);
        }
        out_.SetMeasure(-1);
        // DrawMeasureFrames has moved the counter past the last measure, so a score of 3 measures
        // leaves 4 here.
        d_.measNO = measNO_;
    }

private:
    float L() const { return static_cast<float>(s_.LineSpace); }

    // Spans the first line of the first page, from the top line of its first staff to the bottom
    // line of its last. It stands on page one, hence the offset 0.
    void CreateLineRoot() {
        const Page& page = s_.pageData->front();
        const Line& line = page.line.front();
        const float x = PageScore::Left(page, line, 0);
        out_.Line({x, s_.Top(line)}, {x, s_.Bottom(line)}, 3, IConstantInterface::PARENTLINENAME, true);
    }

    void DrawStaves(std::size_t p, float w) {
        const Page& page = (*s_.pageData)[p];
        // Starts from the values the page already holds. An upY of 0 counts as unset and takes the
        // top staff line of the page; another value is kept. downY is replaced by the bottom staff
        // line of the page's last staff.
        PageDrawing::Span span{page.upY, page.downY};
        for (std::size_t l = 0; l < page.line.size(); ++l) {
            const Line& line = page.line[l];
            const int staves = s_.Staves(line);
            const float left = PageScore::Left(page, line, w), right = PageScore::Right(page, line, w);
            const float y1 = s_.Top(line), y2 = s_.Bottom(line);
            d_.staffLines.push_back({static_cast<int>(p), static_cast<int>(l), left, right, y1, y2});
            for (int t = 0; t < staves; ++t) {
                // The centre is the middle of five lines, so the top one lies two spaces above it.
                // With a centre of 100 and LineSpace 12 the lines run from 124 down to 76.
                const float top = s_.Center(line, t) + 2 * L();
                if (span.upY == 0) span.upY = top;
                if (l + 1 == page.line.size() && t + 1 == staves) span.downY = top - 4 * L();
                if (content_.StaffLines())
                    for (int k = 0; k < 5; ++k) out_.Line({left, top - L() * static_cast<float>(k)},
                                                          {right, top - L() * static_cast<float>(k)}, 1);
            }
            out_.Line({left, y1}, {left, y2}, 1);
            out_.Line({right, y1}, {right, y2}, 1);
            DrawMeasureFrames(line, y1, y2, w);
            DrawLineStart(page, line, p == 0 && l == 0, w);
        }
        if (p + 1 == s_.pageData->size()) {
            const Line& last = page.line.back();
            const float x = PageScore::Right(page, last, w);
            out_.Line({x, s_.Top(last)}, {x, s_.Bottom(last)}, 5);
        }
        d_.pages.push_back(span);
    }

    // Each measure's bar line (the line's first opens with the system line), number, bar line
    // forms, volta and repeat marks.
    void DrawMeasureFrames(const Line& line, float y1, float y2, float w) {
        for (int m = 0; m < line.barCount; ++m) {
            const Meas& meas = line.meas[static_cast<std::size_t>(m)];
            // The printed number counts from 1 and the recorded index from 0, so this must run
            // before measNO_ is raised below. The result equals the index contentMeasure_ gives
            // the same measure in DrawMeas.
            out_.SetMeasure(measNO_ - 1);
            const float x1 = meas.measStartX + w, x2 = meas.measStartX + meas.measLength + w;
            if (m > 0) out_.Line({x1, y1}, {x1, y2}, 1);
            DrawMeaseNO(out_, measNO_++, x1, y1);
            DrawBar(x1, y1, x2, y2, meas);
            DrawRepeat(out_, meas, x1, x2, y1, kPageRepeatMarks);
        }
        out_.SetMeasure(-1);
    }

    // The clefs, keys (and on the score's first line the opening time) and the brace.
    void DrawLineStart(const Page& page, const Line& line, bool opening, float w) {
        const int staves = s_.Staves(line);
        const float left = PageScore::Left(page, line, w);
        // A clef value that names no clef repeats the staff above (the first staff: treble).
        ClefMark clef = ClefGlyph(Overture::OveEnum::ClefType::Clef_Treble);
        for (int t = 0; t < staves; ++t) {
            const ClefMark own = ClefGlyph(line.staff[static_cast<std::size_t>(t)].clef);
            if (!own.glyph.empty()) clef = own;
            out_.Glyph(clef.glyph, left + 30, ClefY(clef, s_.Center(line, t), s_.LineSpace), {3, 3, 0}, "Clef");
        }
        // The key's x goes in without the page offset, unlike the clefs and the brace; the content
        // and DrawHeadTime add it themselves. Passing left here would count it twice.
        DrawKey(line, PageScore::Left(page, line, 0) + 60, opening, w);
        // The brace reaches from the top line of the upper staff to the bottom line of the lower.
        // Centres 0 and -120 with LineSpace 12 give d = 120, a span of 168, a scale of about 5.05
        // and a middle at y = -60. The sums are made in long long so that far-apart offsets don't
        // overflow int.
        if (staves == 2) {
            const long long d = static_cast<long long>(line.staff[0].centerOffsetY) - line.staff[1].centerOffsetY;
            const float height = static_cast<float>(d + 4LL * s_.LineSpace) * 4 / 133;
            out_.Glyph("Brace", left - 10, static_cast<float>(line.staff[0].centerOffsetY - d / 2), {6, height, 0},
                       "Brace");
        }
    }

    // The key of each staff at a line start; on the score's first line the opening time signature
    // follows each staff's key, on that staff.
    void DrawKey(const Line& line, float a, bool opening, float w) {
        for (int t = 0; t < s_.Staves(line); ++t) {
            const Overture::Staff& staff = line.staff[static_cast<std::size_t>(t)];
            content_.LineKey(out_, staff, a, s_.Center(line, t));
            // Each sign of the key takes 9 px, so three sharps or three flats move the time
            // signature 27 px right.
            if (opening) DrawHeadTime(line, t, a + 9.0f * static_cast<float>(std::llabs(staff.key)), w);
        }
    }

    // The first measure's time signature, stored as value + 1000.
    void DrawHeadTime(const Line& line, int staff, float x, float w) {
        const Meas& first = line.meas.front();
        // A staff for which the first measure holds no data gets no opening time.
        if (static_cast<std::size_t>(staff) >= first.measBdatData.size()) return;
        // Accepts numerators 0 to 99 after the 1000 is taken off, so 1004 draws as 4. The lower
        // bound on the denominator keeps its own subtraction from overflowing.
        if (first.numerator < 1000 || first.numerator > 1099 || first.denominator < INT_MIN + 1000) return;
        DrawTimeSignature(out_, first.numerator - 1000, first.denominator - 1000, x + 10 + w, s_.Center(line, staff),
                          s_.LineSpace);
    }

    // Adds the strokes of special forms; the plain line comes from the system edges and
    // DrawMeasureFrames, so other types add nothing. For a right repeat at x = 200 the thick line
    // stands at 200, the thin one at 196 and the dots at 193.
    void DrawBarline(OveEnum::BarlineType type, float x, bool leftEdge, float y1, float y2) {
        const auto bar = [&](float at, float width) { out_.Line({at, y1}, {at, y2}, width); };
        switch (type) {
            case OveEnum::BarlineType::Barline_RepeatRight:
                bar(x, 3);
                bar(x - 4, 1);
                DrawRepeatDots(out_, x - 7, y1, y2, s_.LineSpace, s_.Scales());
                break;
            case OveEnum::BarlineType::Barline_RepeatLeft:
                bar(leftEdge ? x - 5 : x - 4, 3);
                DrawRepeatDots(out_, x + 2, y1, y2, s_.LineSpace, s_.Scales());
                break;
            case OveEnum::BarlineType::Barline_Double: bar(x - 2, 1); break;
            default: break;
        }
    }

    void DrawBar(float x1, float y1, float x2, float y2, const Meas& meas) {
        DrawBarline(meas.measLeftBarline, x1, true, y1, y2);
        DrawBarline(meas.measRightBarline, x2, false, y1, y2);
        DrawVolta(out_, meas, x1, x2, y1, kPageVolta, s_.Scales());
    }

    // Runs after DrawStaves has framed the whole page. The index runs on across lines and pages,
    // and a measure holding data for fewer staves than its line draws just those it has.
    void DrawMeas(Page& page, float w) {
        for (Line& line : page.line) {
            const auto staves = static_cast<std::size_t>(s_.Staves(line));
            for (int m = 0; m < line.barCount; ++m) {
                Meas& meas = line.meas[static_cast<std::size_t>(m)];
                out_.SetMeasure(contentMeasure_++);
                DrawKeyAndTime(meas, line, w);
                for (std::size_t t = 0; t < std::min(meas.measBdatData.size(), staves); ++t)
                    content_.Contents(out_, meas.measBdatData[t], s_.Center(line, static_cast<int>(t)));
            }
        }
    }

    // A time change on every staff, then a key change 20 further right after a time signature.
    void DrawKeyAndTime(const Meas& meas, const Line& line, float w) {
        const auto staves = static_cast<std::size_t>(s_.Staves(line));
        const float x0 = meas.measStartX + 10;
        // One shift serves all staves: a single time signature drawn on any staff moves the key on
        // every staff, which keeps the keys aligned. With measStartX 300 the time stands at 310
        // and the key at 330, or at 310 when no time was drawn.
        float shift = 0;
        for (std::size_t t = 0; t < std::min(meas.measBdatData.size(), staves); ++t)
            if (DrawTimeSignature(out_, meas, x0 + w, s_.Center(line, static_cast<int>(t)), s_.LineSpace) > 0)
                shift = 20;
        // A stored key above 99 means the measure has no key change.
        if (meas.key > 99) return;
        // x leaves out w here, though the time signature above includes it, as the content already
        // has the offset from BeginPage.
        for (std::size_t t = 0; t < std::min(meas.clef.size(), staves); ++t)
            content_.KeyChange(out_, meas.key, meas.clef[t], x0 + shift, s_.Center(line, static_cast<int>(t)));
    }

    PageScore& s_;
    PageContent& content_;
    PageDrawing& d_;
    ScoreDrawing& out_;
    int measNO_ = 1;
    int contentMeasure_ = 0;
};

}  // namespace

PageDrawing RecordPages(PageScore& score, PageContent& content) {
    CheckPages(score);
    PageDrawing d;
    Pages(score, content, d).Draw();
    return d;
}

// Showing comes first, so if it throws, the score's records stay as they were. myStaff may be null
// and is then skipped. Records are appended, not replaced, so showing the same drawing twice adds
// them twice.
void ShowPages(PageScore& score, const PageDrawing& d) {
    ShowDrawing(d.drawing);
    if (score.myStaff) score.myStaff->insert(score.myStaff->end(), d.staffLines.begin(), d.staffLines.end());
    for (std::size_t p = 0; p < d.pages.size() && p < score.pageData->size(); ++p) {
        (*score.pageData)[p].upY = d.pages[p].upY;
        (*score.pageData)[p].downY = d.pages[p].downY;
    }
    score.measNO = d.measNO;
}

}  // namespace drawing
