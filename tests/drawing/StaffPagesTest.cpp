// The staff pages drawn from hand-made page models (see Book): the page frame both page layouts
// share, and what the staff pages draw of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/kit/DrawError.h"
#include "drawing/page/StaffPages.h"
#include "engine/GameObject.h"
#include "tests/drawing/DrawingTestSupport.h"
#include "tests/drawing/GlyphBoxes.h"

using namespace drawing;
using namespace drawing_test;
using Overture::Meas;
using Overture::Note;
using E = Overture::OveEnum;
using C = E::ClefType;
using B = E::BarlineType;
using Strings = std::vector<std::string>;

namespace {

// The texts keep the order of drawing, so a test that compares the whole list also pins that
// order: the root first, then staff lines and system lines, and the closing bar line last.
Strings Lines(const ScoreDrawing& d) { return Describe(d.lines()); }

// The result follows the order of drawing, not the order of `names`. An expected list therefore
// has to interleave the names as the drawing does, for example Time before KeySharp on a measure
// that changes both.
Strings Named(const ScoreDrawing& d, std::initializer_list<const char*> names) {
    Strings out;
    for (const auto& g : d.glyphs())
        for (const char* n : names)
            if (g.name == n) out.push_back(Describe(g));
    return out;
}

// The measure numbers as numbers: the digits 10 px apart joined, with where the first stands.
Strings Numbers(const ScoreDrawing& d) {
    Strings out;
    // NAN compares unequal to everything, itself included, so the first digit always opens a new
    // entry and `out.back()` is never reached on an empty list.
    float nextX = NAN, y = NAN;
    for (const auto& g : d.glyphs()) {
        if (g.name != "meas1") continue;
        // The comparison is exact, which holds because the positions here are whole pixels.
        // Measures lie 200 px apart, so digits of two neighbouring numbers can't be joined by
        // mistake.
        if (g.position.x == nextX && g.position.y == y) {
            // The digit goes in before the first space, behind the digits already there: "1
            // (2120,1334)" would become "10 (2120,1334)", and the position stays that of the first
            // digit.
            out.back().insert(out.back().find(' '), g.content);
        } else {
            out.push_back(g.content + " " + At(g.position));
        }
        // This moves on from the digit just read rather than from the first one, so a number of
        // three digits would be joined as well.
        nextX = g.position.x + 10, y = g.position.y;
    }
    return out;
}

// A quarter on staff `staff` of line 0, `inLine` half spaces from its middle line.
Note At(const Book& b, int page, int staff, float x, int inLine) {
    Note n;
    n.isNote = true;
    n.noteType = E::NoteType::Note_Quarter;
    n.noteInLine = inLine;
    n.noteX = x;
    // The centre is read from the book at the time of the call. A test that moves a staff has to
    // do so before it makes its notes, or they keep the old centre.
    n.noteStaffCenter = static_cast<float>(b.pages[std::size_t(page)].line[0].staff[std::size_t(staff)].centerOffsetY);
    // Half a space is 6 px and y grows upwards: on the upper staff, centred at 1300, `inLine` 1
    // gives 1306 and -2 gives 1288.
    n.noteY = n.noteStaffCenter + 6.0f * static_cast<float>(inLine);
    n.noteStemUp = true;
    n.noteStemY = 30;
    // UnShow keeps accidental glyphs out of the drawing, so a test sees a head and a stem for the
    // note and nothing it didn't ask for.
    n.noteAccidental = E::AccidentalType::UnShow;
    n.noteClef = staff == 0 ? C::Clef_Treble : C::Clef_Bass;
    return n;
}

}  // namespace

// The whole frame of one line is compared, in order. Staff lines stand 12 px apart around the
// centres 1300 and 1170, so the system reaches from 1324 (1300 + 24) down to 1146 (1170 - 24), and
// the brace sits halfway, at 1235.
TEST(StaffPages, ALineHasItsStavesSystemLinesClefsKeysOpeningTimeOnEachStaffAndBrace) {
    Book b(1, 1, 2);
    Overture::Line& line = b.line(0, 0);
    // The two staves get keys of different length to show that the time signature follows its own
    // staff's key. Signs are 9 px apart from 85, with 10 px after them: two sharps put the time at
    // 85 + 18 + 10 = 113, three flats at 85 + 27 + 10 = 122.
    line.staff[0].key = 2;
    line.staff[1].key = -3;
    // Inside a line, values from 1000 up mean that the time doesn't change. At the opening the
    // signature is drawn all the same, less the 1000: 1012 over 1008 gives 12/8, with the 8
    // centred under the two digits (113 + 7.5 = 120.5).
    b.meas(0, 0, 0).numerator = 1012, b.meas(0, 0, 0).denominator = 1008;
    const PageDrawing d = RecordStaffPages(b.score);

    EXPECT_EQ(Lines(d.drawing),
              (Strings{"ParentLine w3 (25,1324) (25,1146)",
                       "Line w1 (25,1324) (975,1324)", "Line w1 (25,1312) (975,1312)", "Line w1 (25,1300) (975,1300)",
                       "Line w1 (25,1288) (975,1288)", "Line w1 (25,1276) (975,1276)", "Line w1 (25,1194) (975,1194)",
                       "Line w1 (25,1182) (975,1182)", "Line w1 (25,1170) (975,1170)", "Line w1 (25,1158) (975,1158)",
                       "Line w1 (25,1146) (975,1146)",
                       "Line w1 (25,1324) (25,1146)", "Line w1 (975,1324) (975,1146)",  // system lines
                       "Line w1 (320,1324) (320,1146)",                                 // the second measure's bar
                       "Line w5 (975,1324) (975,1146)"}));                               // the closing bar line
    // Each staff: its clef, its key at 85, then the opening 12/8 after that staff's own key.
    EXPECT_EQ(Describe(d.drawing.glyphs()),
              (Strings{"meas1 1 (120,1334) x(0.8,0.8)", "meas1 2 (320,1334) x(0.8,0.8)",
                       "Clef TrebleClef (55,1288) x(3,3)", "Clef BassClef (55,1182) x(3,3)",
                       "KeySharp Sharp (85,1324) x(2.5,2.5)", "KeySharp Sharp (94,1306) x(2.5,2.5)",
                       "Time 1 (113,1312) x(1.5,1.5)", "Time 2 (128,1312) x(1.5,1.5)", "Time 8 (120.5,1288) x(1.5,1.5)",
                       "KeyFlat Flat (85,1164) x(2.5,2.5)", "KeyFlat Flat (94,1182) x(2.5,2.5)",
                       "KeyFlat Flat (103,1158) x(2.5,2.5)",
                       "Time 1 (122,1182) x(1.5,1.5)", "Time 2 (137,1182) x(1.5,1.5)", "Time 8 (129.5,1158) x(1.5,1.5)",
                       "Brace Brace (15,1235) x(6,5.35338)"}));
    // A record reads page/line, counted from 0, then the x range and the y range from the top
    // staff line to the bottom one.
    EXPECT_EQ(Describe(d.staffLines), Strings{"0/0 25..975 1324..1146"});
    // `measNO` ends as the next free number, one past the last measure drawn: two measures leave
    // 3.
    EXPECT_EQ(d.measNO, 3);
}

TEST(StaffPages, PagesLieSideBySideWithARecordPerLineRunningNumbersAndOneClosingBarLine) {
    Book b(3, 2, 2);
    // The note has the same x, 150, on the three pages, so the heads at 150, 1150 and 2150 differ
    // by the page offset alone.
    for (int p = 0; p < 3; ++p) b.meas(p, 0, 0).measBdatData[0].noteData = {{At(b, p, 0, 150, 0)}};
    b.pages[0].upY = 7;  // kept: set only while 0
    const PageDrawing d = RecordStaffPages(b.score);

    EXPECT_EQ(Describe(d.staffLines),
              (Strings{"0/0 25..975 1324..1146", "0/1 25..975 1124..946", "1/0 1025..1975 1324..1146",
                       "1/1 1025..1975 1124..946", "2/0 2025..2975 1324..1146", "2/1 2025..2975 1124..946"}));
    ASSERT_EQ(d.pages.size(), 3u);
    EXPECT_EQ(d.pages[0].upY, 7);
    // Where `upY` was 0 it takes the top staff line of the page's first line. `downY` takes the
    // bottom staff line of its last line, here 946.
    EXPECT_EQ(d.pages[1].upY, 1324);
    EXPECT_EQ(d.pages[2].downY, 946);
    EXPECT_EQ(Numbers(d.drawing),
              (Strings{"1 (120,1334)", "2 (320,1334)", "3 (120,1134)", "4 (320,1134)", "5 (1120,1334)",
                       "6 (1320,1334)", "7 (1120,1134)", "8 (1320,1134)", "9 (2120,1334)", "10 (2320,1334)",
                       "11 (2120,1134)", "12 (2320,1134)"}));
    Strings heads, closing, firstStaffLine;
    for (const auto& g : d.drawing.glyphs())
        if (g.name == "NoteHead") heads.push_back(At(g.position));
    for (const auto& l : d.drawing.lines()) {
        // Width 5 tells the closing bar line from the rest: the root is 3 wide, and staff lines
        // and system lines are 1 wide.
        if (l.width == 5) closing.push_back(Describe(l));
        // Both ends must be at 1324. The start alone would also let in the root, the system lines
        // and the bar lines, which begin there and run down to 1146.
        if (l.points[0].y == 1324 && l.points[1].y == 1324) firstStaffLine.push_back(Describe(l));
    }
    EXPECT_EQ(heads, (Strings{"(150,1300)", "(1150,1300)", "(2150,1300)"}));
    // One entry is expected although there are six lines of music: the closing bar line belongs to
    // the last line of the last page, at 2000 + 975.
    EXPECT_EQ(closing, Strings{"Line w5 (2975,1124) (2975,946)"});
    EXPECT_EQ(firstStaffLine, (Strings{"Line w1 (25,1324) (975,1324)", "Line w1 (1025,1324) (1975,1324)",
                                       "Line w1 (2025,1324) (2975,1324)"}));
}

// One measure is drawn per case, so both its edges can be tested at once and whatever goes beyond
// the plain frame comes from the barline, jump or repeat that was set.
TEST(StaffPages, BarLineFormsRepeatDotsVoltasAndRepeatMarksFromTheMeasureEdges) {
    struct Case {
        B left, right;
        Strings lines;
        Strings dots;
    };
    // The measure runs from 120 to 320; the dots stand in the spaces next to both middle lines.
    const auto dots = [](float x) {
        Strings out;
        // These are the centres plus and minus 6. The order is that of drawing: the upper staff
        // has its upper dot first, the lower staff its lower dot first.
        for (int y : {1306, 1294, 1164, 1176}) out.push_back("Dot Dot (" + Num(x) + "," + std::to_string(y) + ") x(1,1)");
        return out;
    };
    const auto plus = [](Strings a, const Strings& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Case> cases = {
        {B::Barline_RepeatRight, B::Barline_RepeatLeft,
         {"Line w3 (120,1324) (120,1146)", "Line w1 (116,1324) (116,1146)", "Line w3 (316,1324) (316,1146)"},
         plus(dots(113), dots(322))},
        {B::Barline_RepeatLeft, B::Barline_RepeatRight,
         {"Line w3 (115,1324) (115,1146)", "Line w3 (320,1324) (320,1146)", "Line w1 (316,1324) (316,1146)"},
         plus(dots(122), dots(313))},
        {B::Barline_Double, B::Barline_Double, {"Line w1 (118,1324) (118,1146)", "Line w1 (318,1324) (318,1146)"}, {}},
        {B::Barline_Default, B::Barline_Final, {}, {}},
    };
    for (const Case& c : cases) {
        Book b;
        b.meas(0, 0, 0).measLeftBarline = c.left;
        b.meas(0, 0, 0).measRightBarline = c.right;
        const PageDrawing d = RecordStaffPages(b.score);
        // The slices below need at least 14 lines, which the plain frame already has: 13 before
        // the measure's own lines and the closing bar line after them.
        const Strings lines = Lines(d.drawing);
        // After the root, ten staff lines and two system lines; before the closing bar line.
        EXPECT_EQ(Strings(lines.begin() + 13, lines.end() - 1), c.lines) << int(c.left) << "/" << int(c.right);
        EXPECT_EQ(Named(d.drawing, {"Dot"}), c.dots) << int(c.left) << "/" << int(c.right);
    }

    // Endings 1 and 2 get a bracket and a number, while 3 must leave the frame as it is.
    for (int jump : {1, 2, 3}) {
        Book b;
        b.meas(0, 0, 0).RepeatJump = jump;
        const PageDrawing d = RecordStaffPages(b.score);
        const Strings lines = Lines(d.drawing);
        const std::string n = std::to_string(jump);
        // The bracket starts 5 px above the top staff line, rises 20 px and runs to the measure's
        // right edge. It has no stroke down at that end.
        const Strings bracket{"Line w1 (120,1329) (120,1349)", "Line w1 (120,1349) (320,1349)"};
        EXPECT_EQ(Strings(lines.begin() + 13, lines.end() - 1), jump == 3 ? Strings{} : bracket);
        EXPECT_EQ(Named(d.drawing, {"RepeatJump1", "RepeatJump2", "RepeatJump3"}),
                  jump == 3 ? Strings{} : Strings{"RepeatJump" + n + " " + n + " (128,1340) x(1,1) Finger"});
    }

    Book b;
    using R = E::RepeatType;
    // All the marks sit on one measure, so the x values show which edge they hang from. Segno and
    // Coda stand 20 px after the left edge; ToCoda, drawn with the same Coda glyph, and Fine stand
    // 20 px before the right edge, DS and DC 30 px before it. Repeat_Null draws nothing.
    b.meas(0, 0, 0).repeat = {R::Repeat_Segno, R::Repeat_Coda, R::Repeat_ToCoda, R::Repeat_DSAlFine,
                              R::Repeat_DCAlCoda, R::Repeat_Fine, R::Repeat_Null};
    EXPECT_EQ(Named(RecordStaffPages(b.score).drawing, {"Segno", "Coda", "DS", "DC", "Fine"}),
              (Strings{"Segno Segno (140,1344) x(2,2)", "Coda Coda (140,1344) x(2,2)", "Coda Coda (300,1344) x(2,2)",
                       "DS DS (290,1344) x(2,2)", "DC DC (290,1344) x(2,2)", "Fine Fine (300,1344) x(2,2)"}));
}

// Seven signs of every row, as a line's key (sharps and flats) and as a change inside the line
// (all rows): the upper staff in the row's clef, the lower staff in C.
TEST(StaffPages, KeySignatureRowsOfBothClefs) {
    for (const KeyRow& row : kKeyRows) {
        SCOPED_TRACE("key " + std::to_string(row.key) + " clef " + std::to_string(int(row.clef)));
        Book b(1, 1, 2);
        // A key of 10 or more in size cancels signs: 12 takes back two sharps, -12 two flats. Such
        // a row can only be tested as a change, so the line's own key is then 0.
        const bool naturals = row.key >= 10 || row.key <= -10;  // a line's key is a count of sharps or flats
        b.line(0, 0).staff[0].clef = row.clef;
        b.line(0, 0).staff[0].key = naturals ? 0 : row.key;
        Meas& m = b.meas(0, 0, 1);
        m.key = row.key;
        m.clef[0] = row.clef;
        // An alto staff gets no key signs, so the signs found for the change are the upper staff's
        // alone and can be compared with one row.
        m.clef[1] = C::Clef_Alto;
        const Strings signs = Named(RecordStaffPages(b.score).drawing, {"KeySharp", "KeyFlat", "KeyReduction"});
        Strings expected = KeySigns(row, 330, 1300);  // x0 = 320 + 10
        if (!naturals) {
            // The line's key at leftXoffset + margin + 60.
            const Strings start = KeySigns(row, 85, 1300);
            // The signs at the line start are drawn before those of the measures, so they have to
            // lead the expected list.
            expected.insert(expected.begin(), start.begin(), start.end());
        }
        Strings got;
        // "KeySharp Sharp (85,1324) x(2.5,2.5)" is cut at its last space, leaving name, glyph and
        // position, the form in which KeySigns gives them.
        for (const std::string& s : signs) got.push_back(s.substr(0, s.rfind(' ')));  // without the scale
        EXPECT_EQ(got, expected);
    }
}

// The change is set on the second page to show that page offset, staff loop and measure offset add
// up: 1000 + 320 + 10 = 1330. A key that follows a new time starts 20 px further on, at 1350,
// after one digit as after two.
TEST(StaffPages, TimeAndKeyChangesInsideALineOnEveryStaffOfALaterPage) {
    struct Case {
        std::string what;
        // Numerator and denominator below 1000 are drawn as a change, while 1003 over 1004 leaves
        // the time alone. For the key, 0 and 1001 both draw nothing.
        int numerator, denominator, key;
        C bassStaff;
        Strings glyphs;
    };
    // The second page's second measure: x0 = 320 + 10, W = 1000.
    const std::vector<Case> cases = {
        {"12/8 and two sharps", 12, 8, 2, C::Clef_Bass,
         {"Time 1 (1330,1312) x(1.5,1.5)", "Time 2 (1345,1312) x(1.5,1.5)", "Time 8 (1337.5,1288) x(1.5,1.5)",
          "Time 1 (1330,1182) x(1.5,1.5)", "Time 2 (1345,1182) x(1.5,1.5)", "Time 8 (1337.5,1158) x(1.5,1.5)",
          "KeySharp Sharp (1350,1324) x(2.5,2.5)", "KeySharp Sharp (1359,1306) x(2.5,2.5)",
          "KeySharp Sharp (1350,1182) x(2.5,2.5)", "KeySharp Sharp (1359,1164) x(2.5,2.5)"}},
        {"3/4 cancelling two sharps; an alto staff gets no key", 3, 4, 12, C::Clef_Alto,
         {"Time 3 (1330,1312) x(1.5,1.5)", "Time 4 (1330,1288) x(1.5,1.5)", "Time 3 (1330,1182) x(1.5,1.5)",
          "Time 4 (1330,1158) x(1.5,1.5)", "KeyReduction Reduction (1350,1324) x(2.5,2.5)",
          "KeyReduction Reduction (1359,1306) x(2.5,2.5)"}},
        {"cancelling two flats without a time change", 1003, 1004, -12, C::Clef_Bass,
         {"KeyReduction Reduction (1330,1300) x(2.5,2.5)", "KeyReduction Reduction (1339,1318) x(2.5,2.5)",
          "KeyReduction Reduction (1330,1158) x(2.5,2.5)", "KeyReduction Reduction (1339,1176) x(2.5,2.5)"}},
        {"C major: nothing", 1003, 1004, 0, C::Clef_Bass, {}},
        {"unchanged: nothing", 1003, 1004, 1001, C::Clef_Bass, {}},
    };
    for (const Case& c : cases) {
        Book b(2, 1, 2);
        Meas& m = b.meas(1, 0, 1);
        m.numerator = c.numerator, m.denominator = c.denominator, m.key = c.key;
        // This is the clef held by the measure, not the one at the line start. It decides whether
        // the lower staff gets key signs and on which lines they stand.
        m.clef[1] = c.bassStaff;
        const PageDrawing d = RecordStaffPages(b.score);
        Strings got = Named(d.drawing, {"Time", "KeySharp", "KeyReduction"});
        // Two digits on two staves make four glyphs. The second page's line start adds none, since
        // the opening time is drawn on the first line of the score only.
        got.erase(got.begin(), got.begin() + 4);  // the opening 4/4 on both staves
        EXPECT_EQ(got, c.glyphs) << c.what;
    }
}

// Every clef kind at a line start and as a change, its glyph's origin on the line it names.
TEST(StaffPages, EveryClefKindStandsOnTheLineItNames) {
    for (const ClefKind& k : kEveryClef) {
        SCOPED_TRACE(k.glyph + std::string(" on line ") + std::to_string(k.line));
        Book b;
        b.line(0, 0).staff[0].clef = b.line(0, 0).staff[1].clef = k.clef;
        // The change is given to the lower staff. It is drawn 20 px before its x, at 180, and at
        // half the size of a clef at the line start.
        b.line(0, 0).meas[0].measBdatData[1].clefData = {{200, k.clef}};
        const std::string top = Num(1300.0f + 12.0f * static_cast<float>(k.line - 3));
        const std::string bottom = Num(1170.0f + 12.0f * static_cast<float>(k.line - 3));
        EXPECT_EQ(Named(RecordStaffPages(b.score).drawing, {"Clef"}),
                  (Strings{"Clef " + std::string(k.glyph) + " (55," + top + ") x(3,3)",
                           "Clef " + std::string(k.glyph) + " (55," + bottom + ") x(3,3)",
                           "Clef " + std::string(k.glyph) + " (180," + bottom + ") x(1.5,1.5)"}));
    }
}

TEST(StaffPages, LineStartClefsOfNoKindRepeatTheStaffAboveFromTreble) {
    // The value 20 plays the clef without a glyph of its own. The staff then takes the clef of the
    // staff above, and the first staff, with none above it, takes treble.
    const C none = static_cast<C>(20);
    const std::vector<std::pair<std::pair<C, C>, Strings>> cases = {
        {{C::Clef_Treble, none}, {"TrebleClef", "TrebleClef"}},
        {{C::Clef_Bass, none}, {"BassClef", "BassClef"}},
        {{none, C::Clef_Bass}, {"TrebleClef", "BassClef"}},
        {{C::Clef_Treble8va, C::Clef_Percussion1}, {"Treble8vaClef", "PercussionClef1"}},
    };
    for (const auto& [clefs, expected] : cases) {
        Book b;
        b.line(0, 0).staff[0].clef = clefs.first;
        b.line(0, 0).staff[1].clef = clefs.second;
        Strings got;
        for (const auto& g : RecordStaffPages(b.score).drawing.glyphs())
            if (g.name == "Clef") got.push_back(g.content);
        EXPECT_EQ(got, expected) << int(clefs.first) << "/" << int(clefs.second);
    }
}

TEST(StaffPages, ElementsTakeThePageOffsetAndTiesAndClefChangesTheStaffCentre) {
    Book b(2);
    Overture::Line& line = b.line(1, 0);
    // Both centres differ from the usual 1300 and 1170, so a y taken from a fixed staff position
    // would show up at once.
    line.staff[0].centerOffsetY = 300;
    line.staff[1].centerOffsetY = 170;
    Overture::Tie tie;
    // The anchors are 300 + 6 = 306, and of the height 20 two thirds count, cut to a whole 13.
    tie.xbegin = 150, tie.xEnd = 250, tie.leftLine = tie.rightLine = 1, tie.height = 20;
    tie.staff = 1;  // not consulted on a page
    b.meas(1, 0, 0).measBdatData[0].tieData = {tie};
    // Index 1 is the lower staff, centred at 170. The treble clef change therefore stands at 170 -
    // 12 = 158 and the pedal mark 60 px under the centre, at 110.
    auto& data = b.meas(1, 0, 0).measBdatData[1];
    data.clefData = {{200, C::Clef_Treble}};
    Overture::Articulation pedal;
    pedal.articulation = E::ArticulationType::Articulation_Pedal_Down, pedal.artX = 160;
    data.articulationData = {{pedal}};
    Overture::Beam beam;  // a main beam of no width gives the others no slope
    beam.x1 = beam.x2 = 180, beam.y1 = 200, beam.y2 = 210, beam.beamStopOffset = 4;
    Overture::Beam second = beam;
    // An offset equal to the main beam's stop offset marks a stub at that end, so it points back
    // to the left, 8 px from 1173 to 1165.
    second.beamStartOffset = second.beamStopOffset = 4;
    data.beamData = {{beam, second}};
    const PageDrawing d = RecordStaffPages(b.score);

    Strings elements;
    for (const auto& l : d.drawing.lines())
        if (l.name == "Curve" || l.width == 3.5f) elements.push_back(Describe(l));
    EXPECT_EQ(elements, (Strings{"Curve w4 curve 71 points (1150,306)..(1250,306)", "Line w3.5 (1173,200) (1173,210)",
                                 "Line w3.5 (1165,206) (1173,206)"}));
    // Anchors at 300 + 6, controls 13 higher: the arch's middle 3/4 of the lift above them.
    std::vector<engine::Vec2> curve;
    for (const auto& l : d.drawing.lines())
        if (l.name == "Curve") curve = l.points;
    ASSERT_EQ(curve.size(), 71u);
    // Point 35 of 71 is the middle of the curve, where a cubic with both controls lifted by 13 has
    // risen by 3/4 of that: 306 + 9.75 = 315.75.
    EXPECT_FLOAT_EQ(curve[35].y, 306 + 0.75f * 13);
    EXPECT_EQ(Named(d.drawing, {"PedalDown"}), Strings{"PedalDown PedalDown (1160,110) x(2,2)"});
    const Strings clefs = Named(d.drawing, {"Clef"});
    EXPECT_EQ(clefs.back(), "Clef TrebleClef (1180,158) x(1.5,1.5)");
}

TEST(StaffPages, LinesOfOneStaffDrawItAloneAndStavesPastTheSecondAreNotDrawn) {
    Book one;
    // The count is lowered while the vector keeps two staves, so the drawing has to go by
    // `staffCount` and not by the vector's size.
    one.line(0, 0).staffCount = 1;
    one.line(0, 0).staff[1].centerOffsetY = 0;  // as read: a staff the line does not have
    one.meas(0, 0, 0).measLeftBarline = B::Barline_RepeatLeft;
    const PageDrawing d = RecordStaffPages(one.score);
    const Strings lines = Lines(d.drawing);
    // ASSERT stops the test here if the count is off, as the checks below index into the list. The
    // sum is root, staff lines, two system lines, the repeat bar and the closing bar line.
    ASSERT_EQ(lines.size(), 1u + 5 + 2 + 1 + 1);
    EXPECT_EQ(lines.front(), "ParentLine w3 (25,1324) (25,1276)");
    EXPECT_EQ(lines[6], "Line w1 (25,1324) (25,1276)");
    EXPECT_EQ(lines.back(), "Line w5 (975,1324) (975,1276)");
    EXPECT_EQ(Named(d.drawing, {"Dot", "Clef", "Brace", "Time"}),
              (Strings{"Dot Dot (122,1306) x(1,1)", "Dot Dot (122,1294) x(1,1)", "Clef TrebleClef (55,1288) x(3,3)",
                       "Time 4 (95,1312) x(1.5,1.5)", "Time 4 (95,1288) x(1.5,1.5)"}));
    EXPECT_EQ(Describe(d.staffLines), Strings{"0/0 25..975 1324..1276"});
    EXPECT_EQ(d.pages[0].downY, 1276);

    Book three;
    three.score.tracksCount = 3;
    Overture::Line& line = three.line(0, 0);
    line.staffCount = 3;
    line.staff.resize(3);
    line.staff[2].centerOffsetY = 1040;
    Meas m(3);
    m.measStartX = 120, m.measLength = 200, m.key = 1000, m.numerator = m.denominator = 1004;
    // The third track has a note too. The two heads and two stems expected below show that it is
    // left out with its staff.
    for (int t = 0; t < 3; ++t) m.measBdatData[std::size_t(t)].noteData = {{At(three, 0, t < 2 ? t : 1, 150, 0)}};
    line.meas = {m};
    const PageDrawing d3 = RecordStaffPages(three.score);
    EXPECT_EQ(Lines(d3.drawing).size(), 1u + 10 + 2 + 2 + 1);  // root, two staves, system lines, two stems, closing
    EXPECT_EQ(Named(d3.drawing, {"Clef"}).size(), 2u);
    EXPECT_EQ(Named(d3.drawing, {"NoteHead"}).size(), 2u);
}

TEST(StaffPages, ScoresThatCannotBeDrawnAreRefusedBeforeTheSceneIsTouched) {
    struct Case {
        std::string what;
        // A plain function pointer, so the lambdas can't capture and must do their damage through
        // the Book they are handed.
        void (*spoil)(Book&);
        std::string message;
    };
    // The messages count from 1 while the code counts from 0: `pages[1]` is "page 2". Measures are
    // numbered through the score, so the second one of page 2 is measure 4.
    const std::vector<Case> cases = {
        {"no pages", [](Book& b) { b.pages.clear(); }, "no pages"},
        {"a page without lines", [](Book& b) { b.pages[1].line.clear(); }, "page 2 has no lines"},
        {"more measures counted than held", [](Book& b) { b.line(1, 0).barCount = 3; },
         "line 1 of page 2 counts 3 measures and holds 2"},
        {"a line without measures", [](Book& b) { b.line(0, 0).barCount = 0; }, "counts 0 measures"},
        {"a line without staves", [](Book& b) { b.line(0, 0).staffCount = 0; }, "line 1 of page 1 has no staves"},
        {"a measure at no x", [](Book& b) { b.meas(1, 0, 1).measStartX = NAN; }, "measure 4: line"},
    };
    for (const Case& c : cases) {
        Book b(2, 1, 2);
        c.spoil(b);
        ExpectDrawError([&] { RecordStaffPages(b.score); }, c.message, c.what);
    }

    // In the scene: the refused score leaves the previous drawing and its records as they were.
    Scene scene;
    Book good(2, 1, 2);
    DrawStaffPages(good.score);
    scene.app.StepFrames(1);
    EXPECT_EQ(good.records.size(), 2u);
    EXPECT_EQ(good.pages[1].upY, 1324);
    EXPECT_EQ(good.score.measNO, 5);
    // The address is kept, so the later check shows that the very same root object is still there
    // and not merely one of the same name.
    const engine::GameObject* root = engine::GameObject::Find("Vector ParentLine");
    const std::size_t glyphs = scene.NoteData()->childCount();
    // Two measures are held, so a count of 3 makes the second call throw. Page 1 is still sound,
    // so nothing of it may have been drawn before page 2 is checked.
    good.line(1, 0).barCount = 3;
    ExpectDrawError([&] { DrawStaffPages(good.score); }, "counts 3", "in the scene");
    scene.app.StepFrames(1);
    EXPECT_EQ(engine::GameObject::Find("Vector ParentLine"), root);
    EXPECT_EQ(scene.NoteData()->childCount(), glyphs);
    EXPECT_EQ(good.records.size(), 2u);
}
