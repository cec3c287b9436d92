/*
 * Feeds short numbered-notation texts to a Jianpu reader and compares its event list, settings and
 * chord names with values worked out by hand. Score wraps notes, attachments and settings into a
 * full text, LoadJianpu turns that into midis, and Describe or NoteOns flattens the events so that
 * a mismatch prints readably. Order matters in these comparisons, because note-offs, grace notes
 * and the two closing markers must stand at exact places in the list. Later tests turn to failure:
 * damaged texts must leave an empty list and a loadError, while cut recordings may keep the events
 * read before the cut.
 */
#include <algorithm>
#include <tuple>

#include "JianpuTestSupport.h"

namespace jianpu_test {
namespace {

using Note = std::tuple<int, int, int>;  // key, start, end

// Note-offs and both closing markers have noteON false, so they drop out here, while rests stay in
// as key 0. List order is kept, so comparing the result also checks the order of the notes within
// a chord.
std::vector<Note> NoteOns(const Jianpu& reader) {
    std::vector<Note> out;
    for (const Midi& m : reader.midis) {
        if (m.noteON) out.emplace_back(m.midi, m.starTime, m.endTime);
    }
    return out;
}

// 70 beats per minute in 4/4: a beat of 84 ticks and a sub-beat of 21.
TEST_F(JianpuTest, OneNoteGivesItsNoteOffAndTheEndMarkers) {
    Jianpu reader;
    ASSERT_TRUE(reader.LoadJianpu(Score("5"))) << reader.loadError;
    EXPECT_EQ(reader.onePai, 84);
    EXPECT_EQ(reader.paidian, 21);
    // The length is 84, so the note-off falls at 84 - 2 = 82. The key 0 marker follows one tick
    // later at 83, and the key -1 marker stands one sub-beat after the note-off, 82 + 21 = 103.
    EXPECT_EQ(Describe(reader.midis),
              (std::vector<std::string>{"on 79 0-84 bar 0", "off 79 82-82 bar 0", "off 0 83-0 bar 0",
                                        "off -1 103-0 bar 1"}));
}

struct NotesCase {
    const char* notes;
    std::vector<Note> ons;
};

// WithParamInterface is mixed in rather than deriving from TestWithParam, because JianpuTest
// already brings in the googletest Test base and a second one would be ambiguous.
class JianpuNotes : public JianpuTest, public ::testing::WithParamInterface<NotesCase> {};

TEST_P(JianpuNotes, LengthsPitchesAndGraceNotes) {
    Jianpu reader;
    ASSERT_TRUE(reader.LoadJianpu(Score(GetParam().notes))) << reader.loadError;
    EXPECT_EQ(NoteOns(reader), GetParam().ons);
    // Every note-on has its note-off: two ticks early for a note, at its end for a grace note.
    for (const Midi& on : reader.midis) {
        // The list also holds note-offs and the closing markers, which have no partner to look
        // for.
        if (!on.noteON) continue;
        // A grace note is recognised by its length of 5 ticks alone. That is unambiguous here
        // because the shortest main note in the cases lasts 42; a case with a main note of 5 ticks
        // would be checked against the wrong note-off.
        const bool grace = on.endTime - on.starTime == 5;
        const int offAt = grace ? on.endTime : on.endTime - 2;
        // Key and tick must both match, so two notes of one key can't share a note-off. The end
        // marker also has key 0, but in the case with rests it stands at 335, away from the rests'
        // note-offs at 82, 166 and 250.
        EXPECT_NE(std::find_if(reader.midis.begin(), reader.midis.end(),
                               [&](const Midi& m) { return !m.noteON && m.midi == on.midi && m.starTime == offAt; }),
                  reader.midis.end())
            << Describe(on);
    }
}

// Length marks apply from left to right: "5-_" is (84 + 84) / 2 = 84, but "5_-" is 42 + 84 = 126,
// and the dot in "5_." makes 42 into 63. A second "g" adds nothing, so "1gg" is 84 like "1g". In
// "[1#4d]-" the marks inside belong to one key, 77 + 1 - 12 = 66, while the dash lengthens both.
// Grace notes take no time of their own: in "5 {35}5" they count back from tick 84 in steps of 5
// and overlap the note before, which still ends at 84.
INSTANTIATE_TEST_SUITE_P(
    Cases, JianpuNotes,
    ::testing::Values(NotesCase{"5-", {{79, 0, 168}}}, NotesCase{"5_", {{79, 0, 42}}},
                      NotesCase{"5_.", {{79, 0, 63}}}, NotesCase{"5-_", {{79, 0, 84}}},
                      NotesCase{"5_-", {{79, 0, 126}}}, NotesCase{"1g", {{84, 0, 84}}},
                      NotesCase{"1d", {{60, 0, 84}}}, NotesCase{"#4", {{78, 0, 84}}},
                      NotesCase{"b7", {{82, 0, 84}}}, NotesCase{"1gg", {{84, 0, 84}}},
                      NotesCase{"5 6", {{79, 0, 84}, {81, 84, 168}}},
                      NotesCase{"[135]", {{72, 0, 84}, {76, 0, 84}, {79, 0, 84}}},
                      NotesCase{"[1#4d]-", {{72, 0, 168}, {66, 0, 168}}},
                      NotesCase{"5 {3}5", {{79, 0, 84}, {76, 79, 84}, {79, 84, 168}}},
                      NotesCase{"5 {35}5", {{79, 0, 84}, {76, 74, 79}, {79, 79, 84}, {79, 84, 168}}},
                      NotesCase{"5 {#4}5", {{79, 0, 84}, {78, 79, 84}, {79, 84, 168}}},
                      NotesCase{"5 {1g}5", {{79, 0, 84}, {84, 79, 84}, {79, 84, 168}}},
                      // A brace group holding ":" and the text after "$" are dropped.
                      NotesCase{"5{1:2}6", {{79, 0, 84}, {81, 84, 168}}},
                      NotesCase{"5$(2,3)6", {{79, 0, 84}, {81, 84, 168}}},
                      // Rests keep key 0 whatever their marks, so none becomes the closing marker.
                      NotesCase{"0 b0 0d 5", {{0, 0, 84}, {0, 84, 168}, {0, 168, 252}, {79, 252, 336}}}));

TEST_F(JianpuTest, TiesAndSlurs) {
    Jianpu tie;
    ASSERT_TRUE(tie.LoadJianpu(Score("(5-|5)")));
    // The last two entries are the closing markers, cut off so that only the notes are compared.
    // The first 79 has no note-off at 166: the tie holds it, and the single note-off comes at 252
    // - 2 = 250.
    EXPECT_EQ(Describe(std::vector<Midi>(tie.midis.begin(), tie.midis.end() - 2)),
              (std::vector<std::string>{"on 79 0-168 bar 0 tie-start", "on 79 168-252 bar 1 tie-end",
                                        "off 79 250-250 bar 1"}));

    Jianpu slur;
    ASSERT_TRUE(slur.LoadJianpu(Score("(5-|6)")));
    // With a different pitch after the bar line there is nothing to hold, so 79 gets its note-off
    // at 168 - 2 = 166. It keeps its tie-start flag, but 81 is not marked tie-end.
    EXPECT_EQ(Describe(std::vector<Midi>(slur.midis.begin(), slur.midis.end() - 2)),
              (std::vector<std::string>{"on 79 0-168 bar 0 tie-start", "off 79 166-166 bar 0", "on 81 168-252 bar 1",
                                        "off 81 250-250 bar 1"}));

    // A slur that ends on a note starting a tie: the slurred note stops, the tied one rings on.
    Jianpu both;
    // The middle 6 closes the bracket opened at the 5 and opens one of its own. It runs 168-336
    // with no note-off, and the tied 6 ends at 420, which puts the only note-off for 81 at 418.
    ASSERT_TRUE(both.LoadJianpu(Score("(5-|(6)-|6)")));
    EXPECT_EQ(Describe(std::vector<Midi>(both.midis.begin(), both.midis.end() - 2)),
              (std::vector<std::string>{"on 79 0-168 bar 0 tie-start", "off 79 166-166 bar 0",
                                        "on 81 168-336 bar 1 tie-start", "on 81 336-420 bar 2 tie-end",
                                        "off 81 418-418 bar 2"}));
}

TEST_F(JianpuTest, SamePitchGraceNoteIsSilencedBeforeItsMainNoteSounds) {
    Jianpu reader;
    ASSERT_TRUE(reader.LoadJianpu(Score("{5}5")));
    // A grace note before the very first note starts at a negative tick, -5, and the main note is
    // not shifted to make room. Both events at tick 0 have key 79, so their order counts: a
    // note-off placed after the new note-on would cut the main note short.
    EXPECT_EQ(Describe(std::vector<Midi>(reader.midis.begin(), reader.midis.end() - 2)),
              (std::vector<std::string>{"on 79 -5-0 bar 0", "off 79 0-0 bar 0", "on 79 0-84 bar 0",
                                        "off 79 82-82 bar 0"}));
}

TEST_F(JianpuTest, AttachmentsByElementAndByBar) {
    // Elements: 0 "5", 1 "|", 2 "6", 3 "$", 4 "[13]", 5 "|", 6 "1", 7 "2".
    const std::string attachments =
        "Text@@3(0,0)AttachText1,Am,{0}\n"
        "Text@@5 (0,0)AttachText1,F,{0}\n"
        "Text@@1(0,0)AttachText1,{0}\n"
        "Text@3,2(0,0)AttachText1,G7,{0}\n"
        "Text@1,1(0,0)AttachText1,C,{0}\n"
        "Other line\n";
    Jianpu reader;
    // "@@n" counts elements of the whole text from 1, bar lines and "$" included, so "@@3" is
    // element 2, the 6. "@3,2" counts bar and then element in the bar, which gives the 2 in the
    // third bar.
    ASSERT_TRUE(reader.LoadJianpu(Score("5|6$(x)[13]|12", attachments))) << reader.loadError;
    std::vector<std::string> chords;
    for (const Midi& m : reader.midis) {
        if (m.noteON) chords.push_back(std::to_string(m.midi) + ":" + m.chord);
    }
    // A chord name goes to the first key of a struck group only: 72 carries F as chord3 and 76
    // stays blank. The 5 gets chord0 from the "@1,1" line, as the "@@1" line names no chord.
    EXPECT_EQ(chords, (std::vector<std::string>{"79:chord0", "81:chord5", "72:chord3", "76:", "72:", "74:chord8"}));
    EXPECT_EQ(reader.heXians.size(), 2u);
    // The two bar-form lines come back in score order, not text order: temp is 0 for "1,1" and 201
    // for "3,2", which fits (bar - 1) * 100 + (element - 1).
    EXPECT_EQ(reader.heXians2.size(), 2u);
    EXPECT_EQ(reader.heXians2[0].temp, 0);
    EXPECT_EQ(reader.heXians2[1].temp, 201);
}

TEST_F(JianpuTest, AnAttachmentWithoutItsElementHoldsTheOnesAfterIt) {
    const std::string attachments =
        "Text@@2(0,0)AttachText1,F,{0}\n"  // element 1 is a bar line: no token
        "Text@@3(0,0)AttachText1,G,{0}\n";
    Jianpu reader;
    ASSERT_TRUE(reader.LoadJianpu(Score("5|6", attachments)));
    // G names element 2, the 6, which does exist, yet it stays blank too: the entries are used up
    // in order, and F at the head never finds its note.
    for (const Midi& m : reader.midis) EXPECT_EQ(m.chord, "") << Describe(m);
}

struct SettingsCase {
    const char* settings;
    int diao, paizi, sudu, onePai, paidian;
};

class JianpuSettings : public JianpuTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(JianpuSettings, KeyMeterAndTempo) {
    const SettingsCase& c = GetParam();
    Jianpu reader;
    // The third argument supplies the settings lines, and the empty second one means no
    // attachments.
    ASSERT_TRUE(reader.LoadJianpu(Score("5", "", c.settings))) << reader.loadError;
    EXPECT_EQ(std::make_tuple(reader.diao, reader.paizi, reader.sudu, reader.onePai, reader.paidian),
              std::make_tuple(c.diao, c.paizi, c.sudu, c.onePai, c.paidian));
}

// diao is the key's distance from C in semitones, with values above 6 wrapped down by 12: #F stays
// 6, G is 7 - 12 = -5. The beats fit 6000 / sudu rounded down to whole sub-beats. At 70 that is
// 85, so 4/4 gives 85 / 4 = 21 and 4 * 21 = 84, while 3/4 gives 28 and 3 * 28 = 84. The 6/8 row
// divides by three, not six: 100 / 3 = 33 and 3 * 33 = 99. The 2/4 row expects the same paizi and
// beat as 4/4.
INSTANTIATE_TEST_SUITE_P(
    Cases, JianpuSettings,
    ::testing::Values(SettingsCase{"KeyAndMeters{1=B,4/4}\nExpression{J=70.}", -1, 4, 70, 84, 21},
                      SettingsCase{"KeyAndMeters{1=#F,2/4}\nExpression{J=70.}", 6, 4, 70, 84, 21},
                      SettingsCase{"KeyAndMeters{1=bE,3/4}\nExpression{J=70.}", 3, 3, 70, 84, 28},
                      SettingsCase{"KeyAndMeters{1=G,6/8}\nExpression{J=60.}", -5, 6, 60, 99, 33},
                      // Unknown names keep the value; a tempo before the meter is re-derived by it.
                      SettingsCase{"KeyAndMeters{1=H,4/4}", 0, 4, 70, 84, 21},
                      SettingsCase{"Expression{J=120.}\nKeyAndMeters{1=A,3/4}", -3, 3, 120, 48, 16},
                      // Without settings lines: the keyboard's beat.
                      SettingsCase{"Title=x", 0, 4, 70, 84, 21}));

TEST_F(JianpuTest, WordsLineGivesVoiceRhythmLabelsAndSustain) {
    Jianpu reader;
    // The "\\n" puts a backslash and an "n" into the text, not a line break, so the items stay on
    // one settings line. The colons after the item names are full-width characters and must stay
    // so.
    ASSERT_TRUE(reader.LoadJianpu(Score(
        "5", "", "WordsByAndMusicBy=词曲\\n键盘音色：41.小提琴\\n节奏：4.\\n设置和弦：1.C|2.Am\\n踏板：开")))
        << reader.loadError;
    EXPECT_EQ(reader.jianpangyinse, 41);
    EXPECT_EQ(reader.jiezouleixing, 4);
    EXPECT_EQ(reader.shezhihexian, "1.C|2.Am");
    EXPECT_EQ(reader.taban, 1);

    // With only the sustain item present, the other three fields keep their defaults: -1, 2 and
    // "0".
    Jianpu plain;
    ASSERT_TRUE(plain.LoadJianpu(Score("5", "", "WordsByAndMusicBy=踏板：关")));
    EXPECT_EQ(std::make_tuple(plain.jianpangyinse, plain.jiezouleixing, plain.shezhihexian, plain.taban),
              std::make_tuple(-1, 2, std::string("0"), 0));
}

TEST_F(JianpuTest, TheUsersTempoReplacesTheScores) {
    KeyBoard keyboard;
    keyboard.setsudubyme = true;
    keyboard.paidian = 25;
    keyboard.paizi = 3;
    KeyBoard::keyBoard = &keyboard;
    Jianpu reader;
    ASSERT_TRUE(reader.LoadJianpu(Score("5", "", "KeyAndMeters{1=C,4/4}\nExpression{J=120.}")));
    // The score's 120 would have given a beat of 48. Instead the keyboard's 25 * 3 = 75 ticks are
    // divided by four, 75 / 4 = 18, and the beat becomes 4 * 18 = 72, losing the remainder.
    EXPECT_EQ(reader.sudu, 70);  // left as it was
    EXPECT_EQ(reader.onePai, 72);  // 25 x 3 ticks, re-divided in 4/4
    EXPECT_EQ(reader.paidian, 18);
}

// The chord keys of every key: I, IIm, IIIm, IV, V, VIm, III, III7, V7, II, II7, I7.
TEST_F(JianpuTest, ChordNamesByKey) {
    // A name's position in its row is the number in the expected result, so the order within a row
    // must not change. The same name differs by key: "C" is chord0 in key 0, chord3 in key -5 and
    // chord4 in key 5. Spelling follows the row, with #F in key 2 but bG in key 1.
    const std::vector<std::pair<int, std::vector<std::string>>> table = {
        {0, {"C", "Dm", "Em", "F", "G", "Am", "E", "E7", "G7", "D", "D7", "C7"}},
        {1, {"bD", "bEm", "Fm", "bG", "bA", "bBm", "F", "F7", "bA7", "bE", "bE7", "bD7"}},
        {2, {"D", "Em", "#Fm", "G", "A", "Bm", "#F", "#F7", "A7", "E", "E7", "D7"}},
        {3, {"bE", "Fm", "Gm", "bA", "bB", "Cm", "G", "G7", "bB7", "F", "F7", "bE7"}},
        {4, {"E", "#Fm", "#Gm", "A", "B", "#Cm", "#G", "#G7", "B7", "#F", "#F7", "E7"}},
        {5, {"F", "Gm", "Am", "bB", "C", "Dm", "A", "A7", "C7", "G", "G7", "F7"}},
        {6, {"#F", "#Gm", "#Am", "B", "#C", "#Dm", "#A", "#A7", "#C7", "#G", "#G7", "#F7"}},
        {-5, {"G", "Am", "Bm", "C", "D", "Em", "B", "B7", "D7", "A", "A7", "G7"}},
        {-4, {"bA", "bBm", "Cm", "bD", "bE", "Fm", "C", "C7", "bE7", "bB", "bB7", "bA7"}},
        {-3, {"A", "Bm", "#Cm", "D", "E", "#Fm", "#C", "#C7", "E7", "B", "B7", "A7"}},
        {-2, {"bB", "Cm", "Dm", "bE", "F", "Gm", "D", "D7", "F7", "C", "C7", "bB7"}},
        {-1, {"B", "#Cm", "#Dm", "E", "#F", "#Gm", "#D", "#D7", "#F7", "#C", "#C7", "B7"}},
    };
    // One reader serves the whole table, since only diao changes between rows and no labels are
    // set that could take precedence over it.
    Jianpu reader;
    for (const auto& [key, names] : table) {
        reader.diao = key;
        for (std::size_t n = 0; n < names.size(); ++n) {
            EXPECT_EQ(reader.SetChordName(names[n]), "chord" + std::to_string(n)) << key << " " << names[n];
        }
    }
    reader.diao = -5;
    EXPECT_EQ(reader.SetChordName("D7"), "chord8");
    // A name outside the key's row comes back unchanged. The match is exact, so neither the longer
    // "Am7" nor the lower-case "am" is taken for "Am".
    EXPECT_EQ(reader.SetChordName("Am7"), "Am7");
    EXPECT_EQ(reader.SetChordName("am"), "am");
    EXPECT_EQ(reader.SetChordName(""), "");
    // 9 lies outside the keys -5 to 6, so there is no row to search and the name is returned as it
    // came.
    reader.diao = 9;
    EXPECT_EQ(reader.SetChordName("C"), "C");
}

TEST_F(JianpuTest, ChordNamesThroughTheLabels) {
    Jianpu reader;
    reader.diao = -5;
    // Each label is a number, a dot and a name, and number n gives chord n - 1. Labels win over
    // the key's table: in key -5 "C" would be chord3 but becomes chord0 here. Text after a second
    // dot is ignored, so "12.F#9.x" still matches "F#9" and gives chord11.
    reader.shezhihexian = "1.C|2.Am|12.F#9.x";
    EXPECT_EQ(reader.SetChordName("Am"), "chord1");
    EXPECT_EQ(reader.SetChordName("C"), "chord0");
    EXPECT_EQ(reader.SetChordName("F#9"), "chord11");
    EXPECT_EQ(reader.SetChordName("D7"), "chord8");  // not labelled: the key's table
    EXPECT_EQ(reader.SetChordName("变奏二"), "变奏二");
    reader.shezhihexian = "1C";
    // Called directly, a label without a dot throws; during LoadJianpu a malformed label shows up
    // as a false return instead, as in the LabelWithoutNumber case.
    EXPECT_THROW(reader.SetChordName("C"), JianpuError);
}

// Loading a second text starts from empty lists.
TEST_F(JianpuTest, SecondTextReplacesTheFirst) {
    Jianpu reader;
    ASSERT_TRUE(reader.LoadJianpu(Score("1 2 3", "Text@@1(0,0)AttachText1,C,{0}")));
    ASSERT_TRUE(reader.LoadJianpu(Score("5")));
    EXPECT_EQ(Describe(reader.midis),
              (std::vector<std::string>{"on 79 0-84 bar 0", "off 79 82-82 bar 0", "off 0 83-0 bar 0",
                                        "off -1 103-0 bar 1"}));
    // The first text had more notes and an attachment, so anything left over from it would show in
    // these two lists.
    EXPECT_EQ(reader.jpmid.size(), 1u);
    EXPECT_TRUE(reader.heXians.empty());
}

TEST_F(JianpuTest, CrlfAndLfLineEndsReadAlike) {
    std::string lf = ReadFixture("ode_to_joy.txt");
    std::string crlf;
    for (char c : lf) {
        // The carriage return goes in front of each line feed, so the fixture must be read with
        // bare line feeds; otherwise the second text would hold doubled carriage returns.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    Jianpu a;
    Jianpu b;
    ASSERT_TRUE(a.LoadJianpu(lf));
    ASSERT_TRUE(b.LoadJianpu(crlf)) << b.loadError;
    EXPECT_EQ(Describe(a.midis), Describe(b.midis));
    EXPECT_EQ(std::make_tuple(a.diao, a.paizi, a.sudu, a.jianpangyinse, a.taban),
              std::make_tuple(b.diao, b.paizi, b.sudu, b.jianpangyinse, b.taban));
}

struct BadText {
    const char* name;
    std::string text;
    // True expects exactly one dialog besides loadError; false expects loadError alone. Not every
    // number out of range counts: a label number of 99 fails without a dialog.
    bool toldTheUser;  // a setting out of range
};

class JianpuBadText : public JianpuTest, public ::testing::WithParamInterface<BadText> {};

TEST_P(JianpuBadText, FailsCleanlyAndHoldsNoScore) {
    Jianpu reader;
    // A good score is loaded first, so the empty lists below prove that a failed load also clears
    // what was there before.
    ASSERT_TRUE(reader.LoadJianpu(Score("1 2 3")));
    EXPECT_FALSE(reader.LoadJianpu(GetParam().text));
    EXPECT_FALSE(reader.loadError.empty());
    EXPECT_TRUE(reader.midis.empty());
    EXPECT_TRUE(reader.jpmid.empty());
    if (GetParam().toldTheUser) {
        EXPECT_EQ(Dialogs(), std::vector<std::string>{"dialogMessage 加载出错！文件有问题！"});
    } else {
        EXPECT_TRUE(Dialogs().empty());
    }
    // The reader is usable again.
    EXPECT_TRUE(reader.LoadJianpu(Score("5")));
    // One note makes four entries: its note-on, its note-off and the two closing markers.
    EXPECT_EQ(reader.midis.size(), 4u);
}

// googletest accepts only letters, digits and underscores in these names and needs them unique, so
// each row's name must keep to that.
std::string BadTextName(const ::testing::TestParamInfo<BadText>& info) { return info.param.name; }

// The rows marked false can't be read: a section is missing, a group is not closed, a mark has no
// note before it, or a number or field is absent. The rows marked true parse, but hold a tempo or
// voice outside its range.
INSTANTIATE_TEST_SUITE_P(
    Cases, JianpuBadText,
    ::testing::Values(
        BadText{"Empty", "", false}, BadText{"NoTitle", "x\n.Voice\n5\n.Words\n.Attachments\n\n.Page\n", false},
        BadText{"NoVoice", "x\n.Title\nLinePos\n.Attachments\n\n.Page\n", false},
        BadText{"NoAttachments", "x\n.Title\nLinePos\n.Voice\n5\n.Words\n", false},
        BadText{"NoNotes", Score("|||"), false}, BadText{"OpenGraceGroup", Score("5{3"), false},
        BadText{"OpenColonGroup", Score("5{3:4"), false}, BadText{"OpenDollar", Score("5$(abc"), false},
        BadText{"MarkBeforeFirstNote", Score("-5"), false},
        BadText{"AttachmentNumber", Score("5", "Text@@x(0,0)AttachText1,C,{0}"), false},
        BadText{"AttachmentWithoutChord", Score("5", "Text@@1(0,0)"), false},
        BadText{"AttachmentBarOnly", Score("5", "Text@1(0,0)AttachText1,C,{0}"), false},
        BadText{"KeyLineWithoutKey", Score("5", "", "KeyAndMeters"), false},
        BadText{"TempoNotANumber", Score("5", "", "Expression{J=fast.}"), false},
        BadText{"TempoMissing", Score("5", "", "Expression{}"), false},
        BadText{"VoiceNotANumber", Score("5", "", "WordsByAndMusicBy=键盘音色：x.钢琴"), false},
        BadText{"RhythmNotANumber", Score("5", "", "WordsByAndMusicBy=节奏：慢"), false},
        BadText{"LabelsEmpty", Score("5", "", "WordsByAndMusicBy=设置和弦："), false},
        BadText{"LabelWithoutNumber", Score("5", "", "WordsByAndMusicBy=设置和弦：C|2.Am"), false},
        BadText{"LabelNumberTooBig", Score("5", "", "WordsByAndMusicBy=设置和弦：99.C"), false},
        BadText{"TempoZero", Score("5", "", "Expression{J=0.}"), true},
        BadText{"TempoNegative", Score("5", "", "Expression{J=-70.}"), true},
        BadText{"TempoTooFast", Score("5", "", "Expression{J=9000.}"), true},
        BadText{"VoiceZero", Score("5", "", "WordsByAndMusicBy=键盘音色：0.钢琴"), true},
        BadText{"VoiceTooHigh", Score("5", "", "WordsByAndMusicBy=键盘音色：129.钢琴"), true}),
    BadTextName);

TEST_F(JianpuTest, VoiceRangeEndsAreAccepted) {
    // These are the two ends of the range; the neighbours 0 and 129 are the rejected rows above.
    for (const char* voice : {"1", "128"}) {
        Jianpu reader;
        EXPECT_TRUE(reader.LoadJianpu(Score("5", "", std::string("WordsByAndMusicBy=键盘音色：") + voice + ".x")));
    }
}

}  // namespace
}  // namespace jianpu_test

namespace jianpu_test {
namespace {

// Either outcome is accepted, but a half-built one is not. It returns void because a fatal ASSERT
// needs that, and such a failure leaves only this helper, so the caller's loops go on to the next
// damaged text.
void ExpectWholeOrNothing(const Jianpu& reader, bool loaded, const std::string& what) {
    if (loaded) {
        // A note-on and the two closing markers make the least a loaded score can hold. Being
        // fatal, this check also keeps back() from running on an empty list.
        ASSERT_GE(reader.midis.size(), 3u) << what;
        EXPECT_EQ(reader.midis.back().midi, -1) << what;
        EXPECT_TRUE(reader.loadError.empty()) << what;
    } else {
        EXPECT_TRUE(reader.midis.empty()) << what;
        EXPECT_FALSE(reader.loadError.empty()) << what;
    }
}

// Cut short anywhere or with a mark put in anywhere, a score loads whole or not at all.
TEST_F(JianpuTest, DamagedScoresLoadWholeOrNotAtAll) {
    for (const char* file : {"ode_to_joy.txt", "amazing_grace.txt", "greensleeves.txt"}) {
        const std::string text = ReadFixture(file);
        // The bound is inclusive, so the last round reads the uncut text and the first an empty
        // one.
        for (std::size_t n = 0; n <= text.size(); ++n) {
            Jianpu reader;
            const bool loaded = reader.LoadJianpu(text.substr(0, n));
            ExpectWholeOrNothing(reader, loaded, std::string(file) + " cut at " + std::to_string(n));
        }
        for (std::size_t at = 0; at < text.size(); ++at) {
            // The mark overwrites one byte and the length stays the same. Line ends and section
            // headings are hit as well as notes, so the damage can also join lines or hide a
            // section. The whole text is read again for each mark at each position, so longer
            // fixtures slow this test sharply.
            for (char mark : {'{', '}', '$', ')', '(', '[', '|', 'b'}) {
                std::string damaged = text;
                damaged[at] = mark;
                Jianpu reader;
                const bool loaded = reader.LoadJianpu(damaged);
                ExpectWholeOrNothing(reader, loaded, std::string(file) + " " + mark + " at " + std::to_string(at));
            }
        }
    }
}

TEST_F(JianpuTest, CutRecordingsKeepTheEventsBeforeTheCut) {
    const std::string text = "0||70||4||0||1||1.C|2.Dm||60,1,100,150,100,0|0,0,120,0,1,Dm|60,0,152,0,0,0|-1,0,200,0,0,0";
    Jianpu whole;
    ASSERT_TRUE(whole.LoadRecord(text));
    const std::vector<std::string> all = Describe(whole.midis);
    ASSERT_EQ(all.size(), 4u);
    std::size_t events = 0;
    // Steps over the six leading fields to the first event, here at offset 26. The single "|"
    // inside the labels "1.C|2.Dm" is no match for "||" and so doesn't end that field early.
    for (int field = 0; field < 6; ++field) events = text.find("||", events) + 2;

    for (std::size_t n = 0; n <= text.size(); ++n) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        Jianpu reader;
        const bool loaded = reader.LoadRecord(text.substr(0, n));
        // Whether a given cut loads is left open; only the agreement of the return value with
        // loadError is required.
        EXPECT_EQ(loaded, reader.loadError.empty());
        // The entries whose closing "|" lies before the cut read as in the whole text; at most
        // the one entry the cut runs through follows them, then the note-off of a key still
        // sounding and the end entry that close the list.
        const std::size_t before =
            n <= events ? 0 : static_cast<std::size_t>(std::count(text.begin() + events, text.begin() + n, '|'));
        // The first entry is 18 characters long, so its closing "|" is at 26 + 18 = 44: a cut at
        // 44 gives before = 0, and a cut at 45 gives 1. For cuts up to the first event the count
        // is skipped, because its range would run backwards.
        const std::vector<std::string> read = Describe(reader.midis);
        ASSERT_GE(read.size(), before);
        EXPECT_LE(read.size(), before + 3);
        for (std::size_t i = 0; i < before; ++i) EXPECT_EQ(read[i], all[i]) << "entry " << i;
        // An empty list is allowed, as when the cut falls within the leading fields; one that
        // holds anything must still finish with the end entry.
        if (!read.empty()) {
            EXPECT_EQ(reader.midis.back().midi, -1);
        }
    }
}

}  // namespace
}  // namespace jianpu_test
