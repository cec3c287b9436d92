// Real OVE files, and a generated score of three pages, read by the strip and the page readers and
// drawn through the drawing the app installs.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "drawing/page/NumberedPages.h"
#include "drawing/page/PageDrawMusic.h"
#include "drawing/page/StaffPages.h"
#include "drawing/strip/NumberedStrip.h"
#include "drawing/strip/StaffStrip.h"
#include "drawing/strip/StripDrawMusic.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"
#include "tests/drawing/DrawingTestSupport.h"
#include "tests/drawing/PagedScores.h"
#include "tests/score/OveReference.h"

using namespace drawing_test;
using namespace ovefixtures;
using E = Overture::OveEnum;
using Strings = std::vector<std::string>;

namespace {

// Counts taken from a reader's parsed data, to be compared with the number of objects drawn from
// that same data.
struct Stored {
    std::size_t notes = 0, rests = 0;
    std::size_t accidentals = 0;  // written: neither UnShow nor the plain note's 0
    std::size_t clefChanges = 0;
};

// Walks measures, then the data of each track, then the containers and their notes. A rest is an
// entry of the same list with isNote false.
Stored StoredIn(const std::vector<Overture::Meas>& measures) {
    Stored s;
    for (const auto& m : measures)
        for (const auto& data : m.measBdatData) {
            s.clefChanges += data.clefData.size();
            for (const auto& container : data.noteData)
                for (const auto& n : container) {
                    (n.isNote ? s.notes : s.rests)++;
                    // The condition adds 0 or 1. Rests are left out whatever accidental value they
                    // hold.
                    s.accidentals += n.isNote && n.noteAccidental != E::AccidentalType::UnShow &&
                                     n.noteAccidental != E::AccidentalType::Accidental_Normal;
                }
        }
    return s;
}

// Adds up notes and rests only; accidentals and clefChanges stay 0 in the result, so they cannot
// be compared for pages.
Stored StoredIn(const std::vector<Overture::Page>& pages) {
    Stored s;
    for (const auto& page : pages)
        for (const auto& line : page.line) {
            const Stored l = StoredIn(line.meas);
            s.notes += l.notes, s.rests += l.rests;
        }
    return s;
}

std::size_t ReferenceNotes(const fs::path& file) {
    // The suffix follows the full file name, extension included: note.ove is checked against
    // note.ove-ref.mscx.
    const std::string ref = file.string() + "-ref.mscx";
    return ReadReference(ref, 1).notes.size() + ReadReference(ref, 2).notes.size();
}

std::size_t Drawn(const Scene& scene, const std::string& name) {
    std::size_t count = 0;
    // Looks at direct children of the NoteData object and compares the whole name, so "Clef" does
    // not count an object whose name merely starts that way.
    for (const auto& child : scene.NoteData()->children()) count += child->name() == name;
    return count;
}

std::size_t HeadsDrawn(const Scene& scene) { return Drawn(scene, "NoteHead"); }

// One load through the installed drawing, then the frame that removes the previous drawing.
template <class Reader>
Reader Load(Scene& scene, const fs::path& file, E::JwpNote mode) {
    // The drawing runs inside OveFile2, so the mode has to be set before the load and last until
    // it is over.
    Mode m(mode);
    Reader reader;
    // An EXPECT rather than an ASSERT, because gtest's ASSERT macros return without a value and
    // cannot be used in a function that returns the reader.
    EXPECT_TRUE(reader.OveFile2(ReadBytes(file))) << reader.lastError;
    // Without this frame the objects of the load before would still be children of NoteData, and
    // the counts would cover two drawings.
    scene.app.StepFrames(1);
    return reader;
}

// The system records a page load leaves in the hand-off: one per line, on its staves.
void ExpectRecordPerLine(const Overture::PagedReader& r) {
    // A failed ASSERT leaves only this helper; the calling test carries on with its next check.
    ASSERT_TRUE(Overture::OveData::myStaff.SameListAs(r.myStaff));
    // i runs on across the pages while l starts again on each one, because the records form one
    // flat list.
    std::size_t i = 0;
    for (std::size_t p = 0; p < r.pageData.size(); ++p)
        for (std::size_t l = 0; l < r.pageData[p].line.size(); ++l, ++i) {
            ASSERT_LT(i, r.myStaff.size());
            const Overture::Line& line = r.pageData[p].line[l];
            const Overture::StaffLine& record = r.myStaff[i];
            EXPECT_EQ(std::make_pair(record.page, record.line), std::make_pair(int(p), int(l)));
            // A record spans from 24 above the centre of the first staff to 24 below that of the
            // last. With a single staff that is 48, as in 1285..1237.
            EXPECT_EQ(record.top, line.staff[0].centerOffsetY + 24);
            EXPECT_EQ(record.botton, line.staff[std::size_t(line.staffCount - 1)].centerOffsetY - 24);
        }
    // Finds surplus records, which the loop would pass over because it only asks for one per line.
    EXPECT_EQ(r.myStaff.size(), i);
}

// The measure whose strip x range holds x.
int MeasureAt(const Overture::StripReader& r, float x) {
    for (std::size_t i = 0; i < r.measData.size(); ++i) {
        const auto& m = r.measData[i];
        // The start belongs to the measure and the end to the next one, so an x on a shared bar
        // line matches one measure only. Both ends are shifted by MyOffset to compare with drawn
        // positions.
        if (x >= m.measStartX + r.MyOffset && x < m.measStartX + m.measLength + r.MyOffset) return static_cast<int>(i);
    }
    // No measure holds x. Callers add 1 to get a measure number, so such a glyph shows up as
    // measure 0.
    return -1;
}

// The drawing `record` makes of `file` as `reader` loads it, without a scene.
template <class Reader>
drawing::ScoreDrawing Recorded(Reader& reader, const fs::path& file,
                               drawing::ScoreDrawing (*record)(drawing::StripScore&)) {
    drawing::ScoreDrawing drawn;
    // Takes the place of whatever drawing the reader had. The callback refers to locals of this
    // function, so the reader must be given another one before it loads again after the return.
    reader.DrawMusic = [&](Reader& r) {
        drawing::StripScore s = drawing::StripScoreOf(r);
        drawn = record(s);
    };
    EXPECT_TRUE(reader.OveFile2(ReadBytes(file))) << reader.lastError;
    return drawn;
}

}  // namespace

TEST(ReaderDrawing, EveryFixtureDrawsOnTheNumberedStripInBothModesWithADigitPerNoteAndRest) {
    Scene scene;
    for (const fs::path& file : Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        const auto movable = Load<Overture::OveParse3>(scene, file, E::JwpNote::ShouDiaoJianPu);
        const Stored stored = StoredIn(movable.measData);
        // A rest is drawn as the digit 0 under the same name as a note's digit, so both kinds
        // count as heads here.
        EXPECT_EQ(HeadsDrawn(scene), stored.notes + stored.rests);
        EXPECT_EQ(stored.notes, ReferenceNotes(file));
        EXPECT_EQ(Drawn(scene, "Accidental"), stored.accidentals);  // movable do shows no key's own
        // Fixed do is loaded only to see that it succeeds and finds its glyphs. Its counts differ
        // by design: it adds the accidentals of the key and leaves out the digit of some tied
        // notes.
        Load<Overture::OveParse3>(scene, file, E::JwpNote::GuDingJianPu);
    }
    // front() is evaluated only when the expectation fails, and then the list has at least one
    // entry.
    EXPECT_TRUE(scene.ErrorsWith("Load ").empty()) << scene.ErrorsWith("Load ").front();
}

TEST(ReaderDrawing, EveryFixtureDrawsOnTheStaffStripInEveryStaffModeWithAHeadPerNote) {
    Scene scene;
    for (const fs::path& file : Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        for (E::JwpNote mode : {E::JwpNote::WuXianPu, E::JwpNote::ShouDiaoJWP, E::JwpNote::GuDingJWP}) {
            SCOPED_TRACE(int(mode));
            const auto staff = Load<Overture::OveParse>(scene, file, mode);
            const Stored stored = StoredIn(staff.measData);
            // Unlike the numbered strip, rests have no NoteHead on a staff, so only notes are
            // counted.
            EXPECT_EQ(HeadsDrawn(scene), stored.notes);
            EXPECT_EQ(stored.notes, ReferenceNotes(file));
            // Every written accidental, cautionary ones too; the head clefs and every change.
            EXPECT_EQ(Drawn(scene, "Accidental"), stored.accidentals);
            // The 2 stands for the clefs at the head of the strip, one on each staff.
            EXPECT_EQ(Drawn(scene, "Clef"), 2 + stored.clefChanges);
        }
    }
    // Every glyph has its template, every clef kind's included.
    EXPECT_TRUE(scene.ErrorsWith("Load ").empty()) << scene.ErrorsWith("Load ").front();
}

TEST(ReaderDrawing, KeyFixtureShowsItsKeysAsLabelsAndAsSignatures) {
    const fs::path file = FixtureDir() / "key.ove";
    Mode mode(E::JwpNote::ShouDiaoJianPu);

    Overture::OveParse3 numbered;
    const drawing::ScoreDrawing labels = Recorded(numbered, file, drawing::RecordNumberedStrip);
    // Labels over the top staff (the strip's second track, empty here, shows the same).
    Strings byMeasure;
    // A label above staffCenter belongs to the upper track; the lower track's repeat of it is
    // skipped, otherwise each key would be listed twice.
    for (const auto& l : labels.labels())
        if (l.position.y > numbered.staffCenter)
            byMeasure.push_back(std::to_string(MeasureAt(numbered, l.position.x) + 1) + " " + l.text);
    // Measure 8 is missing because it is in C, key 0, which gets no label.
    EXPECT_EQ(byMeasure, (Strings{"1 1=G", "2 1=D", "3 1=A", "4 1=E", "5 1=B", "6 1=#F", "7 1=#C", "9 1=F", "10 1=bB",
                                  "11 1=bE", "12 1=bA", "13 1=bD", "14 1=bG", "15 1=bC"}));

    Overture::OveParse staff;
    const drawing::ScoreDrawing signs = Recorded(staff, file, drawing::RecordStaffStrip);
    // Signs per measure on the top staff.
    std::map<int, std::string> top;
    // The name test asks whether "Key" is found at position 0, which makes it a prefix test. Signs
    // 65 or more below staffCenter belong to the lower staff.
    for (const auto& g : signs.glyphs())
        if (g.name.rfind("Key", 0) == 0 && g.position.y > staff.staffCenter - 65) {
            // The map creates an empty string for a measure at its first sign, so a measure
            // without signs has no entry at all.
            std::string& m = top[MeasureAt(staff, g.position.x) + 1];
            m += g.content == "Sharp" ? '#' : g.content == "Flat" ? 'b' : 'n';
        }
    // Measure 8 cancels the seven sharps of measure 7 with seven naturals; measure 9 then starts
    // the flats with nothing to cancel.
    EXPECT_EQ(top, (std::map<int, std::string>{{1, "#"}, {2, "##"}, {3, "###"}, {4, "####"}, {5, "#####"},
                                                {6, "######"}, {7, "#######"}, {8, "nnnnnnn"}, {9, "b"}, {10, "bb"},
                                                {11, "bbb"}, {12, "bbbb"}, {13, "bbbbb"}, {14, "bbbbbb"},
                                                {15, "bbbbbbb"}}));
}

// Measures 2 to 11 of note-accidental.ove: an F with a sharp, flat, natural, double sharp and
// double flat, then the same as cautionary accidentals. Both strips show each accidental, on the
// digit 4 (C major, no octave dot) in numbered notation.
TEST(ReaderDrawing, NoteAccidentalFixtureShowsEveryAccidentalAndTheCautionaryOnes) {
    const fs::path file = FixtureDir() / "note-accidental.ove";
    // The natural goes by the glyph name Reduction. The list depends on order, because glyphs are
    // appended as they were drawn.
    const std::string expected = "2 Sharp,3 Flat,4 Reduction,5 DoubleSharps,6 DoubleFlat,7 Sharp,8 Flat,9 Reduction,"
                                 "10 DoubleSharps,11 DoubleFlat,";
    // An accidental stands to the left of its note, 17 px in movable do, and may reach across the
    // bar line. Adding 20 to x before the lookup brings it back into the measure of its note.
    auto byMeasure = [](const drawing::ScoreDrawing& d, const Overture::StripReader& r, const std::string& name) {
        std::string out;
        for (const auto& g : d.glyphs())
            if (g.name == name) out += std::to_string(MeasureAt(r, g.position.x + 20) + 1) + " " + g.content + ",";
        return out;
    };
    {
        // The braces end this Mode before the one for numbered notation is made.
        Mode mode(E::JwpNote::WuXianPu);
        Overture::OveParse staff;
        EXPECT_EQ(byMeasure(Recorded(staff, file, drawing::RecordStaffStrip), staff, "Accidental"), expected);
    }
    Mode mode(E::JwpNote::ShouDiaoJianPu);
    Overture::OveParse3 numbered;
    const drawing::ScoreDrawing d = Recorded(numbered, file, drawing::RecordNumberedStrip);
    EXPECT_EQ(byMeasure(d, numbered, "Accidental"), expected);
    // All eleven measures hold an F, so each shows the digit 4, the first without an accidental.
    EXPECT_EQ(byMeasure(d, numbered, "NoteHead"), "1 4,2 4,3 4,4 4,5 4,6 4,7 4,8 4,9 4,10 4,11 4,");
    EXPECT_TRUE(GlyphsNamed(d, "Dot").empty());
}

TEST(ReaderDrawing, EveryFixtureDrawsOnBothPageVariantsWithAHeadPerNoteAndARecordPerLine) {
    Scene scene;
    std::size_t twoStaffFiles = 0;
    for (const fs::path& file : Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        for (E::JwpNote mode : {E::JwpNote::WuXianPu, E::JwpNote::GuDingJWP}) {
            SCOPED_TRACE(int(mode));
            const auto staff = Load<Overture::OveParse2>(scene, file, mode);
            // These notes come from the page structure, so a line lost in paging would show up
            // against the reference count below.
            const std::size_t notes = StoredIn(staff.pageData.vec()).notes;
            EXPECT_EQ(HeadsDrawn(scene), notes);
            EXPECT_EQ(notes, ReferenceNotes(file));
            ExpectRecordPerLine(staff);
        }
        for (E::JwpNote mode : {E::JwpNote::ShouDiaoJianPu, E::JwpNote::GuDingJianPu}) {
            SCOPED_TRACE(int(mode));
            const auto numbered = Load<Overture::OveParse4>(scene, file, mode);
            const Stored stored = StoredIn(numbered.pageData.vec());
            EXPECT_EQ(HeadsDrawn(scene), stored.notes + stored.rests);
            ExpectRecordPerLine(numbered);
            // Adds 1 for a file whose first line has two staves. The test on the mode keeps the
            // second pass of the inner loop from being the same file counted twice.
            twoStaffFiles += numbered.pageData[0].line[0].staffCount == 2 && mode == E::JwpNote::GuDingJianPu;
        }
    }
    // Tied to the set of fixtures: adding or removing a file with two staves changes this number.
    EXPECT_EQ(twoStaffFiles, 7u);
    EXPECT_TRUE(scene.ErrorsWith("Load ").empty()) << scene.ErrorsWith("Load ").front();
}

TEST(ReaderDrawing, HarmonyFixtureHasSixLinesOnItsPage) {
    Scene scene;
    const auto r = Load<Overture::OveParse2>(scene, FixtureDir() / "harmony 2.ove", E::JwpNote::WuXianPu);
    // Each string gives page and line, the x range, and top to bottom. The first line is indented
    // to 127 where the others start at 25, and the lines follow each other 150 apart.
    EXPECT_EQ(Describe(Overture::OveData::myStaff.vec()),
              (Strings{"0/0 127..975 1285..1237", "0/1 25..975 1135..1087", "0/2 25..975 985..937",
                       "0/3 25..975 835..787", "0/4 25..975 685..637", "0/5 25..975 535..487"}));
    // upY is the top of the first line and downY the bottom of the last, as in the records above.
    EXPECT_EQ(r.pageData[0].upY, 1285);
    EXPECT_EQ(r.pageData[0].downY, 487);
    EXPECT_EQ(r.measNO, 29);
}

TEST(ReaderDrawing, AGeneratedScoreOfThreePagesDrawsThemSideBySide) {
    Scene scene;
    const evo::Bytes bytes = TwoStaffPages(60).Build();
    drawing::PageDrawing drawn;
    // Keeps the recording in `drawn` for a closer look and also shows it in the scene, so the
    // checks can use both. `draw` is captured by copy because the reader holds on to the callback
    // after this lambda's parameters are gone.
    const auto record = [&](auto& reader, drawing::PageDrawing (*draw)(drawing::PageScore&)) {
        reader.DrawMusic = [&, draw](auto& r) {
            drawing::PageScore s = drawing::PageScoreOf(r);
            drawn = draw(s);
            drawing::ShowPages(s, drawn);
        };
        EXPECT_TRUE(reader.OveFile2(bytes)) << reader.lastError;
        scene.app.StepFrames(1);
    };

    Mode staffMode(E::JwpNote::WuXianPu);
    Overture::OveParse2 staff;
    record(staff, drawing::RecordStaffPages);
    ASSERT_EQ(staff.pageData.size(), 3u);
    ExpectRecordPerLine(staff);
    // 60 measures at five to a line make 12 lines, four on each of the three pages.
    EXPECT_EQ(staff.myStaff.size(), 12u);
    // The seventh measure, in 3/16, has three notes above and one below instead of 18, so the
    // total is 59 * 18 + 4 = 1066.
    EXPECT_EQ(StoredIn(staff.pageData.vec()).notes, 59u * 18 + 4);
    EXPECT_EQ(HeadsDrawn(scene), 59u * 18 + 4);
    // The numbers run on across lines and pages; each page's lie on it.
    std::vector<std::pair<int, float>> numbers;  // the digits of one number stand 10 apart
    // NAN compares unequal to everything, so the first digit always opens a new number and
    // numbers.back() is not reached while the list is empty.
    engine::Vec2 last{NAN, NAN};
    for (const auto& g : drawn.drawing.glyphs())
        if (g.name == "meas1") {
            // A digit 10 to the right at the same height continues the number: a 1 and then a 2
            // give 1 * 10 + 2 = 12. The x kept is that of the first digit.
            if (g.position.x == last.x + 10 && g.position.y == last.y) {
                numbers.back().first = numbers.back().first * 10 + std::stoi(g.content);
            } else {
                numbers.emplace_back(std::stoi(g.content), g.position.x);
            }
            last = g.position;
        }
    std::string off;
    // A page holds 20 measures and is 1000 wide. Integer division gives the page: 20 is on page 0,
    // and 21 on page 1, so its x must lie from 1000 up to but not including 2000.
    for (const auto& [n, x] : numbers)
        if (x < 1000.0f * float((n - 1) / 20) || x >= 1000.0f * float((n - 1) / 20 + 1)) off += std::to_string(n) + " ";
    EXPECT_EQ(off, "");
    // Must hold before the loop below indexes 60 entries.
    ASSERT_EQ(numbers.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(numbers[std::size_t(i)].first, i + 1);
    Strings closing;
    // Width 5 marks the closing bar line. It appears once, on the third page: 2 * 1000 + 975 =
    // 2975.
    for (const auto& l : drawn.drawing.lines())
        if (l.width == 5) closing.push_back(Num(l.points[0].x));
    EXPECT_EQ(closing, Strings{"2975"});
    // The time change to 3/16 in the second line, on both staves, with the 3/16's denominator whole.
    Strings sixteenths;
    for (const auto& g : drawn.drawing.glyphs())
        if (g.name == "Time" && g.content == "16") sixteenths.push_back(Num(g.position.y));
    EXPECT_EQ(sixteenths.size(), 2u);
    EXPECT_TRUE(scene.ErrorsWith("Load ").empty()) << scene.ErrorsWith("Load ").front();

    Mode numberedMode(E::JwpNote::ShouDiaoJianPu);
    Overture::OveParse4 numbered;
    // Replaces `drawn` and, after its frame, the staff objects in the scene, so the heads counted
    // next are those of the numbered pages alone.
    record(numbered, drawing::RecordNumberedPages);
    ExpectRecordPerLine(numbered);
    const Stored stored = StoredIn(numbered.pageData.vec());
    EXPECT_EQ(HeadsDrawn(scene), stored.notes + stored.rests);
    EXPECT_TRUE(scene.ErrorsWith("Load ").empty()) << scene.ErrorsWith("Load ").front();
}

TEST(ReaderDrawing, ReadersDrawOnlyOnceTheAppInstallsTheDrawing) {
    {
        testing_support::AppHarness app;  // installs it as the app does, without the score layer here
        Overture::OveParse3 numbered;
        Overture::OveParse staff;
        // Tests whether a callback is set without calling it. The temporaries in the next check
        // show that a reader has it from its construction.
        EXPECT_TRUE(numbered.DrawMusic && staff.DrawMusic);
        EXPECT_TRUE(Overture::OveParse2().DrawMusic && Overture::OveParse4().DrawMusic);
        // The drawing fails after publishing, and the load says why.
        ASSERT_FALSE(numbered.OveFile2(ReadBytes(FixtureDir() / "note.ove")));
        EXPECT_NE(numbered.lastError.find("NoteData"), std::string::npos) << numbered.lastError;
        // The events were handed over before the drawing failed, so a failed load can still have
        // changed the shared data.
        EXPECT_TRUE(Overture::OveData::midiEvList.SameListAs(numbered.midiEvList));
    }
    // Made after the harness has gone out of scope, so no drawing is installed any more. The same
    // file that failed above now loads, since there is nothing to draw.
    Overture::OveParse3 bare;
    EXPECT_FALSE(bare.DrawMusic);
    EXPECT_FALSE(Overture::OveParse2().DrawMusic || Overture::OveParse4().DrawMusic);
    EXPECT_TRUE(bare.OveFile2(ReadBytes(FixtureDir() / "note.ove")));
}
