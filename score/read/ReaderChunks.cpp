// The chunk records every reader shares: version, tracks, lines, measures, hands, absolute ticks.
#include "score/read/OveReaderState.h"

#include <string>

namespace Overture {

namespace {
using BT = OveEnum::BarlineType;
using RT = OveEnum::RepeatType;

// The smallest chunk (tag and size) that can describe one staff of a line.
constexpr std::size_t kStaffChunkBytes = 8;
}  // namespace

OveReaderState::OveReaderState(const ReaderVariant& variant)
    : staffSpace(variant.staffSpace),
      MyOffset(variant.MyOffset),
      oneScreenLineCount(variant.oneScreenLineCount),
      tempoAsMetaEvent(variant.tempoAsMetaEvent),
      markUnchanged(variant.markUnchanged),
      beamEndAfterStart(variant.beamEndAfterStart),
      underlinesOnBeamStaves(variant.underlinesOnBeamStaves),
      everyLyricIsFingering(variant.everyLyricIsFingering) {}

// Both values bound the staff counts that LineParse accepts, so this runs before the first LINE
// chunk: with fileSize_ still 0, a line with even one staff throws. The model and tick counters
// are left as they are.
void OveReaderState::BeginWalk(std::size_t fileSize) {
    fileSize_ = fileSize;
    stavesDeclared_ = 0;
}

// False means only that the tag is not one of these five, so a caller can go on to its own tags; a
// body that fails to decode throws instead.
bool OveReaderState::ReadTrackOrHandChunk(const OveChunk& chunk) {
    const std::string& tag = chunk.tag;
    if (tag == "OVSC") OvscParse(chunk.body);
    else if (tag == "TRAK") TrakParse(chunk.body);
    else if (tag == "LHAD") parseLeftHand(chunk.body);
    else if (tag == "RHAD") parseRightHand(chunk.body);
    else if (tag == "DATA") parseHandData(chunk.body);
    else return false;
    return true;
}

bool OveReaderState::ReadCommonChunk(const OveChunk& chunk, std::size_t bytesAfter, WalkPosition& at) {
    const std::string& tag = chunk.tag;
    if (ReadTrackOrHandChunk(chunk)) {
        return true;
    } else if (tag == "MEAS") {
        // Goes before the cursor moves: AddMeasure throws for a line index without a LINE record,
        // which keeps the lineData lookup below in range. An override of MeasParse that does not
        // reach AddMeasure has to check this itself.
        MeasParse(chunk.body, at.measure, at.line);
        // With barCount 4 the cursor passes measures 0, 1, 2 and 3, then returns to 0 on the next
        // line. A line with barCount 0 still takes one MEAS chunk.
        if (at.measure + 1 < lineData[static_cast<std::size_t>(at.line)].barCount) {
            ++at.measure;
        } else {
            at.measure = 0;
            ++at.line;
        }
    } else if (tag == "LINE") {
        LineParse(chunk.body, bytesAfter);
    } else if (tag == "BARL") {
        // The count comes from the chunk's header; its body is not read.
        at.measures = chunk.count;
    } else {
        return false;
    }
    return true;
}

void OveReaderState::BeginMeasureData(int t, bool trackStarts) {
    if (t < 0 || t >= static_cast<int>(trakHead.size()))
        throw OveError("measure data of track " + std::to_string(t) + " without a TRAK record");
    // Clef and key carry over from one measure of a track to the next, so they are reset only
    // here. The note index stored with them marks where the track's notes begin.
    if (trackStarts) {
        noteClef = trakHead[static_cast<std::size_t>(t)].clef;
        noteKey = trakHead[static_cast<std::size_t>(t)].key;
        truckOneNoteIndex.push_back(noteIndex);
    }
}

void OveReaderState::OvscParse(const ByteView& tmp) { version = tmp.u8(0); }

void OveReaderState::TrakParse(const ByteView& tmp) { AddTrack(DecodeTrak(tmp)); }

// trakHead, pitchShift and yueqi grow together, so one track index addresses all three. lastKey
// ends up as the key of the last track read.
void OveReaderState::AddTrack(const TrakRecord& r) {
    TrakHead head;
    head.clef = r.clef;
    head.key = r.key;
    trakHead.push_back(head);
    lastKey = r.key;
    pitchShift.push_back(r.transposition);
    yueqi.push_back(r.program);
}

void OveReaderState::LineParse(const ByteView& tmp, std::size_t bytesAfter) {
    const LineRecord r = DecodeLine(tmp);
    // Each staff is described by a chunk of its own after the line: more staves than the rest of the
    // file can hold would only allocate what no chunk fills.
    const auto staves = static_cast<std::size_t>(r.staffCount);
    stavesDeclared_ += staves;
    // The first test bounds this line by the bytes after it, the second bounds all lines so far by
    // the whole file, since many lines could each claim the same remaining bytes. With 100 bytes
    // left, 12 staves (96 bytes) pass the first test and 13 (104) fail. Both come before the Line
    // is built, which allocates by this count.
    if (staves * kStaffChunkBytes > bytesAfter || stavesDeclared_ * kStaffChunkBytes > fileSize_)
        throw OveError("line of " + std::to_string(r.staffCount) + " staves, more than the file describes");
    Line line(r.staffCount);
    line.beginBar = r.beginBar;
    line.barCount = r.barCount;
    line.staffCount = r.staffCount;
    line.yOffset = r.yOffset;
    line.leftXoffset = static_cast<float>(r.leftXoffset);
    line.rightXoffset = static_cast<float>(r.rightXoffset);
    lineData.push_back(std::move(line));
}

// Reaches only the line read last, so a line's staves must be parsed before the next LineParse.
// staffNo counts from 0.
void OveReaderState::StaffParse(const ByteView& tmp, int staffNo) {
    const StaffRecord r = DecodeStaff(tmp);
    if (lineData.empty() || staffNo < 0 || staffNo >= static_cast<int>(lineData.back().staff.size()))
        throw OveError("staff " + std::to_string(staffNo) + " of no line read");
    Staff& staff = lineData.back().staff[static_cast<std::size_t>(staffNo)];
    staff.clef = r.clef;
    staff.key = r.key;
    staff.visible = r.visible;
}

void OveReaderState::MeasParse(const ByteView& tmp, int measureIndex, int lineIndex) {
    AddMeasure(DecodeMeas(tmp), measureIndex, lineIndex);
}

void OveReaderState::AddMeasure(const MeasRecord& r, int measureIndex, int lineIndex) {
    if (lineIndex < 0 || lineIndex >= static_cast<int>(lineData.size()))
        throw OveError("measure record for line " + std::to_string(lineIndex) + " without a LINE record");
    if (trakHead.empty()) throw OveError("measure record before any TRAK record");
    // Stored before the line total is taken, so that the sum includes this measure.
    measData.push_back(NewMeasure(r));

    // The line's last measure: its bar lengths summed over the line.
    const Line& line = lineData[static_cast<std::size_t>(lineIndex)];
    // measureIndex counts within the line. At index 3 of a 4-bar line with 10 measures read, count
    // is 4 and first is 6, so measures 6 to 9 all receive the same total.
    if (measureIndex >= line.barCount - 1) {
        const std::size_t count = static_cast<std::size_t>(measureIndex) + 1;
        const std::size_t first = measData.size() >= count ? measData.size() - count : 0;
        long long sum = 0;
        for (std::size_t i = first; i < measData.size(); ++i) sum += measData[i].measBarLength;
        const int total = CheckedInt(sum, "line length");
        for (std::size_t i = first; i < measData.size(); ++i) measData[i].measLineLength = total;
    }

    // Taken after push_back, which may move the vector's elements and leave an earlier reference
    // dangling.
    Meas& m = measData.back();
    // The score's first measure takes its key from the first track, which is why a TRAK record
    // must come before any measure.
    if (measData.size() == 1) {
        m.key = trakHead[0].key;
        m.measTempiKeyOffset = MeasOffset(m.key, 5);
    }
    AddBarlineMarkers(m);
}

Meas OveReaderState::NewMeasure(const MeasRecord& r) {
    Meas meas(tracksCount);
    meas.pickup = r.pickup;
    meas.measLeftBarline = r.leftBarline;
    meas.measRightBarline = r.rightBarline;
    meas.measBarTickCount = r.barTicks;
    meas.measBarLength = r.barLength;
    // lastMeasTick is the running end of the measures so far: three bars of 1920 ticks begin at 0,
    // 1920 and 3840. Measures must therefore be added in score order, and a pickup also advances
    // it by its full barTicks.
    meas.tickBegin = CheckedInt(lastMeasTick, "measure start tick");
    lastMeasTick += r.barTicks;
    return meas;
}

// The offsets keep markers that share a bar boundary in order by start time. At boundary 3840 a
// closing 243 stands at 3837, then the next measure's 240 at 3838 or 241 at 3839. In the score's
// first measure, a left marker starts at -2 or -1.
void OveReaderState::AddBarlineMarkers(const Meas& m) {
    const int tb = m.tickBegin;
    const int end = CheckedInt(static_cast<long long>(tb) + m.measBarTickCount, "measure end tick");
    auto marker = [this](int type, int start) {
        MidEvent e;
        e.eventType = static_cast<std::uint8_t>(type);
        e.startTime = start;
        midiEvList.push_back(e);
    };
    if (m.measLeftBarline == BT::Barline_RepeatLeft) marker(240, tb - 2);
    if (m.measLeftBarline == BT::Barline_RepeatRight) marker(241, tb - 1);
    if (m.measRightBarline == BT::Barline_RepeatLeft) marker(242, end - 1);
    if (m.measRightBarline == BT::Barline_RepeatRight) marker(243, end - 3);
}

// Segno and coda stand just before the measure's start, the others just before its end. For a
// measure from 1920 to 3840, a segno falls at 1919, the D.C. and D.S. jumps at 3837, and to-coda
// and fine at 3839.
void OveReaderState::MeasRepeatProcess(RT measRepeat, int stratTick, int endTick) {
    MidEvent e;
    switch (measRepeat) {
    case RT::Repeat_Segno: e.eventType = 252; e.startTime = stratTick - 1; break;
    case RT::Repeat_Coda: e.eventType = 246; e.startTime = stratTick - 1; break;
    case RT::Repeat_ToCoda: e.eventType = 253; e.startTime = endTick - 1; break;
    case RT::Repeat_DSAlCoda: e.eventType = 249; e.startTime = endTick - 3; break;
    case RT::Repeat_DSAlFine: e.eventType = 250; e.startTime = endTick - 3; break;
    case RT::Repeat_DCAlCoda: e.eventType = 247; e.startTime = endTick - 3; break;
    case RT::Repeat_DCAlFine: e.eventType = 248; e.startTime = endTick - 3; break;
    case RT::Repeat_Fine: e.eventType = 138; e.startTime = endTick - 1; e.vaule1 = 120; break;
    // Returns before the push, so other repeat types add no event.
    default: return;
    }
    midiEvList.push_back(e);
}

// Appends, so several LHAD chunks add up in file order; the right hand and the hand data work the
// same way.
void OveReaderState::parseLeftHand(const ByteView& tmp) {
    for (Hand& h : DecodeHands(tmp)) LeftHand.push_back(std::move(h));
}

void OveReaderState::parseRightHand(const ByteView& tmp) {
    for (Hand& h : DecodeHands(tmp)) RightHand.push_back(std::move(h));
}

void OveReaderState::parseHandData(const ByteView& tmp) {
    for (HandData& d : DecodeHandData(tmp)) handData.push_back(std::move(d));
}

int OveReaderState::CurrentTickCount(int startTick, int measureIndex) const {
    const Meas& m = measAt(measureIndex);
    long long tick = static_cast<long long>(startTick) + m.tickBegin;
    // A pickup's notes are moved to the end of its bar: with 1920 bar ticks and 480 condition
    // ticks, startTick 0 lands 1440 after tickBegin. AddMeasure does not set measCondTickCount, so
    // the measure's condition must be read first.
    if (m.pickup) tick += static_cast<long long>(m.measBarTickCount) - m.measCondTickCount;
    return CheckedInt(tick, "tick");
}

// The reference holds only until the next measure is added, since measData may then reallocate.
Meas& OveReaderState::measAt(int index) {
    if (index < 0 || index >= static_cast<int>(measData.size()))
        throw OveError("measure " + std::to_string(index) + " past the " + std::to_string(measData.size()) +
                       " measures read");
    return measData[static_cast<std::size_t>(index)];
}

// Forwards to the virtual overload, so a reader that addresses measures differently overrides one
// function and const callers follow it. Such an override must not modify the object.
const Meas& OveReaderState::measAt(int index) const { return const_cast<OveReaderState*>(this)->measAt(index); }

// Finds the measure through the virtual measAt, so measureIndex follows the reader's own
// addressing.
MeasBdatData& OveReaderState::dataAt(int measureIndex, int truckIndex) {
    Meas& m = measAt(measureIndex);
    if (truckIndex < 0 || truckIndex >= static_cast<int>(m.measBdatData.size()))
        throw OveError("track " + std::to_string(truckIndex) + " has no measure data");
    return m.measBdatData[static_cast<std::size_t>(truckIndex)];
}

}  // namespace Overture
