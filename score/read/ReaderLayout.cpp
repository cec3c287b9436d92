// The strip layout: every measure of the score side by side, lines cut into screens, and the strip x
// of an offset inside a measure.
#include "score/read/OveReaderState.h"

#include <string>

namespace Overture {

// Space before the first note: 9 for each sign of the key, the time signature, and 3. A cancelled
// key comes 10 away from zero, so 13 counts as three signs: 27 + 0 + 3 = 30 with an unchanged
// time. Keys marked with 1000 fall outside 1 to 7 and take no room.
float OveReaderState::MeasOffset(int key, int numerator) {
    int k = key;
    if (key > 10) k = key - 10;
    else if (key < -10) k = key + 10;
    const int mag = k < 0 ? -k : k;
    const int keyPart = (mag >= 1 && mag <= 7) ? 9 * mag : 0;
    return static_cast<float>(keyPart + MeasTimeOffset(numerator) + 3);
}

float OveReaderState::MeasTimeOffset(int numerator) {
    // Unchanged time signatures are stored from 1000 up and are not drawn. Two digits need 20, one
    // digit 15.
    if (numerator >= 1000) return 0;
    return numerator >= 10 ? 20.0f : 15.0f;
}

// Needs `measLength` and `measStartX`, so the layout must be done first. Offset -64 lands just
// after the signatures, 1024 on the right edge, and larger offsets run on into the next measure at
// this one's scale.
float OveReaderState::NoteDataOffset(int meas, int offsetX) const {
    const Meas& m = measAt(meas);
    // Offsets run from -64 (end of the signature space) to 1024 (the measure's right edge).
    return (m.measLength - m.measTempiKeyOffset) * static_cast<float>(offsetX + 64) / 1088.0f + m.measTempiKeyOffset +
           m.measStartX + MyOffset;
}

void OveReaderState::MeasPosXprocess() {
    if (lineData.empty() || measData.empty()) throw OveError("measure layout without lines or measures");
    for (std::size_t i = 0; i < measData.size(); ++i) {
        Meas& m = measData[i];
        // A line whose bar lengths add up to 0 leaves its measures their signature width only.
        int share = 0;
        if (m.measLineLength != 0) {
            const long long product = static_cast<long long>(lineLenght) * m.measBarLength;
            share = CheckedDivide(CheckedInt(product, "line length of a measure"), m.measLineLength,
                                  "line length of a measure");
        }
        m.measLength = m.measTempiKeyOffset + static_cast<float>(share);
        if (i >= 1) m.measStartX = measData[i - 1].measStartX + measData[i - 1].measLength;
    }
    lineData.front().leftXoffset = 0;
    lineData.back().rightXoffset = measData.back().measLength + measData.back().measStartX + MyOffset;
    // Line j starts at the measure after the bar counts of the lines before it.
    long long b = lineData[0].barCount;
    std::size_t j = 1;
    for (std::size_t k = 0; k < measData.size(); ++k) {
        if (static_cast<long long>(k) == b && j < lineData.size()) {
            lineData[j].leftXoffset = MyOffset + measData[k].measStartX;
            lineData[j - 1].rightXoffset = MyOffset + measData[k].measStartX;
            b += lineData[j].barCount;
            ++j;
        }
    }
    OneScreen();
}

void OveReaderState::OneScreen() {
    oneScreenLine.clear();
    const std::size_t L = lineData.size();
    const std::size_t S = static_cast<std::size_t>(oneScreenLineCount > 0 ? oneScreenLineCount : 1);
    if (L == 0) return;
    // Too few lines to fill a screen: the one screen ends at three times the first line's right
    // edge, for example 1500 for a line from 0 to 500.
    if (L < S) {
        const float left = lineData[0].leftXoffset;
        oneScreenLine.push_back({left, (left + (lineData[0].rightXoffset - left)) * 3});
        return;
    }
    const std::size_t M = (L / S) * S;
    for (std::size_t i = 0; i < M; ++i)
        if ((i + 1) % S == 0) oneScreenLine.push_back({lineData[i - S + 1].leftXoffset, lineData[i].rightXoffset});
    if (M < L) {
        const float left = lineData[M].leftXoffset;
        oneScreenLine.push_back({left, left + (oneScreenLine[0][1] - oneScreenLine[0][0])});
    }
}

// Each further track lies one `trackShift` lower, so track - 1 is the staff above.
float OveReaderState::staffCentre(int track) const {
    return staffCenter - static_cast<float>(trackShift() * track);
}

int OveReaderState::SpanEndMeasure(int measureIndex, int measuresOn) const {
    return CheckedInt(static_cast<long long>(measureIndex) + measuresOn, "measure index");
}

float OveReaderState::markHeight(int track, int yOffset) const {
    // Whole steps of 20 only: 50 moves the mark down two line spaces, and anything under 20 not at
    // all.
    return staffCentre(track) - static_cast<float>(LineSpace * (yOffset / 20));
}

float OveReaderState::BeamStartCeant(OveEnum::BeamType beam, int track) const {
    const int b = static_cast<int>(beam);
    if (b < 0 || b > 8) return 0;
    // Rows of three by beam type: 0 to 2 start on the staff above, 3 to 5 on the track's own, 6 to
    // 8 on the one below. `BeamEndCeant` varies within each row instead.
    static const int shift[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    return staffCentre(track + shift[b]);
}

float OveReaderState::BeamEndCeant(OveEnum::BeamType beam, int track) const {
    const int b = static_cast<int>(beam);
    if (b < 0 || b > 8) return 0;
    static const int shift[9] = {-1, 1, 0, -1, 1, 0, -1, 1, 0};
    return staffCentre(track + shift[b]);
}

}  // namespace Overture
