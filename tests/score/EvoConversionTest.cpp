// Generated ".evo" scores and their play-along lists, worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/InterfaceSound.h"
#include "engine/World.h"
#include "host/scripted/ScriptedHost.h"
#include "keyboard/KeyBoard.h"
#include "practice/Jianpu.h"
#include "score/live/GuitarOveParse.h"
#include "tests/score/EvoBuilder.h"

using namespace Overture;
using evo::ContainerSpec;
using evo::MeasureSpec;
using evo::NoteSpec;

namespace {

// "60@0-46" a note-on, "/60@46" a note-off, "g" before a key entry, "[chord]" after a chord text.
std::string Describe(const std::vector<Midi>& midis) {
    // Entries print in list order, so a comparison also fixes the order of entries on the same
    // tick. A note-off's endTime is left out and so goes unchecked. A negative end prints a second
    // minus: start -1 with end -2 gives "-1--2".
    std::string out;
    for (const Midi& m : midis) {
        if (!out.empty()) out += ' ';
        if (!m.noteON) out += '/';
        if (m.guitar) out += 'g';
        out += std::to_string(m.midi) + '@' + std::to_string(m.starTime);
        if (m.noteON) out += '-' + std::to_string(m.endTime);
        if (!m.chord.empty()) out += '[' + m.chord + ']';
    }
    return out;
}

// Each call reads into a new parser, so no state passes from one conversion to the next. An
// OveError passes straight through, so the tests that expect one call OveFile themselves.
GuitarOveParse Convert(const evo::Score& score) {
    GuitarOveParse p;
    p.OveFile(score.Build());
    return p;
}

// Tests override noteType, dots or tie on the result where they need another length. Left alone,
// the note fills one beat: 480 ticks in the file, 48 in the list at the default meter and tempo.
ContainerSpec Quarter(int key, int tick = 0, int x = 0) {
    ContainerSpec c;
    c.tick = tick;
    c.x = x;
    c.notes = {NoteSpec{key}};
    return c;
}

// The argument order matters: notes of track0 come out as "g" entries numbered by string, notes of
// track1 as melody entries numbered by key.
evo::Score OneMeasure(std::vector<evo::Bytes> track0, std::vector<evo::Bytes> track1) {
    evo::Score s;
    MeasureSpec m;
    m.track0 = std::move(track0);
    m.track1 = std::move(track1);
    s.measures = {m};
    return s;
}

}  // namespace

TEST(EvoConversion, MelodyInKeyAndBeatUnits) {
    evo::Score s = OneMeasure({}, {evo::Container(Quarter(60, 0, 0)), evo::Container(Quarter(62, 480, 256))});
    GuitarOveParse c = Convert(s);
    EXPECT_EQ(c.sudu, 120);
    // onePai is paidian * paizi, here 12 * 4 = 48 list ticks to the beat.
    EXPECT_EQ(c.onePai, 48);
    EXPECT_EQ(c.paidian, 12);
    EXPECT_EQ(c.paizi, 4);
    // A melody note ends 2 ticks before its length is up, 48 - 2 = 46. Two closing entries follow
    // the last end: /0 one tick later, 94 + 1 = 95, and /-1 paidian ticks later, 94 + 12 = 106.
    EXPECT_EQ(Describe(c.midis), "60@0-46 /60@46 62@48-94 /62@94 /0@95 /-1@106");

    s.keyByte = 9;  // two sharps: D, a shift of 2
    c = Convert(s);
    EXPECT_EQ(c.diao, 2);
    // Melody keys are written relative to the score's key, so diao is subtracted: 60 - 2 = 58 and
    // 62 - 2 = 60. The times do not change.
    EXPECT_EQ(Describe(c.midis), "58@0-46 /58@46 60@48-94 /60@94 /0@95 /-1@106");
}

// One dot makes the beat 48 * 1.5 = 72 ticks, so the first note ends at 70 and the dotted rest
// runs from 120 to 190. The tied pair has a single note-off, at 118: nothing releases key 62 at
// 94, where its first half ends. The note with dots = 2 is expected to last a plain beat, 192 to
// 238.
TEST(EvoConversion, DotsTiesAndRests) {
    ContainerSpec dotted = Quarter(60);
    dotted.dots = 1;
    ContainerSpec tieStart = Quarter(62, 720, 100);
    tieStart.noteType = 4;
    tieStart.notes[0].tie = 1;
    ContainerSpec tieEnd = Quarter(62, 960, 200);
    tieEnd.noteType = 4;
    tieEnd.notes[0].tie = 2;
    ContainerSpec rest;
    rest.rest = true;
    rest.tick = 1200;
    rest.x = 300;
    rest.dots = 1;  // a dotted rest keeps its dot
    ContainerSpec doubleDot = Quarter(64, 1920, 400);
    doubleDot.dots = 2;
    const GuitarOveParse c = Convert(OneMeasure(
        {}, {evo::Container(dotted), evo::Container(tieStart), evo::Container(tieEnd), evo::Container(rest),
             evo::Container(doubleDot)}));
    EXPECT_EQ(Describe(c.midis),
              "60@0-70 /60@70 62@72-94 62@96-118 /62@118 0@120-190 /0@190 64@192-238 /64@238 /0@239 /-1@250");
    // Entries 2 and 3 are the two halves of the tie. The assertion ends the test before a shorter
    // list could be indexed past its end.
    ASSERT_GE(c.midis.size(), 4u);
    EXPECT_TRUE(c.midis[2].lianyinxianLeft);
    EXPECT_TRUE(c.midis[3].lianyinxianRight);
    EXPECT_EQ(c.midis[2].xiaojiehao, 0);
}

TEST(EvoConversion, EveryNoteTypeLastsAndEndsAfterItStarts) {
    // A double whole, then a 32nd to a 256th: halved lengths of the 48-tick beat, at least 3 ticks.
    std::vector<evo::Bytes> notes;
    const int types[] = {0, 6, 7, 8, 9};
    const int keys[] = {60, 62, 64, 65, 67};
    for (int i = 0; i < 5; ++i) {
        // Melody starts add up the lengths before them and do not follow these ticks: the second
        // note stands at file tick 480 but starts at 384, after a double whole of 48 * 8. The next
        // lengths are 6, then 3, and the last two are held at 3, which leaves an end one tick
        // after the start.
        ContainerSpec c = Quarter(keys[i], 480 * i, 100 * i);
        c.noteType = types[i];
        notes.push_back(evo::Container(c));
    }
    const GuitarOveParse c = Convert(OneMeasure({}, notes));
    EXPECT_EQ(Describe(c.midis),
              "60@0-382 /60@382 62@384-388 /62@388 64@390-391 /64@391 65@393-394 /65@394 67@396-397 /67@397 /0@398 "
              "/-1@409");
    for (const Midi& m : c.midis) {
        if (m.noteON) {
            EXPECT_GT(m.endTime, m.starTime) << m.midi;
        }
    }
}

TEST(EvoConversion, StrumChordsOneTickPerStringAndChordNameOnTheFirst) {
    auto chord = [](int head) {
        ContainerSpec c;
        // The second value is the staff place, from which the string follows: 4 gives string 1, -2
        // string 4 and -6 string 6. The file order is therefore 1, 6, 4, which differs from both
        // strum orders.
        c.notes = {NoteSpec{64, 4, head}, NoteSpec{40, -6, head}, NoteSpec{50, -2, head}};
        return c;
    };
    struct Case {
        int head;
        const char* expected;
    } cases[] = {
        {8, "g6@0-46[chord5] g4@1-47 g1@2-47 /g6@46 /g4@47 /g1@47 /0@48 /-1@59"},
        {10, "g1@0-46[chord5] g4@1-47 g6@2-47 /g1@46 /g4@47 /g6@47 /0@48 /-1@59"},
        // Standard heads: every string at the chord's start, file order, the name shown once.
        {0, "g1@0-46[chord5] g6@0-47 g4@0-47 /g1@46 /g6@47 /g4@47 /0@48 /-1@59"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.head);
        // Head 8 strums from string 6 to string 1 and head 10 the other way, each string a tick
        // after the one before. No string ends later than 47, the last tick of the beat.
        const GuitarOveParse c = Convert(OneMeasure({evo::Text("Am"), evo::Container(chord(k.head))}, {}));
        EXPECT_EQ(Describe(c.midis), k.expected);
        EXPECT_EQ(c.xiaojiehao, 0);
    }
}

TEST(EvoConversion, ControlTextTakesEffectOneTickBeforeItsStep) {
    // The second note starts at t = 48, so the control entry starts at 47 and ends at 46. Its
    // note-off therefore stands before its own note-on in the list.
    const GuitarOveParse c = Convert(OneMeasure(
        {evo::Container(Quarter(55)), evo::Text("变奏：二"), evo::Container(Quarter(57, 480, 256))}, {}));
    // The control entry: key 0 at t - 1, ending at t - 2.
    EXPECT_EQ(Describe(c.midis), "g3@0-46 /g3@46 /g0@46 g0@47-46[变奏：二] g3@48-94 /g3@94 /0@95 /-1@106");
}

TEST(EvoConversion, ChordNamesThroughKeyTableLabelsAndPassThrough) {
    evo::Score s = OneMeasure({evo::Text("Am"), evo::Container(Quarter(55, 0, 0)), evo::Text("Am7"),
                               evo::Container(Quarter(57, 480, 200)), evo::Text("变奏一"),
                               evo::Container(Quarter(59, 960, 400)), evo::Text("G"),
                               evo::Container(Quarter(60, 1440, 600))},
                              {});
    // Am7 is entry 10 of the table in the titles and becomes chord9, one less than its number. Am
    // and G are not in that table and still get their names. The text 变奏一, without the ：, stays on
    // its note as a label instead of making a control entry.
    s.titles = {"键盘音色：25.Acoustic", "节奏：3", "设置和弦：1.C|10.Am7", "踏板：开"};
    const GuitarOveParse c = Convert(s);
    EXPECT_EQ(c.jianpangyinse, 25);
    EXPECT_EQ(c.jiezouleixing, 3);
    EXPECT_EQ(c.shezhihexian, "1.C|10.Am7");
    EXPECT_EQ(c.taban, 1);
    EXPECT_EQ(Describe(c.midis),
              "g3@0-46[chord5] /g3@46 g3@48-94[chord9] /g3@94 g3@96-142[变奏一] /g3@142 g3@144-190[chord4] /g3@190 "
              "/0@191 /-1@202");
    EXPECT_EQ(c.SetChordName("Am"), "chord5");
    EXPECT_EQ(c.SetChordName(""), "");
}

TEST(EvoConversion, SettingsErrorsFailTheConversion) {
    for (const char* title : {"键盘音色：abc", "设置和弦："}) {
        SCOPED_TRACE(title);
        evo::Score s = OneMeasure({}, {evo::Container(Quarter(60))});
        s.titles = {title};
        // A new parser for each title, so that state left by one failed read cannot cause the next
        // throw.
        GuitarOveParse p;
        EXPECT_THROW(p.OveFile(s.Build()), OveError);
    }
    // This table entry lacks the dot between number and name. The score also carries a chord text,
    // so the test holds whether the entry is split when the title is read or when a name is looked
    // up.
    evo::Score s = OneMeasure({evo::Text("Xm"), evo::Container(Quarter(55))}, {});
    s.titles = {"设置和弦：1C"};
    GuitarOveParse p;
    EXPECT_THROW(p.OveFile(s.Build()), OveError);
}

TEST(EvoConversion, RepeatsAndEndingsMarkTheModelAndPlayStraightThrough) {
    evo::Score s;
    MeasureSpec a;
    a.leftBarline = 2;       // repeat start
    a.repeatCodes = {0};     // segno
    a.track1 = {evo::Container(Quarter(60))};
    MeasureSpec b;
    b.numericEnding = true;  // first ending
    b.rightBarline = 3;      // repeat end
    b.track1 = {evo::Container(Quarter(62))};
    MeasureSpec c;
    c.numericEnding = true;  // second ending
    c.repeatCodes = {7};     // fine
    c.track1 = {evo::Container(Quarter(64))};
    s.measures = {a, b, c};
    const GuitarOveParse p = Convert(s);
    // Each note sounds once, in file order, and the repeat is not unrolled. Starts follow the note
    // lengths, 0, 48 and 96, although every measure is four beats wide.
    EXPECT_EQ(Describe(p.midis), "60@0-46 /60@46 62@48-94 /62@94 64@96-142 /64@142 /0@143 /-1@154");
    EXPECT_EQ(p.measData[1].RepeatJump, 1);
    EXPECT_EQ(p.measData[2].RepeatJump, 2);
    std::string markers;
    for (const MidEvent& e : p.midiEvList)
        if (e.eventType != 204) markers += std::to_string(e.eventType) + "@" + std::to_string(e.startTime) + " ";
    // Marker times are in file ticks, 1920 to a measure, and sit just before the barline they
    // belong to: 1919 before 1920, 3837 and 3839 before 3840, 5759 before 5760. The string also
    // fixes the list order, which is not time order.
    EXPECT_EQ(markers, "240@-2 243@3837 252@-1 244@1919 138@5759 245@3839 ");
    EXPECT_EQ(p.measData[0].numerator, 4);
    // Measure 1 has the same time as measure 0 yet holds 1000 here, so numerator cannot be taken
    // as a beat count for every measure.
    EXPECT_EQ(p.measData[1].numerator, 1000);
}

TEST(EvoConversion, ArpeggioOrdersTheChordByKey) {
    ContainerSpec chord;
    chord.notes = {NoteSpec{67, 4}, NoteSpec{60, 0}, NoteSpec{64, 2}};
    chord.arpeggioSpread = 5;
    const GuitarOveParse c = Convert(OneMeasure({}, {evo::Container(chord)}));
    ASSERT_EQ(c.LeftNoteOnList.size(), 3u);
    // Sorting moves the keys but not the strings: key 60 comes first and takes string 1, which
    // belongs to place 4 of the first note in the file.
    EXPECT_EQ(c.LeftNoteOnList[0].vaule1, 60);
    EXPECT_EQ(c.LeftNoteOnList[0].noteInLine, 1);  // strings stay with their places
    // Melody chord notes follow one another.
    EXPECT_EQ(Describe(c.midis), "60@0-46 /60@46 64@48-94 /64@94 67@96-142 /67@142 /0@143 /-1@154");
}

TEST(EvoConversion, RepeatedNotesAndShortWindowsStayInTheList) {
    // Two strings of the same key and start: one event; the strum window does not reach before the list.
    ContainerSpec c;
    c.notes = {NoteSpec{60, 0, 8}, NoteSpec{60, 4, 8}};
    const GuitarOveParse p = Convert(OneMeasure({evo::Text("C"), evo::Container(c)}, {}));
    ASSERT_EQ(p.RightNoteOnList.size(), 1u);
    EXPECT_EQ(Describe(p.midis), "g3@0-46[chord0] /g3@46 /0@47 /-1@58");
}

TEST(EvoConversion, ContainersOfFurtherTracksAreSkipped) {
    evo::Score s = OneMeasure({}, {evo::Container(Quarter(60))});
    s.tracks = 3;
    s.extraTracks = {{evo::Text("变奏：一"), evo::Container(Quarter(72))}};
    // The control text stands at tick 0, so its entry starts at -1 and ends at -2; list times may
    // be negative.
    const GuitarOveParse p = Convert(s);
    // The control text still reaches the key list; the note of track 2 makes nothing.
    EXPECT_EQ(Describe(p.midis), "/g0@-2 g0@-1--2[变奏：一] 60@0-46 /60@46 /0@47 /-1@58");
}

TEST(EvoConversion, MeasureDataOfATrackWithoutHeadIsALoadError) {
    evo::Score s = OneMeasure({}, {evo::Container(Quarter(60))});
    // Two tracks of measure data now follow a single track head.
    s.trakChunks = 1;
    GuitarOveParse p;
    EXPECT_THROW(p.OveFile(s.Build()), OveError);
}

TEST(EvoConversion, KeyboardTempoReplacesTheScoreTempo) {
    engine::World world;
    KeyBoard keyboard;
    keyboard.setsudubyme = true;
    keyboard.paidian = 25;
    keyboard.paizi = 3;
    // The converter reads this shared pointer, so it must be set before Convert. It is cleared
    // right after, since keyboard is a local and later tests would otherwise reach a destroyed
    // object.
    KeyBoard::keyBoard = &keyboard;
    evo::Score s = OneMeasure({}, {evo::Container(Quarter(60))});
    s.measures[0].numerator = 3;
    const GuitarOveParse c = Convert(s);
    KeyBoard::keyBoard = nullptr;
    EXPECT_EQ(c.sudu, 0);
    EXPECT_EQ(c.paidian, 25);
    // 25 * 3 = 75 replaces the usual 48, so the note ends at 73 and the closing entry falls at 73
    // + 25 = 98. The score's own tempo is not taken over and sudu stays 0.
    EXPECT_EQ(c.onePai, 75);
    EXPECT_EQ(Describe(c.midis), "60@0-73 /60@73 /0@74 /-1@98");
}

TEST(EvoConversion, ValuesThatWouldDivideByZeroAreLoadErrors) {
    struct Case {
        const char* name;
        void (*change)(MeasureSpec&);
    } cases[] = {
        {"tempo below one beat per minute", [](MeasureSpec& m) { m.tempo = 0; }},
        {"meter of no beats", [](MeasureSpec& m) { m.numerator = 0; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        evo::Score s = OneMeasure({}, {evo::Container(Quarter(60))});
        k.change(s.measures[0]);
        GuitarOveParse p;
        EXPECT_THROW(p.OveFile(s.Build()), OveError);
    }
}

// Bar lengths that add up to 0 leave each measure its signature width: the score still plays.
TEST(EvoConversion, ALineOfNoWidthGivesItsMeasuresTheirSignatureWidth) {
    evo::Score s = OneMeasure({}, {evo::Container(Quarter(60)), evo::Container(Quarter(62, 480, 256))});
    s.measures.push_back(s.measures[0]);
    // Both lengths must be 0, as one positive length would give the line a width to share out.
    for (MeasureSpec& m : s.measures) m.barLength = 0;
    GuitarOveParse p;
    p.OveFile(s.Build());
    // The first measure's key and time (18 + 18), the second's unchanged time (3).
    EXPECT_EQ(p.measData.at(0).measLength, 36.0f);
    EXPECT_EQ(p.measData.at(1).measStartX, 36.0f);
    EXPECT_EQ(p.measData.at(1).measLength, 3.0f);
    EXPECT_EQ(Describe(p.midis), "60@0-46 /60@46 62@48-94 /62@94 60@96-142 /60@142 62@144-190 /62@190 /0@191 /-1@202");
}

TEST(EvoConversion, TicksOutOfRangeAreRefused) {
    GuitarOveParse p;
    Meas m(2);
    m.tickBegin = INT_MAX - 10;
    p.measData.push_back(m);
    // The arguments are a tick within the measure and the measure's index. 10 lands exactly on
    // INT_MAX and is accepted; 11 would overflow a signed int, which is undefined in C++, so it
    // must be refused before the addition.
    EXPECT_EQ(p.CurrentTickCount(10, 0), INT_MAX);
    EXPECT_THROW(p.CurrentTickCount(11, 0), OveError);
    EXPECT_THROW(p.CurrentTickCount(0, 1), OveError);  // measure past those read
}

TEST(EvoConversion, LoadEvoCopiesTheScoreAndSelectsTheKeyVoice) {
    engine::World world;
    host::ScriptedHost host(world);
    // Loading sends the program selection to this host, so it has to be registered first. The
    // pointer is shared between tests and is reset at the end, before host is destroyed.
    InterfaceSound::SetActivity(&host);
    Jianpu jianpu;
    jianpu.LoadEvo(OneMeasure({evo::Container(Quarter(55))}, {evo::Container(Quarter(60))}).Build());
    EXPECT_EQ(Describe(jianpu.midis), "60@0-46 g3@0-46 /60@46 /g3@46 /0@47 /-1@58");
    EXPECT_EQ(jianpu.xiaojiehao, 1);
    EXPECT_EQ(jianpu.sudu, 120);
    EXPECT_EQ(jianpu.paidian, 12);
    // Comparing the whole log also shows that the selection is sent exactly once.
    EXPECT_EQ(host.log("SetProgramSelect"), std::vector<std::string>{"SetProgramSelect 2 0 34"});

    // A file that cannot be read keeps the list and sends nothing.
    host.ClearLog();
    const auto before = jianpu.midis.size();
    EXPECT_THROW(jianpu.LoadEvo({'O', 'V', 'S', 'C', 0, 0}), OveError);
    EXPECT_EQ(jianpu.midis.size(), before);
    EXPECT_TRUE(host.log("SetProgramSelect").empty());
    InterfaceSound::SetActivity(nullptr);
}
