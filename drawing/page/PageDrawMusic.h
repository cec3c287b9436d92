#pragma once

#include "drawing/page/PageScore.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"

// The page readers' DrawMusic, installed like the strip readers' (StripDrawMusic.h).
namespace drawing {

// What a page reader hands its drawing: its own fields, and its pages and system records, which
// its load has published to OveData, by reference.
PageScore PageScoreOf(Overture::PagedReader& reader);

// OveParse2::DrawMusic: the staff-notation pages.
void DrawMusic(Overture::OveParse2& reader);
// OveParse4::DrawMusic: the numbered-notation pages, in the mode OveData::jwp.
void DrawMusic(Overture::OveParse4& reader);

// Every page reader made from now on draws its pages when it loads; `false` makes them load
// without drawing again.
void InstallPageDrawings(bool install = true);

// The strip and the page drawings together, as the app installs them.
void InstallScoreDrawings(bool install = true);

}  // namespace drawing
