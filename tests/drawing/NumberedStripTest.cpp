/*
 * Builds small scores in memory, records their numbered-notation strip and compares the drawing,
 * turned into text, with exact coordinates. Whole-strip tests change fields of a Strip's measures
 * and pass its score to RecordNumberedStrip; the note, measure-number and key-accidental tests
 * call the drawing functions directly. The expected lists are compared element by element, so they
 * fix the order of drawing as well as the positions. Where the result depends on the notation, a
 * Mode object is kept alive around the recording or the mode is passed as an argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/kit/DrawError.h"
#include "drawing/marks/MeasureMarks.h"
#include "drawing/numbered/NumberedNotes.h"
#include "drawing/strip/NumberedStrip.h"
#include "tests/drawing/DrawingTestSupport.h"

using namespace drawing;
using namespace drawing_test;
using Overture::Meas;
using Overture::Note;
using E = Overture::OveEnum;
using Strings = std::vector<std::string>;

namespace {

Strings Lines(const ScoreDrawing& d) { return Describe(d.lines()); }

// The bar lines of a one-measure strip, without the line root and the closing bar line.
Strings BarLines(const ScoreDrawing& d) {
    // Kept in a named local so that both iterators below belong to one vector; two separate calls
    // to Lines would give iterators of different vectors. The range needs at least two lines,
    // which a one-measure strip has in its root and its closing bar line.
    Strings lines = Lines(d);
    return Strings(lines.begin() + 1, lines.end() - 1);
}

// Repeat dots at each x: the spaces next to the middle lines of both tracks (845 and 715).
Strings Dots(float left, float right) {
    // The order is that of drawing: all four dots at the left x, then the four at the right x.
    // Each pair lies 6 px either side of its track centre (845 + 6 = 851, 845 - 6 = 839), and the
    // lower track names its lower dot first.
    Strings out;
    for (float x : {left, right})
        for (int y : {851, 839, 709, 721}) out.push_back("Dot Dot (" + Num(x) + "," + std::to_string(y) + ") x(1,1)");
    return out;
}

}  // namespace

// Fixes the base geometry that the later tests build on. Vertical lines run from 24 px above the
// upper centre (845 + 24 = 869) to 24 px below the lower one (715 - 24 = 691). The brace sits
// midway between the centres at (845 + 715) / 2 = 780, and the measure number 10 px above the line
// ends, at 879.
TEST(NumberedStrip, OneMeasureOnA1080ScreenHasItsRootBraceNumberAndClosingBarLine) {
    Strip s;  // xL 30, xR 230
    EXPECT_EQ(s.score.TrackCenter(0), 845);
    EXPECT_EQ(s.score.TrackCenter(1), 715);
    const ScoreDrawing d = RecordNumberedStrip(s.score);
    EXPECT_EQ(Lines(d), (Strings{"ParentLine w5 (0,869) (0,691)", "Line w1 (30,869) (30,691)",
                                 "Line w4 (230,869) (230,691)"}));
    EXPECT_EQ(Describe(d.glyphs()), (Strings{"Brace Brace (15,780) x(6,4.8)", "meas1 1 (30,879) x(0.8,0.8)"}));
    EXPECT_TRUE(d.labels().empty());
}

TEST(NumberedStrip, BarLinesByKindAtEachEdgeWithRepeatDotsInside) {
    struct Case {
        E::BarlineType left, right;
        Strings lines;
        Strings dots;
    };
    using B = E::BarlineType;
    const std::vector<Case> cases = {
        {B::Barline_Default, B::Barline_Final, {"Line w1 (30,869) (30,691)"}, {}},
        {B::Barline_Dashed, B::Barline_Null, {"Line w1 (30,869) (30,691)"}, {}},
        {B::Barline_Double, B::Barline_Double,
         {"Line w1 (28,869) (28,691)", "Line w1 (30,869) (30,691)", "Line w1 (228,869) (228,691)",
          "Line w1 (230,869) (230,691)"},
         {}},
        {B::Barline_RepeatLeft, B::Barline_RepeatRight,
         {"Line w3 (26,869) (26,691)", "Line w1 (30,869) (30,691)", "Line w3 (230,869) (230,691)",
          "Line w1 (226,869) (226,691)"},
         Dots(33, 223)},
        {B::Barline_RepeatRight, B::Barline_RepeatLeft,
         {"Line w3 (30,869) (30,691)", "Line w1 (26,869) (26,691)", "Line w3 (226,869) (226,691)",
          "Line w1 (230,869) (230,691)"},
         Dots(23, 233)},
    };
    for (const Case& c : cases) {
        Strip s;
        s.measures[0].measLeftBarline = c.left;
        s.measures[0].measRightBarline = c.right;
        const ScoreDrawing d = RecordNumberedStrip(s.score);
        // BarLines has already dropped the closing bar line at 230, so what remains at the right
        // edge comes from measRightBarline alone. The enum values are printed as ints to tell the
        // cases apart on failure.
        EXPECT_EQ(BarLines(d), c.lines) << int(c.left) << "/" << int(c.right);
        EXPECT_EQ(GlyphsNamed(d, "Dot"), c.dots) << int(c.left) << "/" << int(c.right);
    }
}

TEST(NumberedStrip, MeasureNumbersUpTo999AndVoltasOfTheFirstTwoEndings) {
    // One glyph per digit, 10 px apart from the given x and 10 px above the given y: 42 at (50,
    // 100) gives a 4 at (50, 110) and a 2 at (60, 110). Four digits draw nothing at all rather
    // than a shortened number.
    const std::vector<std::pair<int, Strings>> numbers = {
        {7, {"meas1 7 (50,110) x(0.8,0.8)"}},
        {42, {"meas1 4 (50,110) x(0.8,0.8)", "meas1 2 (60,110) x(0.8,0.8)"}},
        {100, {"meas1 1 (50,110) x(0.8,0.8)", "meas1 0 (60,110) x(0.8,0.8)", "meas1 0 (70,110) x(0.8,0.8)"}},
        {1000, {}},
    };
    for (const auto& [n, expected] : numbers) {
        ScoreDrawing d;
        DrawMeaseNO(d, n, 50, 100);
        EXPECT_EQ(Describe(d.glyphs()), expected) << n;
    }

    Strip s(3);  // measures at 30-230, 230-430, 430-630
    s.measures[0].RepeatJump = 1;
    s.measures[1].RepeatJump = 2;
    s.measures[2].RepeatJump = 3;
    const ScoreDrawing d = RecordNumberedStrip(s.score);
    const Strings lines = Lines(d);
    EXPECT_EQ(Strings(lines.begin() + 2, lines.begin() + 4),
              (Strings{"Line w1 (30,887) (30,907)", "Line w1 (30,907) (230,907)"}));
    EXPECT_EQ(GlyphsNamed(d, "RepeatJump1"), Strings{"RepeatJump1 1 (38,897) x(1,1) Finger"});
    EXPECT_EQ(GlyphsNamed(d, "RepeatJump2"), Strings{"RepeatJump2 2 (238,897) x(1,1) Finger"});
    EXPECT_TRUE(GlyphsNamed(d, "RepeatJump3").empty());
    EXPECT_EQ(lines.back(), "Line w4 (630,869) (630,691)");  // the closing bar line at the last xR
}

TEST(NumberedStrip, TimeSignaturesAndKeyLabelsOnTrebleTracksInMovableDo) {
    struct Case {
        int numerator, denominator, key;
        E::JwpNote mode;
        Strings time;
        Strings labels;
    };
    const auto J = E::JwpNote::ShouDiaoJianPu, F = E::JwpNote::GuDingJianPu;
    // Numerator and denominator stand 12 px above and below the track centre (845 gives 857 and
    // 833). Digits are 15 px apart, and a shorter denominator is centred under them: for 12/8 the
    // 8 is at (40 + 55) / 2 = 47.5. The 16 is a single glyph, so it stays at 40. A label moves
    // right to clear the time signature, to 60 after one digit and 70 after two, and starts at 40
    // without one. The value 1000 draws no time signature, and keys 0, 12, 1000 and 10000 give no
    // label; nor does fixed do.
    const std::vector<Case> cases = {
        {3, 4, 1, J,
         {"Time 3 (40,857) x(1.5,1.5)", "Time 4 (40,833) x(1.5,1.5)", "Time 3 (40,727) x(1.5,1.5)",
          "Time 4 (40,703) x(1.5,1.5)"},
         {"label 1=G (60,899) size 300"}},
        {12, 8, -2, J,
         {"Time 1 (40,857) x(1.5,1.5)", "Time 2 (55,857) x(1.5,1.5)", "Time 8 (47.5,833) x(1.5,1.5)",
          "Time 1 (40,727) x(1.5,1.5)", "Time 2 (55,727) x(1.5,1.5)", "Time 8 (47.5,703) x(1.5,1.5)"},
         {"label 1=bB (70,899) size 300"}},
        {6, 16, 7, J,
         {"Time 6 (40,857) x(1.5,1.5)", "Time 16 (40,833) x(1.5,1.5)", "Time 6 (40,727) x(1.5,1.5)",
          "Time 16 (40,703) x(1.5,1.5)"},
         {"label 1=#C (60,899) size 300"}},
        {1000, 1000, -7, J, {}, {"label 1=bC (40,899) size 300"}},
        {1000, 1000, 6, J, {}, {"label 1=#F (40,899) size 300"}},
        {1000, 1000, 0, J, {}, {}},
        {1000, 1000, 1000, J, {}, {}},
        {1000, 1000, 10000, J, {}, {}},
        {1000, 1000, 12, J, {}, {}},
        {1000, 1000, 1, F, {}, {}},
    };
    for (const Case& c : cases) {
        // A named object, so it lives until the end of this pass of the loop; an unnamed temporary
        // would be gone before the strip is recorded.
        Mode mode(c.mode);
        Strip s;
        Meas& m = s.measures[0];
        m.numerator = c.numerator;
        m.denominator = c.denominator;
        m.key = c.key;
        // With the lower track in bass clef, the label of track 0 is the only one to expect, which
        // keeps each case to one string at most.
        m.clef[1] = E::ClefType::Clef_Bass;  // no label on a bass track
        const ScoreDrawing d = RecordNumberedStrip(s.score);
        EXPECT_EQ(GlyphsNamed(d, "Time"), c.time) << c.numerator << "/" << c.denominator << " key " << c.key;
        EXPECT_EQ(Describe(d.labels()), c.labels) << c.numerator << "/" << c.denominator << " key " << c.key;
    }
}

TEST(NumberedStrip, RepeatMarksStandByTheirEdges) {
    using R = E::RepeatType;
    Strip s;
    // Every kind at once on one measure from 30 to 230. Segno and Coda stand 10 px inside the left
    // edge; ToCoda uses the Coda glyph 10 px inside the right edge, and the rest stand 20 px
    // inside it. Both DS kinds share one glyph, as do both DC kinds, and None and Null draw
    // nothing, so ten entries give eight marks.
    s.measures[0].repeat = {R::Repeat_Segno, R::Repeat_Coda,     R::Repeat_ToCoda, R::Repeat_DSAlCoda,
                            R::Repeat_DSAlFine, R::Repeat_DCAlCoda, R::Repeat_DCAlFine, R::Repeat_Fine,
                            R::Repeat_None, R::Repeat_Null};
    const ScoreDrawing d = RecordNumberedStrip(s.score);
    Strings marks;
    // Scale 2 singles out the marks here, because the brace is drawn at 6 and the measure number
    // at 0.8. Note heads are also drawn at 2 in movable do, so the filter works only while the
    // measure holds no notes.
    for (const auto& g : d.glyphs())
        if (g.scale.x == 2) marks.push_back(Describe(g));
    EXPECT_EQ(marks, (Strings{"Segno Segno (40,889) x(2,2)", "Coda Coda (40,889) x(2,2)", "Coda Coda (220,889) x(2,2)",
                              "DS DS (210,889) x(2,2)", "DS DS (210,889) x(2,2)", "DC DC (210,889) x(2,2)",
                              "DC DC (210,889) x(2,2)", "Fine Fine (210,889) x(2,2)"}));
}

namespace {

// A note at (100, 800) on a treble staff.
Note At100(int inLine, int midi, int key = 0, E::NoteType type = E::NoteType::Note_Quarter) {
    // inLine counts staff positions from the middle line, on a treble staff 0 for B4 (71), 1 for
    // C5 (72) and -6 for C4 (60). It must agree with midi and key, since the digit and its octave
    // dots are worked out from them.
    return NumberedNote(100, 800, inLine, midi, key, type);
}

// Takes the note by value because DrawNoteHead writes to the note it is given; the notes of the
// case table stay as they were built. nber is the note's place in its chord, 0 for the first, and
// decides the gap of the dots below and whether dashes are drawn.
Strings Head(Note n, E::JwpNote mode, int nber = 0) {
    ScoreDrawing d;
    DrawNoteHead(d, n, nber, mode, kStripNumbers);
    return Describe(d.glyphs());
}

}  // namespace

TEST(NumberedStrip, DigitsDotsDashesAndAccidentalsOfNotes) {
    const auto J = E::JwpNote::ShouDiaoJianPu, F = E::JwpNote::GuDingJianPu, W = E::JwpNote::WuXianPu;
    struct Case {
        std::string what;
        Note note;
        E::JwpNote mode;
        int nber;
        Strings glyphs;
    };
    Note grace = At100(-2, 67, 1);
    grace.noteIsGrace = true;
    grace.noteStemUp = true;
    Note graceF = At100(-3, 66, 1, E::NoteType::Note_Half);
    graceF.noteIsGrace = true;
    Note sharp = At100(-3, 66);
    sharp.noteAccidental = E::AccidentalType::Accidental_Sharp;
    // The end of a tie combined with a written accidental: in fixed do the digit is left out and
    // the accidental is still drawn.
    Note natural = At100(-3, 65, 1);
    natural.noteAccidental = E::AccidentalType::Accidental_Natural;
    natural.noteTieType = E::TieType::Tie_End;
    Note dottedHalf = At100(1, 72, 0, E::NoteType::Note_Half);
    dottedHalf.noteDot = 1;
    Note dottedQuarter = At100(0, 71);
    dottedQuarter.noteDot = 1;
    Note rest = At100(0, 0, 1, E::NoteType::Note_Half);
    rest.isNote = false;
    Note graceHigh = At100(8, 84);
    graceHigh.noteIsGrace = true;
    Note whole = At100(1, 72, 0, E::NoteType::Note_Whole);

    // Movable do draws the digit at the note's own place at scale 2; fixed do shifts it 5 px right
    // and narrows it to 1.5 by 1.7. The first octave dot lies 20 px above, or 30 px below for the
    // first note of a chord and 15 px below for a later one, with further dots 6 px on. Dashes
    // start 25 px to the right and repeat every 30 px: one for a half, two for a dotted half,
    // three for a whole. A grace note is raised 15 px and gets no dashes.
    const std::vector<Case> cases = {
        {"G4 in G major", At100(-2, 67, 1), J, 0, {"NoteHead 1 (100,800) x(2,2)"}},
        {"G4 in G major, fixed do", At100(-2, 67, 1), F, 0, {"NoteHead 5 (105,800) x(1.5,1.7)"}},
        {"F-sharp 4 in G major: the leading note below the tonic", At100(-3, 66, 1), J, 0,
         {"NoteHead 7 (100,800) x(2,2)", "Dot Dot (100,770) x(1.6,1.6)"}},
        {"F4 in G major, fixed do: the key's sharp",
         At100(-3, 66, 1), F, 0, {"NoteHead 4 (105,800) x(1.5,1.7)", "Accidental Sharp (95,810) x(1,1)"}},
        {"A4 in B-flat major, fixed do", At100(-1, 69, -2), F, 0, {"NoteHead 6 (105,800) x(1.5,1.7)"}},
        {"E4 in B-flat major, fixed do: the key's flat",
         At100(-4, 63, -2), F, 0, {"NoteHead 3 (105,800) x(1.5,1.7)", "Accidental Flat (95,810) x(1,1)"}},
        {"D3 on a bass staff in D major", [] {
             // Built in place because the clef is not among At100's parameters. Position 0 on a
             // bass staff is D3 (50), the tonic of D major and hence digit 1; the octave without
             // dots there starts at 62, so 50 lies one octave lower and gets one dot below.
             Note n = At100(0, 50, 2);
             n.noteClef = E::ClefType::Clef_Bass;
             return n;
         }(), J, 0, {"NoteHead 1 (100,800) x(2,2)", "Dot Dot (100,770) x(1.6,1.6)"}},
        {"C5 in C: one dot above", At100(1, 72), J, 0, {"NoteHead 1 (100,800) x(2,2)", "Dot Dot (100,820) x(1.6,1.6)"}},
        {"B3 first in its chord: one dot below", At100(-7, 59), J, 0,
         {"NoteHead 7 (100,800) x(2,2)", "Dot Dot (100,770) x(1.6,1.6)"}},
        {"B3 second in its chord", At100(-7, 59), J, 1, {"NoteHead 7 (100,800) x(2,2)", "Dot Dot (100,785) x(1.6,1.6)"}},
        {"C2: two dots below, 6 px apart", At100(-20, 36), J, 0,
         {"NoteHead 1 (100,800) x(2,2)", "Dot Dot (100,770) x(1.6,1.6)", "Dot Dot (100,764) x(1.6,1.6)"}},
        {"whole note: three dashes", whole, J, 0,
         {"NoteHead 1 (100,800) x(2,2)", "Rest  ThickLines (125,800) x(1,1)", "Rest  ThickLines (155,800) x(1,1)",
          "Rest  ThickLines (185,800) x(1,1)", "Dot Dot (100,820) x(1.6,1.6)"}},
        {"whole note, second in its chord: no dashes", whole, J, 1,
         {"NoteHead 1 (100,800) x(2,2)", "Dot Dot (100,820) x(1.6,1.6)"}},
        {"dotted half: two dashes, no dot", dottedHalf, J, 0,
         {"NoteHead 1 (100,800) x(2,2)", "Rest  ThickLines (125,800) x(1,1)", "Rest  ThickLines (155,800) x(1,1)",
          "Dot Dot (100,820) x(1.6,1.6)"}},
        {"dotted quarter: one dot at +20", dottedQuarter, J, 0,
         {"NoteHead 7 (100,800) x(2,2)", "Dot Dot (120,800) x(1.6,1.6)"}},
        {"half rest: 0 and a dash", rest, J, 0, {"NoteHead 0 (100,800) x(2,2)", "Rest  ThickLines (125,800) x(1,1)"}},
        {"grace, stem up", grace, J, 0, {"NoteHead 1 (101,815) x(1.3,1.3)"}},
        {"grace F4 in G, stem down, fixed do: no dashes",
         graceF, F, 0, {"NoteHead 4 (102,815) x(1.1,1.3)", "Accidental Sharp (97,820) x(0.5,0.5)"}},
        {"grace two octaves up", graceHigh, J, 0,
         {"NoteHead 1 (99,815) x(1.3,1.3)", "Dot Dot (100,828) x(1.6,1.6)", "Dot Dot (100,834) x(1.6,1.6)"}},
        {"written sharp", sharp, J, 0, {"NoteHead 4 (100,800) x(2,2)", "Accidental Sharp (83,810) x(1.8,1.8)"}},
        {"written sharp, fixed do", sharp, F, 0,
         {"NoteHead 4 (105,800) x(1.5,1.7)", "Accidental Sharp (95,810) x(1,1)"}},
        {"tied-on natural, fixed do: no digit", natural, F, 0, {"Accidental Reduction (95,810) x(1,1)"}},
        {"staff mode: no digits, no accidentals", sharp, W, 0, {}},
        {"staff mode: dashes and dots stay", whole, W, 0,
         {"Rest  ThickLines (125,800) x(1,1)", "Rest  ThickLines (155,800) x(1,1)", "Rest  ThickLines (185,800) x(1,1)",
          "Dot Dot (100,820) x(1.6,1.6)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Head(c.note, c.mode, c.nber), c.glyphs) << c.what;

    // Calls DrawNoteHead without Head, whose copy would hide the change to noteKey that is checked
    // here.
    Note keyed = At100(-2, 67, 3);
    ScoreDrawing d;
    DrawNoteHead(d, keyed, 0, F, kStripNumbers);
    EXPECT_EQ(keyed.noteKey, 0);  // fixed do leaves C as every note's key
}

// In each of the 15 keys the tonic in the octave 60 + P .. 71 + P (P its pitch class) is the digit 1
// without a dot, and so is every degree of that octave up to the 7 a semitone below 72 + P; the
// tonic an octave higher gets a dot above, the 7 below the octave a dot below. The drawing's shift
// and tonic tables against the circle of fifths, on a treble staff.
TEST(NumberedStrip, TheTonicOctaveOfEveryKeyHasNoDot) {
    static constexpr int natural[] = {0, 2, 4, 5, 7, 9, 11};  // C D E F G A B
    const auto J = E::JwpNote::ShouDiaoJianPu;
    const std::string dotAbove = "Dot Dot (100,820) x(1.6,1.6)", dotBelow = "Dot Dot (100,770) x(1.6,1.6)";
    for (int key = -7; key <= 7; ++key) {
        SCOPED_TRACE("key " + std::to_string(key));
        // The remainder of a negative number is negative in C++, so 12 is added and the remainder
        // taken again. For key -7, -49 % 12 is -1, which becomes 11, the pitch class of C flat.
        const int P = ((7 * key) % 12 + 12) % 12;   // a fifth up for each sharp
        const int letter = ((4 * key) % 7 + 7) % 7;  // and four letters
        // The tonic's staff position (C4 at -6), a C flat written on C5.
        const int diff = P - natural[letter];
        // The letter alone gives a position from C4 upwards, which is an octave off when
        // accidental and letter fall on different sides of C. For C flat, P is 11 and the letter
        // is C, so diff is 11 and 7 positions are added: -6 + 0 + 7 = 1, the line of C5, which
        // fits pitch 60 + 11 = 71.
        const int line = -6 + letter + (diff > 6 ? 7 : diff < -6 ? -7 : 0);
        // The four checks sit on both sides of both ends of the octave. In G major (P = 7, line
        // -2) they are 67 and 78 without a dot, 79 with one above and 66 with one below.
        EXPECT_EQ(Head(At100(line, 60 + P, key), J), Strings{"NoteHead 1 (100,800) x(2,2)"});
        EXPECT_EQ(Head(At100(line + 6, 71 + P, key), J), Strings{"NoteHead 7 (100,800) x(2,2)"});
        EXPECT_EQ(Head(At100(line + 7, 72 + P, key), J), (Strings{"NoteHead 1 (100,800) x(2,2)", dotAbove}));
        EXPECT_EQ(Head(At100(line - 1, 59 + P, key), J), (Strings{"NoteHead 7 (100,800) x(2,2)", dotBelow}));
    }
}

TEST(NumberedStrip, KeyAccidentalsFollowTheOrderOfSharpsAndFlats) {
    // Key, degree from C = 1, and the sign expected. Sharps arrive on degrees 4 1 5 2 6 3 7 and
    // flats in the reverse order, so six sharps end on 3 and leave 7 plain, while seven reach it.
    // No sign is the text "null", which also answers a key outside -7 to 7.
    const std::vector<std::tuple<int, int, std::string>> cases = {
        {1, 4, "Sharp"}, {1, 1, "null"}, {2, 1, "Sharp"}, {7, 7, "Sharp"}, {6, 7, "null"},
        {-1, 7, "Flat"}, {-1, 3, "null"}, {-2, 3, "Flat"}, {-7, 4, "Flat"}, {-6, 4, "null"},
        {0, 4, "null"},  {8, 4, "null"},
    };
    for (const auto& [key, degree, expected] : cases) EXPECT_EQ(GetNoteAccidental(key, degree), expected) << key << " " << degree;
}

TEST(NumberedStrip, UnderlinesWithStubsAndTiesAboveEachTrack) {
    Strip s;
    Meas& m = s.measures[0];
    auto beam = [](float x1, float x2, int start, int stop) {
        Overture::Beam b;
        b.x1 = x1, b.x2 = x2, b.y1 = b.y2 = 780;
        b.beamStartOffset = start, b.beamStopOffset = stop;
        return b;
    };
    // One group of four beams. The full one reaches 7 px past its notes, 100 to 160 becoming 93 to
    // 167. A beam whose two ends coincide is a stub: 7 px on one side of its note and 15 on the
    // other. At 100 and 130 the long side points right (93 to 115, 123 to 145), but at 160, the
    // end of the group, it points back (145 to 167).
    m.measBdatData[0].beamData = {{beam(100, 160, 0, 60), beam(100, 100, 0, 0), beam(160, 160, 60, 60),
                                   beam(130, 130, 30, 30)}};
    Overture::Tie tie;
    tie.xbegin = 100, tie.xEnd = 160;
    m.measBdatData[1].tieData = {tie};
    const ScoreDrawing d = RecordNumberedStrip(s.score);
    const auto lines = d.lines();
    // Stops the test on a wrong count, because the iterator and the index below rely on it.
    ASSERT_EQ(lines.size(), 8u);  // root, bar line, closing bar line, four beams, the tie
    EXPECT_EQ(Describe(std::vector<ScoreLine>(lines.begin() + 3, lines.end())),
              (Strings{"Line w2 (93,780) (167,780)", "Line w2 (93,780) (115,780)", "Line w2 (145,780) (167,780)",
                       "Line w2 (123,780) (145,780)", "Curve w4 curve 101 points (100,745)..(160,745)"}));
    // Point 50 is the middle of the 101. The ends lie 30 px above the track centre (715 + 30 =
    // 745), and 745 + 15 = 760.
    EXPECT_FLOAT_EQ(lines.back().points[50].y, 760);  // three quarters of the 20 px lift
    EXPECT_EQ(lines.back().type, engine::LineType::Continuous);
}

TEST(NumberedStrip, BothTracksOfEveryMeasureAreDrawnInOrder) {
    Mode mode(E::JwpNote::ShouDiaoJianPu);
    Strip s(2);
    for (int i = 0; i < 2; ++i)
        for (int t = 0; t < 2; ++t) {
            Note n = At100(-2 + t, 67);
            n.noteX = 50.0f + 200.0f * static_cast<float>(i);
            n.noteY = s.score.TrackCenter(t);
            // Track 0 gets G4 (67) and track 1 gets A4 (69), so the digits 5 and 6 tell the tracks
            // apart while x tells the measures apart. The expected order is both tracks of one
            // measure, then the next measure.
            n.noteMid = 67 + 2 * t;
            s.measures[std::size_t(i)].measBdatData[std::size_t(t)].noteData = {{n}};
        }
    EXPECT_EQ(GlyphsNamed(RecordNumberedStrip(s.score), "NoteHead"),
              (Strings{"NoteHead 5 (50,845) x(2,2)", "NoteHead 6 (50,715) x(2,2)", "NoteHead 5 (250,845) x(2,2)",
                       "NoteHead 6 (250,715) x(2,2)"}));
}

TEST(NumberedStrip, ScoresThatCannotBeDrawnAreRefusedWithTheReason) {
    Mode mode(E::JwpNote::ShouDiaoJianPu);
    Strip empty(0);
    EXPECT_THROW(RecordNumberedStrip(empty.score), DrawError);
    StripScore none;
    EXPECT_THROW(RecordNumberedStrip(none), DrawError);

    struct Case {
        std::string what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*spoil)(Note&);
        std::string message;
    };
    // The spoiled note lies in measures[1], and the message counts from 1, hence "measure 2". 3e9
    // is a finite float but larger than the greatest 32-bit int, 2,147,483,647, so a test for
    // finiteness alone would let it through.
    const std::vector<Case> cases = {
        {"x not a number", [](Note& n) { n.noteX = std::nanf(""); }, "measure 2: glyph"},
        {"y infinite", [](Note& n) { n.noteY = INFINITY; }, "measure 2: glyph"},
        {"x beyond any strip", [](Note& n) { n.noteX = 3e9f; }, "coordinates must be finite"},
        {"pitch past MIDI", [](Note& n) { n.noteMid = 1 << 30; }, "outside MIDI"},
        {"too many dots", [](Note& n) { n.noteDot = 1 << 30; }, "augmentation dots"},
    };
    for (const Case& c : cases) {
        Strip s(2);
        Note n = At100(0, 71);
        c.spoil(n);
        s.measures[1].measBdatData[0].noteData = {{n}};
        ExpectDrawError([&] { RecordNumberedStrip(s.score); }, c.message, c.what);
    }
    Strip s;
    // Here the measure itself is broken instead of a note, with no notes at all in the strip.
    s.measures[0].measLength = NAN;
    EXPECT_THROW(RecordNumberedStrip(s.score), DrawError);
}
