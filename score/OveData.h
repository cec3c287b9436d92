#pragma once

#include <array>
#include <vector>

#include "score/MidEvent.h"
#include "score/ScoreModel.h"

namespace Overture {

// Hand-off of the last full score read. A load moves its lists in; nothing here copies.
class OveData {
public:
    static inline std::vector<Page> pageData;
    static inline std::vector<MidEvent> midiEvList;
    static inline std::vector<int> yueqi;
    static inline std::vector<Hand> rightHand;
    static inline std::vector<Hand> leftHand;
    static inline std::vector<HandData> handData;
    static inline std::vector<Line> lineData;
    static inline std::vector<std::array<float, 2>> oneScreenLine;
    static inline int midiPowerPercent = 0;
    static inline OveEnum::JwpNote jwp = OveEnum::JwpNote::WuXianPu;
    static inline float staffCenter = 0;
    static inline int staffSpace = 0;
    static inline int lineSpace = 0;
    static inline float staffTop = 0;
    static inline MidEvent measStart;
    static inline std::vector<StaffLine> myStaff;
    static inline std::vector<Geci> trueLyric;

    static std::vector<Page>& PageData() { return pageData; }
    static std::vector<MidEvent>& MidiEvList() { return midiEvList; }
    static std::vector<int>& YueQi() { return yueqi; }
    static std::vector<Hand>& RightHand() { return rightHand; }
    static std::vector<Hand>& LeftHand() { return leftHand; }
    static std::vector<HandData>& HandDataList() { return handData; }
    static int& MidiPowerPercent() { return midiPowerPercent; }
    static OveEnum::JwpNote& Jwp() { return jwp; }
    static float& StaffCenter() { return staffCenter; }
    static float& StaffTop() { return staffTop; }
    static int& StaffSpace() { return staffSpace; }
    static int& LineSpace() { return lineSpace; }
    static MidEvent& MeasStart() { return measStart; }
    static std::vector<StaffLine>& MYstaff() { return myStaff; }
    static std::vector<Line>& ScreenLine() { return lineData; }
    static std::vector<std::array<float, 2>>& OneScreenLine() { return oneScreenLine; }
    static std::vector<Geci>& TrueLyric() { return trueLyric; }
};

}  // namespace Overture
