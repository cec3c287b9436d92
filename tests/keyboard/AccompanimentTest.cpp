#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "core/ScenePublicVar.h"
#include "engine/Texture.h"
#include "keyboard/ChooseStyle.h"
#include "tests/keyboard/AccompanimentTestSupport.h"

namespace {

using namespace accompaniment_test;
namespace fs = std::filesystem;

constexpr int kBar44 = 336;  // 4 x 84 ticks at tempo 70
constexpr int kBar34 = 261;  // 3 x 87 ticks at tempo 70
const engine::Color kBlue{0, 0, 1, 1};
const engine::Color kGrey{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};

Msgs Cat(Msgs a, const Msgs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first bar of a chord on a fresh keyboard, variation `variation` chosen first and the
// button `then` pressed right after the chord.
Msgs FirstBar(int variation, const std::string& chord, const std::string& then = "") {
    AccompApp t;
    t.Tap("bianzou" + std::to_string(variation));
    t.Chord(chord);
    if (!then.empty()) t.Tap(then);
    return t.Run(kBar44);
}

// A fill as (tick, status, key, velocity) rows.
std::vector<std::array<int, 4>> Rows(const std::vector<MidiEvent>& fill) {
    std::vector<std::array<int, 4>> out;
    for (const MidiEvent& e : fill)
        out.push_back({static_cast<int>(e.deltaTime), e.channel, e.parameter1, e.parameter2});
    return out;
}

TEST(Accompaniment, SoundOKLoadsTheBuiltInSetTheDrumKitAndSustain) {
    keyboard_test::KeyboardApp t;
    BianZou1234* player = t.kb->bianZou1234;
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->Loaded(0));
    t.app.Advance(0.3f);  // the synthesizer start is asked for 0.2 s after start; the host answers at once
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(player->Loaded(i)) << i;
        EXPECT_EQ(player->styleBytes[i]->paiziTickCount, kBar44);
        EXPECT_EQ(player->styleBytes[i]->bianhuaABCD, i != 2) << "only default3 4-4 has no +y";
    }
    EXPECT_EQ(player->danqinBianzouI, 1);
    EXPECT_FALSE(player->midiDrum1.empty());
    EXPECT_FALSE(player->midiDrum2.empty());
    // The drum kit on channel 9 and the pedal on channel 0 come after the styles.
    const auto log = t.app.log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ((std::vector<std::string>(log.end() - 2, log.end())),
              (std::vector<std::string>{"SetProgramSelect 9 0 127", "SendMidi 176 64 127"}));
}

TEST(Accompaniment, AFileHandedOverBeforeTheSynthesizerOpensInTheFallingNotesLayout) {
    keyboard_test::KeyboardApp t;
    t.app.host().answerSoundOK = false;
    t.app.Advance(0.3f);
    t.kb->formResume = true;
    t.kb->pathFormResume = (t.app.dataFolder() / "gone.vt").string();
    t.app.host().Send("Main Camera", "SoundOK");
    t.app.Advance(0.45f);
    EXPECT_FALSE(t.kb->pubuliu);
    t.app.Advance(0.1f);
    EXPECT_TRUE(t.kb->pubuliu);
    EXPECT_TRUE(t.kb->beginOK);
    EXPECT_FALSE(t.kb->beginPanel->activeSelf());
    EXPECT_TRUE(t.app.log("dialogMessage").empty());
    t.app.Advance(0.5f);
    EXPECT_EQ(t.app.log("dialogMessage"), (std::vector<std::string>{"dialogMessage 文件不存在"}));
}

TEST(Accompaniment, FirstChordWithSynchronisedStartPlaysBarsUntilItsKeyIsLetGo) {
    AccompApp t;
    t.kb->yanyin0 = 0;
    t.app.ClearLog();
    t.Touch({t.At("chord0")});  // "C", held
    const Msgs first = AccompApp::Parse(t.Synth(), 0);
    // The press cuts the style channels, then the bar's first events sound in the same tick.
    const Msgs off = StyleSoundOff();
    const auto cut = std::search(first.begin(), first.end(), off.begin(), off.end());
    ASSERT_NE(cut, first.end());
    EXPECT_FALSE(Only(Msgs(cut, first.end()), IsNoteOn).empty());
    EXPECT_TRUE(t.player->chordOpen);

    const Msgs held = Cat(Msgs(cut + 13, first.end()), Shifted(t.Run(2 * kBar44 - 1), 1));
    const Msgs notes = Only(held, IsNote);
    EXPECT_FALSE(Only(notes, IsStyleNote).empty());
    EXPECT_FALSE(Only(notes, IsDrumOn).empty());
    // The bar repeats while the key is held.
    EXPECT_EQ(Window(notes, kBar44, 2 * kBar44), Window(notes, 0, kBar44));

    // Letting go stops the accompaniment and ends every note it started.
    t.app.ClearLog();
    t.Touch({});
    const Msgs release = AccompApp::Parse(t.Synth(), 0);
    EXPECT_FALSE(t.player->chordOpen);
    EXPECT_EQ(Hanging(Cat(held, release)), std::vector<std::string>{});
    EXPECT_EQ(Only(t.Run(kBar44), IsNote), Msgs{});
}

TEST(Accompaniment, ChordChangesAcrossSharpsAndFlatsTransposeTheSameBar) {
    // Variation 3 has no part rotation, so every press plays part A of the chord type.
    struct Case {
        const char* reference;
        const char* chord;
        int semitones;
    };
    const Case cases[] = {{"C", "bB", -2}, {"C", "#C", 1}, {"C", "#F", -6}, {"C", "bE", 3},
                          {"Cm", "Am", -3}, {"Cm", "#Fm", -6}, {"C7", "bA7", -4}};
    for (const Case& c : cases) {
        AccompApp t;
        t.Tap("bianzou3");
        t.Chord(c.reference);
        const Msgs reference = t.Run(kBar44);
        ASSERT_FALSE(Only(reference, IsStyleNote).empty());
        const Msgs press = t.Chord(c.chord);
        const Msgs bar = t.Run(kBar44);
        const Msgs off = StyleSoundOff();
        EXPECT_NE(std::search(press.begin(), press.end(), off.begin(), off.end()), press.end()) << c.chord;
        EXPECT_EQ(Only(bar, IsNote), Only(Transposed(reference, c.semitones), IsNote)) << c.chord;
        EXPECT_EQ(t.player->offset, c.semitones) << c.chord;
    }
}

TEST(Accompaniment, AVariationChangeTakesEffectAtTheEndOfTheBar) {
    const Msgs variation1 = FirstBar(1, "C");
    const Msgs variation2 = FirstBar(2, "C");
    ASSERT_NE(Only(variation1, IsStyleNote), Only(variation2, IsStyleNote));
    AccompApp t;
    t.Chord("C");
    const Msgs before = t.Run(100);
    EXPECT_EQ(t.Tap("bianzou1"), Msgs{});
    EXPECT_EQ(t.kb->jiezouIndex, 1);
    EXPECT_EQ(t.player->danqinBianzouI, 0);
    const Msgs rest = Shifted(t.Run(kBar44 - 100), 100);
    // The chord parts of variation 2 play to the bar end, where the switch cuts the style channels.
    EXPECT_EQ(Only(Cat(before, rest), IsStyleNote), Only(variation2, IsStyleNote));
    const Msgs last = Window(rest, kBar44 - 1, kBar44);
    const Msgs off = StyleSoundOff();
    EXPECT_NE(std::search(last.begin(), last.end(), off.begin(), off.end()), last.end());
    EXPECT_EQ(Only(t.Run(kBar44), IsNote), Only(variation1, IsNote));
}

TEST(Accompaniment, EachFillInPlaysForTheRestOfTheBar) {
    const Msgs plain = FirstBar(2, "C");
    for (int n : {1, 2}) {
        const std::string button = "charu" + std::to_string(n);
        const Msgs wholeFill = FirstBar(2, "C", button);
        AccompApp t;
        t.Chord("C");
        const Msgs before = t.Run(120);
        EXPECT_EQ(t.Tap(button), Msgs{});
        EXPECT_EQ(t.kb->drumIndex, n);
        EXPECT_GT(t.kb->changan, 0);
        const Msgs rest = Shifted(t.Run(kBar44 - 120), 120);
        // The pattern's drums give way to the fill from the press on; the chord parts go on.
        EXPECT_EQ(Only(rest, IsDrumOn), Shifted(Only(Window(wholeFill, 120, kBar44), IsDrumOn), 120)) << button;
        EXPECT_NE(Only(wholeFill, IsDrumOn), Only(plain, IsDrumOn)) << button;
        EXPECT_EQ(Only(Cat(before, rest), IsStyleNote), Only(plain, IsStyleNote)) << button;
        // The next bar has the pattern's drums again.
        EXPECT_EQ(Only(t.Run(kBar44), IsNote), Only(plain, IsNote)) << button;
    }
}

TEST(Accompaniment, DrumsOffAndOn) {
    const Msgs plain = FirstBar(2, "C");
    const Msgs wholeFill = FirstBar(2, "C", "charu1");
    AccompApp t;
    t.Chord("C");
    t.Tap("gu");
    EXPECT_FALSE(t.player->gu);
    EXPECT_EQ(t.kb->gubtn->color, kGrey);
    const Msgs off = t.Run(kBar44);
    EXPECT_EQ(Only(off, IsDrumOn), Msgs{});
    EXPECT_EQ(Only(off, IsStyleNote), Only(plain, IsStyleNote));

    t.Run(100);
    t.Tap("gu");
    EXPECT_TRUE(t.player->gu);
    EXPECT_EQ(t.kb->gubtn->color, kBlue);
    // Back on mid-bar: the fill plays to the bar end, the pattern's drums come with the next bar.
    EXPECT_EQ(Only(t.Run(kBar44 - 100), IsDrumOn), Only(Window(wholeFill, 100, kBar44), IsDrumOn));
    EXPECT_EQ(Only(t.Run(kBar44), IsNote), Only(plain, IsNote));

    // A fill-in while the drums are off turns them on.
    t.Tap("gu");
    EXPECT_FALSE(t.player->gu);
    t.Tap("charu1");
    EXPECT_TRUE(t.player->gu);
    EXPECT_TRUE(t.player->charuDrum);
    EXPECT_EQ(t.kb->gubtn->color, kBlue);
}

TEST(Accompaniment, AutomaticAccompanimentOffAndBackAtTheNextBar) {
    const Msgs plain = FirstBar(2, "C");
    AccompApp t;
    EXPECT_EQ(t.LabelColor("zidongbanzou"), kBlue);
    t.Chord("C");
    t.Run(50);
    EXPECT_EQ(t.Tap("zidongbanzou"), StyleSoundOff());
    EXPECT_EQ(t.LabelColor("zidongbanzou"), kGrey);
    const Msgs rest = Shifted(t.Run(kBar44 - 50), 50);
    EXPECT_EQ(Only(rest, IsStyleNote), Msgs{});
    const Msgs drumsOnly = t.Run(kBar44);
    EXPECT_EQ(Only(drumsOnly, IsStyleNote), Msgs{});
    EXPECT_EQ(Only(drumsOnly, IsDrumOn), Only(plain, IsDrumOn));

    t.Run(100);
    EXPECT_EQ(t.Tap("zidongbanzou"), Msgs{});
    EXPECT_EQ(t.LabelColor("zidongbanzou"), kBlue);
    EXPECT_TRUE(t.player->zidongbanzou0);
    EXPECT_EQ(Only(t.Run(kBar44 - 100), IsStyleNote), Msgs{});
    EXPECT_EQ(Only(t.Run(kBar44), IsNote), Only(plain, IsNote));
}

TEST(Accompaniment, StyleButtonsByNameAndWhileRecording) {
    AccompApp t;
    t.kb->isLZ = true;
    t.kb->lzTick = 7;
    for (const char* name : {"bianzou4", "gu", "gu", "charu2", "zidongbanzou"}) t.Tap(name);
    std::vector<std::string> labels;
    for (const Midi& m : t.kb->lzMidis) {
        EXPECT_EQ(m.starTime, 7);
        EXPECT_EQ(m.midi, 0);
        labels.push_back(m.chord);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"变奏四", "关闭鼓", "打开鼓", "插入二", ""}));

    // By name (device messages): the same effects without entries and drumIndex; the label
    // follows the state however it was switched.
    t.kb->lzMidis.clear();
    t.kb->Setjiezou("bianzou1");
    t.kb->Setjiezou("charu1");
    t.kb->Setjiezou("zidongbanzou");
    t.kb->Setjiezou("nothing");
    EXPECT_EQ(t.kb->jiezouIndex, 1);
    EXPECT_EQ(t.kb->drumIndex, 2);
    EXPECT_EQ(t.LabelColor("zidongbanzou"), kBlue);
    EXPECT_TRUE(t.player->zidongbanzou);
    EXPECT_TRUE(t.kb->lzMidis.empty());
}

TEST(Accompaniment, LongPressOpensTheChoosers) {
    AccompApp t;
    t.Tap("bianzou3");
    EXPECT_FALSE(t.kb->shoosestyles->activeSelf());
    t.app.ClearLog();
    t.app.SetTouches({{0, t.app.CenterOf("bianzou3"), engine::TouchPhase::Began}});
    t.app.StepFrames(70);
    t.app.SetTouches({{0, t.app.CenterOf("bianzou3"), engine::TouchPhase::Ended}});
    t.app.StepFrames(1);
    EXPECT_TRUE(t.kb->shoosestyles->activeSelf());
    EXPECT_EQ(t.kb->jiezouIndex, 3);

    t.app.SetTouches({{0, t.app.CenterOf("charu2"), engine::TouchPhase::Began}});
    t.app.StepFrames(70);
    t.app.SetTouches({{0, t.app.CenterOf("charu2"), engine::TouchPhase::Ended}});
    t.app.StepFrames(1);
    EXPECT_TRUE(t.kb->shoosesdrum->activeSelf());
}

TEST(Accompaniment, TempoChangeMidBarRetimesThePlayingBar) {
    // The slider's middle is tempo 160: paidian 9, a 36-tick beat and a 144-tick bar.
    Msgs fast;
    {
        // One app at a time: the action queues belong to the app started first.
        AccompApp ref;
        ref.kb->setLiduobj->SetActive(true);
        ref.Tap("jiepaisudu");
        ASSERT_EQ(ref.kb->speed, 160);
        ref.Chord("C");
        fast = Only(ref.Run(144), IsNote);
    }

    ASSERT_FALSE(Only(fast, IsStyleNote).empty());
    AccompApp t;
    t.Chord("C");
    t.Run(168);
    t.kb->setLiduobj->SetActive(true);
    t.Tap("jiepaisudu");
    EXPECT_EQ(t.kb->speed, 160);
    EXPECT_EQ(t.kb->paidian, 9);
    EXPECT_TRUE(t.kb->setsudubyme);
    EXPECT_EQ(t.Label("jiepaisudu"), "节拍速度：160");
    EXPECT_EQ(t.player->styleBytes[1]->paiziTickCount, 144);
    // Half the bar had gone: the second half of the faster bar plays, then whole faster bars.
    EXPECT_EQ(t.player->tickNber, 72);
    EXPECT_EQ(Only(t.Run(72), IsNote), Only(Window(fast, 72, 144), IsNote));
    EXPECT_EQ(Only(t.Run(144), IsNote), fast);
}

TEST(Accompaniment, MovingTheTempoSliderWaitsForTheReleaseToRetime) {
    AccompApp t;
    t.kb->setLiduobj->SetActive(true);
    engine::GameObject* slider = engine::GameObject::Find("jiepaisudu");
    ASSERT_NE(slider, nullptr);
    t.app.SetTouches({{0, t.app.CenterOf("jiepaisudu"), engine::TouchPhase::Began}});
    t.app.StepFrames(1);
    EXPECT_EQ(t.kb->speed, 160);
    EXPECT_EQ(t.kb->paidian, 9);
    EXPECT_EQ(t.player->styleBytes[1]->paiziTickCount, kBar44);
    t.app.SetTouches({{0, t.app.CenterOf("jiepaisudu"), engine::TouchPhase::Ended}});
    t.app.StepFrames(1);
    EXPECT_EQ(t.player->styleBytes[1]->paiziTickCount, 144);

    // While play-along runs the slider is refused, and its release says so.
    t.kb->playJianPu = true;
    t.app.ClearLog();
    slider->GetComponent<engine::Slider>()->SetValue(100);
    EXPECT_EQ(t.kb->speed, 160);
    slider->GetComponent<engine::Slider>()->onRelease.Invoke(100);
    EXPECT_EQ(t.app.log("dialogMessage"), (std::vector<std::string>{"dialogMessage 请在打开曲谱时调速度"}));
}

TEST(Accompaniment, MeterChanges44To34To68AndBack) {
    AccompApp t;
    t.Chord("C");
    t.Run(200);
    struct Step {
        const char* label;
        int paizi, paidian, bar;
    };
    const Step steps[] = {{"节拍：3/4拍", 3, 29, kBar34}, {"节拍：6/8拍", 6, 29, kBar34}, {"节拍：4/4拍", 4, 21, kBar44}};
    Msgs previous;
    for (const Step& s : steps) {
        t.Tap("jiepai");
        EXPECT_EQ(t.Label("jiepai"), s.label);
        EXPECT_EQ(t.kb->paizi, s.paizi);
        EXPECT_EQ(t.kb->paidian, s.paidian);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(t.player->styleBytes[i]->paiziTickCount, s.bar) << s.label;
        EXPECT_TRUE(t.player->chordOpen);
        // The playing bar is re-timed and ends within the new bar length; then the new set repeats.
        t.Run(s.bar);
        const Msgs notes = Only(t.Run(2 * s.bar), IsNote);
        EXPECT_FALSE(Only(notes, IsStyleNote).empty()) << s.label;
        EXPECT_EQ(Window(notes, s.bar, 2 * s.bar), Window(notes, 0, s.bar)) << s.label;
        EXPECT_NE(Window(notes, 0, s.bar), previous) << s.label;
        previous = Window(notes, 0, s.bar);
    }
    // No meter change while play-along runs.
    t.kb->playJianPu = true;
    t.app.ClearLog();
    t.kb->Setjiepai();
    EXPECT_EQ(t.app.log("dialogMessage"), (std::vector<std::string>{"dialogMessage 播放中不能更改节拍类型！"}));
    EXPECT_EQ(t.kb->paizi, 4);
}

TEST(Accompaniment, AMeterOrTempoOutOfRangeIsRefusedAndTheSetStaysLoaded) {
    AccompApp t;
    t.Chord("C");
    t.Run(10);
    const struct {
        int paizi, paidian;
        bool sameMeter;
    } cases[] = {{5, 21, false}, {4, 1, true}, {4, 200, true}, {0, 21, false}};
    for (const auto& c : cases) {
        t.kb->paizi = c.paizi;
        t.kb->paidian = c.paidian;
        t.app.ClearLog();
        if (c.sameMeter)
            t.kb->ReLoadJieZou();
        else
            t.kb->ReLoadJieZou2();
        EXPECT_EQ(t.Synth(), std::vector<std::string>{}) << c.paizi << " " << c.paidian;
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(t.player->Loaded(i)) << c.paizi << " " << c.paidian;
        EXPECT_EQ(t.player->styleBytes[1]->paiziTickCount, kBar44);
    }
    t.kb->paizi = 4;
    t.kb->paidian = 21;
    EXPECT_FALSE(Only(t.Run(kBar44), IsStyleNote).empty());
}

// A downloaded style file: a header of n bytes after its 4-byte length, then a style's file.
void WriteStyle(const fs::path& path, const std::vector<std::uint8_t>& smf) {
    std::ofstream out(path, std::ios::binary);
    out.write("\0\0\0\2ab", 6);
    out.write(reinterpret_cast<const char*>(smf.data()), static_cast<std::streamsize>(smf.size()));
}

TEST(Accompaniment, DownloadedStylesAndDrumFills) {
    AccompApp t;
    fs::create_directories(ScenePublicVar::stylePath);
    const fs::path good = fs::path(ScenePublicVar::stylePath) / "Waltz 3-4.stl";
    WriteStyle(good, *engine::Resources::Load("style/default2 3-4"));
    const fs::path broken = fs::path(ScenePublicVar::stylePath) / "Broken 4-4.stl";
    std::ofstream(broken, std::ios::binary).write("\0\0\0\1x\x4d\x54", 7);

    // A downloaded 3/4 style goes into the current variation's slot with a 3/4 bar of this tempo.
    t.Tap("bianzou3");
    t.kb->Setjiezouleixin(good.string());
    EXPECT_EQ(t.kb->jiezouleixin3, good.string());
    EXPECT_EQ(t.player->styleBytes[2]->paiziTickCount, 3 * 84);
    const auto kept = t.player->styleBytes[2]->bytes;

    // A style that fails to load keeps the slot, its path and the chooser's label, and says so.
    auto* chooser = t.kb->shoosestyles->GetComponent<ChooseStyle>();
    chooser->GetStylesPath(4);
    chooser->SetDanqianchord(3, broken.string());
    t.app.ClearLog();
    t.kb->Setjiezouleixin(broken.string());
    EXPECT_EQ(t.app.log("dialogMessage"), (std::vector<std::string>{"dialogMessage 加载出错！"}));
    EXPECT_EQ(t.kb->jiezouleixin3, good.string());
    EXPECT_EQ(t.player->styleBytes[2]->bytes, kept);
    EXPECT_TRUE(t.player->Loaded(2));
    EXPECT_EQ(t.kb->shoosestyles->FindDescendant("danqianchord")->GetComponent<engine::Text>()->text,
              "当前设置变奏三：Waltz 3/4");

    // A chosen drum file replaces the fill at once and in every later 4/4 load, until it is deleted.
    fs::create_directories(ScenePublicVar::drumPath);
    const fs::path drum = fs::path(ScenePublicVar::drumPath) / "Rock.drum";
    {
        const auto other = *engine::Resources::Load("style/defaultdrum2 4-4");
        std::ofstream(drum, std::ios::binary).write(reinterpret_cast<const char*>(other.data()),
                                                    static_cast<std::streamsize>(other.size()));
    }
    const auto builtIn1 = Rows(t.player->midiDrum1);
    t.kb->SetDrumleixin((fs::path(ScenePublicVar::drumPath) / "none.drum").string(), 1);
    EXPECT_EQ(t.kb->drum44[0], "defaultdrum1 4-4");
    t.kb->SetDrumleixin(drum.string(), 1);
    EXPECT_EQ(t.kb->drum44[0], drum.string());
    const auto chosen = Rows(t.player->midiDrum1);
    EXPECT_EQ(chosen, Rows(t.player->midiDrum2));
    EXPECT_NE(chosen, builtIn1);
    t.kb->ReLoadJieZou2();
    EXPECT_EQ(Rows(t.player->midiDrum1), chosen);
    fs::remove(drum);
    t.kb->ReLoadJieZou2();
    EXPECT_EQ(Rows(t.player->midiDrum1), builtIn1);
}

TEST(Accompaniment, VelocitySlidersAndReverbSend) {
    AccompApp t;
    t.kb->setLiduobj->SetActive(true);
    struct Case {
        const char* slider;
        const char* label;
        int KeyBoard::*field;
    };
    // The middle of each 0 to 127 slider.
    const Case cases[] = {{"hexianlidu", "和弦力度：64", &KeyBoard::hexianlidu},
                          {"jianpanlidu", "主音力度：64", &KeyBoard::jianpanlidu},
                          {"banzoulidu", "伴弹力度：64", &KeyBoard::bantanlidu},
                          {"gulidu", "鼓力度：64", &KeyBoard::gulidu}};
    for (const Case& c : cases) {
        EXPECT_EQ(t.Tap(c.slider), Msgs{}) << c.slider;
        EXPECT_EQ(t.kb->*c.field, 64) << c.slider;
        EXPECT_EQ(t.Label(c.slider), c.label);
    }
    EXPECT_EQ(t.player->hexianglidu, 64);
    EXPECT_EQ(t.player->gulidu, 64);
    EXPECT_EQ(t.Tap("hunxiang"), (Msgs{{0, 0xB0, 91, 64}}));
    EXPECT_EQ(t.kb->hunxiang, 64);
    EXPECT_EQ(t.Label("hunxiang"), "混响");
}

}  // namespace
