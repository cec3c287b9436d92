// Real tunes read from numbered-notation texts, checked against play-along lists worked out from
// the tunes themselves: sounding pitches and beats, bar by bar.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "JianpuTestSupport.h"

namespace jianpu_test {
namespace {

enum class Tie { None, Start, End };

// One note of the tune: sounding pitch ("F#5"; "A4+C5+E5" for notes struck together), length in
// beats (0 for a grace note before the next note), chord key hand-mapped from the chord symbol.
struct TuneNote {
    std::string pitch;
    double beats = 1;
    std::string chord;
    Tie tie = Tie::None;
};
using Bar = std::vector<TuneNote>;

int PitchNumber(const std::string& name) {
    static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    std::size_t i = 0;
    int key = kSemitones[name[i++] - 'A'];
    if (name[i] == '#') {
        ++key;
        ++i;
    } else if (name[i] == 'b') {
        --key;
        ++i;
    }
    return key + 12 * (std::stoi(name.substr(i)) + 1);
}

std::vector<std::string> Pitches(const std::string& chord) {
    std::vector<std::string> out;
    std::stringstream in(chord);
    for (std::string p; std::getline(in, p, '+');) out.push_back(p);
    return out;
}

// The list the reader must give: the reader's keys are written in C, the keyboard moves them to
// the score's key (diao), so a key is the sounding pitch less diao.
std::vector<Midi> ExpectedList(const std::vector<Bar>& bars, int diao, int onePai) {
    std::vector<Midi> out;
    auto add = [&](int key, int start, int end, int bar, const std::string& chord, Tie tie, int offAt) {
        Midi on;
        on.noteON = true;
        on.midi = key;
        on.starTime = start;
        on.endTime = end;
        on.xiaojiehao = bar;
        on.chord = chord;
        on.lianyinxianLeft = tie == Tie::Start;
        on.lianyinxianRight = tie == Tie::End;
        out.push_back(on);
        if (tie == Tie::Start) return;
        Midi off;
        off.midi = key;
        off.starTime = off.endTime = offAt;
        off.xiaojiehao = bar;
        out.push_back(off);
    };
    int tick = 0;
    std::vector<std::string> graces;
    for (std::size_t b = 0; b < bars.size(); ++b) {
        const int bar = static_cast<int>(b);
        for (const TuneNote& note : bars[b]) {
            if (note.beats == 0) {
                graces.push_back(note.pitch);
                continue;
            }
            for (std::size_t g = 0; g < graces.size(); ++g) {
                const int slot = static_cast<int>(graces.size() - g);  // the last grace is nearest
                add(PitchNumber(graces[g]) - diao, tick - 5 * slot, tick - 5 * (slot - 1), bar, "", Tie::None,
                    tick - 5 * (slot - 1));
            }
            graces.clear();
            const int length = static_cast<int>(std::lround(note.beats * onePai));
            bool first = true;
            for (const std::string& pitch : Pitches(note.pitch)) {
                add(PitchNumber(pitch) - diao, tick, tick + length, bar, first ? note.chord : "", note.tie,
                    tick + length - 2);
                first = false;
            }
            tick += length;
        }
    }
    return out;
}

std::vector<std::string> Canonical(std::vector<Midi> list) {
    std::sort(list.begin(), list.end(), [](const Midi& a, const Midi& b) {
        return std::tie(a.starTime, a.noteON, a.midi, a.endTime) < std::tie(b.starTime, b.noteON, b.midi, b.endTime);
    });
    return Describe(list);
}

struct Tune {
    const char* file;
    int diao, paizi, sudu, onePai, paidian, voice, rhythm, taban, bars;
    std::vector<Bar> notes;
};

// Ode to Joy in D, 4/4, 75 beats per minute: a beat is 80 ticks. Chords in D: D chord0, A chord4,
// A7 chord8.
Tune OdeToJoy() {
    const TuneNote a4{"A4"}, d5{"D5"}, e5{"E5"}, fs5{"F#5"}, g5{"G5"}, a5{"A5"};
    return {"ode_to_joy.txt", 2, 4, 75, 80, 20, 1, 3, 1, 16,
            {
                {{"F#5", 1, "chord0"}, fs5, g5, a5},
                {{"A5", 1, "chord4"}, g5, fs5, e5},
                {d5, d5, e5, fs5},
                {{"F#5", 1.5}, {"E5", 0.5}, {"E5", 2, "chord8"}},
                {fs5, fs5, g5, a5},
                {a5, g5, fs5, e5},
                {d5, d5, e5, fs5},
                {{"E5", 1.5}, {"D5", 0.5}, {"D5", 2}},
                {{"E5", 1, "chord4"}, e5, fs5, d5},
                {e5, {"F#5", 0.5}, {"G5", 0.5}, fs5, d5},
                {e5, {"F#5", 0.5}, {"G5", 0.5}, fs5, e5},
                {d5, e5, a4, {"F#5", 1, "", Tie::Start}},
                {{"F#5", 1, "chord0", Tie::End}, fs5, g5, a5},
                {a5, g5, fs5, {"G5", 0.5}, {"E5", 0.5}},
                {d5, d5, e5, fs5},
                {{"E5", 1.5}, {"D5", 0.5}, {"D5", 2, "chord0"}},
            }};
}

// Amazing Grace in F, 3/4, 100 beats per minute: a beat is 60 ticks. Chords in F: F chord0,
// bB chord3, C chord4, Dm chord5, C7 chord8.
Tune AmazingGrace() {
    return {"amazing_grace.txt", 5, 3, 100, 60, 20, 20, 2, 0, 8,
            {
                {{"C5", 1, "chord4"}},
                {{"F5", 2, "chord0"}, {"A5", 0.5}, {"F5", 0.5}},
                {{"G5", 0}, {"A5", 2}, {"G5", 1}},
                {{"F5", 2, "chord3"}, {"D5", 1, "chord5"}},
                {{"C5", 2, "chord0"}, {"C5", 1}},
                {{"F5", 2}, {"A5", 0.5}, {"F5", 0.5}},
                {{"A5", 2}, {"G5", 1, "chord8"}},
                {{"C6", 3, "chord4"}},
            }};
}

// Greensleeves in A minor, 6/8, 50 beats per minute: a plain note is 120 ticks, an eighth 60.
// Chords in C: C chord0 row: Am chord5, G chord4, E chord6.
Tune Greensleeves() {
    const Bar phraseA{{"C5", 1, "chord5"}, {"D5", 0.5}, {"E5", 0.75}, {"F5", 0.25}, {"E5", 0.5}};
    const Bar phraseB{{"D5", 1, "chord4"}, {"B4", 0.5}, {"G4", 0.75}, {"A4", 0.25}, {"B4", 0.5}};
    return {"greensleeves.txt", 0, 6, 50, 120, 40, 25, 1, 1, 9,
            {
                {{"A4", 0.5}},
                phraseA,
                phraseB,
                {{"C5", 1, "chord5"}, {"A4", 0.5}, {"A4", 0.75}, {"G#4", 0.25}, {"A4", 0.5}},
                {{"B4", 1, "chord6"}, {"G#4", 0.5}, {"E4", 1}, {"A4", 0.5}},
                phraseA,
                phraseB,
                {{"C5", 0.75, "chord5"}, {"B4", 0.25}, {"A4", 0.5}, {"G#4", 0.75, "chord6"}, {"F#4", 0.25},
                 {"G#4", 0.5}},
                {{"A4+C5+E5", 3, "chord5"}},
            }};
}

class JianpuTunes : public JianpuTest, public ::testing::WithParamInterface<Tune (*)()> {};

TEST_P(JianpuTunes, ReadsTheTuneAsWritten) {
    const Tune tune = GetParam()();
    Jianpu reader;
    ASSERT_TRUE(reader.LoadJianpu(ReadFixture(tune.file))) << reader.loadError;

    EXPECT_EQ(reader.diao, tune.diao);
    EXPECT_EQ(reader.paizi, tune.paizi);
    EXPECT_EQ(reader.sudu, tune.sudu);
    EXPECT_EQ(reader.onePai, tune.onePai);
    EXPECT_EQ(reader.paidian, tune.paidian);
    EXPECT_EQ(reader.jianpangyinse, tune.voice);
    EXPECT_EQ(reader.jiezouleixing, tune.rhythm);
    EXPECT_EQ(reader.taban, tune.taban);
    EXPECT_EQ(reader.shezhihexian, "0");
    EXPECT_EQ(reader.xiaojiehao, tune.bars);

    const std::vector<Midi> expected = ExpectedList(tune.notes, tune.diao, tune.onePai);
    ASSERT_GE(reader.midis.size(), 2u);
    const std::vector<Midi> notes(reader.midis.begin(), reader.midis.end() - 2);
    EXPECT_EQ(Canonical(notes), Canonical(expected));

    // In time order, and at equal ticks no note-on before a note-off.
    for (std::size_t i = 1; i < notes.size(); ++i) {
        ASSERT_LE(notes[i - 1].starTime, notes[i].starTime) << i;
        if (notes[i - 1].starTime == notes[i].starTime) {
            EXPECT_FALSE(notes[i - 1].noteON && !notes[i].noteON) << i;
        }
    }

    // The markers follow the last note-off.
    int lastEnd = 0;
    for (const Midi& m : expected) {
        if (!m.noteON) lastEnd = std::max(lastEnd, m.starTime);
    }
    const Midi& end = reader.midis[reader.midis.size() - 2];
    const Midi& closing = reader.midis.back();
    EXPECT_EQ(Describe(end), "off 0 " + std::to_string(lastEnd + 1) + "-0 bar " + std::to_string(tune.bars));
    EXPECT_EQ(Describe(closing),
              "off -1 " + std::to_string(lastEnd + tune.paidian) + "-0 bar " + std::to_string(tune.bars + 1));
    EXPECT_TRUE(Dialogs().empty());
}

std::string TuneName(const ::testing::TestParamInfo<Tune (*)()>& info) {
    static const char* const kNames[] = {"OdeToJoy_4_4", "AmazingGrace_3_4", "Greensleeves_6_8"};
    return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(PublicDomain, JianpuTunes, ::testing::Values(&OdeToJoy, &AmazingGrace, &Greensleeves),
                         TuneName);

// The last note's end, by hand: Ode to Joy is 16 bars of 4 beats of 80 ticks.
TEST_F(JianpuTest, OdeToJoyEndsAfterSixteenBars) {
    Jianpu reader;
    ASSERT_TRUE(reader.LoadJianpu(ReadFixture("ode_to_joy.txt")));
    EXPECT_EQ(reader.midis[reader.midis.size() - 2].starTime, 16 * 4 * 80 - 2 + 1);
    EXPECT_EQ(reader.midis.back().starTime, 16 * 4 * 80 - 2 + 20);
}

}  // namespace
}  // namespace jianpu_test
