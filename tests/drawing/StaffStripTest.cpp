/*
 * These tests record the staff strip, one endless line of up to two staves, and compare its lines
 * and glyphs as text with hand-computed positions. The tests of the strip as a whole build a score
 * through Staff and draw it with RecordStaffStrip; those of single elements call functions such as
 * DrawNoteHead, DrawBeam or DrawWedge on an empty ScoreDrawing with the kStripStaff style. The
 * expected numbers rest on middle lines at 845 and 715, 12 px between staff lines and y growing
 * upwards. Lists are compared in drawing order. The notation mode is state that drawing a note can
 * change, so tests pass in a copy of their own or set the global one first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/kit/DrawError.h"
#include "drawing/staff/StaffBeams.h"
#include "drawing/staff/StaffMarks.h"
#include "drawing/staff/StaffNotes.h"
#include "drawing/strip/StaffStrip.h"
#include "tests/drawing/DrawingTestSupport.h"
#include "tests/drawing/GlyphBoxes.h"

using namespace drawing;
using namespace drawing_test;
using Overture::Meas;
using Overture::Note;
using E = Overture::OveEnum;
using Strings = std::vector<std::string>;
using C = E::ClefType;

namespace {

// A staff strip of `count` measures 200 wide, its margin 60: the first from xL 60 to xR 260.
struct Staff : Strip {
    explicit Staff(int count = 1, std::vector<C> clefs = {C::Clef_Treble, C::Clef_Bass}) : Strip(count) {
        // The margin moves the measure edges, so a measure starting at 0 is drawn from 60. The x
        // of notes, ties and clef changes is taken as it stands and doesn't get the margin added.
        score.MyOffset = 60;
        for (C c : clefs) heads.push_back({0, c, 0});
        // The score points at a member of this same object. A copied or moved Staff would still
        // point at the heads of the old one, so the tests build it in place and let it outlive the
        // recording.
        score.trakHead = &heads;
    }
    std::vector<Overture::TrakHead> heads;
};

Strings Lines(const ScoreDrawing& d) { return Describe(d.lines()); }

// A quarter note at x 100 on track 0 (middle line 845), `inLine` half spaces from the middle line.
Note At(int inLine, E::NoteType type = E::NoteType::Note_Quarter) {
    // The defaults give a plain black head with a stem up and no accidental, so a case changes
    // only the field it is about.
    Note n;
    n.isNote = true;
    n.noteType = type;
    n.noteInLine = inLine;
    n.noteX = 100;
    n.noteStaffCenter = 845;
    n.noteY = 845 + 6.0f * static_cast<float>(inLine);
    n.noteStemUp = true;
    // For a note outside a beam this is a length: the stem runs 30 px from the head, 845 to 875.
    // In a beam the same field holds the y where the stem ends.
    n.noteStemY = 30;
    n.noteAccidental = E::AccidentalType::UnShow;
    return n;
}

}  // namespace

// The strip's frame differs from a page's: the root is 5 wide and stands at x 0, the staff lines
// begin there too, the first measure has a bar line at 60 and the closing bar line is 4 wide.
TEST(StaffStrip, OneMeasureHasFiveLinesPerTrackItsBarLinesNumberAndHeadClefs) {
    Staff s;
    const ScoreDrawing d = RecordStaffStrip(s.score);
    EXPECT_EQ(Lines(d),
              (Strings{"ParentLine w5 (0,869) (0,691)", "Line w1 (0,869) (260,869)", "Line w1 (0,857) (260,857)",
                       "Line w1 (0,845) (260,845)", "Line w1 (0,833) (260,833)", "Line w1 (0,821) (260,821)",
                       "Line w1 (0,739) (260,739)", "Line w1 (0,727) (260,727)", "Line w1 (0,715) (260,715)",
                       "Line w1 (0,703) (260,703)", "Line w1 (0,691) (260,691)", "Line w1 (60,869) (60,691)",
                       "Line w4 (260,869) (260,691)"}));
    // No brace; the number 10 px into the measure; the clefs last.
    EXPECT_EQ(Describe(d.glyphs()), (Strings{"meas1 1 (70,879) x(0.8,0.8)", "Clef TrebleClef (30,833) x(3,3)",
                                             "Clef BassClef (30,727) x(3,3)"}));

    // A repeat barline's dots at staff size.
    Staff r;
    r.measures[0].measLeftBarline = E::BarlineType::Barline_RepeatLeft;
    // A dot stands 3 px after the measure's left edge and has 1.5 times the size it has on a page.
    EXPECT_EQ(GlyphsNamed(RecordStaffStrip(r.score), "Dot").front(), "Dot Dot (63,851) x(1.5,1.5)");
}

// Every clef kind at the strip's head and as a change (at cue size, 20 px before its x), its
// glyph's origin on the line the clef names.
TEST(StaffStrip, EveryClefKindStandsOnTheLineItNames) {
    for (const ClefKind& k : kEveryClef) {
        SCOPED_TRACE(k.glyph + std::string(" on line ") + std::to_string(k.line));
        Staff s(1, {k.clef, k.clef});
        // Index 1 puts the change on the lower staff. In the expected list it comes before the
        // head clefs, since those are drawn after the measures.
        s.measures[0].measBdatData[1].clefData = {{150, k.clef}};
        const std::string top = Num(845.0f + 12.0f * static_cast<float>(k.line - 3));
        const std::string bottom = Num(715.0f + 12.0f * static_cast<float>(k.line - 3));
        EXPECT_EQ(GlyphsNamed(RecordStaffStrip(s.score), "Clef"),
                  (Strings{"Clef " + std::string(k.glyph) + " (130," + bottom + ") x(1.5,1.5)",
                           "Clef " + std::string(k.glyph) + " (30," + top + ") x(3,3)",
                           "Clef " + std::string(k.glyph) + " (30," + bottom + ") x(3,3)"}));
    }
}

TEST(StaffStrip, AHeadClefOfNoKindRepeatsTheTrackAboveIncludingAMissingTrackHead) {
    const C none = static_cast<C>(20);
    // Unlike a page, the strip has no treble to start from: a first head of no kind still gives a
    // Clef glyph, but an empty one. A second head that is absent is treated like one of no kind
    // and repeats the first.
    const std::vector<std::pair<std::vector<C>, Strings>> cases = {
        {{C::Clef_Treble, C::Clef_Bass}, {"TrebleClef", "BassClef"}},
        {{C::Clef_Bass, none}, {"BassClef", "BassClef"}},
        {{none, C::Clef_Alto}, {"", "CClef"}},
        {{C::Clef_Bass}, {"BassClef", "BassClef"}},  // a single-track file: no track head 1
    };
    for (const auto& [clefs, expected] : cases) {
        Staff s(1, clefs);
        Strings got;
        for (const auto& g : RecordStaffStrip(s.score).glyphs())
            if (g.name == "Clef") got.push_back(g.content);
        EXPECT_EQ(got, expected) << clefs.size() << " heads, first " << int(clefs[0]);
    }
}

TEST(StaffStrip, StavesBeyondTheSecondAreNeverDrawn) {
    Staff s(1, {C::Clef_Treble, C::Clef_Bass, C::Clef_Treble});
    // Track count, heads, measure data and notes are all given for three tracks, so nothing but
    // the limit of two staves can keep the third one out.
    s.score.tracksCount = 3;
    Meas m(3);
    m.measStartX = 0, m.measLength = 200, m.numerator = 3, m.denominator = 4;
    Overture::Clef change{150, C::Clef_Treble};
    for (auto& data : m.measBdatData) {
        data.clefData = {change};
        // The same note, centred at 845, serves all the tracks. That is enough here, as heads and
        // stems are only counted.
        data.noteData = {{At(0)}};
    }
    s.measures = {m};
    const ScoreDrawing d = RecordStaffStrip(s.score);
    EXPECT_EQ(Lines(d).size(), 1u + 10 + 1 + 1 + 2);  // root, two staves, bar lines, two stems
    // A 3 and a 4 on two staves make four glyphs; a third staff would make six.
    EXPECT_EQ(GlyphsNamed(d, "Time").size(), 4u);
    EXPECT_EQ(GlyphsNamed(d, "Clef"), (Strings{"Clef TrebleClef (130,833) x(1.5,1.5)", "Clef TrebleClef (130,703) x(1.5,1.5)",
                                               "Clef TrebleClef (30,833) x(3,3)", "Clef BassClef (30,727) x(3,3)"}));
    EXPECT_EQ(GlyphsNamed(d, "NoteHead").size(), 2u);
}

// Seven signs of every row on a treble staff and a bass staff: track 0's signs.
TEST(StaffStrip, KeySignatureRowsOfBothClefs) {
    for (const KeyRow& row : kKeyRows) {
        SCOPED_TRACE("key " + std::to_string(row.key) + " clef " + std::to_string(int(row.clef)));
        Staff s;
        Meas& m = s.measures[0];
        m.key = row.key;
        // The second entry is alto, which gets no key signs, so what is found belongs to track 0
        // alone.
        m.clef = {row.clef, C::Clef_Alto};
        Strings signs;
        for (const auto& g : RecordStaffStrip(s.score).glyphs())
            if (g.name.rfind("Key", 0) == 0) signs.push_back(g.name + " " + g.content + " " + At(g.position));
        // The signs start 10 px into the measure, at 60 + 10 = 70. On the strip all the rows,
        // naturals included, come from the measure's key.
        EXPECT_EQ(signs, KeySigns(row, 70, 845));
    }
}

TEST(StaffStrip, KeySignaturesAfterTheTimeSignatureOnTrebleAndBassStaves) {
    struct Case {
        int key;
        C clef;
        // 1000 draws no time signature and leaves the key at 70. One digit moves it 20 px to 90,
        // two digits 30 px to 100.
        int numerator;
        // Signs stop at seven: a key of 9 gives sharps from 70 to 70 + 6 * 9 = 124 and no more.
        // The octave clefs use the rows of their plain clef, and 0, 1000 and 10000 give no signs.
        Strings signs;
    };
    // Track 0's signs; track 1 is an alto staff, which gets none.
    const std::vector<Case> cases = {
        {-3, C::Clef_Bass, 1000, {"KeyFlat Flat (70,839)", "KeyFlat Flat (79,857)", "KeyFlat Flat (88,833)"}},
        {12, C::Clef_Treble, 1000, {"KeyReduction Reduction (70,869)", "KeyReduction Reduction (79,851)"}},
        {-12, C::Clef_Treble8vb, 1000, {"KeyReduction Reduction (70,845)", "KeyReduction Reduction (79,863)"}},
        {9, C::Clef_Treble, 1000,
         {"KeySharp Sharp (70,869)", "KeySharp Sharp (79,851)", "KeySharp Sharp (88,875)", "KeySharp Sharp (97,857)",
          "KeySharp Sharp (106,839)", "KeySharp Sharp (115,863)", "KeySharp Sharp (124,845)"}},
        {-2, C::Clef_Bass8va, 3, {"KeyFlat Flat (90,839)", "KeyFlat Flat (99,857)"}},
        {2, C::Clef_Treble, 12, {"KeySharp Sharp (100,869)", "KeySharp Sharp (109,851)"}},
        {0, C::Clef_Treble, 1000, {}},
        {1000, C::Clef_Treble, 1000, {}},
        {10000, C::Clef_Treble, 1000, {}},
        {3, C::Clef_Alto, 1000, {}},
    };
    for (const Case& c : cases) {
        Staff s;
        Meas& m = s.measures[0];
        m.key = c.key;
        m.clef = {c.clef, C::Clef_Alto};
        m.numerator = c.numerator, m.denominator = 8;
        Strings signs;
        for (const auto& g : RecordStaffStrip(s.score).glyphs())
            if (g.name.rfind("Key", 0) == 0) {
                EXPECT_EQ(g.scale.x, 2.5f);
                signs.push_back(g.name + " " + g.content + " " + At(g.position));
            }
        EXPECT_EQ(signs, c.signs) << "key " << c.key;
    }
    Staff both;
    both.measures[0].key = 1;
    // With both clefs able to carry a key, one sharp is drawn on each staff: on the top line in
    // treble (845 + 24 = 869) and one line lower in bass (715 + 12 = 727).
    both.measures[0].clef = {C::Clef_Treble, C::Clef_Bass};
    EXPECT_EQ(GlyphsNamed(RecordStaffStrip(both.score), "KeySharp"),
              (Strings{"KeySharp Sharp (70,869) x(2.5,2.5)", "KeySharp Sharp (70,727) x(2.5,2.5)"}));
}

TEST(StaffStrip, HeadsWithTheirDegreeDotsLedgerLinesAndAccidentals) {
    // WuXianPu draws plain heads. The other two add a degree to the glyph's name: ShouDiaoJWP
    // counts it from the note's key, GuDingJWP from C. G4 in G major is therefore 1 in the first
    // and 5 in the second.
    const auto W = E::JwpNote::WuXianPu, SD = E::JwpNote::ShouDiaoJWP, GD = E::JwpNote::GuDingJWP;
    struct Case {
        std::string what;
        Note note;
        E::JwpNote mode;
        Strings items;
    };
    // The note comes in by value, so the change is made to a copy and one expression can build the
    // note of a case.
    auto with = [](Note n, auto change) {
        change(n);
        return n;
    };
    // Ledger lines stand at the even half-space steps beyond the staff, from 6 up to the note:
    // step 8 needs 845 + 36 = 881 and 893, step 7 only 881, step 5 none. Flats, cautionary ones
    // too, stand 6 px above their note, while double flats and sharps stay level with it. Dots
    // start 12 px after the note and are 5 px apart.
    const std::vector<Case> cases = {
        {"B4 on the middle line", At(0), W, {"NoteHead BlackNote (100,845) x(1,1)"}},
        {"G4 in G major, movable degrees", with(At(-2), [](Note& n) { n.noteKey = 1; }), SD,
         {"NoteHead BlackNote_1 (100,833) x(1,1)"}},
        {"G4 in G major, fixed degrees", with(At(-2), [](Note& n) { n.noteKey = 1; }), GD,
         {"NoteHead BlackNote_5 (100,833) x(1,1)"}},
        {"D3 half note on a bass staff, fixed degrees",
         with(At(0, E::NoteType::Note_Half), [](Note& n) { n.noteClef = C::Clef_Bass; }), GD,
         {"NoteHead HalfNote_2 (100,845) x(1,1)"}},
        {"a grace note, stem down", with(At(0), [](Note& n) { n.noteIsGrace = true, n.noteStemUp = false; }), W,
         {"NoteHead BlackNote (99,845) x(0.8,0.8)"}},
        {"two dots and a flat raised half a space",
         with(At(1), [](Note& n) { n.noteDot = 2, n.noteAccidental = E::AccidentalType::Accidental_Flat; }), W,
         {"NoteHead BlackNote (100,851) x(1,1)", "Dot Dot (112,854) x(1.5,1.5)", "Dot Dot (117,854) x(1.5,1.5)",
          "Accidental Flat (85,857) x(2.5,2.5)"}},
        {"a double sharp on its note", with(At(1), [](Note& n) { n.noteAccidental = E::AccidentalType::Accidental_DoubleSharp; }),
         W, {"NoteHead BlackNote (100,851) x(1,1)", "Accidental DoubleSharps (85,851) x(2.5,2.5)"}},
        {"a cautionary sharp as a sharp",
         with(At(1), [](Note& n) { n.noteAccidental = E::AccidentalType::Accidental_Sharp_Caution; }), W,
         {"NoteHead BlackNote (100,851) x(1,1)", "Accidental Sharp (85,851) x(2.5,2.5)"}},
        {"a cautionary flat raised as a flat",
         with(At(1), [](Note& n) { n.noteAccidental = E::AccidentalType::Accidental_Flat_Caution; }), W,
         {"NoteHead BlackNote (100,851) x(1,1)", "Accidental Flat (85,857) x(2.5,2.5)"}},
        {"a cautionary double flat as a double flat",
         with(At(1), [](Note& n) { n.noteAccidental = E::AccidentalType::Accidental_DoubleFlat_Caution; }), W,
         {"NoteHead BlackNote (100,851) x(1,1)", "Accidental DoubleFlat (85,851) x(2.5,2.5)"}},
        {"nothing shown for UnShow", with(At(1), [](Note& n) { n.noteAccidental = E::AccidentalType::UnShow; }), W,
         {"NoteHead BlackNote (100,851) x(1,1)"}},
        {"the second ledger line above", At(8), W,
         {"NoteHead BlackNote (100,893) x(1,1)", "Line w1 (90,881) (110,881)", "Line w1 (90,893) (110,893)"}},
        {"the space above the first ledger line", At(7), W,
         {"NoteHead BlackNote (100,887) x(1,1)", "Line w1 (90,881) (110,881)"}},
        {"the space above the staff: none", At(5), W, {"NoteHead BlackNote (100,875) x(1,1)"}},
        {"the space below the first ledger line below", At(-7), W,
         {"NoteHead BlackNote (100,803) x(1,1)", "Line w1 (90,809) (110,809)"}},
    };
    for (const Case& c : cases) {
        ScoreDrawing d;
        // The call takes the mode by reference and may turn it off, so it gets a copy and the case
        // stays const.
        E::JwpNote mode = c.mode;
        DrawNoteHead(d, c.note, mode, kStripStaff);
        // Glyphs are listed before lines whatever the order of drawing between them, so the
        // expected items name the head first and its ledger lines after it.
        Strings items = Describe(d.glyphs());
        for (const auto& l : Describe(d.lines())) items.push_back(l);
        EXPECT_EQ(items, c.items) << c.what;
    }
}

TEST(StaffStrip, ANoteInAClefWithoutDegreesTurnsTheDegreesOffForWhatFollows) {
    ScoreDrawing d;
    E::JwpNote mode = E::JwpNote::GuDingJWP;
    Note alto = At(0);
    alto.noteClef = C::Clef_Alto;
    // One mode variable runs through the three chords. The first B4 gets its degree 7, the alto
    // note switches the mode to WuXianPu, and the last B4, equal to the first, comes out plain.
    DrawNoteData(d, {{At(0)}, {alto}, {At(0)}}, mode, kStripStaff);
    Strings heads;
    for (const auto& g : d.glyphs()) heads.push_back(g.content);
    EXPECT_EQ(heads, (Strings{"BlackNote_7", "BlackNote", "BlackNote"}));
    EXPECT_EQ(mode, E::JwpNote::WuXianPu);

    Mode global(E::JwpNote::ShouDiaoJWP);  // the strip changes the notation mode itself
    Staff s;
    s.measures[0].measBdatData[0].noteData = {{alto}, {At(0)}};
    // The returned drawing is dropped on purpose: what counts is the change the recording leaves
    // in `OveData::jwp`.
    RecordStaffStrip(s.score);
    EXPECT_EQ(Overture::OveData::jwp, E::JwpNote::WuXianPu);
}

TEST(StaffStrip, OneStemPerChordWithItsFlagOutsideBeamsAndRests) {
    using N = E::NoteType;
    // Stems and flags go into one list, lines first, and the number of heads is checked against
    // the size of the chord.
    struct Case {
        std::string what;
        std::vector<Note> chord;
        Strings stemsAndTails;
    };
    auto eighth = [](int inLine, bool up) {
        Note n = At(inLine, N::Note_Eight);
        n.noteStemUp = up;
        return n;
    };
    Note beamed = eighth(0, true);
    // In a beam `noteStemY` is where the stem ends, so it runs from 845 to 900 exactly, and the
    // beam takes the place of the flag.
    beamed.noteInBeam = true, beamed.noteStemY = 900;
    // The chord's one stem starts at its first note and covers the spread of the heads plus the
    // usual length: 833 + 24 + 30 = 887. Stems stand 7 px right of the note when up and 7 px left
    // when down. The flag sits 16 px back from the stem's end, 887 - 16 = 871, and is flipped
    // through a negative y scale for stems down.
    const std::vector<Case> cases = {
        {"a chord of three, stem up: |833 - 857| + 30 above the first",
         {eighth(-2, true), eighth(0, true), eighth(2, true)},
         {"Line w1 (107,833) (107,887)", "Tail 8thTail (114,871) x(2,2)"}},
        {"stem down: the flag mirrored", {eighth(0, false)}, {"Line w1 (93,845) (93,815)", "Tail 8thTail (100,831) x(2,-2)"}},
        {"a 32nd", {At(0, N::Note_32)}, {"Line w1 (107,845) (107,875)", "Tail 32thTail (114,859) x(2,2)"}},
        {"beamed: the stem to the beam, no flag", {beamed}, {"Line w1 (107,845) (107,900)"}},
        {"quarter and half: no flag", {At(0), At(0, N::Note_Half)}, {"Line w1 (107,845) (107,875)"}},
        {"whole: no stem", {At(0, N::Note_Whole)}, {}},
    };
    for (const Case& c : cases) {
        ScoreDrawing d;
        E::JwpNote mode = E::JwpNote::WuXianPu;
        DrawNoteData(d, {c.chord}, mode, kStripStaff);
        Strings got = Describe(d.lines());
        for (const auto& g : GlyphsNamed(d, "Tail")) got.push_back(g);
        EXPECT_EQ(got, c.stemsAndTails) << c.what;
        EXPECT_EQ(GlyphsNamed(d, "NoteHead").size(), c.chord.size()) << c.what;
    }

    ScoreDrawing d;
    E::JwpNote mode = E::JwpNote::WuXianPu;
    Note whole = At(1, N::Note_Whole), eighthRest = At(0, N::Note_Eight);
    // `isNote` false turns the same data into a rest. The glyphs stand 2 px above the note's y:
    // 851 becomes 853 and 845 becomes 847.
    whole.isNote = eighthRest.isNote = false;
    DrawNoteData(d, {{whole}, {eighthRest}}, mode, kStripStaff);
    EXPECT_EQ(Describe(d.glyphs()), (Strings{"Rest  ThickLines (100,853) x(0.85,2.4)", "Rest  EightRest (100,847) x(1,1)"}));
    // A whole and an eighth rest are used to show that no rest gets a stem, not even for a note
    // value that has one as a note.
    EXPECT_TRUE(d.lines().empty());
}

TEST(StaffStrip, BeamsLieOnTheMainBeamStackedAwayFromItsStems) {
    auto beam = [](float x1, float x2, int start, int stop) {
        Overture::Beam b;
        // Every beam gets the same y values, yet only the first one's count. The others are laid
        // out from its line and their own offsets.
        b.x1 = x1, b.x2 = x2, b.y1 = 900, b.y2 = 912;
        b.beamStartOffset = start, b.beamStopOffset = stop;
        return b;
    };
    struct Case {
        std::string what;
        bool up;
        std::vector<Overture::Beam> group;
        Strings lines;
    };
    // The main beam climbs 12 px over 60, a slope of 0.2, and the next level lies 6 px nearer the
    // heads. The stub inside starts 30 px along: 894 + 30 * 0.2 = 900, and ends 8 px later at
    // 901.6. A stub at the start points right and one at the end points left. The third beam,
    // inside two, is a level further: 888 + 20 * 0.2 = 892.
    const std::vector<Case> cases = {
        {"two full beams, stems up: the second 6 below", true, {beam(100, 160, 0, 60), beam(100, 160, 0, 60)},
         {"Line w3.5 (107,900) (167,912)", "Line w3.5 (107,894) (167,906)"}},
        {"stems down: 6 above", false, {beam(100, 160, 0, 60), beam(100, 160, 0, 60)},
         {"Line w3.5 (93,900) (153,912)", "Line w3.5 (93,906) (153,918)"}},
        {"stubs at both ends and one inside, on the slope", true,
         {beam(100, 160, 0, 60), beam(100, 100, 0, 0), beam(160, 160, 60, 60), beam(130, 130, 30, 30)},
         {"Line w3.5 (107,900) (167,912)", "Line w3.5 (107,894) (115,895.6)", "Line w3.5 (159,904.4) (167,906)",
          "Line w3.5 (137,900) (145,901.6)"}},
        {"a third beam inside two", true, {beam(100, 160, 0, 60), beam(100, 160, 0, 60), beam(120, 140, 20, 40)},
         {"Line w3.5 (107,900) (167,912)", "Line w3.5 (107,894) (167,906)", "Line w3.5 (127,892) (147,896)"}},
        {"a main beam of no width: no slope", true, {beam(100, 100, 0, 0), beam(100, 100, 0, 0)},
         {"Line w3.5 (107,900) (107,912)", "Line w3.5 (107,900) (115,900)"}},
    };
    for (const Case& c : cases) {
        std::vector<Overture::Beam> group = c.group;
        // The stem direction is set on the first beam alone, and the group follows it: x moves by
        // +7 for stems up and by -7 for stems down, where the stems stand.
        group[0].beamLeftUp = group[0].beamRightUp = c.up;
        ScoreDrawing d;
        DrawBeam(d, {group}, kStripStaff);
        EXPECT_EQ(Describe(d.lines()), c.lines) << c.what;
    }
}

TEST(StaffStrip, TiesBetweenTheirStaffPositionsOnTheStaffTheyEndOn) {
    struct Case {
        std::string what;
        // A `staff` of -1 means the tie ends on the staff below, so both anchors move from 845 to
        // 715. The lines are half spaces from that staff's middle line.
        int staff, leftLine, rightLine, height;
        std::string curve;
        float middleY;  // of the 101 points, the 51st: halfway between the anchors plus 3/4 of the lift
    };
    // The lift is two thirds of the height with the fraction cut off: 20 gives 13 and -20 gives
    // -13, where rounding down would give -14. In the first case the anchors average (851 + 827) /
    // 2 = 839, and 839 + 0.75 * 13 = 848.75.
    const std::vector<Case> cases = {
        {"a line above to three below, lifted 40/3", 0, 1, -3, 20, "Curve w4 curve 101 points (100,851)..(160,827)", 848.75f},
        {"ending on the staff below", -1, 0, 0, 20, "Curve w4 curve 101 points (100,715)..(160,715)", 724.75f},
        {"a negative lift truncates towards zero", 0, -1, -1, -20, "Curve w4 curve 101 points (100,839)..(160,839)",
         829.25f},
    };
    for (const Case& c : cases) {
        Overture::Tie tie;
        tie.xbegin = 100, tie.xEnd = 160;
        tie.staff = c.staff, tie.leftLine = c.leftLine, tie.rightLine = c.rightLine, tie.height = c.height;
        Staff s;
        s.measures[0].measBdatData[0].tieData = {tie};
        // `auto` without a reference copies the lines, which is needed because the recorded
        // drawing is a temporary and ends with this statement.
        const auto lines = RecordStaffStrip(s.score).lines();
        // The tie is the measure's one element and is drawn after the staff's frame, so the last
        // line is its curve. A note added to this staff could change that.
        const ScoreLine& curve = lines.back();
        EXPECT_EQ(Describe(curve), c.curve) << c.what;
        EXPECT_FLOAT_EQ(curve.points[50].y, c.middleY) << c.what;
    }
}

TEST(StaffStrip, HairpinsOctaveLinesAndDynamics) {
    using WT = E::WedgeType;
    const std::vector<std::pair<WT, Strings>> wedges = {
        {WT::Wedge_Cres_Line, {"Line w1 (100,700) (180,705)", "Line w1 (100,700) (180,695)"}},
        {WT::Wedge_Decresc_Line, {"Line w1 (100,705) (180,700)", "Line w1 (100,695) (180,700)"}},
        {WT::Wedge_Double_Line,
         {"Line w1 (100,700) (118,705)", "Line w1 (100,700) (118,695)", "Line w1 (122,705) (140,700)",
          "Line w1 (122,695) (140,700)"}},
        {WT::Wedge_Cres, {}},
    };
    for (const auto& [type, lines] : wedges) {
        ScoreDrawing d;
        // The values are type, opening, start x, end x and y. The opening of 10 is split to both
        // sides, so the wide end runs from 695 to 705. The plain Wedge_Cres type draws no lines.
        DrawWedge(d, {{type, 10, 100, 180, 700}}, kStripStaff);
        EXPECT_EQ(Describe(d.lines()), lines) << int(type);
    }

    // The second span keeps the first one's label and its dashes' offset of 15.
    using P = E::OctaveShiftPosition;
    auto span = [](P at, int value, float start, float end) {
        Overture::Octave o;
        o.octaveShiftPosition = at, o.vaule = value, o.startX = start, o.endX = end, o.posY = 900;
        return o;
    };
    ScoreDrawing d;
    // Dashes are 3 px long, 6 px apart and begin 15 px after the start. The first span gives 115,
    // 121 and 127 up to its end at 130. The second, 12 px long, ends before its first dash at 215,
    // so just the hook of 5 px is drawn there. The third has dashes at 315 and 321 and its hook at
    // 327, the first step past 322, and no label as it only stops.
    DrawOctave(d,
               {span(P::OctavePosition_Start, 12, 100, 130), span(P::OctavePosition_Stop_Start, 24, 200, 212),
                span(P::OctavePosition_Stop, -12, 300, 322)},
               kStripStaff);
    EXPECT_EQ(Describe(d.glyphs()), (Strings{"Octave 8va (105,900) x(1,1)", "Octave 8va (205,900) x(1,1)"}));
    EXPECT_EQ(Describe(d.lines()),
              (Strings{"Line w1 (115,900) (118,900)", "Line w1 (121,900) (124,900)", "Line w1 (127,900) (130,900)",
                       "Line w1 (215,900) (215,895)", "Line w1 (315,900) (318,900)", "Line w1 (321,900) (324,900)",
                       "Line w1 (327,900) (327,895)"}));

    ScoreDrawing dyn;
    // The letters of a dynamic are separate glyphs, 15 px apart. The sfz in the same call adds no
    // glyph, so its type is passed over.
    DrawDynamics(dyn, {{100, 700, E::DynamicsType::Dynamics_mf}, {200, 690, E::DynamicsType::Dynamics_sfz}}, kStripStaff);
    EXPECT_EQ(Describe(dyn.glyphs()), (Strings{"m m (100,700) x(2,2)", "f f (115,700) x(2,2)"}));
}

TEST(StaffStrip, ArticulationsAboveOrBelowTheirNotesAndPedalMarksUnderTheTrack) {
    using A = E::ArticulationType;
    struct Case {
        A type;
        bool up;
        Strings items;
    };
    // Marks above start from `artY2` and marks below from `artY1`, 12 px away from it: 870 + 12 =
    // 882 and 850 - 12 = 838. The tenuto line is 16 px away. MarcatoDot is mirrored when below,
    // and a fermata is drawn above only.
    const std::vector<Case> cases = {
        {A::Articulation_Major_Trill, false, {"tr tr (100,900) x(1,1)"}},
        {A::Articulation_Inverted_Long_Mordent, true, {"Mordent mordent (100,882) x(1.5,1.5)"}},
        {A::Articulation_Short_Mordent, false, {"Short_Mordent Short_Mordent (100,838) x(1.5,1.5)"}},
        {A::Articulation_Turn, true, {"Turn turn (100,882) x(1.5,1.5)"}},
        {A::Articulation_Marcato, true, {"Accent Accent (100,882) x(1,1)"}},
        {A::Articulation_Marcato_Dot, false, {"MarcatoDot MarcatoDot (100,838) x(2,-2)"}},
        {A::Articulation_Staccatissimo, true, {"Staccatissimo Staccatissimo (100,882) x(2,2)"}},
        {A::Articulation_Staccato, false, {"Dot Dot (100,838) x(1.5,1.5)"}},
        {A::Articulation_Tenuto, true, {"Line w2 (92,886) (108,886)"}},
        {A::Articulation_Tenuto, false, {"Line w2 (92,834) (108,834)"}},
        {A::Articulation_Fermata, true, {"Fermata Fermata (100,882) x(2,2)"}},
        {A::Articulation_Fermata, false, {}},
        {A::Articulation_Pedal_Down, true, {"PedalDown PedalDown (100,655) x(2,2)"}},
        {A::Articulation_Pedal_Up, false, {"PedalUp PedalUp (100,655) x(2,2)"}},
        {A::Articulation_SForzando, true, {}},
        // A zigzag from 877 down past 843, each segment 6 lower, first to the left.
        {A::Articulation_Arpeggio, true,
         {"Line w4 (88,877) (84,871)", "Line w4 (84,871) (88,865)", "Line w4 (88,865) (84,859)",
          "Line w4 (84,859) (88,853)", "Line w4 (88,853) (84,847)", "Line w4 (84,847) (88,841)"}},
    };
    for (const Case& c : cases) {
        Overture::Articulation a;
        a.articulation = c.type, a.artUp = c.up, a.artX = 100, a.artY1 = 850, a.artY2 = 870;
        ScoreDrawing d;
        // 715 is the middle line of the staff the marks belong to. Pedal marks hang 60 px under
        // it, at 655, whatever `artUp` and the note's y values say.
        DrawArticulation(d, {{a}}, 715, kStripStaff);
        Strings items = Describe(d.glyphs());
        for (const auto& l : Describe(d.lines())) items.push_back(l);
        EXPECT_EQ(items, c.items) << int(c.type) << (c.up ? " above" : " below");
    }
    ScoreDrawing flat;
    // With both ends at the same y there is no height to cover, so no segment may be drawn, not
    // even one.
    DrawArpeggiate(flat, 100, 850, 850, 4, kStripStaff);
    EXPECT_TRUE(flat.lines().empty());
}

TEST(StaffStrip, FingerNumbersOfTheNoteOnsUnderFinger) {
    Overture::MidEvent single, chord, off;
    // 144 and 128 are the MIDI status values for note on and note off. Of the three events only
    // the two note ons give a number, although the note off carries a finger as well.
    single.eventType = 144, single.finger = 2, single.x = 100, single.y = 845;
    // A number in a chord stands beside its note, at the note's own y, and `chordOffset` moves it:
    // with 14 it lands at 102. A single note has its number 15 px lower instead, 845 - 15 = 830.
    chord.eventType = 144, chord.finger = 5, chord.x = 100, chord.y = 857, chord.inChord = true, chord.chordOffset = 14;
    off.eventType = 128, off.finger = 1;
    ScoreDrawing d;
    DrawFinger(d, {single, chord, off});
    EXPECT_EQ(Describe(d.glyphs()),
              (Strings{"Finger2 2 (100,830) x(0.8,0.8) Finger", "Finger5 5 (102,857) x(0.8,0.8) Finger"}));
}

// Ledger lines, dashes, zigzag segments and dots are drawn in loops whose length comes from the
// score. A huge value has to end in a DrawError instead of a loop that runs for minutes or fills
// the memory.
TEST(StaffStrip, WalksBetweenFarCoordinatesAreRefused) {
    struct Case {
        std::string what;
        void (*spoil)(Overture::MeasBdatData&);
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a note 100 ledger lines above its staff", [](Overture::MeasBdatData& d) { d.noteData = {{At(200)}}; },
         "ledger lines"},
        {"an octave line to the far end of a float",
         [](Overture::MeasBdatData& d) {
             Overture::Octave o;
             // The value is finite, so it has to be caught by size. Floats near 9e8 are 64 apart,
             // and a float x moved on by 6 would stay where it is and never reach the end.
             o.startX = 100, o.endX = 9e8f;
             d.octaveData = {o};
         },
         "octave line"},
        {"an octave line to infinity",
         [](Overture::MeasBdatData& d) {
             Overture::Octave o;
             // Infinity is refused with a message of its own, which shows that it is told apart
             // from a line that is merely too long.
             o.startX = 100, o.endX = INFINITY;
             d.octaveData = {o};
         },
         "not finite"},
        {"an arpeggio a million pixels high",
         [](Overture::MeasBdatData& d) {
             Overture::Articulation a;
             a.articulation = E::ArticulationType::Articulation_Arpeggio, a.artX = 100, a.artY1 = 1e6f;
             d.articulationData = {{a}};
         },
         "arpeggio"},
        {"three dots and one more", [](Overture::MeasBdatData& d) {
             Note n = At(0);
             // Three dots are the most a note may have, so 4 is the first count to be refused.
             n.noteDot = 4;
             d.noteData = {{n}};
         }, "augmentation dots"},
    };
    for (const Case& c : cases) {
        Staff s;
        // The damage goes into the first track of a strip that is otherwise sound, so the error
        // can come from nothing else.
        c.spoil(s.measures[0].measBdatData[0]);
        ExpectDrawError([&] { RecordStaffStrip(s.score); }, c.message, c.what);
    }
    // An octave line across 2,000 measures is still drawn.
    Staff wide;
    Overture::Octave o;
    // The counterpart to the refusals: the limit must leave room for long scores. A dash every 6
    // px over 440000 px makes about 73,300 lines, hence the bound of 73,000 below.
    o.startX = 0, o.endX = 440000, o.vaule = 12;
    wide.measures[0].measBdatData[0].octaveData = {o};
    EXPECT_GT(RecordStaffStrip(wide.score).lines().size(), 73000u);
}
