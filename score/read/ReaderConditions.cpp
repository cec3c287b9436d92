// Measure conditions: the time signature and the tempo, repeat-symbol and ending elements.
#include "score/read/OveReaderState.h"

namespace Overture {

namespace {
using BT = OveEnum::BarlineType;
}  // namespace

TimeBlock OveReaderState::parseCond(const ByteView& tmp, int measureIndex) {
    Meas& meas = measAt(measureIndex);
    const int count = tmp.u16(0);
    const TimeBlock time = DecodeTimeBlock(tmp);
    meas.measCondTickCount = time.condTickCount;
    // A later measure with the numerator in force stores "unchanged"; the denominator is not compared.
    const bool first = FirstMeasureOfScore(measureIndex);
    if ((first && !markUnchanged) || (!first && time.numerator != lastNumerator)) {
        meas.numerator = time.numerator;
        meas.denominator = time.denominator;
    } else if (markUnchanged) {
        meas.numerator = time.numerator + 1000;
        meas.denominator = time.denominator + 1000;
    } else {
        meas.numerator = 1000;
        meas.denominator = 1000;
    }
    lastNumerator = time.numerator;
    meas.measTempiKeyOffset += MeasOffset(0, meas.numerator);

    const int end = CheckedInt(static_cast<long long>(meas.tickBegin) + meas.measBarTickCount, "measure end tick");
    std::size_t pos = 38;
    for (int i = 0; i < count; ++i) {
        const CondElementRecord e = DecodeCondElement(tmp, pos);
        pos = e.next;
        switch (e.type) {
        case 28: {
            const int bpm = e.tempo100 / 100;
            MidEvent ev;
            ev.startTime = CurrentTickCount(e.tick, measureIndex);
            if (tempoAsMetaEvent) {
                ev.eventType = 255;
                ev.vaule1 = 81;
                ev.vaule2 = bpm;
            } else {
                ev.eventType = 81;
                ev.vaule1 = bpm;
            }
            midiEvList.push_back(ev);
            if (measStart.track == 0) measStart.track = bpm;
            break;
        }
        case 49: {
            const auto repeat = static_cast<OveEnum::RepeatType>(e.repeatCode + 1);
            meas.repeat.push_back(repeat);
            MeasRepeatProcess(repeat, meas.tickBegin, end);
            break;
        }
        case 50: {
            meas.RepeatJump = repeatJump ? 2 : 1;
            MidEvent ev;
            ev.eventType = repeatJump ? 245 : 244;
            ev.startTime = meas.tickBegin - 1;
            midiEvList.push_back(ev);
            break;
        }
        default: break;
        }
        if (e.endsWalk) break;
    }
    // After the elements, so an ending of this measure sees the flag earlier measures left.
    if (meas.measLeftBarline == BT::Barline_RepeatLeft) repeatJump = false;
    if (meas.measRightBarline == BT::Barline_RepeatRight) repeatJump = true;
    return time;
}

}  // namespace Overture
