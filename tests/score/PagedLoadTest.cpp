// The page readers on generated scores: pages and staves in page pixels, the events of later pages,
// the 1000 markers, publishing and the drawing hook, fingering, repeats, and the scores that must be
// refused. Pages are 2880 x 3728 file units, so 1000 x 1294 pixels.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "score/OveData.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"
#include "score/strip/OveParse3.h"
#include "tests/score/StripKit.h"

using namespace Overture;
using namespace stripkit;
using evo::ContainerSpec;
using evo::NoteSpec;

namespace {

// `measures` measures of 4/4, a quarter in each track (60 + m above, 48 + m below), on pages.
evo::Score Paged(int measures, evo::PageLayout layout = {}) {
    // With the default layout the measures go two to a line and two lines to a page, so Paged(8)
    // fills two pages. Measure m sounds 60 + m and 48 + m, which lets a test work out from a pitch
    // which measure a note came from.
    evo::Score s;
    for (int m = 0; m < measures; ++m) {
        evo::MeasureSpec spec;
        spec.track0 = {evo::Container(Quarter(60 + m))};
        spec.track1 = {evo::Container(Quarter(48 + m))};
        s.measures.push_back(spec);
    }
    // The layout shares out the measures already in the score, so it comes after the loop. Laying
    // the score out again with other settings replaces this layout, as the tests with their own
    // barsPerLine do.
    evo::LayOutPages(s, layout);
    return s;
}

// at() makes a missing page or line throw, which fails the test with a message instead of reading
// past the end of a list.
const Line& LineOf(const PagedReader& r, int page, int line) {
    return r.pageData.at(static_cast<std::size_t>(page)).line.at(static_cast<std::size_t>(line));
}

const Meas& MeasOf(const PagedReader& r, int page, int line, int measure) {
    return LineOf(r, page, line).meas.at(static_cast<std::size_t>(measure));
}

// A score whose reading leaves something in the hand-off.
void PublishSomething() {
    // The reader dies at the end of this helper, but the lists it published stay alive in OveData.
    // It sets no drawing hook, so a load must also succeed without one. A failed ASSERT here
    // leaves just the helper; the calling test goes on.
    OveParse2 r;
    ASSERT_TRUE(r.OveFile2(Paged(2).Build())) << r.lastError;
}

}  // namespace

// File units become pixels by 1000 / 2880 with the fraction dropped, and a centre is the page
// height less the distance from the top. For the first case 1000 units give 347 pixels, so the
// second line's top is at 150 + 347 = 497 and its upper staff at 1294 - 497 = 797; 400 units give
// 138, so the lower staff is at 659.
TEST(PagedLoad, StavesKeepTheirGapsOnEveryPage) {
    struct Case {
        const char* name;
        int lineGap, staffGap;
        int centres[4];  // staff 0 and 1 of the two lines of each page
    } cases[] = {
        // Line tops at 150 and 497 pixels, staves 138 apart: nothing moves.
        {"far apart", 1000, 400, {1144, 1006, 797, 659}},
        // Tops at 150 and 323, staves 69 apart: the lower staff goes to 130 below the upper, and
        // the next line's upper staff to 150 below it.
        {"too close", 500, 200, {1144, 1014, 864, 734}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        evo::PageLayout layout;
        layout.lineGap = k.lineGap;
        layout.staffGap = k.staffGap;
        Read<OveParse2> read(Paged(8, layout));
        ASSERT_TRUE(read.ok) << read.reader.lastError;
        ASSERT_EQ(read.reader.pageData.size(), 2u);
        // Both pages must show the same four centres: the gap to the line above starts afresh on a
        // page, so the last line of page 0 pushes nothing down on page 1.
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            EXPECT_EQ(read.reader.pageData[static_cast<std::size_t>(page)].pageHeight, 1294);
            for (int line = 0; line < 2; ++line)
                for (int staff = 0; staff < 2; ++staff)
                    EXPECT_EQ(LineOf(read.reader, page, line).staff[static_cast<std::size_t>(staff)].centerOffsetY,
                              k.centres[2 * line + staff]);
        }
    }
}

// The first line of the first page: 950 usable, less 60 and 30, shared by two measures from x 115;
// any other line has 30 more and starts at 85. An offset o lies (o + 64) / 1088 into its measure.
TEST(PagedLoad, EventsOfALaterPageLieRightOfTheEarlierPages) {
    // The starts and widths below follow from the line's usable width: (950 - 60 - 30) / 2 = 430
    // on the first line and (950 - 60) / 2 = 445 on the others. The second measure starts where
    // the first ends, at 115 + 430 = 545.
    Read<OveParse4> read(Paged(8));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const PagedReader& r = read.reader;
    EXPECT_FLOAT_EQ(MeasOf(r, 0, 0, 0).measStartX, 115.0f);
    EXPECT_FLOAT_EQ(MeasOf(r, 0, 0, 0).measLength, 430.0f);
    EXPECT_FLOAT_EQ(MeasOf(r, 0, 0, 1).measStartX, 545.0f);
    EXPECT_FLOAT_EQ(MeasOf(r, 1, 0, 0).measStartX, 85.0f);
    EXPECT_FLOAT_EQ(MeasOf(r, 1, 0, 0).measLength, 445.0f);
    int ons = 0;
    for (const MidEvent& e : r.midiEvList) {
        if (e.eventType != 144) continue;
        ++ons;
        const int m = e.vaule1 - (e.track == 0 ? 60 : 48);
        SCOPED_TRACE("measure " + std::to_string(m));
        const int page = m / 4, line = (m / 2) % 2, inLine = m % 2;
        const Note& note = MeasOf(r, page, line, inLine).measBdatData[static_cast<std::size_t>(e.track)].noteData.at(0).at(0);
        EXPECT_EQ(e.page, page);
        // A note's x is counted from the left of its own page, an event's x across all pages laid
        // side by side, so page 1 adds 1000.
        EXPECT_FLOAT_EQ(e.x, note.noteX + 1000.0f * static_cast<float>(page));
        // The event takes the middle of its staff as y, not the height of the note.
        EXPECT_EQ(e.y, LineOf(r, page, line).staff[static_cast<std::size_t>(e.track)].centerOffsetY);
        EXPECT_EQ(e.startTime, 1920 * m);
    }
    // Eight measures with one quarter in each of two tracks. Without this count the loop would
    // also pass on a list with no note-ons.
    EXPECT_EQ(ons, 16);
    // The quarter stands at offset 0, so it lies 64 / 1088 of the measure's width in from the
    // left: 85 + 26.2, about 111.2.
    EXPECT_FLOAT_EQ(MeasOf(r, 1, 0, 0).measBdatData[0].noteData[0][0].noteX, 85.0f + 445.0f * 64.0f / 1088.0f);
}

// A key or time signature that stays is kept with 1000 added (every line's head shows them); one
// shown in a measure after the line's first leaves it room.
TEST(PagedLoad, UnchangedKeysAndTimeSignaturesKeepTheirValueMarkedBy1000) {
    evo::Score s = Paged(6);
    s.measures[1].track0.push_back(evo::KeyChange(9));   // 2 sharps
    s.measures[2].track0.push_back(evo::KeyChange(9));   // the same
    s.measures[3].track0.push_back(evo::KeyChange(10));  // 3 sharps, at the head of line 1
    s.measures[4].track0.push_back(evo::KeyChange(0));   // back to C
    s.measures[2].numerator = 3;
    // The bar's ticks change along with its time signature, since the start of every later measure
    // is the sum of the bars before it: 3/4 is 3 * 480 = 1440 and 3/8 is 3 * 240 = 720.
    s.measures[2].barTicks = 1440;
    s.measures[3].numerator = 3;
    s.measures[3].denominator = 8;
    s.measures[3].barTicks = 720;
    for (int m : {4, 5}) {
        s.measures[static_cast<std::size_t>(m)].numerator = 3;
        s.measures[static_cast<std::size_t>(m)].barTicks = 1440;
    }
    evo::PageLayout layout;
    layout.barsPerLine = 3;
    evo::LayOutPages(s, layout);
    Read<OveParse2> read(s);
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const PagedReader& r = read.reader;
    std::string keys, meters;
    for (int line = 0; line < 2; ++line)
        for (const Meas& m : LineOf(r, 0, line).meas) {
            keys += std::to_string(m.key) + " ";
            meters += std::to_string(m.numerator) + "/" + std::to_string(m.denominator) + " ";
        }
    // 10000 stands for a measure without a key element. Measure 3 really changes from 2 to 3
    // sharps but is marked, being first in its line. The return to C is 13, that is 10 plus the 3
    // sharps it cancels.
    EXPECT_EQ(keys, "10000 2 1002 1003 13 10000 ");
    // The first measure is marked too; the denominator alone is no change.
    EXPECT_EQ(meters, "1004/1004 1004/1004 3/4 1003/1008 1003/1004 1003/1004 ");
    // Each time signature event starts one tick before its measure. The measures begin at 0, 1920,
    // 3840, 5280, 6000 and 7440, so the first event is at -1.
    EXPECT_EQ(Events(r.midiEvList, {251}), "251@-1:1004 251@1919:1004 251@3839:3 251@5279:1003 251@5999:1003 251@7439:1003");
    EXPECT_EQ(OveData::measStart.eventType, 251);
    EXPECT_EQ(OveData::measStart.vaule1, 1004);
    EXPECT_EQ(OveData::measStart.vaule2, 1004);
    EXPECT_EQ(OveData::measStart.startTime, -1);
    // Room: 9 a sharp and 10 for a key, 40 for a time signature.
    auto left = [&r](int line, int measure) { return r.NoteDataOffset(0, line, measure, -64); };
    // Offset -64 is the left edge of the space for notes, so the difference from measStartX is the
    // room kept free. Two sharps take 2 * 9 + 10 = 28.
    EXPECT_FLOAT_EQ(left(0, 1), MeasOf(r, 0, 0, 1).measStartX + 28);
    // The repeated key, 1002, takes no room; the 40 is for the change to 3/4 alone.
    EXPECT_FLOAT_EQ(left(0, 2), MeasOf(r, 0, 0, 2).measStartX + 40);
    EXPECT_FLOAT_EQ(left(1, 0), MeasOf(r, 0, 1, 0).measStartX);
    // Cancelling three sharps needs as much room as showing them: 3 * 9 + 10 = 37.
    EXPECT_FLOAT_EQ(left(1, 1), MeasOf(r, 0, 1, 1).measStartX + 37);
    // Offset 1024 is the right edge, (1024 + 64) / 1088 = 1. The room on the left squeezes the
    // notes together and never pushes them past the end of the measure.
    EXPECT_FLOAT_EQ(r.NoteDataOffset(0, 0, 2, 1024), MeasOf(r, 0, 0, 2).measStartX + MeasOf(r, 0, 0, 2).measLength);
}

TEST(PagedLoad, ALineOfNoBarLengthGivesItsMeasuresNoWidth) {
    // Widths are shared out by bar length over the line's total, which is 0 here, so the division
    // has to be avoided. Both measures then start at 115, because the first one takes no width,
    // and the other line keeps its usual 445.
    evo::Score s = Paged(4);
    s.measures[0].barLength = 0;
    s.measures[1].barLength = 0;
    Read<OveParse2> read(s);
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(MeasOf(read.reader, 0, 0, m).measLength, 0.0f);
        EXPECT_EQ(MeasOf(read.reader, 0, 0, m).measStartX, 115.0f);
    }
    EXPECT_FLOAT_EQ(MeasOf(read.reader, 0, 1, 1).measLength, 445.0f);
}

TEST(PagedLoad, DrawsOnceAfterPublishingTheReadersOwnLists) {
    // A strip score before: its lyric lines stay its own.
    OveParse3 strip;
    ASSERT_TRUE(strip.OveFile2(OneMeasure({evo::Lyric(0, 1, "la"), evo::Container(Quarter(60))}).Build()));
    ASSERT_EQ(strip.trueLyric.size(), 1u);

    OveParse2 r;
    int draws = 0;
    // The hook runs inside OveFile2, after the lists are published. OveData and the reader hold
    // the same lists, not copies, so what the drawing appends to self.myStaff is in OveData at
    // once; publishing after the drawing, or publishing copies, would break these checks.
    r.DrawMusic = [&draws](OveParse2& self) {
        ++draws;
        EXPECT_TRUE(OveData::pageData.SameListAs(self.pageData));
        EXPECT_TRUE(OveData::myStaff.SameListAs(self.myStaff));
        EXPECT_TRUE(OveData::midiEvList.SameListAs(self.midiEvList));
        EXPECT_TRUE(OveData::yueqi.SameListAs(self.yueqi));
        EXPECT_TRUE(OveData::trueLyric.empty());
        EXPECT_EQ(OveData::midiPowerPercent, 80);
        EXPECT_EQ(self.measNO, 1);
        // The drawing's staff rectangles reach the hand-off.
        self.myStaff.push_back(StaffLine{1, 0, 0, 1000, 1200, 900});
    };
    ASSERT_TRUE(r.OveFile2(Paged(8).Build())) << r.lastError;
    EXPECT_EQ(draws, 1);
    ASSERT_EQ(OveData::myStaff.size(), 1u);
    EXPECT_EQ(OveData::myStaff[0].page, 1);
    // The page reader must hand over a new empty lyric list. Clearing the shared one would have
    // emptied the strip reader's own lyrics too.
    EXPECT_EQ(strip.trueLyric.size(), 1u);
    EXPECT_EQ(ScenePublicVar::midiCountR, 8);
    EXPECT_EQ(ScenePublicVar::midiCountL, 8);
    // The note-on lists of the two hands are emptied by the end of the load; the counts above are
    // what remains of them.
    EXPECT_TRUE(r.RightNoteOnList.empty());
    EXPECT_TRUE(r.LeftNoteOnList.empty());

    OveParse4 failing;
    // An exception from the drawing does not leave OveFile2: it turns into a false result with the
    // message in lastError. Since publishing comes first, the hand-off already holds this reader's
    // lists, unlike after a score refused while reading.
    failing.DrawMusic = [](OveParse4&) { throw std::runtime_error("no glyph templates"); };
    EXPECT_FALSE(failing.OveFile2(Paged(2).Build()));
    EXPECT_EQ(failing.lastError, "no glyph templates");
    EXPECT_TRUE(OveData::pageData.SameListAs(failing.pageData));
}

TEST(PagedLoad, BadScoresAreRefusedWithAReasonAndKeepThePreviousScore) {
    struct Case {
        const char* name;
        evo::Bytes bytes;
        const char* reason;
    };
    // Every case starts from a fresh eight-measure score, so one damage does not carry into the
    // next. The reason is looked for as a part of lastError, not as the whole text.
    auto score = [](auto change) {
        evo::Score s = Paged(8);
        change(s);
        return s.Build();
    };
    const evo::Bytes upperBeam = score([](evo::Score& s) {
        s.measures[0].track0.push_back(evo::Beam({{0, 0, 0, 500}}, 0, 0x80));  // from the staff above
    });
    const std::vector<Case> cases = {
        {"an empty file", {}, "no measures"},
        {"pages and lines without measures", score([](evo::Score& s) { s.measures.clear(); }), "no measures"},
        {"a file without pages", score([](evo::Score& s) { s.pages.clear(); }), "of the 0 pages read"},
        {"a measure past the last line's last measure", score([](evo::Score& s) { s.lineBars.back() = 1; }),
         "measure record past the last line's last measure"},
        {"lines of more measures than read", score([](evo::Score& s) { s.lineBars.back() = 3; }),
         "measure conditions before the last measure record"},
        {"measure conditions past the last line", score([](evo::Score& s) { s.chunks = {{"COND", evo::Bytes(38, 0)}}; }),
         "measure conditions past the last line's last measure"},
        {"measure data past the last track", score([](evo::Score& s) { s.chunks = {{"BDAT", evo::Bytes{0, 0}}}; }),
         "track 2 without a TRAK record"},
        {"staff records with no staves counted", score([](evo::Score& s) { s.trkl = 0; }), "no staves counted"},
        {"a line of no measures", score([](evo::Score& s) { s.lineBars[1] = 0; }), "has no measures"},
        {"a page of more lines than the file holds", score([](evo::Score& s) { s.pages[0].lines = 60000; }),
         "more than the file describes"},
        {"a page 2^31 units wide", score([](evo::Score& s) { s.pages[1].width = 1LL << 31; }), "beyond 2^31"},
        {"a page height beyond int in pixels", score([](evo::Score& s) {
             // Scaling to a width of 1000 multiplies the height by 1000 / 1, so INT_MAX units fit
             // the file's field but not an int of pixels.
             s.pages[0].width = 1;
             s.pages[0].height = INT_MAX;
         }),
         "page pixels out of range"},
        {"measure data before the layout", score([](evo::Score& s) { s.measureDataFirst = true; }),
         "before the measures are laid out"},
        {"fewer measure data than measures times tracks", score([](evo::Score& s) { s.measureDataChunks = 15; }),
         "measure data for 15 of 16"},
        {"measures before any track", score([](evo::Score& s) { s.trakChunks = 0; }), "before any TRAK record"},
        {"a beam of the upper staff from the staff above", upperBeam, "staff -1 of a line of 2 staves"},
    };
    // Something must be published before the two lists are remembered. SameListAs compares
    // identity, so a refused load that put even an equal or empty list in their place would fail
    // the test.
    PublishSomething();
    const SharedList<Page> pages = OveData::pageData;
    const SharedList<MidEvent> events = OveData::midiEvList;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Read<OveParse2> staff(k.bytes);
        EXPECT_FALSE(staff.ok);
        EXPECT_NE(staff.reader.lastError.find(k.reason), std::string::npos) << staff.reader.lastError;
        EXPECT_EQ(staff.draws, 0);
        Read<OveParse4> numbered(k.bytes);
        EXPECT_FALSE(numbered.ok);
        EXPECT_NE(numbered.reader.lastError.find(k.reason), std::string::npos) << numbered.reader.lastError;
        EXPECT_TRUE(OveData::pageData.SameListAs(pages));
        EXPECT_TRUE(OveData::midiEvList.SameListAs(events));
    }
}

TEST(PagedLoad, FingeringGivesFingersOrRefusesTheFingeredLoad) {
    evo::Score s = Paged(2);
    ContainerSpec right, left;
    // Both hands get the digits 135, but they are dealt out in opposite directions: from the
    // lowest note up in the right hand (60, 64, 67) and from the highest down in the left (55, 52,
    // 48), as the expected string below shows.
    right.notes = {NoteSpec{60}, NoteSpec{64, 2}, NoteSpec{67, 4}};
    left.notes = {NoteSpec{48}, NoteSpec{52, 2}, NoteSpec{55, 4}};
    s.measures[1].track0 = {evo::Lyric(0, 0, "135"), evo::Container(right)};
    s.measures[1].track1 = {evo::Lyric(0, 0, "135"), evo::Container(left)};
    s.measures[0].track0.insert(s.measures[0].track0.begin(), evo::Lyric(0, 0, "2"));
    s.measures[0].track1.insert(s.measures[0].track1.begin(), evo::Lyric(0, 0, "4"));
    Read<OveParse2> fingered(s, true);
    ASSERT_TRUE(fingered.ok) << fingered.reader.lastError;
    std::string fingers;
    for (const MidEvent& e : fingered.reader.midiEvList)
        if (e.eventType == 144) fingers += std::to_string(e.vaule1) + ":" + std::to_string(e.finger) + " ";
    EXPECT_EQ(fingers, "60:2 48:4 60:1 64:3 67:5 48:5 52:3 55:1 ");
    EXPECT_TRUE(OveData::rightHand.SameListAs(fingered.reader.RightHand));

    // Two digits now face the three notes of the left-hand chord. The lyric is element 0 because
    // it was put before the container above.
    s.measures[1].track1[0] = evo::Lyric(0, 0, "13");
    const SharedList<Page> pages = OveData::pageData;
    Read<OveParse4> mismatch(s, true);
    EXPECT_FALSE(mismatch.ok);
    EXPECT_FALSE(mismatch.reader.NoteFingerOK);
    EXPECT_EQ(mismatch.draws, 0);
    EXPECT_TRUE(OveData::pageData.SameListAs(pages));
    // The same score loads when fingering is not asked for, so the mismatch alone caused the
    // refusal.
    Read<OveParse4> plain(s);
    EXPECT_TRUE(plain.ok) << plain.reader.lastError;
}

// One measure a line, two lines a page: the markers of both pages link in the sorted list.
TEST(PagedLoad, RepeatsEndingsAndJumpsAreLinkedAcrossPages) {
    evo::Score s = FormScore();
    evo::PageLayout layout;
    layout.barsPerLine = 1;
    evo::LayOutPages(s, layout);
    Read<OveParse4> read(s);
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const std::vector<MidEvent>& events = read.reader.midiEvList;
    ExpectFormLinked(events, 1);
    using RT = OveEnum::RepeatType;
    const PagedReader& r = read.reader;
    EXPECT_EQ(MeasOf(r, 0, 0, 0).repeat, std::vector<RT>{RT::Repeat_Segno});
    EXPECT_EQ(MeasOf(r, 0, 1, 0).RepeatJump, 1);
    EXPECT_EQ(MeasOf(r, 1, 0, 0).RepeatJump, 2);
    // A measure can carry several markers; they are kept in a list whose order is checked too.
    EXPECT_EQ(MeasOf(r, 1, 1, 0).repeat, (std::vector<RT>{RT::Repeat_Coda, RT::Repeat_Fine}));
    EXPECT_EQ(MeasOf(r, 0, 0, 0).measLeftBarline, OveEnum::BarlineType::Barline_RepeatLeft);
}

TEST(PagedLoad, AWideScreenShowsFourPagesAScreen) {
    // Constructing a reader is enough to set the pages per screen; no score is loaded. The screen
    // size therefore has to be set before each reader is made: 1920 x 1080 leaves 1, and 2560 at
    // the same height gives 4.
    ScenePublicVar::oneScreenPage = 1;
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    OveParse2 usual;
    EXPECT_EQ(ScenePublicVar::oneScreenPage, 1);
    engine::Screen::width = 2560;
    OveParse4 wide;
    EXPECT_EQ(ScenePublicVar::oneScreenPage, 4);
    // The screen size and the page count are global, so they are put back for the tests that run
    // after this one.
    engine::Screen::width = 1920;
    ScenePublicVar::oneScreenPage = 1;
}
