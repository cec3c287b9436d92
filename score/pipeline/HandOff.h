#pragma once

#include <array>

#include "score/MidEvent.h"
#include "score/ScoreModel.h"
#include "score/model/SharedList.h"

// Publishing a full score to OveData: the lists are the reader's own (shared, not copied).
namespace Overture {

// What every full-score load publishes: the sorted events, the programs, the playing strength, the
// start record, and the note-on counts of the two hands.
void PublishEvents(const SharedList<MidEvent>& events, const SharedList<int>& programs, int powerPercent,
                   const MidEvent& start, int countRight, int countLeft);

// The hand cues and poses of a load with fingering.
void PublishHands(const SharedList<Hand>& right, const SharedList<Hand>& left, const SharedList<HandData>& poses);

// The page loads: the pages and the staff rectangles their drawing appends to; no lyric lines.
void PublishPages(const SharedList<Page>& pages, const SharedList<StaffLine>& staves);

// The strip loads: lines, screens, lyric lines and the staff figures.
void PublishStrip(const SharedList<Line>& lines, const SharedList<std::array<float, 2>>& screens,
                  const SharedList<Geci>& lyrics, float staffCenter, int staffSpace, int lineSpace);

}  // namespace Overture
