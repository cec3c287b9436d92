// Measure conditions of generated scores: repeat barlines, endings, segno, to-coda, coda, D.S. and
// fine with their links, time signatures and tempos, through the full-score readers and the live one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "score/OveData.h"
#include "score/live/GuitarOveParse.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"
#include "tests/score/StripKit.h"

using namespace Overture;
using namespace stripkit;
using evo::MeasureSpec;
using RT = OveEnum::RepeatType;

namespace {

template <class Reader>
void ExpectLinkedForm() {
    Read<Reader> read(FormScore());
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const std::vector<MidEvent>& events = read.reader.midiEvList;
    ExpectFormLinked(events, 0);
    // At one tick the events keep their reading order: the note-off before a note-on, the time
    // signature after the markers of the same measure start.
    EXPECT_EQ(Events(events, {251}), "251@-1:4 251@1919:1000 251@3839:1000 251@5759:1000");
    const auto& m = read.reader.measData;
    EXPECT_EQ(m[0].repeat, std::vector<RT>{RT::Repeat_Segno});
    EXPECT_EQ(m[1].RepeatJump, 1);
    EXPECT_EQ(m[2].RepeatJump, 2);
    EXPECT_EQ(m[2].repeat, (std::vector<RT>{RT::Repeat_ToCoda, RT::Repeat_DSAlCoda}));
    EXPECT_EQ(m[3].repeat, (std::vector<RT>{RT::Repeat_Coda, RT::Repeat_Fine}));
}

}  // namespace

TEST(StripMarkers, RepeatsEndingsAndJumpsAreLinkedInTheSortedList) {
    ExpectLinkedForm<OveParse3>();
    ExpectLinkedForm<OveParse>();
}

TEST(StripMarkers, TheLiveReaderMarksTheSameFormAndPlaysStraightThrough) {
    GuitarOveParse p;
    p.OveFile(FormScore().Build());
    EXPECT_EQ(Events(p.midiEvList, kMarkers), "240@-2:0 243@3837:0 252@-1:0 244@1919:0 253@5759:0 249@5757:0 "
                                               "245@3839:0 246@5759:0 138@7679:120");
    EXPECT_EQ(p.measData[1].RepeatJump, 1);
    EXPECT_EQ(p.measData[2].RepeatJump, 2);
    std::string keys;
    for (const Midi& m : p.midis)
        if (m.noteON) keys += std::to_string(m.midi) + " ";
    EXPECT_EQ(keys, "3 3 3 3 ");  // the accompaniment keys of track 0, in measure order
}

TEST(StripMarkers, TimeSignaturesAndTempos) {
    MeasureSpec a, b, c, d;
    a.tempos = {{0, 0}, {0, 12000}, {960, 9000}};
    b.tempos = {{240, 9650}};
    c.numerator = 3;
    c.barTicks = 1440;
    d.numerator = 3;
    d.denominator = 8;
    d.barTicks = 720;
    evo::Score s;
    s.measures = {a, b, c, d};
    Read<OveParse3> read(s);
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    std::string meters;
    for (const Meas& m : read.reader.measData)
        meters += std::to_string(m.numerator) + "/" + std::to_string(m.denominator) + " ";
    // A repeated numerator is stored as unchanged, even when the denominator changes.
    EXPECT_EQ(meters, "4/4 1000/1000 3/4 1000/1000 ");
    std::string tempos;
    for (const MidEvent& e : read.reader.midiEvList)
        if (e.eventType == 255) tempos += std::to_string(e.startTime) + ":" + std::to_string(e.vaule2) + " ";
    EXPECT_EQ(tempos, "0:0 0:120 960:90 2160:96 ");
    EXPECT_EQ(OveData::measStart.track, 120);  // the first tempo that is not 0
    EXPECT_EQ(OveData::measStart.vaule1, 4);
}

// A condition element whose length runs past its chunk is read by what its reading takes: a bar
// number takes 49 bytes, and the tempo after it is found.
TEST(StripMarkers, AConditionLongerThanItsChunkIsReadByItsFixedSize) {
    evo::Score s = OneMeasure({evo::Container(Quarter(60))});
    s.measures[0].condElements = {evo::CondBarNumber(400), evo::CondTempo(240, 9000)};
    Read<OveParse3> numbered(s);
    ASSERT_TRUE(numbered.ok) << numbered.reader.lastError;
    EXPECT_EQ(Events(numbered.reader.midiEvList, {255}), "255@240:81");
    Read<OveParse> staff(s);
    EXPECT_TRUE(staff.ok) << staff.reader.lastError;
    GuitarOveParse live;
    live.OveFile(s.Build());
    EXPECT_EQ(Events(live.midiEvList, {81}), "81@240:90");
}
