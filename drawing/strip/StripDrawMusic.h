#pragma once

#include "drawing/strip/StripScore.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"

// The strip readers' DrawMusic. The readers (score/) know nothing of the drawing: a reader draws
// through its DrawMusic hook, which a new reader takes from the drawing installed for its class.
// The app installs these at start-up (InstallScoreDrawings, with the pages'); a caller may also
// set one reader's hook itself.
namespace drawing {

// What a strip reader hands its drawing: its own fields, the measures by reference.
StripScore StripScoreOf(Overture::StripReader& reader);

// OveParse3::DrawMusic: the numbered-notation strip, in the mode OveData::jwp.
void DrawMusic(Overture::OveParse3& reader);
// OveParse::DrawMusic: the staff-notation strip.
void DrawMusic(Overture::OveParse& reader);

// Every strip reader made from now on draws its strip when it loads; `false` makes them load
// without drawing again.
void InstallStripDrawings(bool install = true);

}  // namespace drawing
