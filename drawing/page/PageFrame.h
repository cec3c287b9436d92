#pragma once

#include <vector>

#include "drawing/kit/ScoreDrawing.h"
#include "drawing/page/PageScore.h"
#include "score/OveEnum.h"
#include "score/ScoreModel.h"

// The frame both page layouts share: the pages side by side, each line's staves (staff pages),
// system lines, bar lines with their forms, repeat dots and voltas, running measure numbers,
// repeat marks, clefs, the keys at line starts, braces, the opening time signature, time changes
// inside lines, the closing bar line, and one system record per line. What the layouts draw
// differently (keys and the measures' contents) is their PageContent's.
namespace drawing {

// A drawing of pages as recorded, with what it writes back into the score once it is shown.
struct PageDrawing {
    struct Span {
        float upY = 0, downY = 0;
    };
    ScoreDrawing drawing;                        // line root first
    std::vector<Overture::StaffLine> staffLines;  // one per line, page by page
    std::vector<Span> pages;                      // upY and downY of each page
    int measNO = 1;                               // the number after the last measure
};

class PageContent {
public:
    virtual ~PageContent() = default;
    // Five lines per staff (staff notation) or none (numbered notation).
    virtual bool StaffLines() const = 0;
    // Every call below is for the page at x offset `w`, set first.
    virtual void BeginPage(float w) = 0;
    // The key of `staff` at a line start, its first sign at `x` (before the page offset).
    virtual void LineKey(ScoreDrawing& out, const Overture::Staff& staff, float x, float center) = 0;
    // A key change (`key` as the measure stores it, at most 99) on a staff of clef `clef`.
    virtual void KeyChange(ScoreDrawing& out, int key, Overture::OveEnum::ClefType clef, float x, float center) = 0;
    // The notes and marks of one staff of a measure.
    virtual void Contents(ScoreDrawing& out, Overture::MeasBdatData& data, float center) = 0;
};

// The whole drawing of `score`'s pages. Throws DrawError, before anything is recorded, for a score
// without pages, a page without lines, a line without staves, or a line without measures or with
// fewer than its bar count.
PageDrawing RecordPages(PageScore& score, PageContent& content);

// Clears the previous drawing and places `drawing`, appends its system records to the score's
// myStaff, and writes each page's upY and downY and the score's measNO.
void ShowPages(PageScore& score, const PageDrawing& drawing);

}  // namespace drawing
