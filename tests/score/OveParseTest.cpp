// The staff-notation reader OveParse: what it places differently from the numbered-notation
// reader, on generated scores (staff centre 845, track 1 at 715).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/OveData.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"
#include "tests/score/StripKit.h"

using namespace Overture;
using namespace stripkit;
using evo::ContainerSpec;
using evo::NoteSpec;

namespace {

// Makes one note per entry, in the order given, and sets its first value to 60 + line, so notes on
// different lines also differ in that value.
ContainerSpec ChordAt(std::vector<int> lines, bool stemUp, int tick = 0, int x = 0) {
    ContainerSpec c;
    c.tick = tick;
    c.x = x;
    c.stemUp = stemUp;
    for (int line : lines) c.notes.push_back(NoteSpec{60 + line, line});
    return c;
}

// Both lookups go through at, so a reading that lacks the measure or the track throws instead of
// giving a dangling reference.
const MeasBdatData& Track(const OveParse& r, int track = 0) { return r.measData.at(0).measBdatData.at(static_cast<std::size_t>(track)); }

}  // namespace

// Both readers get the same score and the test compares differences, so it pins the 30 between
// them and not the absolute layout.
TEST(OveParse, MarksLieThirtyFurtherRightOnTheSameMeasures) {
    const evo::Score s = OneMeasure({evo::ClefChange(100, 1), evo::Container(Quarter(60, 0, 200)), evo::Tie(200, 0, 400),
                                     evo::Dynamics(300, 40, 5)});
    Read<OveParse3> numbered(s);
    Read<OveParse> staff(s);
    ASSERT_TRUE(numbered.ok && staff.ok);
    const Meas& a = numbered.reader.measData[0];
    const Meas& b = staff.reader.measData[0];
    // Start and length of the measure must match, which shows that the 30 is added to each mark
    // and does not come from a wider or shifted measure.
    EXPECT_EQ(a.measStartX, b.measStartX);
    EXPECT_EQ(a.measLength, b.measLength);
    const MeasBdatData& na = a.measBdatData[0];
    const MeasBdatData& sb = b.measBdatData[0];
    EXPECT_FLOAT_EQ(sb.noteData[0][0].noteX - na.noteData[0][0].noteX, 30);
    EXPECT_FLOAT_EQ(sb.clefData[0].clefXOffset - na.clefData[0].clefXOffset, 30);
    EXPECT_FLOAT_EQ(sb.tieData[0].xbegin - na.tieData[0].xbegin, 30);
    EXPECT_FLOAT_EQ(sb.dynamicsData[0].dynamicsX - na.dynamicsData[0].dynamicsX, 30);
    // The left edge stays at 0 for both, so the line grows by 30 at its right end only.
    EXPECT_EQ(numbered.reader.lineData[0].leftXoffset, 0);
    EXPECT_EQ(staff.reader.lineData[0].leftXoffset, 0);
    EXPECT_FLOAT_EQ(staff.reader.lineData[0].rightXoffset - numbered.reader.lineData[0].rightXoffset, 30);
    // The clef change applies to the note after it.
    EXPECT_EQ(sb.noteData[0][0].noteClef, OveEnum::ClefType::Clef_Bass);
}

// A note one line from its neighbour moves 14 towards the stem's free side: right with the stem
// up, left with it down. In {0, 1, 2} the middle note moves and the third stays at 0. In {0, 1, 3,
// 4} the gap before 3 starts afresh, so 4 moves as well. The offsets on the note-ons follow
// another rule: once one note has moved, the later ones in the chord keep 14.
TEST(OveParse, SecondsOfAChordMoveToTheOtherSideOfTheStem) {
    struct Case {
        std::vector<int> lines;
        bool stemUp;
        std::vector<int> shifts;  // noteX - container x, and the note-on's chord offset
        std::vector<int> offsets;
    } cases[] = {
        {{0, 1, 2}, true, {0, 14, 0}, {0, 14, 14}},
        {{0, 1, 2}, false, {0, -14, 0}, {0, -14, -14}},
        {{0, 4}, true, {0, 0}, {0, 0}},
        {{0, 1, 2, 3}, true, {0, 14, 0, 0}, {0, 14, 14, 14}},
        {{0, 1, 3, 4}, true, {0, 14, 0, 14}, {0, 14, 14, 14}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.lines) + (k.stemUp ? " up" : " down"));
        Read<OveParse> read(OneMeasure({evo::Container(ChordAt(k.lines, k.stemUp))}));
        ASSERT_TRUE(read.ok) << read.reader.lastError;
        const auto& chord = Track(read.reader).noteData.at(0);
        // ChordAt leaves x at 0, so this is the container's own position, and subtracting it
        // leaves just the shift.
        const float x = read.reader.NoteDataOffset(0, 0);
        std::vector<int> shifts, offsets;
        for (std::size_t i = 0; i < chord.size(); ++i) {
            shifts.push_back(static_cast<int>(chord[i].noteX - x));
            // In file order, on the staff positions as written.
            EXPECT_EQ(chord[i].noteY, 845.0f + 6.0f * static_cast<float>(k.lines[i]));
        }
        // The offsets are collected in list order, so the comparison below also pins the order of
        // the note-ons within the chord.
        for (const MidEvent& e : read.reader.midiEvList)
            if (e.eventType == 144) offsets.push_back(e.chordOffset);
        EXPECT_EQ(shifts, k.shifts);
        EXPECT_EQ(offsets, k.offsets);
    }
}

TEST(OveParse, RestsStandOnTheirStaffPositionsAndAnEmptyMeasureGetsAWholeRest) {
    ContainerSpec low, high;
    low.rest = high.rest = true;
    low.restLine = -4;
    high.restLine = 3;
    high.tick = 960;
    high.x = 512;
    // The second list is for track 1. It holds a clef change but no container, and that still
    // counts as empty, so the whole rest is expected there.
    Read<OveParse> read(OneMeasure({evo::Container(low), evo::Container(high)}, {evo::ClefChange(0, 1)}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const auto& rests = Track(read.reader).noteData;
    ASSERT_EQ(rests.size(), 2u);
    EXPECT_EQ(rests[0][0].noteY, 845 - 24);
    EXPECT_EQ(rests[1][0].noteY, 845 + 18);
    EXPECT_TRUE(Track(read.reader).beamData.empty());  // no underlines in staff notation
    const auto& whole = Track(read.reader, 1).noteData;
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_FALSE(whole[0][0].isNote);
    EXPECT_EQ(whole[0][0].noteType, OveEnum::NoteType::Note_Whole);
    // The whole rest has no container to take an x from, so it stands at 512. Its y is one
    // position above the centre of track 1: 715 + 6 = 721.
    EXPECT_EQ(whole[0][0].noteX, read.reader.NoteDataOffset(0, 512));
    EXPECT_EQ(whole[0][0].noteY, 845 + 6 - 130);
    EXPECT_EQ(Events(read.reader.midiEvList), "251@-1:4");
}

TEST(OveParse, BeamsRunBetweenTheStavesOfTheirEnds) {
    struct Case {
        int code;
        float y1, y2;
    } cases[] = {{0x95, 845 + 130 + 12, 845 + 130 - 12}, {0x25, 845 - 130 + 12, 845 - 130 - 12}, {0x02, 845 + 12, 845 - 12},
                 {0x14, 845 + 12, 845 + 130 - 12}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        Read<OveParse> read(OneMeasure({evo::Beam({{0, 0, 0, 256}, {0, 0, 0, 128}}, 0, k.code, 2, -2)}));
        ASSERT_TRUE(read.ok) << read.reader.lastError;
        // Both pieces of the beam, the one ending at 256 and the one ending at 128, must carry the
        // same two heights.
        for (const Beam& b : Track(read.reader).beamData.at(0)) {
            EXPECT_EQ(b.y1, k.y1);
            EXPECT_EQ(b.y2, k.y2);
        }
    }
    // These two methods need nothing but staffCenter, so no score is read. The value 9 yields 0
    // and not a height near the centre.
    OveParse r;
    r.staffCenter = 845;
    EXPECT_EQ(r.BeamStartCeant(static_cast<OveEnum::BeamType>(9), 0), 0);
    EXPECT_EQ(r.BeamEndCeant(OveEnum::BeamType::LeftUp_RightDown, 0), 845 - 130);
}

TEST(OveParse, NoNumberedNotationWork) {
    // The notation setting is shared by the whole program. It is switched to a numbered one to
    // show that this reader does not act on it.
    OveData::jwp = OveEnum::JwpNote::ShouDiaoJianPu;
    ContainerSpec natural = ChordAt({0}, true), doubleSharp = ChordAt({2}, true, 480, 256), otherVoice = ChordAt({4}, true);
    natural.notes[0].accidental = 0x23;
    doubleSharp.notes[0].accidental = 0x24;
    otherVoice.voice = 1;
    // A note type of 4 without a beam is short enough for an underline in numbered notation, which
    // gives the check for empty beamData at the end something to catch.
    otherVoice.noteType = 4;
    evo::Score s = OneMeasure({evo::Container(natural), evo::Container(otherVoice), evo::Container(doubleSharp)});
    s.keyByte = 2;
    Read<OveParse> read(s);
    // Put back before the first assertion, because a failing ASSERT leaves the test at once and
    // later tests would otherwise run with the changed setting.
    OveData::jwp = OveEnum::JwpNote::WuXianPu;
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const auto& notes = Track(read.reader).noteData;
    ASSERT_EQ(notes.size(), 3u);  // voices at one tick stay apart
    EXPECT_EQ(notes[0][0].noteAccidental, OveEnum::AccidentalType::Accidental_Natural);
    EXPECT_EQ(notes[2][0].noteAccidental, OveEnum::AccidentalType::Accidental_DoubleSharp);
    for (const auto& chord : notes) {
        EXPECT_EQ(chord[0].noteMid, 0);
        EXPECT_EQ(chord[0].startTime, 0);
    }
    EXPECT_TRUE(Track(read.reader).beamData.empty());
}
