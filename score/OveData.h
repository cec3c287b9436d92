#pragma once

#include <array>
#include <vector>

#include "score/MidEvent.h"
#include "score/ScoreModel.h"
#include "score/model/SharedList.h"

namespace Overture {

// Hand-off of the last full score read. A load publishes its reader's own lists: the fields below
// then refer to the same lists as the reader (SharedList), so nothing is copied or moved out. A
// load that fails before publishing leaves every field as the previous load left it.
class OveData {
public:
    static inline SharedList<Page> pageData;
    static inline SharedList<MidEvent> midiEvList;
    static inline SharedList<int> yueqi;
    static inline SharedList<Hand> rightHand;
    static inline SharedList<Hand> leftHand;
    static inline SharedList<HandData> handData;
    static inline SharedList<Line> lineData;
    static inline SharedList<std::array<float, 2>> oneScreenLine;
    static inline int midiPowerPercent = 0;
    static inline OveEnum::JwpNote jwp = OveEnum::JwpNote::WuXianPu;
    static inline float staffCenter = 0;
    static inline int staffSpace = 0;
    static inline int lineSpace = 0;
    static inline float staffTop = 0;
    // The start record is written only while reading, so its value is published.
    static inline MidEvent measStart;
    static inline SharedList<StaffLine> myStaff;
    static inline SharedList<Geci> trueLyric;

    static SharedList<Page>& PageData() { return pageData; }
    static SharedList<MidEvent>& MidiEvList() { return midiEvList; }
    static SharedList<int>& YueQi() { return yueqi; }
    static SharedList<Hand>& RightHand() { return rightHand; }
    static SharedList<Hand>& LeftHand() { return leftHand; }
    static SharedList<HandData>& HandDataList() { return handData; }
    static int& MidiPowerPercent() { return midiPowerPercent; }
    static OveEnum::JwpNote& Jwp() { return jwp; }
    static float& StaffCenter() { return staffCenter; }
    static float& StaffTop() { return staffTop; }
    static int& StaffSpace() { return staffSpace; }
    static int& LineSpace() { return lineSpace; }
    static MidEvent& MeasStart() { return measStart; }
    static SharedList<StaffLine>& MYstaff() { return myStaff; }
    static SharedList<Line>& ScreenLine() { return lineData; }
    static SharedList<std::array<float, 2>>& OneScreenLine() { return oneScreenLine; }
    static SharedList<Geci>& TrueLyric() { return trueLyric; }
};

}  // namespace Overture
