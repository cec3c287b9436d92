// Containers of generated scores through the numbered-notation reader: the notes of the model and
// the note events. With a 1920 x 1080 screen the staff centre is 845 and track 1 lies 130 lower;
// in a lone 4/4 measure of C an offset o lies at x 800 (o + 64) / 1088 + 66.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ScenePublicVar.h"
#include "score/OveData.h"
#include "score/live/GuitarOveParse.h"
#include "score/strip/OveParse3.h"
#include "tests/score/StripKit.h"

using namespace Overture;
using namespace stripkit;
using evo::ContainerSpec;
using evo::NoteSpec;
using AT = OveEnum::AccidentalType;

namespace {

constexpr float kCentre = 845;

// The 64 is added before scaling, so offset 0 does not sit at the left edge: it gives 800 * 64 /
// 1088 + 66, about 113.06, while offset 1024 gives 866.
float X(int offset) { return 800.0f * static_cast<float>(offset + 64) / 1088.0f + 66.0f; }

// at() throws for a measure or track that was not read, which fails the test instead of reading
// out of bounds. The reference points into read, so that object has to outlive it.
const MeasBdatData& Track(const Read<OveParse3>& read, int measure = 0, int track = 0) {
    return read.reader.measData.at(static_cast<std::size_t>(measure)).measBdatData.at(static_cast<std::size_t>(track));
}

// The heights are cut to whole numbers and each is followed by a blank, so two lines at 830 and
// 825 read "830 825 " with the blank at the end.
std::string Ys(const std::vector<Beam>& lines) {
    std::string out;
    for (const Beam& b : lines) out += std::to_string(static_cast<int>(b.y1)) + " ";
    return out;
}

}  // namespace

// The file gives the pitches as 64, 60, 67. The stored chord is expected sorted by pitch, while
// note-ons and note-offs both keep 64, 60, 67.
TEST(StripNotes, ANumberedChordStandsByPitchWhileItsEventsKeepFileOrder) {
    Read<OveParse3> read(OneMeasure({evo::Container(Notes({{64, 2}, {60, 0}, {67, 4}}))}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const auto& chord = Track(read).noteData.at(0);
    ASSERT_EQ(chord.size(), 3u);
    const int pitches[] = {60, 64, 67};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(chord[k].noteMid, pitches[k]);
        // Each higher note stands 40 further up: 845, 885 and 925.
        EXPECT_EQ(chord[k].noteY, kCentre + 40.0f * static_cast<float>(k));
    }
    // An entry is type@time:first value. The notes last 480 ticks and their offs come 20 ticks
    // early, at 460, a gap that runs through the times expected in the other tests.
    EXPECT_EQ(Events(read.reader.midiEvList, kNotes),
              "144@0:64 144@0:60 144@0:67 128@460:64 128@460:60 128@460:67");
    // Unlike the stored notes, the note-ons of a chord share one height, the staff centre, and are
    // marked as belonging to a chord.
    for (const MidEvent& e : read.reader.midiEvList)
        if (e.eventType == 144) {
            EXPECT_FLOAT_EQ(e.x, X(0));
            EXPECT_EQ(e.y, kCentre);
            EXPECT_TRUE(e.inChord);
        }
}

// Each row is one way to arrive at a note's end. The plain rule is start + length - 20; the rows
// cover what replaces it for short, tied, staccato, spread and overlong notes.
TEST(StripNotes, NoteOffs) {
    // The tie values as the chain row uses them: 1 starts a tie, 3 continues it on both sides, 2
    // ends it. Three quarters from 0, 480 and 960 give one note-on at 0 and one off at 960 + 480 -
    // 20 = 1420.
    auto tied = [](int tick, int tie) {
        ContainerSpec c = Quarter(60, tick, tick / 4);
        c.notes[0].tie = tie;
        return evo::Container(c);
    };
    ContainerSpec staccato = Quarter(60, 960, 500);
    staccato.articulations = {24};
    ContainerSpec tiedStaccato = staccato;
    // Staccato wins over the open tie: the off is expected at 990, not 240 ticks past the note's
    // end as for a plain tie that is never continued.
    tiedStaccato.notes[0].tie = 1;
    ContainerSpec tiny = Quarter(60);
    // Taking 20 from a length of 10 would put the off before the on, so one tick is the least a
    // note lasts.
    tiny.notes[0].length = 10;
    // With a length of 30 both offs would fall at 10, but the spread moves the 64 to 15. Its off
    // therefore becomes 16, one tick after its own start.
    ContainerSpec spreadDown = Notes({{60, 0, 0, 0, 30}, {64, 2, 0, 0, 30}});
    spreadDown.arpeggioSpread = -60;
    // The first chord stands at 960 so that its higher notes have room to start earlier, at 940
    // and 950, while the offs stay at 1420. The second stands at 0, where an earlier start would
    // be negative, so both notes start at 0.
    ContainerSpec spreadUp = Notes({{67, 4}, {60, 0}, {64, 2}}, 960, 500), spreadAtStart = Notes({{60, 0}, {64, 2}});
    spreadUp.arpeggioSpread = spreadAtStart.arpeggioSpread = 60;
    ContainerSpec twoHands = Notes({{64, 2}, {60, 0}, {67, 4}});  // the 60 to the left hand
    // The head moves the 60 to the other hand's list. The spread still has to count three notes,
    // giving starts of 0, 10 and 20; counted per hand, the steps would differ.
    twoHands.notes[1].head = 8;
    twoHands.arpeggioSpread = -60;
    // The limit of 3840 is inclusive: the breve keeps its length and ends at 3820. A quarter of
    // 4000 falls back to 480 and ends at 460, and where the note type offers no nominal length the
    // 4000 stands, ending at 3980.
    ContainerSpec overlong = Quarter(60), breve = Quarter(62, 0, 100), odd = Quarter(64, 0, 200);
    overlong.notes[0].length = 4000;  // a quarter: its nominal 480
    breve.notes[0].length = 3840;
    odd.noteType = 12;  // no nominal length
    odd.notes[0].length = 4000;
    struct Case {
        const char* name;
        std::vector<evo::Bytes> track0;
        const char* events;
    } cases[] = {
        {"staccato: 30 ticks", {evo::Container(staccato)}, "144@960:60 128@990:60"},
        {"shorter than 21 ticks: one tick", {evo::Container(tiny)}, "144@0:60 128@1:60"},
        {"arpeggio spread downwards past the notes' end", {evo::Container(spreadDown)},
         "144@0:60 128@10:60 144@15:64 128@16:64"},
        {"arpeggio spread upwards: the higher notes earlier", {evo::Container(spreadUp)},
         "144@940:67 144@950:64 144@960:60 128@1420:67 128@1420:60 128@1420:64"},
        {"arpeggio spread upwards at the first beat", {evo::Container(spreadAtStart)},
         "144@0:60 144@0:64 128@460:60 128@460:64"},
        {"an arpeggio over both hands' lists", {evo::Container(twoHands)},
         "144@0:60 144@10:64 144@20:67 128@460:64 128@460:60 128@460:67"},
        {"lengths past 3840 of a note type", {evo::Container(overlong), evo::Container(breve), evo::Container(odd)},
         "144@0:60 144@0:62 144@0:64 128@460:60 128@3820:62 128@3980:64"},
        {"a tied chain ends with its last note", {tied(0, 1), tied(480, 3), tied(960, 2)}, "144@0:60 128@1420:60"},
        {"a tie that is never continued: 240 past its end", {tied(0, 1)}, "144@0:60 128@700:60"},
        {"a staccato tie start: 30 ticks", {evo::Container(tiedStaccato)}, "144@960:60 128@990:60"},
    };
    for (const Case& k : cases) {
        // Names the row in a failure message. The ASSERT below leaves the whole test, so rows
        // after an unreadable score do not run.
        SCOPED_TRACE(k.name);
        Read<OveParse3> read(OneMeasure(k.track0));
        ASSERT_TRUE(read.ok) << read.reader.lastError;
        EXPECT_EQ(Events(read.reader.midiEvList, kNotes), k.events);
    }
}

// An eighth gets one underline and a thirty-second three, the first 15 below the staff centre (845
// - 15 = 830) and the next ones 5 lower each.
TEST(StripNotes, UnderlinesMarkShortNotesOutsideBeams) {
    ContainerSpec eighth = Notes({{60}}, 0, 0, 4), thirtySecond = Notes({{62}}, 240, 200, 6);
    ContainerSpec beamed = Notes({{64}}, 480, 400, 4);
    // The flag is set but the score holds no beam element, so this note gets neither an underline
    // nor a place in a beam.
    beamed.beamed = true;
    ContainerSpec rest, hidden;
    rest.rest = hidden.rest = true;
    rest.noteType = hidden.noteType = 4;
    rest.tick = 720;
    hidden.tick = 960;
    hidden.hiddenRest = true;
    Read<OveParse3> read(OneMeasure({evo::Container(eighth), evo::Container(thirtySecond), evo::Container(beamed),
                                     evo::Container(rest), evo::Container(hidden)}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const MeasBdatData& data = Track(read);
    // Five containers give four entries, because the beamed one adds none. The indexes below
    // therefore skip it: entry 2 belongs to the rest, not to the third container.
    ASSERT_EQ(data.beamData.size(), 4u);
    EXPECT_EQ(Ys(data.beamData[0]), "830 ");
    EXPECT_EQ(Ys(data.beamData[1]), "830 825 820 ");
    EXPECT_EQ(Ys(data.beamData[2]), "830 ");  // the rest
    EXPECT_EQ(Ys(data.beamData[3]), "830 ");  // the rest that is not stored
    // An underline starts and ends at the x of its note, offset 200 here, so it carries a position
    // and no width.
    EXPECT_FLOAT_EQ(data.beamData[1][0].x1, X(200));
    EXPECT_EQ(data.beamData[1][0].x2, data.beamData[1][0].x1);
    // Also four, but for another reason: the hidden rest is left out here although it has an
    // underline above.
    EXPECT_EQ(data.noteData.size(), 4u);
    EXPECT_FALSE(data.noteData[2][0].noteInBeam);  // beamed without a beam
}

// Beams and underlines share one list, in file order: the beam of voice 0, the underline, then the
// beams of voices 1, 2 and 3. The indexes below rely on that order.
TEST(StripNotes, BeamsAndTheStemsUnderThem) {
    ContainerSpec start = Notes({{60}}, 0, 0, 4), underlined = Notes({{62}}, 240, 256, 4), zeroWidth = Notes({{64}}, 480, 600, 4);
    start.beamed = zeroWidth.beamed = true;
    // A beam, then an underlined eighth of the same voice: the beamed container after them finds
    // the beam, not the underline.
    Read<OveParse3> read(OneMeasure({evo::Beam({{0, 0, 0, 512}}), evo::Container(underlined), evo::Container(start),
                                     evo::Beam({{0, 0, 600, 600}}, 1), evo::Beam({{0, 0, 0, 100}, {0, 0, 300, 400}}, 2),
                                     evo::Beam({{0, 0, 0, 100}, {0, 0, 100, 200}}, 3)}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const MeasBdatData& data = Track(read);
    ASSERT_EQ(data.beamData.size(), 5u);
    EXPECT_TRUE(data.beamData[0][0].beamLeftUp);
    EXPECT_FALSE(data.beamData[1][0].beamLeftUp);
    // Index 1 is the container called start: notes keep file order, so it comes second although
    // its tick is the earlier one.
    EXPECT_TRUE(data.noteData[1][0].noteInBeam);
    EXPECT_EQ(data.noteData[1][0].noteStemY, 830);
    // Lines of one beam step down unless a line starts well right of the one before.
    EXPECT_EQ(Ys(data.beamData[3]), "830 830 ");
    // The second line starts 100 to the right of the first and steps down by 5. In the entry
    // before, it starts 300 to the right and keeps the height of 830.
    EXPECT_EQ(Ys(data.beamData[4]), "830 825 ");

    // A beam of no width gives its height, not 0 / 0.
    zeroWidth.voice = 1;
    Read<OveParse3> flat(OneMeasure({evo::Beam({{0, 0, 600, 600}}, 1), evo::Container(zeroWidth)}));
    ASSERT_TRUE(flat.ok) << flat.reader.lastError;
    const float stem = Track(flat).noteData[0][0].noteStemY;
    // Interpolating along a beam from 600 to 600 divides by its width, and the resulting NaN would
    // reach the drawing. This check names that failure apart from a merely wrong height.
    EXPECT_TRUE(std::isfinite(stem));
    EXPECT_EQ(stem, 830);
}

// Voices that start together are merged into one chord entry, so the sizes show who joined whom:
// {2} is one shared chord, {1, 1} two separate entries.
TEST(StripNotes, VoicesAtOneStartShareAChordButNeverARest) {
    ContainerSpec low = Quarter(60), high = Notes({{64, 2}}, 0, 0, 4), rest;
    high.voice = 1;
    rest.rest = true;
    ContainerSpec tieStart = Quarter(60), tieEnd = Quarter(60, 480, 256), other = Notes({{67, 4}}, 480, 256);
    // The continuation at 480 adds no note-on of its own, yet it must still be found as a chord
    // there, so that the 67 of the other voice joins it and the sizes are 1 and 2.
    tieStart.notes[0].tie = 1;
    tieEnd.notes[0].tie = 2;
    other.voice = 1;
    struct Case {
        const char* name;
        std::vector<evo::Bytes> track0;
        std::vector<std::size_t> chordSizes;
    } cases[] = {
        {"two voices at one tick", {evo::Container(low), evo::Container(high)}, {2}},
        {"a rest stays alone", {evo::Container(rest), evo::Container(high)}, {1, 1}},
        {"a tied continuation by its container's tick", {evo::Container(tieStart), evo::Container(tieEnd), evo::Container(other)},
         {1, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Read<OveParse3> read(OneMeasure(k.track0));
        ASSERT_TRUE(read.ok) << read.reader.lastError;
        const auto& noteData = Track(read).noteData;
        std::vector<std::size_t> sizes;
        for (const auto& chord : noteData) sizes.push_back(chord.size());
        EXPECT_EQ(sizes, k.chordSizes);
    }
    // The joining voice stands above the chord, and both take the shorter note type.
    Read<OveParse3> read(OneMeasure({evo::Container(low), evo::Container(high)}));
    const auto& chord = Track(read).noteData.at(0);
    EXPECT_EQ(chord[1].noteY, kCentre + 40);
    EXPECT_EQ(chord[0].noteType, OveEnum::NoteType::Note_Eight);
    EXPECT_EQ(chord[1].noteType, OveEnum::NoteType::Note_Eight);
}

TEST(StripNotes, PickupPedalsAndControllers) {
    // Quarter and pedal mark stand at tick 1440, which is where a one-beat pickup counts within a
    // full 1920-tick measure.
    evo::Score s = OneMeasure({evo::Container(Quarter(60, 1440, 500)), evo::Decorator(1440, 500, 208, 127)});
    s.measures[0].pickup = true;
    s.measures[0].barTicks = 480;
    // The measure lasts 480 of 1920 ticks, so 1440 is taken off its ticks: 1440 - 1440 = 0. Tick
    // 240 of the next measure then sounds at 480 + 240 = 720.
    s.measures[0].condTicks = 1920;
    s.measures.push_back(evo::MeasureSpec{});
    // The last element holds nine zero bytes. It is expected to give no event or mark, and the
    // score must still be read to its end.
    s.measures[1].track0 = {evo::Decorator(240, 100, 209, 0), evo::Decorator(240, 100, 163, 5),
                            evo::Controller(240, 200, 7), evo::Element(172, evo::Bytes(9, 0))};
    Read<OveParse3> read(s);
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    // The pickup's note at 1920 - 480 falls on its first tick; the next measure starts at 480.
    EXPECT_EQ(Events(read.reader.midiEvList, {144, 176}), "176@0:64 144@0:60 176@720:64 176@720:7");
    // Events prints only the first value, the controller number, so the second is gathered here:
    // 127 from the first mark, 0 from the second and 127 from the controller given as 200.
    std::string values;
    for (const MidEvent& e : read.reader.midiEvList)
        if (e.eventType == 176) values += std::to_string(e.vaule2) + " ";
    EXPECT_EQ(values, "127 0 127 ");  // a controller value past 127 is clamped
    const auto& marks = Track(read, 1).articulationData;
    // Two marks from four elements: the controller sounds but leaves no mark, and the decorator
    // without a known articulation is kept as None.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0][0].articulation, OveEnum::ArticulationType::Articulation_Pedal_Up);
    EXPECT_EQ(marks[1][0].articulation, OveEnum::ArticulationType::Articulation_None);
}

// The first shift begins at offset 200. The note at offset 100 is before it, and those at 300 and
// 400 are under it, so position and not tick decides what is shifted.
TEST(StripNotes, OctaveShiftsTranspositionAndThePitchRange) {
    NoteSpec loud{60};
    loud.velocity = 200;
    loud.offVelocity = 255;
    evo::Score s = OneMeasure({evo::OctaveShift(0x8, 200, 0), evo::Container(Notes({loud}, 0, 100)),
                               evo::Container(Quarter(60, 480, 300)), evo::Container(Quarter(120, 960, 400))},
                              {evo::OctaveShift(0xB, 0, 0), evo::Container(Quarter(10, 0, 100))});
    // Only the first track is transposed, by 12. Pitches outside 0 to 127 are moved by whole
    // octaves until they fit: 144 goes to 132 and then 120, and -14 to -2 and then 10.
    s.transposes = {12, 0};
    Read<OveParse3> read(s);
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    // Before the shift 60 + 12; under it 60 + 24; 120 + 24 folds down to 120; 10 - 24 folds up to 10.
    EXPECT_EQ(Events(read.reader.midiEvList, {144}), "144@0:72 144@0:10 144@480:84 144@960:120");
    // Velocities past 127 are clamped, on and off.
    for (const MidEvent& e : read.reader.midiEvList)
        if (e.vaule1 == 72) {
            // Both events of the 72 come through here, the on from a velocity of 200 and the off
            // from 255.
            EXPECT_EQ(e.vaule2, 127);
        }
}

TEST(StripNotes, NotesPastTheLastScreenStayOnIt) {
    // Three lines of one measure, two lines a screen: screens of lines 0-1 and of line 2.
    evo::Score s;
    s.measures.resize(3);
    s.lineBars = {1, 1, 1};
    s.measures[0].track0 = {evo::Container(Quarter(60))};
    // Offsets 4000 and 4100 lie far beyond the width of a measure. Their notes must stay on screen
    // 1, the last one, and not move on to a screen 2 that does not exist.
    s.measures[2].track0 = {evo::Container(Quarter(62, 0, 0)), evo::Container(Quarter(64, 480, 4000)),
                            evo::Container(Quarter(65, 960, 4100))};
    Read<OveParse3> read(s);
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    ASSERT_EQ(read.reader.oneScreenLine.size(), 2u);
    std::string screens;
    for (const MidEvent& e : read.reader.midiEvList)
        if (e.eventType == 144) screens += std::to_string(e.screenNO) + " ";
    EXPECT_EQ(screens, "0 1 1 1 ");
}

TEST(StripNotes, GraceNotesBeforeTheFirstBeatStartWithIt) {
    ContainerSpec grace = Quarter(59);
    grace.grace = true;
    grace.noteType = 5;
    // The grace note would start at tick -217. Before the first beat there is no time for it, so
    // its start is raised to 0.
    grace.notes[0].startOffset = -217;
    grace.notes[0].length = 217;
    const evo::Score s = OneMeasure({evo::Container(grace), evo::Container(Quarter(60))},
                                    {evo::Container(grace), evo::Container(Quarter(48))});
    Read<OveParse3> read(s);
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    // The first eight characters are the first event: the grace note comes ahead of the quarter
    // that starts on the same tick.
    EXPECT_EQ(Events(read.reader.midiEvList, {144, 128}).substr(0, 8), "144@0:59");
    // Events of type 251 may stand at -1, ahead of the music; the others must not start below 0.
    for (const MidEvent& e : read.reader.midiEvList) EXPECT_GE(e.startTime, e.eventType == 251 ? -1 : 0);
    // The same bytes go through the second parser, which must agree on the start at 0 and end the
    // note at 217 - 20 = 197.
    GuitarOveParse live;
    live.Chushihua();
    live.loadStream(s.Build());
    ASSERT_FALSE(live.LeftNoteOnList.empty());
    EXPECT_EQ(live.LeftNoteOnList[0].startTime, 0);
    EXPECT_EQ(live.LeftNoteOnList[0].endTime, 197);
}

// The second 60 repeats the first at the same tick and sounds once. Head 8 sends a note of track 0
// to hand 1, and head 9 a note of track 1 to hand 0.
TEST(StripNotes, DuplicatesAndHeadsThatChooseTheHand) {
    NoteSpec leftHead{52};
    leftHead.head = 8;
    NoteSpec rightHead{72};
    rightHead.head = 9;
    Read<OveParse3> read(OneMeasure({evo::Container(Quarter(60)), evo::Container(Quarter(60)),
                                     evo::Container(Notes({leftHead}, 480, 256))},
                                    {evo::Container(Notes({rightHead}, 960, 512))}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    std::string hands;
    for (const MidEvent& e : read.reader.midiEvList)
        if (e.eventType == 144) hands += std::to_string(e.vaule1) + ":" + std::to_string(e.track) + " ";
    EXPECT_EQ(hands, "60:0 52:1 72:0 ");
    EXPECT_EQ(Events(read.reader.midiEvList, {128}), "128@460:60 128@940:52 128@1420:72");
    // The events show two note-ons for hand 0, yet 3 is expected: the containers of track 0 hold
    // both 60s and the 52.
    EXPECT_EQ(ScenePublicVar::midiCountR, 3);  // every note of track 0 that reached the events
    EXPECT_EQ(ScenePublicVar::midiCountL, 1);
}

TEST(StripNotes, MovableDoRewritesNaturalsAndKeepsDoubleAccidentals) {
    // A static setting, so it has to be in place before the read and outlives this test; the last
    // line sets WuXianPu for the tests that follow.
    OveData::jwp = OveEnum::JwpNote::ShouDiaoJianPu;
    auto natural = [](int line) { return NoteSpec{60, line, 0, 0, 480, 0, 0x23}; };
    NoteSpec sharp = natural(2), doubleSharp{61, 4, 0, 0, 480, 0, 0x24};
    sharp.accidental = 0x21;
    struct Case {
        // The key decides what a written natural turns into: a sharp for 2, a flat for 10, and it
        // stays a natural for 0.
        int keyByte;
        AT natural;
    } cases[] = {{2, AT::Accidental_Sharp}, {10, AT::Accidental_Flat}, {0, AT::Accidental_Natural}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keyByte);
        evo::Score s = OneMeasure({evo::Container(Notes({natural(0)})), evo::Container(Notes({sharp}, 480, 256)),
                                   evo::Container(Notes({natural(2)}, 960, 512)),
                                   evo::Container(Notes({doubleSharp}, 1440, 768))});
        s.keyByte = k.keyByte;
        Read<OveParse3> read(s);
        ASSERT_TRUE(read.ok) << read.reader.lastError;
        const auto& notes = Track(read).noteData;
        EXPECT_EQ(notes[0][0].noteAccidental, k.natural);
        EXPECT_EQ(notes[2][0].noteAccidental, AT::Accidental_Natural);  // cancels the sharp before it
        // The double sharp stays written; the pitch read already sounds it.
        EXPECT_EQ(notes[3][0].noteAccidental, AT::Accidental_DoubleSharp);
        EXPECT_EQ(notes[3][0].noteMid, 61);
        // Cuts out the last event, the double sharp's. Without a blank rfind gives npos, and npos
        // + 1 is 0, which keeps the whole string.
        EXPECT_EQ(Events(read.reader.midiEvList, {144}).substr(Events(read.reader.midiEvList, {144}).rfind(' ') + 1),
                  "144@1440:61");
    }
    OveData::jwp = OveEnum::JwpNote::WuXianPu;
}

TEST(StripNotes, AChangeOfStaffTakesTheOtherStaffsCentreAndClef) {
    NoteSpec below{50, 0};
    // Only the 50 is marked for the other staff, but the 53 in the same chord is expected at 845 -
    // 130 = 715 as well.
    below.staffNibble = 1;
    Read<OveParse3> read(OneMeasure({evo::Container(Notes({below, {53, 2}}))}));
    ASSERT_TRUE(read.ok) << read.reader.lastError;
    const auto& chord = Track(read).noteData.at(0);
    for (const Note& n : chord) EXPECT_EQ(n.noteStaffCenter, kCentre - 130);
    EXPECT_EQ(chord[0].noteClef, OveEnum::ClefType::Clef_Bass);
}
