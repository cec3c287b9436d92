#pragma once

#include "drawing/page/PageFrame.h"
#include "drawing/page/PageScore.h"

// The numbered-notation pages of OveParse4: the page frame without staff lines, key labels
// ("1=G") in place of key signatures, and on each staff the digits of the numbered strip shifted
// by the page offset, at their page sizes, with their dots, dashes and accidentals, underlines and
// ties, in the notation mode OveData::jwp.
namespace drawing {

// The whole drawing as recorded. Throws DrawError for a score that cannot be drawn. In fixed do it
// sets every note's noteKey to 0.
PageDrawing RecordNumberedPages(PageScore& score);

// OveParse4::DrawMusic: checks the scene and records the drawing, and only then clears the
// previous drawing, places this one and writes the records back.
void DrawNumberedPages(PageScore& score);

}  // namespace drawing
