// The numbered pages drawn from hand-made page models (see Book): the page frame without staff
// lines, key labels, and the notes at their page values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/numbered/NumberedNotes.h"
#include "drawing/page/NumberedPages.h"
#include "tests/drawing/DrawingTestSupport.h"

using namespace drawing;
using namespace drawing_test;
using Overture::Note;
using E = Overture::OveEnum;
using Strings = std::vector<std::string>;

namespace {

Strings Labels(const ScoreDrawing& d) { return Describe(d.labels()); }

// A quarter at x 150 on the treble staff of Book's first line, `inLine` half spaces from its
// middle line, of pitch `mid` in key `key`.
Note Treble(int inLine, int mid, int key) { return NumberedNote(150, 1300, inLine, mid, key); }

// Keeps the order in which the glyphs were drawn, not the order of `names`. Names must match in
// full, including a trailing space as in "Rest ".
Strings Glyphs(const ScoreDrawing& d, std::initializer_list<const char*> names) {
    Strings out;
    for (const auto& g : d.glyphs())
        for (const char* n : names)
            if (g.name == n) out.push_back(Describe(g));
    return out;
}

}  // namespace

TEST(NumberedPages, TheFrameWithoutStaffLinesAndGMajorLabelledInMovableDoOnly) {
    // Two pages of two lines in G major, a G and an F on the treble staff of the second page.
    const auto book = [] {
        // Middle lines lie at 1300 and 1100 for the treble staves and 1170 and 970 for the bass
        // staves. The system lines reach 24 beyond them, so the first line spans 1324 to 1146.
        Book b(2, 2, 1);
        for (auto& page : b.pages)
            for (auto& line : page.line) line.staff[0].key = line.staff[1].key = 1;
        // Two chords of one note each. Both notes start at x 150, so the second is moved to 180
        // below to give the heads different places.
        b.meas(1, 0, 0).measBdatData[0].noteData = {{Treble(-2, 67, 1)}, {Treble(-3, 66, 1)}};
        b.meas(1, 0, 0).measBdatData[0].noteData[1][0].noteX = 180;
        return b;
    };
    {
        Mode mode(E::JwpNote::ShouDiaoJianPu);
        Book b = book();
        // The second page is drawn 1000 to the right, so its line runs from 1025 to 1975. The w5
        // bar line comes once, at the end of the last line.
        const PageDrawing d = RecordNumberedPages(b.score);
        // No staff lines: the root, the system lines and the closing bar line.
        EXPECT_EQ(Describe(d.drawing.lines()),
                  (Strings{"ParentLine w3 (25,1324) (25,1146)", "Line w1 (25,1324) (25,1146)",
                           "Line w1 (975,1324) (975,1146)", "Line w1 (25,1124) (25,946)", "Line w1 (975,1124) (975,946)",
                           "Line w1 (1025,1324) (1025,1146)", "Line w1 (1975,1324) (1975,1146)",
                           "Line w1 (1025,1124) (1025,946)", "Line w1 (1975,1124) (1975,946)",
                           "Line w5 (1975,1124) (1975,946)"}));
        EXPECT_EQ(Describe(d.staffLines), (Strings{"0/0 25..975 1324..1146", "0/1 25..975 1124..946",
                                                   "1/0 1025..1975 1324..1146", "1/1 1025..1975 1124..946"}));
        // Above the treble staff of every line start; the bass staff gets none.
        EXPECT_EQ(Labels(d.drawing), (Strings{"label 1=G (85,1354) size 300", "label 1=G (85,1154) size 300",
                                              "label 1=G (1085,1354) size 300", "label 1=G (1085,1154) size 300"}));
        // The opening time signature keeps the room of one sharp on each staff.
        EXPECT_EQ(Glyphs(d.drawing, {"Time"}).front(), "Time 4 (104,1312) x(1.5,1.5)");
        // Four lines over the two pages, with three clef and brace glyphs to each, make twelve.
        EXPECT_EQ(Glyphs(d.drawing, {"Clef", "Brace"}).size(), 4u * 3);
        // In movable do G is the tonic, so pitch 67 becomes 1 and pitch 66 becomes 7 with no
        // accidental.
        EXPECT_EQ(Glyphs(d.drawing, {"NoteHead", "Accidental"}),
                  (Strings{"NoteHead 1 (1150,1300) x(1.8,1.8)", "NoteHead 7 (1180,1300) x(1.8,1.8)"}));
    }
    {
        Mode mode(E::JwpNote::GuDingJianPu);
        Book b = book();
        const PageDrawing d = RecordNumberedPages(b.score);
        EXPECT_TRUE(d.drawing.labels().empty());
        // In fixed do the same notes read 5 and 4. The F now needs its sharp, 10 left of the head
        // and 10 up, and the heads themselves move 5 to the right.
        EXPECT_EQ(Glyphs(d.drawing, {"NoteHead", "Accidental"}),
                  (Strings{"NoteHead 5 (1155,1300) x(1.5,1.6)", "NoteHead 4 (1185,1300) x(1.5,1.6)",
                           "Accidental Sharp (1175,1310) x(1,1)"}));
        // Drawing in fixed do writes key 0 back into the notes of the model. That is why each
        // block builds its own book instead of sharing one.
        EXPECT_EQ(b.meas(1, 0, 0).measBdatData[0].noteData[0][0].noteKey, 0);
    }
    {
        Mode mode(E::JwpNote::ShouDiaoJianPu);
        Book c;  // C major: no label
        EXPECT_TRUE(RecordNumberedPages(c.score).drawing.labels().empty());
    }
}

TEST(NumberedPages, AKeyChangeInsideALineLabelsItAfterTheTimeChangeOnALaterPage) {
    Mode mode(E::JwpNote::ShouDiaoJianPu);
    struct Case {
        int numerator, key;
        // Time digits first and then the labels, in the way the loop below joins them.
        Strings glyphs;
    };
    // The second page's second measure: x0 = 330, W = 1000.
    const std::vector<Case> cases = {
        {3, 2, {"Time 3 (1330,1312) x(1.5,1.5)", "Time 4 (1330,1288) x(1.5,1.5)", "Time 3 (1330,1182) x(1.5,1.5)",
                "Time 4 (1330,1158) x(1.5,1.5)", "label 1=D (1350,1354) size 300"}},
        {1004, -3, {"label 1=bE (1330,1354) size 300"}},
        {1004, 12, {}},  // a cancellation has no label
        {1004, 8, {}},
        {1004, 1002, {}},
    };
    for (const Case& c : cases) {
        // The second measure starts at 120 + 200 = 320 and its signs 10 further in, at 330. The
        // page shift makes that 1330, and a time change pushes the label another 20 right to 1350.
        Book b(2, 1, 2);
        b.meas(1, 0, 1).numerator = c.numerator;
        // Set in every case, yet the cases with numerator 1004 expect no time digits.
        b.meas(1, 0, 1).denominator = 4;
        b.meas(1, 0, 1).key = c.key;
        const PageDrawing d = RecordNumberedPages(b.score);
        Strings got = Glyphs(d.drawing, {"Time"});
        // Relies on the opening signature being drawn first: two digits on each of two staves are
        // four glyphs. The second page does not repeat them, so what remains belongs to the
        // changed measure.
        got.erase(got.begin(), got.begin() + 4);  // the opening 4/4 on both staves
        for (const auto& l : Labels(d.drawing)) got.push_back(l);
        EXPECT_EQ(got, c.glyphs) << c.numerator << " " << c.key;
    }
}

TEST(NumberedPages, NotesAtTheirPageSizesShiftedByThePage) {
    const auto J = E::JwpNote::ShouDiaoJianPu, F = E::JwpNote::GuDingJianPu;
    struct Case {
        std::string what;
        Note note;
        E::JwpNote mode;
        // The note's place in its chord, counted from 0. The loop below can build only 0 and 1.
        int nber;
        Strings glyphs;
    };
    // Takes the note by value, so a shared note such as c5 stays as it was for the cases after it.
    const auto with = [](Note n, auto change) {
        change(n);
        return n;
    };
    const Note c5 = Treble(-6, 72, 0);  // a C an octave above the middle
    using NT = E::NoteType;
    // The notes stand at (150,1300) on the second page, so plain heads come out at (1150,1300). An
    // octave dot sits 20 above the head, or below it by 30 for the chord's first note and 15 for
    // the second. Dashes start 25 to the right and follow every 30, and an augmentation dot stands
    // 20 to the right.
    const std::vector<Case> cases = {
        {"pitch 72: dot above", c5, J, 0, {"NoteHead 1 (1150,1300) x(1.8,1.8)", "Dot Dot (1150,1320) x(1.5,1.5)"}},
        {"pitch 50, first in its chord: dot below", Treble(-6, 50, 0), J, 0,
         {"NoteHead 1 (1150,1300) x(1.8,1.8)", "Dot Dot (1150,1270) x(1.5,1.5)"}},
        {"pitch 50, second in its chord", Treble(-6, 50, 0), J, 1,
         {"NoteHead 1 (1150,1300) x(1.8,1.8)", "Dot Dot (1150,1285) x(1.5,1.5)"}},
        {"whole note: three dashes", with(c5, [](Note& n) { n.noteType = NT::Note_Whole; }), J, 0,
         {"NoteHead 1 (1150,1300) x(1.8,1.8)", "Rest  ThickLines (1175,1300) x(1,1)",
          "Rest  ThickLines (1205,1300) x(1,1)", "Rest  ThickLines (1235,1300) x(1,1)",
          "Dot Dot (1150,1320) x(1.5,1.5)"}},
        {"dotted quarter", with(Treble(-6, 60, 0), [](Note& n) { n.noteDot = 1; }), J, 0,
         {"NoteHead 1 (1150,1300) x(1.8,1.8)", "Dot Dot (1170,1300) x(1.5,1.5)"}},
        {"dotted half grace note: the second dash only",
         with(Treble(-6, 60, 0), [](Note& n) { n.noteType = NT::Note_Half, n.noteDot = 1, n.noteIsGrace = true; }), J,
         0, {"NoteHead 1 (1149,1315) x(1.3,1.3)", "Rest  ThickLines (1205,1300) x(1,1)"}},
        {"written sharp", with(Treble(-3, 66, 0), [](Note& n) { n.noteAccidental = E::AccidentalType::Accidental_Sharp; }),
         J, 0, {"NoteHead 4 (1150,1300) x(1.8,1.8)", "Accidental Sharp (1130,1310) x(1.8,1.8)"}},
        {"written sharp, fixed do",
         with(Treble(-3, 66, 0), [](Note& n) { n.noteAccidental = E::AccidentalType::Accidental_Sharp; }), F, 0,
         {"NoteHead 4 (1155,1300) x(1.5,1.6)", "Accidental Sharp (1145,1310) x(1.2,1.2)"}},
        {"grace F in G, stem up, fixed do: its key sharp left of the shifted head",
         with(Treble(-3, 66, 1), [](Note& n) { n.noteIsGrace = n.noteStemUp = true; }), F, 0,
         {"NoteHead 4 (1154,1315) x(1.3,1.3)", "Accidental Sharp (1148,1320) x(0.5,0.5)"}},
        {"half rest: 0 and a dash", with(Treble(0, 0, 0), [](Note& n) { n.isNote = false, n.noteType = NT::Note_Half; }),
         J, 0, {"NoteHead 0 (1150,1300) x(1.8,1.8)", "Rest  ThickLines (1175,1300) x(1,1)"}},
    };
    for (const Case& c : cases) {
        Mode mode(c.mode);
        Book b(2);
        // Pitch 71 in C is a bare 7: a quarter with no octave dot, dash or accidental. It
        // therefore yields exactly one glyph, and erasing the first entry removes all of it.
        Note filler = Treble(0, 71, 0);
        std::vector<Note> chord;
        if (c.nber == 1) chord.push_back(filler);
        chord.push_back(c.note);
        b.meas(1, 0, 0).measBdatData[0].noteData = {chord};
        // "Rest " carries its own trailing space, which is why the expected texts show two spaces
        // before ThickLines.
        Strings got = Glyphs(RecordNumberedPages(b.score).drawing, {"NoteHead", "Dot", "Rest ", "Accidental"});
        if (c.nber == 1) got.erase(got.begin());  // the filler's digit
        EXPECT_EQ(got, c.glyphs) << c.what;
    }
}

TEST(NumberedPages, TiesAreFixedArchesAboveTheStaffCentre) {
    Mode mode(E::JwpNote::ShouDiaoJianPu);
    Book b(2);
    // Moving the staff to 300 shows that the arch follows the staff centre: its ends lie 30 above,
    // at 330, whatever line numbers and height the tie holds.
    b.line(1, 0).staff[0].centerOffsetY = 300;
    b.line(1, 0).staff[1].centerOffsetY = 170;
    Overture::Tie tie;
    tie.xbegin = 150, tie.xEnd = 250, tie.leftLine = -5, tie.rightLine = 4, tie.height = -30;  // not used
    b.meas(1, 0, 0).measBdatData[0].tieData = {tie};
    std::vector<engine::Vec2> curve;
    for (const auto& l : RecordNumberedPages(b.score).drawing.lines())
        if (l.name == "Curve") curve = l.points;
    // Must hold before the points are indexed. With 71 points, index 35 is the exact middle of the
    // curve.
    ASSERT_EQ(curve.size(), 71u);
    EXPECT_EQ(At(curve.front()), "(1150,330)");
    EXPECT_EQ(At(curve.back()), "(1250,330)");
    // At its middle a cubic curve with both controls at the same height has risen three quarters
    // of the way to them: 330 + 15 = 345.
    EXPECT_FLOAT_EQ(curve[35].y, 330 + 0.75f * 20);  // controls at 350
}
