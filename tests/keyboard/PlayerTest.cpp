#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InterfaceSound.h"
#include "engine/Application.h"
#include "engine/World.h"
#include "host/scripted/ScriptedHost.h"
#include "keyboard/BianZou1234.h"
#include "tests/keyboard/SmfBuilder.h"

namespace {

using smf::Bytes;
using Lines = std::vector<std::string>;
constexpr int kPpq = 96;
constexpr int kBeat = 20;  // 10 ms ticks a quarter note: a 4/4 bar is 80 ticks

std::uint8_t B(int v) { return static_cast<std::uint8_t>(v); }

// A style of 144 bars (36 chord types x parts A to D), in `beats` quarter notes a bar:
//   bass (channel 3)  key base + type, beat 0 for an eighth
//   keys (channel 4)  key 60 + part, beat 1 for an eighth
//   drums (channel 9) kick 36 on beat 0, hat 42 on beat 2, each a sixteenth, note-offs of velocity 64
// Bar 0 starts with the set-up: program `program` and volume on channel 3, plus a pitch bend and a drum
// controller that are never sent. A note on channel 0 (key 30) from beat 0 to beat 3 when `lowChannel`.
Bytes TestStyle(int beats, int base = 40, int program = 33, bool lowChannel = false) {
    smf::Timeline t;
    for (int bar = 0; bar < 144; ++bar) {
        const int type = bar / 4, part = bar % 4;
        const std::uint32_t at = static_cast<std::uint32_t>(bar * beats * kPpq);
        if (bar == 0) {
            t.At(at, {0xC3, B(program)}).At(at, {0xB3, 7, 100}).At(at, {0xE4, 0, 64}).At(at, {0xB9, 7, 90});
        }
        t.At(at, {0x93, B(base + type), 100});
        t.At(at, {0x99, 36, 100});
        if (lowChannel) t.At(at, {0x90, 30, 100});
        t.At(at + kPpq / 4, {0x89, 36, 64});
        t.At(at + kPpq / 2, {0x83, B(base + type), 0});
        t.At(at + kPpq, {0x94, B(60 + part), 100});
        t.At(at + kPpq * 3 / 2, {0x84, B(60 + part), 0});
        t.At(at + 2 * kPpq, {0x99, 42, 100});
        t.At(at + 2 * kPpq + kPpq / 4, {0x89, 42, 64});
        if (lowChannel) t.At(at + 3 * kPpq, {0x80, 30, 0});
    }
    return smf::File(0, kPpq, {t.End()});
}

// A one-bar drum fill: `key` on every beat, a sixteenth long.
Bytes TestFill(int beats, int key) {
    smf::Timeline t;
    for (int b = 0; b < beats; ++b) {
        const std::uint32_t at = static_cast<std::uint32_t>(b * kPpq);
        t.At(at, {0x99, B(key), 80}).At(at + kPpq / 4, {0x89, B(key), 64});
    }
    return smf::File(0, kPpq, {t.End()});
}

const Lines kSoundOff = {"179 120 0", "180 120 0", "181 120 0", "182 120 0", "183 120 0", "184 120 0", "185 120 0",
                         "186 120 0", "187 120 0", "188 120 0", "189 120 0", "190 120 0", "191 120 0"};

// One bar of part A of C at a beat of 20 ticks, as sent (chord velocity 60, drum velocity 80).
const Lines kBarCA = {"0 SetProgramSelect 3 0 33", "0 179 7 100", "0 147 40 75", "0 153 36 100", "5 137 36 64",
                      "10 131 40 0", "20 148 60 75", "30 132 60 0", "40 153 42 100", "45 137 42 64"};

Lines Cat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Lines shifted to start at tick `from`.
Lines Shift(const Lines& lines, int from) {
    Lines out;
    for (const auto& l : lines) {
        const auto space = l.find(' ');
        out.push_back(std::to_string(std::stoi(l.substr(0, space)) + from) + l.substr(space));
    }
    return out;
}

class Player : public ::testing::Test {
protected:
    engine::World world;
    host::ScriptedHost host{world};
    BianZou1234 player;
    int clock = 0;  // ticks run so far in this test

    void SetUp() override {
        InterfaceSound::SetActivity(&host);
        engine::Debug::sink = [](engine::LogLevel, const std::string&) {};
    }
    void TearDown() override {
        InterfaceSound::SetActivity(nullptr);
        engine::Debug::sink = nullptr;
    }

    void Load(int slot, const Bytes& style, const std::string& name = "t 4-4 +y", int beat = kBeat, int paizi = 4) {
        player.IntiBianZou1234(slot);
        ASSERT_TRUE(player.PasureChord2(style, name, beat, paizi, slot));
    }
    void LoadSet(int beat = kBeat) {
        for (int i = 0; i < 4; ++i) Load(i, TestStyle(4), "t 4-4 +y", beat);
        player.SetBianZou0(0);
        host.ClearLog();
    }

    // Messages sent by an action, without the tick number.
    template <class F>
    Lines Sent(F&& action) {
        host.ClearLog();
        action();
        return Strip(host.log());
    }
    static Lines Strip(const Lines& log) {
        Lines out;
        for (const auto& l : log) out.push_back(l.rfind("SendMidi ", 0) == 0 ? l.substr(9) : l);
        return out;
    }
    // Runs ticks; each message as "tick message", ticks counted from the first one run here.
    Lines Run(int ticks) {
        Lines out;
        for (int t = 0; t < ticks; ++t) {
            host.ClearLog();
            player.PlayMidi();
            for (const auto& l : Strip(host.log())) out.push_back(std::to_string(t) + " " + l);
        }
        clock += ticks;
        return out;
    }
};

TEST_F(Player, NoStyleLoadedAStepDoesNothing) {
    player.ChordKeyDown("C", 0);
    host.ClearLog();
    EXPECT_EQ(Run(200), Lines{});
    EXPECT_EQ(player.tickNber, 0);

    // A slot emptied for a load that never came behaves the same.
    LoadSet();
    player.IntiBianZou1234(0);
    player.ChordKeyDown("C", 0);
    host.ClearLog();
    EXPECT_EQ(Run(100), Lines{});
}

TEST_F(Player, FirstChordWithSynchronisedStart) {
    LoadSet();
    // Stopped: the clock runs and the pattern is used up silently.
    EXPECT_EQ(Run(37), Lines{});
    EXPECT_EQ(player.tickNber, 37);

    EXPECT_EQ(Sent([&] { player.ChordKeyDown("C", 0); }), kSoundOff);
    EXPECT_TRUE(player.chordOpen);
    EXPECT_EQ(player.tickNber, 0);
    EXPECT_EQ(Run(80), kBarCA);
    // The bar repeats.
    EXPECT_EQ(Run(11), (Lines{"0 SetProgramSelect 3 0 33", "0 179 7 100", "0 147 40 75", "0 153 36 100",
                              "5 137 36 64", "10 131 40 0"}));

    // Releasing another key keeps it running; releasing the last pressed one stops it.
    EXPECT_EQ(Sent([&] { player.ChordKeyUp("G"); }), Lines{});
    EXPECT_TRUE(player.chordOpen);
    EXPECT_EQ(Sent([&] { player.ChordKeyUp("C"); }), Lines{});
    EXPECT_FALSE(player.chordOpen);
    EXPECT_EQ(Run(160), Lines{});
}

TEST_F(Player, ChordChangesAcrossSharpsAndFlats) {
    LoadSet();
    struct Case {
        const char* label;
        int yidiao;
        Lines bar;  // the pitched notes of the first beat and a half of the bar
    };
    // Bass key 40 + type on C, keys 60 + part; the parts turn A, B, C, D, A with a "+y" style.
    const std::vector<Case> cases = {
        {"C", 0, {"0 147 40 75", "10 131 40 0", "20 148 60 75"}},
        {"Am7", 0, {"0 147 53 75", "10 131 53 0", "20 148 58 75"}},    // Cm7 (16) down 3, part B
        {"#Fm7", 0, {"0 147 50 75", "10 131 50 0", "20 148 56 75"}},   // Cm7 down 6, part C
        {"bB", 0, {"0 147 38 75", "10 131 38 0", "20 148 61 75"}},     // C down 2, part D
        {"Dm", 2, {"0 147 48 75", "10 131 48 0", "20 148 64 75"}},     // Cm (4) up 2, part A, keyboard +2
        {"bEaug", -12, {"0 147 32 75", "10 131 32 0", "20 148 52 75"}},  // Caug (1) up 3, part B, octave down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Sent([&] { player.ChordKeyDown(c.label, c.yidiao); }), kSoundOff);
        Lines pitched;
        for (const auto& l : Run(25)) {
            if (l.find(" 147 ") != std::string::npos || l.find(" 131 ") != std::string::npos ||
                l.find(" 148 ") != std::string::npos) {
                pitched.push_back(l);
            } else if (l.find(" 153 ") != std::string::npos) {
                EXPECT_EQ(l, "0 153 36 100") << "drums are never transposed";
            }
        }
        EXPECT_EQ(pitched, c.bar);
    }

    // A label in none of the tables is refused and changes nothing.
    const auto offset = player.offset;
    const auto abcd = player.abcd;
    EXPECT_EQ(Sent([&] { player.ChordKeyDown("H7", 5); }), Lines{});
    EXPECT_EQ(player.dangqianchord, "bEaug");
    EXPECT_EQ(player.offset, offset);
    EXPECT_EQ(player.abcd, abcd);
    EXPECT_EQ(player.tickNber, 25);

    // Notes that would leave 1 to 126 after the chord's offset are dropped.
    Load(0, TestStyle(4, 0));
    player.ChordKeyDown("D", 0);  // bass key 0 + 2
    player.ChordKeyDown("bD", 0);  // bass key 0 + 1
    player.ChordKeyDown("C", 0);  // bass key 0: not sent
    EXPECT_EQ(Run(12), (Lines{"0 SetProgramSelect 3 0 33", "0 179 7 100", "0 153 36 100", "5 137 36 64"}));

    // A style without "+y" always plays part A.
    Load(0, TestStyle(4), "plain 4-4");
    for (const char* label : {"C", "G", "C"}) {
        player.ChordKeyDown(label, 0);
        EXPECT_EQ(player.abcd, 0);
    }
}

TEST_F(Player, VariationChangeTakesEffectAtTheEndOfTheBar) {
    LoadSet();
    Load(1, TestStyle(4, 70, 5), "u 4-4");
    player.ChordKeyDown("C", 0);
    Run(30);
    // Picked mid-bar: the bar plays on without its own drums (no fill loaded), then slot 1 sets up and plays.
    EXPECT_EQ(Sent([&] { player.SetBianZou(1); }), Lines{});
    // The hat of beat 2 is muted, so there is no note-off of it either.
    Lines setUp;
    for (const auto& l : kSoundOff) setUp.push_back("49 " + l);
    for (int ch = 3; ch < 16; ++ch) setUp.push_back("49 " + std::to_string(0xB0 + ch) + " 64 0");
    setUp.push_back("49 SetProgramSelect 3 0 5");
    setUp.push_back("49 179 7 100");
    setUp.push_back("49 228 0 64");
    EXPECT_EQ(Run(61), Cat({{"0 132 60 0"}, setUp,
                            {"50 SetProgramSelect 3 0 5", "50 179 7 100", "50 147 70 75", "50 153 36 100",
                             "55 137 36 64", "60 131 70 0"}}));
    EXPECT_EQ(player.danqinBianzouI, 1);
    EXPECT_FALSE(player.bianzouON);
    EXPECT_EQ(player.abcd, 0);

    // Stopped: the set-up goes out at once and the next press starts at part A of the new variation.
    player.JingYin0();
    const Lines now = Sent([&] { player.SetBianZou(0); });
    ASSERT_EQ(now.size(), 29u);
    EXPECT_EQ(now[26], "SetProgramSelect 3 0 33");
    EXPECT_EQ(now[27], "179 7 100");
    player.ChordKeyDown("C", 0);
    EXPECT_EQ(Run(80), kBarCA);
}

TEST_F(Player, EachFillInPlaysToTheEndOfItsBar) {
    LoadSet();
    player.LoadDrum(TestFill(4, 49), kBeat, 4, 1);
    player.LoadDrum(TestFill(4, 51), kBeat, 4, 2);
    struct Case {
        int fill;
        int key;
    };
    for (const Case& c : {Case{1, 49}, Case{2, 51}}) {
        SCOPED_TRACE(c.fill);
        player.ChordKeyDown("C", 0);
        player.abcd = 0;
        player.ChordKeyDown("C", 0);
        Run(30);
        player.CharuGuDian(c.fill);
        const std::string k = " " + std::to_string(c.key) + " ";
        // The fill's remaining beats replace the pattern's drums; its note-offs go out as velocity 0.
        EXPECT_EQ(Run(50), (Lines{"0 132 60 0", "10 153" + k + "80", "15 153" + k + "0", "30 153" + k + "80",
                                  "35 153" + k + "0"}));
        EXPECT_FALSE(player.charuDrum);
        // The next bar has the pattern's drums again.
        EXPECT_EQ(Run(6)[3], "0 153 36 100");
    }

    // Stopped, a fill waits for the accompaniment and restarts the bar.
    player.JingYin0();
    Run(17);
    player.CharuGuDian(1);
    EXPECT_EQ(player.tickNber, 0);
    EXPECT_EQ(Run(80), Lines{});
}

TEST_F(Player, DrumsOffAndOn) {
    LoadSet();
    player.LoadDrum(TestFill(4, 49), kBeat, 4, 1);
    player.ChordKeyDown("C", 0);
    Run(2);
    // Off while the kick sounds: its note-off still goes out, nothing new on the drum channel.
    EXPECT_FALSE(player.SetGu());
    EXPECT_FALSE(player.Getgu());
    EXPECT_EQ(Run(78), (Lines{"3 137 36 64", "8 131 40 0", "18 148 60 75", "28 132 60 0"}));
    Lines bar = Run(80);
    EXPECT_EQ(bar, (Lines{"0 SetProgramSelect 3 0 33", "0 179 7 100", "0 147 40 75", "10 131 40 0", "20 148 60 75",
                          "30 132 60 0"}));
    // On mid-bar while running: the fill plays the rest of the bar, the pattern's drums come back next bar.
    Run(30);
    EXPECT_TRUE(player.SetGu());
    EXPECT_TRUE(player.charuDrum);
    EXPECT_EQ(Run(51), (Lines{"0 132 60 0", "10 153 49 80", "15 153 49 0", "30 153 49 80", "35 153 49 0",
                              "50 SetProgramSelect 3 0 33", "50 179 7 100", "50 147 40 75", "50 153 36 100"}));

    // Switched on while stopped: no fill.
    player.JingYin0();
    EXPECT_FALSE(player.SetGu(false));
    EXPECT_TRUE(player.SetGu(true));
    EXPECT_FALSE(player.charuDrum);
}

TEST_F(Player, AutomaticAccompaniment) {
    LoadSet();
    player.LoadDrum(TestFill(4, 49), kBeat, 4, 1);
    player.ChordKeyDown("C", 0);
    Run(15);
    // Off: the style channels are cut and only the drums play on.
    EXPECT_EQ(Sent([&] { EXPECT_FALSE(player.SetZidongbanzou()); }), kSoundOff);
    EXPECT_EQ(Run(65), (Lines{"25 153 42 100", "30 137 42 64"}));
    EXPECT_EQ(Run(80), (Lines{"0 SetProgramSelect 3 0 33", "0 179 7 100", "0 153 36 100", "5 137 36 64",
                              "40 153 42 100", "45 137 42 64"}));
    // On while running with drums: pending, a fill to the bar end, then the chord parts come in.
    Run(60);
    EXPECT_TRUE(player.SetZidongbanzou());
    EXPECT_FALSE(player.zidongbanzou);
    EXPECT_TRUE(player.zidongbanzou0);
    EXPECT_EQ(Run(23), (Lines{"0 153 49 80", "5 153 49 0", "20 SetProgramSelect 3 0 33", "20 179 7 100",
                              "20 147 40 75", "20 153 36 100"}));
    EXPECT_TRUE(player.zidongbanzou);

    // Pending, a chord press switches it on at once; with the drums off it goes on at once.
    EXPECT_FALSE(player.SetZidongbanzou());
    EXPECT_TRUE(player.SetZidongbanzou());
    player.ChordKeyDown("G", 0);
    EXPECT_TRUE(player.zidongbanzou);
    EXPECT_FALSE(player.SetZidongbanzou());
    player.SetGu(false);
    EXPECT_TRUE(player.SetZidongbanzou());
    EXPECT_TRUE(player.zidongbanzou);
}

TEST_F(Player, TempoChangeMidBarRetimesThePlayingPart) {
    LoadSet();
    player.ChordKeyDown("C", 0);
    Run(30);
    // Half the tempo at tick 30: the rest of the bar plays at the new beat from the same place.
    const Lines retime = Sent([&] {
        for (int i = 0; i < 4; ++i) player.IntiBianZou1234(i);
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(player.Reload(i, 2 * kBeat));
    });
    EXPECT_EQ(retime.size(), 8 * kSoundOff.size());
    EXPECT_EQ(player.tickNber, 60);
    EXPECT_EQ(player.styleBytes[0]->paiziTickCount, 160);
    EXPECT_EQ(Run(100), (Lines{"0 132 60 0", "20 153 42 100", "30 137 42 64"}));
    EXPECT_EQ(Run(60), (Lines{"0 SetProgramSelect 3 0 33", "0 179 7 100", "0 147 40 75", "0 153 36 100",
                              "10 137 36 64", "20 131 40 0", "40 148 60 75"}));

    // Back to a beat of 20 at tick 150 of 160: the bar shrinks to 80 and ends at tick 80.
    Run(90);
    ASSERT_TRUE(player.Reload(0, kBeat));
    EXPECT_EQ(player.tickNber, 75);
    EXPECT_EQ(Run(6), (Lines{"5 SetProgramSelect 3 0 33", "5 179 7 100", "5 147 40 75", "5 153 36 100"}));

    // A clock past the bar length ends the bar at the next tick.
    player.tickNber = 500;
    Run(1);
    EXPECT_EQ(player.tickNber, 0);

    // Tempo outside 20 to 300 and meters other than 3, 4 and 6 are refused; the slot stays as it was.
    for (int beat : {kBeat - 1, 301, 0, -84}) {
        EXPECT_FALSE(player.Reload(0, beat)) << beat;
    }
    EXPECT_FALSE(player.PasureChord2(TestStyle(4), "t 4-4", 84, 5, 0));
    EXPECT_FALSE(player.PasureChord2(TestStyle(4), "t 4-4", 10, 4, 0));
    EXPECT_FALSE(player.PasureChord2(Bytes{'x'}, "t 4-4", 84, 4, 0));
    EXPECT_EQ(player.styleBytes[0]->paiziTickCount, 80);
    EXPECT_EQ(Run(80), kBarCA);
}

TEST_F(Player, MeterChangeFourFourToThreeFourToSixEight) {
    // Speed 70: 84-tick beats in 4/4, 87-tick beats in 3/4 and 6/8.
    for (int i = 0; i < 4; ++i) Load(i, TestStyle(4), "t 4-4 +y", 84);
    player.SetBianZou0(0);
    player.ChordKeyDown("C", 0);
    Run(200);
    // 3/4 at tick 200 of 336: the new style goes on at the same place in its 261-tick bar.
    for (int i = 0; i < 4; ++i) Load(i, TestStyle(3, 50, 7), "w 3-4", 87, 3);
    player.SetBianZou0(0);
    EXPECT_EQ(player.tickNber, 155);
    EXPECT_EQ(player.styleBytes[0]->paiziTickCount, 261);
    EXPECT_EQ(Run(106 + 44), (Lines{"19 153 42 100", "40 137 42 64", "106 SetProgramSelect 3 0 7",
                                    "106 179 7 100", "106 147 50 75", "106 153 36 100", "127 137 36 64",
                                    "149 131 50 0"}));
    // 6/8 (three quarter notes) at tick 44: the bar is 261 ticks again.
    for (int i = 0; i < 4; ++i) Load(i, TestStyle(3, 55, 9), "x 6-8", 87, 3);
    player.SetBianZou0(0);
    EXPECT_EQ(player.styleBytes[0]->paiziTickCount, 261);
    const Lines bar = Run(261 - 44 + 1);
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.front(), "43 148 60 75");
    EXPECT_EQ(Lines(bar.end() - 4, bar.end()), (Lines{"217 SetProgramSelect 3 0 9", "217 179 7 100",
                                                      "217 147 55 75", "217 153 36 100"}));
}

TEST_F(Player, StoppingEndsEveryNoteThePlayerStarted) {
    struct Case {
        const char* how;
        Lines sent;
    };
    // At tick 3 the bass (40), the low-channel note (30) and the kick (36) sound.
    const std::vector<Case> cases = {
        {"release", {"128 30 0", "131 40 0", "137 36 0"}},
        {"tongbu", {"128 30 0", "131 40 0", "137 36 0"}},
        {"JingYin0", Cat({kSoundOff, {"128 30 0"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        player = BianZou1234{};
        for (int i = 0; i < 4; ++i) Load(i, TestStyle(4, 40, 33, true));
        player.SetBianZou0(0);
        player.ChordKeyDown("C", 0);
        Run(3);
        const std::string how = c.how;
        EXPECT_EQ(Sent([&] {
                      if (how == "release") player.ChordKeyUp("C");
                      if (how == "tongbu") {
                          EXPECT_FALSE(player.SetTongbu());
                      }
                      if (how == "JingYin0") player.JingYin0();
                  }),
                  c.sent);
        EXPECT_FALSE(player.chordOpen);
        // Nothing more, and nothing is left to end.
        EXPECT_EQ(Run(200), Lines{});
        EXPECT_EQ(Sent([&] { player.JingYin0(); }), kSoundOff);
    }
}

TEST_F(Player, AReleaseAtTickZeroShiftsTheBarOneTickLater) {
    LoadSet();
    EXPECT_FALSE(player.SetTongbu());
    player.ChordKeyDown("C", 0);
    player.ChordKeyUp("C");
    EXPECT_EQ(player.tickNber, -1);
    EXPECT_TRUE(player.chordOpen);
    // The whole bar one tick later, not at once.
    EXPECT_EQ(Run(81), Shift(kBarCA, 1));
}

TEST(PlayerVelocity, ScaleTable) {
    struct Case {
        int stored, scale, sent;
    };
    for (const Case& c : std::vector<Case>{{100, 60, 75}, {127, 100, 127}, {127, 80, 127}, {0, 100, 0},
                                           {1, 60, 0}, {90, 80, 90}, {127, 200000, 127}, {100, -5, 0}}) {
        EXPECT_EQ(BianZou1234::Scale(c.stored, c.scale), c.sent) << c.stored << " x " << c.scale;
    }
}

}  // namespace
