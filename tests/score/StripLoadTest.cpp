// The full-score load of generated scores: publishing one shared list, the drawing hook, the
// fingering pass, hand cues, the screen's shape, and the scores that must be refused.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "score/OveData.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"
#include "tests/score/StripKit.h"

using namespace Overture;
using namespace stripkit;
using evo::ContainerSpec;
using evo::NoteSpec;

namespace {

// The second NoteSpec value follows from the key by integer division, which rounds toward zero:
// 60, 64, 67 give 0, 2, 3, and 48, 52, 55 give -6, -4, -2.
ContainerSpec Chord(std::vector<int> keys, int tick = 0, int x = 0) {
    ContainerSpec c;
    c.tick = tick;
    c.x = x;
    for (int k : keys) c.notes.push_back(NoteSpec{k, (k - 60) / 2});
    return c;
}

// A score whose reading leaves something in the hand-off.
void PublishSomething() {
    // The reader ends with this function, but the hand-off still holds the list it published.
    // Callers copy that list afterwards to see whether a refused load replaced it.
    OveParse3 r;
    ASSERT_TRUE(r.OveFile2(OneMeasure({evo::Container(Quarter(72))}).Build())) << r.lastError;
}

}  // namespace

TEST(StripLoad, DrawsOnceAfterPublishingTheReadersOwnLists) {
    OveParse3 r;
    int draws = 0;
    // The checks sit inside the hook to prove that the lists and staff measures are already
    // published when drawing starts.
    r.DrawMusic = [&draws](OveParse3& self) {
        ++draws;
        EXPECT_TRUE(OveData::midiEvList.SameListAs(self.midiEvList));
        EXPECT_TRUE(OveData::lineData.SameListAs(self.lineData));
        EXPECT_TRUE(OveData::oneScreenLine.SameListAs(self.oneScreenLine));
        EXPECT_TRUE(OveData::trueLyric.SameListAs(self.trueLyric));
        EXPECT_TRUE(OveData::yueqi.SameListAs(self.yueqi));
        EXPECT_EQ(OveData::staffCenter, 845);  // 70 / 2 + 1080 × 3 / 4
        EXPECT_EQ(OveData::staffTop, 869);
        EXPECT_EQ(OveData::staffSpace, 70);
        EXPECT_EQ(OveData::lineSpace, 12);
        EXPECT_EQ(OveData::midiPowerPercent, 80);
        // What the drawing adds to the hand-off, the reader has too.
        OveData::midiEvList.push_back(MidEvent{});
    };
    ASSERT_TRUE(r.OveFile2(OneMeasure({evo::Container(Quarter(60))}, {evo::Container(Quarter(48))}).Build())) << r.lastError;
    EXPECT_EQ(draws, 1);
    // The notes of track 0 come before those of track 1 at the same tick, and each quarter ends 20
    // ticks early, at 460. The closing 0@0:0 is the empty event the hook pushed: it stays last
    // despite its tick 0, so the list is not sorted again after drawing.
    EXPECT_EQ(Events(r.midiEvList), "251@-1:4 144@0:60 144@0:48 128@460:60 128@460:48 0@0:0");
    EXPECT_EQ(ScenePublicVar::midiCountR, 1);
    EXPECT_EQ(ScenePublicVar::midiCountL, 1);
    // The note-on and fingering lists are emptied after drawing; none of them is published.
    EXPECT_TRUE(r.RightNoteOnList.empty());
    EXPECT_TRUE(r.LeftNoteOnList.empty());
}

TEST(StripLoad, ADrawingThatFailsFailsTheLoadAfterPublishing) {
    const evo::Bytes score = OneMeasure({evo::Container(Quarter(60))}).Build();
    {
        // The inner block ends this log before the next one starts. Both use the one static sink,
        // and a destructor clears it, so overlapping logs would cut each other off.
        CapturedLog log;
        OveParse3 numbered;
        numbered.DrawMusic = [](OveParse3&) { throw std::runtime_error("no glyph templates"); };
        EXPECT_FALSE(numbered.OveFile2(score));
        EXPECT_EQ(numbered.lastError, "no glyph templates");
        // The exception becomes a false result with its text in `lastError`, but the hand-off is
        // not rolled back: it already holds the new list.
        EXPECT_TRUE(OveData::midiEvList.SameListAs(numbered.midiEvList));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("no glyph templates"), std::string::npos);
    }
    CapturedLog log;
    OveParse staff;
    staff.DrawMusic = [](OveParse&) { throw std::runtime_error("no glyph templates"); };
    EXPECT_FALSE(staff.OveFile2(score));
    EXPECT_EQ(staff.lastError, "no glyph templates");
    // The two readers differ here: OveParse3 logs the failure in one line, while OveParse reports
    // it through `lastError` alone.
    EXPECT_TRUE(log.lines.empty());
}

TEST(StripLoad, BadScoresAreRefusedWithAReasonAndKeepThePreviousScore) {
    struct Case {
        const char* name;
        evo::Bytes bytes;
    };
    // Every changed case starts from two equal measures, so a `barl` of 3 is one too many and 1 is
    // one too few. Two measures of two tracks need four measure data chunks, which makes 3 too
    // few.
    auto score = [](auto change) {
        evo::Score s = OneMeasure({evo::Container(Quarter(60))});
        s.measures.push_back(s.measures[0]);
        change(s);
        return s.Build();
    };
    const std::vector<Case> cases = {
        {"an empty file", {}},
        {"a file without measures", score([](evo::Score& s) { s.measures.clear(); })},
        {"more measures counted than read", score([](evo::Score& s) { s.barl = 3; })},
        {"fewer measures counted than read", score([](evo::Score& s) { s.barl = 1; })},
        {"measure data before the layout", score([](evo::Score& s) { s.measureDataFirst = true; })},
        {"fewer measure data than measures times tracks", score([](evo::Score& s) { s.measureDataChunks = 3; })},
        {"a line of more staves than the file describes", score([](evo::Score& s) {
             s.staves = 5000;
             s.staffChunks = 2;
         })},
        {"measure data of a track without a TRAK record", score([](evo::Score& s) { s.trakChunks = 1; })},
        {"a beam ending past the last measure",
         score([](evo::Score& s) { s.measures[1].track0.push_back(evo::Beam({{0, 1, 0, 100}})); })},
        {"articulations on a container without notes", score([](evo::Score& s) {
             // A new ContainerSpec has no notes until some are added, so the articulation has
             // nothing to attach to.
             ContainerSpec empty;
             empty.articulations = {24};
             s.measures[0].track0.push_back(evo::Container(empty));
         })},
    };
    CapturedLog log;
    PublishSomething();
    // The copy must be taken after PublishSomething, and it refers to the same list, which is what
    // SameListAs tests after each refusal.
    const SharedList<MidEvent> previous = OveData::midiEvList;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Read<OveParse3> numbered(k.bytes);
        EXPECT_FALSE(numbered.ok);
        EXPECT_FALSE(numbered.reader.lastError.empty());
        // Zero draws shows that the load gave up before it reached the drawing hook.
        EXPECT_EQ(numbered.draws, 0);
        Read<OveParse> staff(k.bytes);
        EXPECT_FALSE(staff.ok);
        EXPECT_TRUE(OveData::midiEvList.SameListAs(previous));
    }
}

TEST(StripLoad, TheScreensShapeSetsLinesPerScreenAndTheStaffCentre) {
    struct Case {
        int width, height, lines;
        // At height 1080 the centre is 35 + 810 = 845. At height 0 only the 35 remains, and the
        // line count falls back to 2. The width-to-height ratio decides between 2 and 3 lines:
        // exactly 2 (2160 to 1080) still gives 2, about 2.22 gives 3.
        float staffCenter;
    } cases[] = {{2400, 1080, 3, 845}, {1920, 1080, 2, 845}, {2160, 1080, 2, 845}, {800, 0, 2, 35}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height));
        // The screen size is static state that the load reads, so it must be set before the reader
        // runs.
        engine::Screen::width = k.width;
        engine::Screen::height = k.height;
        Read<OveParse3> read(OneMeasure({evo::Container(Quarter(60))}));
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.reader.oneScreenLineCount, k.lines);
        EXPECT_EQ(read.reader.staffCenter, k.staffCenter);
    }
    // Other tests count on a height of 1080, for example for a staff centre of 845, so the shape
    // is put back. The loop uses EXPECT only, so a failed case still reaches this point.
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
}

TEST(StripLoad, FingeringGivesTheLowestFingerToTheRightHandsLowestNote) {
    // Both hands get the same digits, but they are dealt out in opposite directions: upwards from
    // the lowest note, the right hand takes 1, 3, 5 and the left takes 5, 3, 1.
    const evo::Score s = OneMeasure({evo::Lyric(0, 0, "531"), evo::Container(Chord({60, 64, 67}))},
                                    {evo::Lyric(0, 0, "531"), evo::Container(Chord({48, 52, 55}))});
    OveParse3 r;
    r.DrawMusic = [](OveParse3& self) {
        std::string fingers;
        for (const MidEvent& e : self.midiEvList)
            if (e.eventType == 144) fingers += std::to_string(e.vaule1) + ":" + std::to_string(e.finger) + " ";
        EXPECT_EQ(fingers, "60:1 64:3 67:5 48:5 52:3 55:1 ");
        // Index 0 is the meter event at tick -1, so index 1 is the first note-on, key 60. It
        // carries the whole fingering text besides its own digit.
        EXPECT_EQ(self.midiEvList[1].lyricFinger, "531");
    };
    // OveFile is the load with the fingering pass. The hook runs after that pass, so it sees the
    // fingers already set.
    EXPECT_TRUE(r.OveFile(s.Build())) << r.lastError;
}

TEST(StripLoad, FingeringThatDoesNotMatchTheNotesRefusesTheFingeredLoadOnly) {
    // Two digits stand against three notes, so the fingering cannot be dealt out.
    const evo::Bytes s = OneMeasure({evo::Lyric(0, 0, "53"), evo::Container(Chord({60, 64, 67}))}).Build();
    PublishSomething();
    const SharedList<MidEvent> previous = OveData::midiEvList;
    CapturedLog log;
    // `true` selects OveFile. The same bytes go through OveFile2 below, which shows that only the
    // fingering pass objects to them.
    Read<OveParse3> fingered(s, true);
    EXPECT_FALSE(fingered.ok);
    EXPECT_FALSE(fingered.reader.NoteFingerOK);
    EXPECT_EQ(fingered.draws, 0);
    EXPECT_TRUE(OveData::midiEvList.SameListAs(previous));
    EXPECT_TRUE(log.lines.empty());
    Read<OveParse3> plain(s);
    EXPECT_TRUE(plain.ok);
}

TEST(StripLoad, FingeringTextsGoToTheirHandsAndTicks) {
    // r1/2 on track 1 at tick 240: the digit 1 to the right hand at 240 - 3, the 2 to the left at 240 - 2;
    // l35 on track 0: one item of 3 and 5 to the left hand.
    OveParse3 r;
    // loadStream is called directly, without the OveFile or OveFile2 around it, so the test sets
    // the staff centre itself.
    r.staffCenter = 845;
    r.loadStream(OneMeasure({evo::Lyric(0, 0, "l35")}, {evo::Lyric(240, 0, "r1/2")}).Build());
    ASSERT_EQ(r.lyricRightData.size(), 1u);
    EXPECT_EQ(r.lyricRightData[0].lyric, "1");
    EXPECT_EQ(r.lyricRightData[0].lyricStartTick, 237);
    // The left hand collects from both tracks: "35" from track 0 comes first, then the part after
    // the slash from track 1.
    ASSERT_EQ(r.lyricLeftData.size(), 2u);
    EXPECT_EQ(r.lyricLeftData[0].lyric, "35");
    EXPECT_EQ(r.lyricLeftData[1].lyric, "2");
    EXPECT_EQ(r.lyricLeftData[1].lyricStartTick, 238);
    EXPECT_FALSE(r.NoteFingerOK);  // digits without notes
}

TEST(StripLoad, HandCuesPointAtThePoseOfTheirName) {
    // One digit for one note lets the fingering pass succeed. OveFile would otherwise refuse the
    // score before the hand cues could be checked.
    evo::Score s = OneMeasure({evo::Lyric(0, 0, "1"), evo::Container(Quarter(60))});
    s.chunks = {{"DATA", evo::HandPoses({"open", "fist"})},
                {"RHAD", evo::HandCues({{"fist/2", 0}, {"open", 480}, {"none", 960}})},
                {"LHAD", evo::HandCues({{"fist", 0}})}};
    Read<OveParse3> read(s, true);
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    ASSERT_EQ(OveData::rightHand.size(), 3u);
    // Poses are numbered in the order of the DATA chunk, "open" 0 and "fist" 1. The "/2" after the
    // name does not take part in the match, so "fist/2" finds 1.
    EXPECT_EQ(OveData::rightHand[0].handIndex, 1);
    EXPECT_EQ(OveData::rightHand[1].handIndex, 0);
    EXPECT_EQ(OveData::rightHand[1].startTime, 480);
    // A name without a pose gets index 0, the same as "open", so the index alone cannot tell the
    // two apart.
    EXPECT_EQ(OveData::rightHand[2].handIndex, 0);
    EXPECT_EQ(OveData::leftHand[0].handIndex, 1);
    EXPECT_TRUE(OveData::handData.SameListAs(read.reader.handData));
}
