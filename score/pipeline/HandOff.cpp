/*
 * Hands the results of a load over by assigning them to static fields of OveData and
 * ScenePublicVar. Each function replaces its own group of fields and leaves the rest as an earlier
 * load set them. The lyric lines are the exception: both PublishPages and PublishStrip set them,
 * so the later call decides.
 */
#include "score/pipeline/HandOff.h"

#include "core/ScenePublicVar.h"
#include "score/OveData.h"

namespace Overture {

void PublishEvents(const SharedList<MidEvent>& events, const SharedList<int>& programs, int powerPercent,
                   const MidEvent& start, int countRight, int countLeft) {
    OveData::midiEvList = events;
    OveData::yueqi = programs;
    OveData::midiPowerPercent = powerPercent;
    OveData::measStart = start;
    ScenePublicVar::midiCountR = countRight;
    ScenePublicVar::midiCountL = countLeft;
}

void PublishHands(const SharedList<Hand>& right, const SharedList<Hand>& left, const SharedList<HandData>& poses) {
    OveData::rightHand = right;
    OveData::leftHand = left;
    OveData::handData = poses;
}

void PublishPages(const SharedList<Page>& pages, const SharedList<StaffLine>& staves) {
    OveData::pageData = pages;
    OveData::myStaff = staves;
    // A list of its own: the strip reader whose lyric lines were published keeps them.
    OveData::trueLyric = SharedList<Geci>::Fresh();
}

void PublishStrip(const SharedList<Line>& lines, const SharedList<std::array<float, 2>>& screens,
                  const SharedList<Geci>& lyrics, float staffCenter, int staffSpace, int lineSpace) {
    OveData::lineData = lines;
    OveData::oneScreenLine = screens;
    OveData::trueLyric = lyrics;
    OveData::staffCenter = staffCenter;
    OveData::staffSpace = staffSpace;
    OveData::lineSpace = lineSpace;
    // The top line lies two line spaces above the middle one: centre 100 with lineSpace 10 gives
    // 120.
    OveData::staffTop = staffCenter + static_cast<float>(2 * lineSpace);
}

}  // namespace Overture
