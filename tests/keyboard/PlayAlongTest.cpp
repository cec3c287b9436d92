// Play-along of the numbered-notation fixtures on the real scene: what reaches the synthesizer,
// the key lights, wait mode, the loop range, the count-in and the score.
#include <algorithm>

#include "core/Loom.h"
#include "tests/keyboard/PlayAlongTestSupport.h"

namespace {

using keyboard_test::Line;
using playalong_test::Entry;
using playalong_test::PlayAlongApp;

std::vector<std::string> Notes(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find("SendMidi 144 ") != std::string::npos || l.find("SendMidi 128 ") != std::string::npos) out.push_back(l);
    return out;
}

struct TuneCase {
    const char* file;
    int diao;
    const char* meterLabel;
    int sustain;                        // controller 64 value the score's pedal setting sends
    std::vector<std::string> firstBar;  // sounding notes worked out from the tune, by tick
    int litKey;                         // written key of the first note, lit while it sounds
    int noteOns;                        // notes sounded in the whole tune (a tied note once)
    int endTick;                        // tick of the closing marker
};

// Ode to Joy in D at 80 ticks a beat: F#5 F#5 G5 A5; Amazing Grace in F at 60 a beat: C5 | F5 A5 F5,
// then the grace G5 five ticks before bar 3; Greensleeves in C at 120 a dotted beat: A4 | C5 D5 E5.
const TuneCase kTunes[] = {
    {"ode_to_joy.txt", 2, "节拍：4/4", 127,
     {"0: SendMidi 144 78 100", "78: SendMidi 128 78 0", "80: SendMidi 144 78 100", "158: SendMidi 128 78 0",
      "160: SendMidi 144 79 100", "238: SendMidi 128 79 0", "240: SendMidi 144 81 100", "318: SendMidi 128 81 0"},
     76, 63, 16 * 320 - 2 + 20},
    {"amazing_grace.txt", 5, "节拍：3/4", 0,
     {"0: SendMidi 144 72 100", "58: SendMidi 128 72 0", "60: SendMidi 144 77 100", "178: SendMidi 128 77 0",
      "180: SendMidi 144 81 100", "208: SendMidi 128 81 0", "210: SendMidi 144 77 100", "235: SendMidi 144 79 100"},
     67, 17, 22 * 60 - 2 + 20},
    {"greensleeves.txt", 0, "节拍：6/8", 127,
     {"0: SendMidi 144 69 100", "58: SendMidi 128 69 0", "60: SendMidi 144 72 100", "178: SendMidi 128 72 0",
      "180: SendMidi 144 74 100", "238: SendMidi 128 74 0", "240: SendMidi 144 76 100", "328: SendMidi 128 76 0"},
     69, 39, 2940 - 2 + 40},
};

TEST(PlayAlong, TunesPlayStraightWithTheirSettingsAndKeyLights) {
    for (const TuneCase& c : kTunes) {
        SCOPED_TRACE(c.file);
        PlayAlongApp t;
        ASSERT_TRUE(t.LoadTune(c.file));
        t.kb->SetJianpu(t.reader.get());
        t.kb->StartPlayJianpu(0, 0);
        // The settings apply at once, the sustain controller with them; notes wait for the pause.
        EXPECT_EQ(t.kb->diao, c.diao);
        EXPECT_EQ(t.kb->yanyin0, c.sustain == 127 ? 1 : 0);
        EXPECT_EQ(KeyBoard::LabelOf(t.kb->jiepaibtn), c.meterLabel);
        // The score's pedal setting comes first; a voice the score names then sets its own pedal.
        const auto pedal = t.app.log("SendMidi 176 64");
        ASSERT_FALSE(pedal.empty());
        EXPECT_EQ(pedal.back(), Line(176, 64, c.sustain));
        t.app.Advance(1.4f);
        t.app.Ticks(5);
        EXPECT_FALSE(t.kb->playJianPu);
        EXPECT_TRUE(Notes(t.app.log()).empty());
        t.app.Advance(0.2f);
        ASSERT_TRUE(t.kb->playJianPu);
        t.app.ClearLog();

        std::vector<std::string> notes = Notes(t.Run(1));
        EXPECT_TRUE(t.Lit(c.litKey));
        int stopTick = -1;
        for (int i = 0; i < 8000 && t.kb->playJianPu; ++i) {
            const int tick = t.kb->tickGo;
            const std::vector<std::string> step = Notes(t.Run(1));
            notes.insert(notes.end(), step.begin(), step.end());
            if (!t.kb->playJianPu) stopTick = tick;
        }
        EXPECT_EQ(std::vector<std::string>(notes.begin(), notes.begin() + std::min(notes.size(), c.firstBar.size())),
                  c.firstBar);
        EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                                [](const std::string& l) { return l.find("SendMidi 144 ") != std::string::npos; }),
                  c.noteOns);
        EXPECT_EQ(stopTick, c.endTick);
        for (int k = 21; k <= 108; ++k) EXPECT_FALSE(t.Lit(k)) << k;
    }
}

// A score whose pedal is on but whose voice is played without one ends with the voice's setting.
TEST(PlayAlong, TheScoresVoiceHasTheLastWordOnThePedal) {
    PlayAlongApp t;
    std::string text = playalong_test::Tune("ode_to_joy.txt");
    const std::string piano = "键盘音色：1.大钢琴";
    ASSERT_NE(text.find(piano), std::string::npos);
    ASSERT_NE(text.find("踏板：开"), std::string::npos);
    text.replace(text.find(piano), piano.size(), "键盘音色：20.教堂风琴");
    ASSERT_TRUE(t.reader->LoadJianpu(text)) << t.reader->loadError;
    ASSERT_EQ(t.reader->taban, 1);
    t.kb->SetJianpu(t.reader.get());
    t.kb->StartPlayJianpu(0, 0);
    EXPECT_EQ(t.app.log("SendMidi 176 64"), (std::vector<std::string>{Line(176, 64, 127), Line(176, 64, 0)}));
    EXPECT_EQ(t.kb->yanyin0, 0);
}

TEST(PlayAlong, WaitModeHoldsForTheKeyAndCountsEachHaltOnce) {
    PlayAlongApp t;
    ASSERT_TRUE(t.LoadTune("ode_to_joy.txt"));
    t.kb->jiucuo = true;
    t.Start();
    // The melody is the player's: nothing of it reaches the synthesizer or the device.
    std::vector<std::string> out = t.Run(1, "");
    EXPECT_TRUE(Notes(out).empty());
    EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](const std::string& l) { return l.find("sendData") != std::string::npos; }));
    EXPECT_TRUE(t.Lit(76));
    EXPECT_EQ(t.kb->jiucuoMidi, 76);

    // Halted at the next melody entry: the tick stands, one error for the whole halt.
    t.Run(20);
    EXPECT_EQ(t.kb->tickGo, 1);
    EXPECT_EQ(t.kb->errMidi, 1);
    // A wrong key is kept in the last presses and does not release the halt.
    t.Press("keymidi60");
    t.Release();
    t.Run(5);
    EXPECT_EQ(t.kb->tickGo, 1);
    EXPECT_EQ(t.kb->errMidi, 1);
    EXPECT_EQ(t.kb->midiIn, std::vector<int>{60});
    // The awaited key releases it.
    t.Press("keymidi76");
    t.Release();
    EXPECT_EQ(t.kb->jiucuoMidi, 0);
    t.Run(10);
    EXPECT_GT(t.kb->tickGo, 5);

    // The second F#5 at tick 80 is answered in the same tick: the press comes after the step.
    while (t.kb->tickGo < 80) t.Run(1);
    t.Press("keymidi76");
    t.Release();
    EXPECT_EQ(t.kb->errMidi, 1);
    // G5 at 160 is pressed before it comes, while nothing is awaited: consumed, no halt.
    while (t.kb->tickGo < 150) t.Run(1);
    t.Press("keymidi77");
    t.Release();
    EXPECT_EQ(t.kb->midiIn, std::vector<int>{77});
    while (t.kb->tickGo <= 160) t.Run(1);
    EXPECT_TRUE(t.kb->midiIn.empty());
    EXPECT_TRUE(t.kb->tandui);
    t.Run(30);
    EXPECT_EQ(t.kb->tickGo, 191);
    EXPECT_EQ(t.kb->errMidi, 1);

    // Three note-ons, one halt: 66 percent.
    t.app.ClearLog();
    t.kb->StopPlay();
    EXPECT_EQ(t.app.log("dialogMessage"), std::vector<std::string>{"dialogMessage 您当前练习评分：66"});
    EXPECT_FALSE(t.kb->jiucuo);
}

TEST(PlayAlong, WaitModeHaltsHalfASecondAfterTheNoteWhenOnlyRestsFollow) {
    PlayAlongApp t;
    t.reader->midis = {Entry(60, true, 0), Entry(0, false, 10, 0, "x"), Entry(0, false, 200), Entry(-1, false, 300)};
    t.kb->jiucuo = true;
    t.Start();
    t.Run(80);
    EXPECT_EQ(t.kb->tickGo, 51);
    EXPECT_EQ(t.kb->errMidi, 1);
}

TEST(PlayAlong, ScoreIsComputedInSinglePrecision) {
    struct Case {
        int count, errors, score;
    };
    // In single precision; in double 50 and 21 would give 57, 100 and 41 would give 59.
    for (const Case c : {Case{10, 3, 70}, Case{0, 0, 0}, Case{3, 1, 66}, Case{7, 0, 100}, Case{4, 4, 0}, Case{50, 21, 58},
                         Case{100, 41, 58}, Case{100, 47, 52}})
        EXPECT_EQ(KeyBoard::PracticeScore(c.count, c.errors), c.score) << c.count << " " << c.errors;

    // Stopped in wait mode before any note: 0.
    PlayAlongApp t;
    ASSERT_TRUE(t.LoadTune("ode_to_joy.txt"));
    t.kb->jiucuo = true;
    t.Start();
    t.kb->StopPlay();
    EXPECT_EQ(t.app.log("dialogMessage"), std::vector<std::string>{"dialogMessage 您当前练习评分：0"});
}

TEST(PlayAlong, LoopRangeJumpsBackWithoutMovingOrAdvancing) {
    PlayAlongApp t;
    ASSERT_TRUE(t.LoadTune("ode_to_joy.txt"));
    t.kb->xunhuan = true;
    t.Start(2, 5);
    // Entries 2 to 4 of Ode to Joy: F#5 on at 80, off at 158, G5 on at 160.
    const std::vector<std::string> first = Notes(t.Run(1 + 82));
    EXPECT_EQ(first, (std::vector<std::string>{"80: SendMidi 144 78 100", "158: SendMidi 128 78 0",
                                               "160: SendMidi 144 79 100"}));
    // The jump step: back to entry 2 one tick before its start.
    t.Run(1);
    EXPECT_EQ(t.kb->midisI, 2);
    EXPECT_EQ(t.kb->tickGo, 79);
    EXPECT_EQ(Notes(t.Run(2)), std::vector<std::string>{"80: SendMidi 144 78 100"});
}

TEST(PlayAlong, EmptyLoopRangeIsIgnored) {
    PlayAlongApp t;
    ASSERT_TRUE(t.LoadTune("ode_to_joy.txt"));
    t.kb->xunhuan = true;
    t.Start(0, 0);
    EXPECT_EQ(Notes(t.Run(81)).size(), 3u);
    EXPECT_EQ(t.kb->tickGo, 81);
}

TEST(PlayAlong, CountInLabelsThenStartsAndAStopCancelsIt) {
    for (bool stopEarly : {false, true}) {
        PlayAlongApp t;
        ASSERT_TRUE(t.LoadTune("ode_to_joy.txt"));
        t.kb->daojishi = true;
        t.kb->beginOK = false;
        t.Start(0, 0, false);
        t.app.StepFrames(1);
        ASSERT_NE(t.kb->xiaojieObj, nullptr);
        EXPECT_EQ(t.kb->xiaojieObj->name(), "keymidi61");
        EXPECT_EQ(KeyBoard::LabelOf(t.kb->xiaojieObj), "3");
        if (stopEarly) {
            t.kb->StopPlay();
            t.app.Advance(3.2f);
            EXPECT_FALSE(t.kb->playJianPu);
            EXPECT_FALSE(t.kb->beginOK);
            EXPECT_EQ(KeyBoard::LabelOf(t.kb->xiaojieObj), "");
            continue;
        }
        t.app.Advance(1.0f);
        EXPECT_EQ(KeyBoard::LabelOf(t.kb->xiaojieObj), "2");
        t.app.Advance(1.0f);
        EXPECT_EQ(KeyBoard::LabelOf(t.kb->xiaojieObj), "1");
        EXPECT_TRUE(t.kb->beginOK);
        EXPECT_FALSE(t.kb->playJianPu);
        t.app.Advance(1.0f);
        EXPECT_EQ(KeyBoard::LabelOf(t.kb->xiaojieObj), "0");
        EXPECT_TRUE(t.kb->playJianPu);
        t.Run(1);
        EXPECT_EQ(KeyBoard::LabelOf(t.kb->xiaojieObj), "当前\r\n小节\r\n1");
    }
}

TEST(PlayAlong, AccompanimentOnlyAndUnsentNoteOffs) {
    PlayAlongApp t;
    t.reader->midis = {Entry(60, true, 0), Entry(60, false, 5, -1), Entry(62, true, 6), Entry(62, false, 8, 0),
                       Entry(-1, false, 9)};
    t.kb->SetOnlyBanzou(true);
    t.Start();
    const std::vector<std::string> out = t.Run(10, "");
    std::vector<std::string> synth, device;
    for (const std::string& l : out) {
        if (l.find("SendMidi 1") != std::string::npos && (l.find(" 144 ") != std::string::npos || l.find(" 128 ") != std::string::npos))
            synth.push_back(l);
        if (l.find("sendData") != std::string::npos) device.push_back(l);
    }
    EXPECT_TRUE(synth.empty());
    EXPECT_EQ(device, (std::vector<std::string>{"5: sendData 128 60 0", "8: sendData 128 62 0"}));
    EXPECT_FALSE(t.kb->onlybanzou);  // cleared by the stop at the end marker
}

TEST(PlayAlong, NoteOffWithoutEndGoesToTheDeviceOnly) {
    PlayAlongApp t;
    t.reader->midis = {Entry(60, true, 0), Entry(60, false, 5, -1), Entry(-1, false, 9)};
    t.Start();
    const std::vector<std::string> out = t.Run(6, "");
    EXPECT_EQ(Notes(out), std::vector<std::string>{"0: SendMidi 144 60 100"});
    EXPECT_NE(std::find(out.begin(), out.end(), "5: sendData 128 60 0"), out.end());
}

TEST(PlayAlong, CommandsAndChordKeys) {
    PlayAlongApp t;
    t.reader->midis = {Entry(0, false, 0, 0, "变奏三"), Entry(0, false, 1, 0, "关闭鼓"), Entry(0, false, 2, 0, "chord5", 1),
                       Entry(0, false, 3, 0, "chord5", -1), Entry(0, false, 4, 0, "打开鼓"), Entry(-1, false, 6)};
    t.Start();
    engine::GameObject* key = t.kb->chordObj->FindChild("chord5");
    const engine::Color own = key->GetComponent<engine::Image>()->color;
    t.Run(1);
    EXPECT_EQ(t.kb->jiezouIndex, 3);
    t.Run(1);
    ASSERT_NE(t.kb->gubtn, nullptr);
    EXPECT_EQ(t.kb->gubtn->color, (engine::Color{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}));
    t.Run(1);
    EXPECT_EQ(key->GetComponent<engine::Image>()->color, engine::Color::red());
    EXPECT_TRUE(t.kb->chordDown);
    EXPECT_EQ(t.kb->lasthexian, "chord5");
    t.Run(1);
    EXPECT_EQ(key->GetComponent<engine::Image>()->color, own) << "released: its own colour";
    EXPECT_FALSE(t.kb->chordDown);
    t.Run(1);
    EXPECT_EQ(t.kb->gubtn->color, engine::Color::blue());
}

// A score stopped while it lights a chord key, a piano key and an accompaniment key: every key
// of every layout shows its own colour again, also when a switch of layout stops it.
TEST(PlayAlong, EveryKeyIsBackToItsOwnColourAfterAStop) {
    struct Case {
        const char* mode;
        bool tablet;
        bool stopBySwitch;  // to the falling-notes layout, or back to the keyboard
    };
    const Case cases[] = {{"duzouboard", false, false}, {"bantanboard", false, false}, {"chakanqupu", false, false},
                          {"bantanboard", true, false},  {"duzouboard", false, true},   {"chakanqupu", true, true}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.mode) + (c.tablet ? " on a tablet" : "") + (c.stopBySwitch ? ", switched" : "");
        PlayAlongApp t(c.mode, c.tablet);
        std::vector<std::pair<engine::Image*, engine::Color>> keys;
        for (engine::GameObject* board : {t.kb->iphonekeyboard, t.kb->ipadkeyboard, t.kb->keyboardPubuliu})
            for (auto* image : board->GetComponentsInChildren<engine::Image>()) {
                const std::string& name = image->gameObject()->name();
                if (name.rfind("chord", 0) == 0 || name.rfind("bantan", 0) == 0 || name.rfind("keymidi", 0) == 0)
                    keys.emplace_back(image, image->color);
            }
        Midi strum = Entry(1, true, 0);
        strum.guitar = true;
        t.reader->midis = {Entry(0, false, 0, 0, "chord3", 1), Entry(60, true, 0), strum, Entry(-1, false, 500)};
        t.Start();
        t.Run(2);
        std::size_t lit = 0;
        for (const auto& [image, own] : keys) lit += !(image->color == own);
        EXPECT_GE(lit, 2u) << what << ": the chord key and a piano or accompaniment key lit";
        if (c.stopBySwitch)
            t.kb->SetcenterNamed(t.kb->pubuliu ? "zhuanyemoshi" : "pubuliugame");
        else
            t.kb->StopPlay();
        for (const auto& [image, own] : keys)
            EXPECT_EQ(image->color.value(), own) << what << ": " << image->gameObject()->name();
    }
}

// Play-along lights the image of the key on the piano strip, and only where the piano keys are
// played: the keyboard layout, and a tablet's first set of accompaniment keys.
TEST(PlayAlong, KeysLightOnThePianoStripWhereThePianoKeysArePlayed) {
    struct Case {
        const char* mode;
        bool tablet;
        int keytype;
        bool lit;
    };
    const Case cases[] = {{"duzouboard", false, 0, true}, {"bantanboard", false, 1, false},
                          {"chakanqupu", false, 0, true}, {"duzouboard", true, 1, true},
                          {"duzouboard", true, 2, false}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.mode) + (c.tablet ? " on a tablet" : "");
        PlayAlongApp t(c.mode, c.tablet);
        t.kb->keytype = c.keytype;
        engine::GameObject* board = t.kb->pubuliu ? t.kb->keyboardPubuliu : c.tablet ? t.kb->ipadkeyboard : t.kb->iphonekeyboard;
        engine::GameObject* key = board->FindDescendant("pianoskey")->FindChild("keymidi60");
        const engine::Color own = key->GetComponent<engine::Image>()->color;
        t.kb->SetKeyBtnColors(60, true);
        EXPECT_EQ(key->GetComponent<engine::Image>()->color.value() == engine::Color::green(), c.lit) << what;
        EXPECT_EQ(key->GetComponent<engine::Button>()->colors->normalColor, engine::Color::clear())
            << what << ": the touch light stays the finger's";
        t.kb->SetKeyBtnColors(60, false);
        EXPECT_EQ(key->GetComponent<engine::Image>()->color.value(), own) << what;
    }
}

TEST(PlayAlong, MissingChordKeyStopsAndNothingLaterInTheTickRuns) {
    PlayAlongApp t;
    t.reader->midis = {Entry(0, false, 0, 0, "chord40", 1), Entry(60, true, 0), Entry(-1, false, 50)};
    t.Start();
    const std::vector<std::string> out = t.Run(1, "");
    EXPECT_FALSE(t.kb->playJianPu);
    EXPECT_TRUE(Notes(out).empty());
    EXPECT_FALSE(t.Lit(60));
    EXPECT_NE(std::find(out.begin(), out.end(), "0: dialogMessage 出现错误：chord40，请更新APP试试！"), out.end());
}

TEST(PlayAlong, ListWithoutEndMarkerEndsLikeTheMarker) {
    PlayAlongApp t;
    t.reader->midis = {Entry(60, true, 0), Entry(60, false, 3)};
    t.Start();
    t.Run(4);
    EXPECT_TRUE(t.kb->playJianPu);
    t.Run(1);
    EXPECT_FALSE(t.kb->playJianPu);
    EXPECT_FALSE(t.Lit(60));
}

TEST(PlayAlong, StopSilencesAndRestoresSustain) {
    PlayAlongApp t;
    ASSERT_TRUE(t.LoadTune("amazing_grace.txt"));  // pedal off
    t.Start();
    t.Run(3);
    t.kb->StopPlay();
    // The accompaniment is silenced first (channel 3 is the one of its channels with a 17x status).
    EXPECT_EQ(t.app.log("SendMidi 17"),
              (std::vector<std::string>{Line(179, 120, 0), Line(176, 120, 0), Line(178, 120, 0), Line(176, 64, 0)}));
    EXPECT_TRUE(Loom::clearAction);
    EXPECT_FALSE(t.Lit(67));
}

TEST(PlayAlong, SeekFindsTheFirstEntryNotBefore) {
    PlayAlongApp t("chakanqupu");
    ASSERT_TRUE(t.LoadTune("ode_to_joy.txt"));
    t.kb->SetJianpu(t.reader.get());
    t.kb->GetMove(100);
    EXPECT_EQ(t.kb->tickGo, 158);
    EXPECT_EQ(t.kb->midisI, 3);
    t.kb->GetMove(1e9f);  // none qualifies: unchanged
    EXPECT_EQ(t.kb->midisI, 3);
}

TEST(PlayAlong, TheStepRunsOnEveryTickAlsoWhileInputIsNotStarted) {
    PlayAlongApp t;
    t.reader->midis = {Entry(60, true, 0), Entry(60, false, 3), Entry(-1, false, 5)};
    t.Start();
    // As while a hand-off holds the keys back: no touch scan, yet the score goes on.
    t.kb->beginOK = false;
    const auto played = t.Run(6);
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played[0], "0: " + Line(144, 60, 100));
    EXPECT_EQ(played[1], "3: " + Line(128, 60, 0));
    EXPECT_FALSE(t.kb->playJianPu) << "its end marker stopped it";
}

TEST(PlayAlong, ARecordingRunningWhenPlayAlongStartsEndsAndIsOfferedForSaving) {
    PlayAlongApp t;
    t.reader->midis = {Entry(60, true, 0), Entry(60, false, 30), Entry(-1, false, 100)};
    t.kb->isLZ = true;
    t.kb->lzTick = 40;
    t.Press("keymidi64");
    t.Release();
    t.Start();
    t.app.ClearLog();
    const auto played = t.Run(1);
    EXPECT_FALSE(t.kb->isLZ);
    EXPECT_TRUE(t.kb->baocunluzhiObj->activeSelf());
    EXPECT_NE(t.kb->luZhimidisStr.find("||64,1,"), std::string::npos) << t.kb->luZhimidisStr;
    // Play-along goes on, and nothing it plays goes into the recording offered.
    EXPECT_EQ(played, (std::vector<std::string>{"0: " + Line(144, 60, 100)}));
    EXPECT_TRUE(t.kb->playJianPu);
    const std::string offered = t.kb->luZhimidisStr;
    t.kb->StopPlay();
    EXPECT_EQ(t.kb->luZhimidisStr, offered);
}

}  // namespace
