/*
 * Drives the keyboard's settings controls in a scripted app and checks three results: the fields
 * of kb, the colours and labels on the controls, and the calls logged by the host. Each test
 * builds its own SettingsApp, which starts a play mode, then reaches a control either by a tap on
 * its name or by passing that name straight to SetcenterNamed. Press clears the log before the
 * tap, so its result holds that one tap's calls, while direct calls add to whatever the log
 * already had. The URL and reachability hooks, the screen orientation and the settings overrides
 * are global, so they outlive the app that a test creates.
 */
#include <gtest/gtest.h>

#include "core/WebAddress.h"

#include <functional>
#include <string>
#include <vector>

#include "core/ScenePublicVar.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "keyboard/ChooseYinse.h"
#include "library/TestScrollDemo.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace {

using engine::Color;
using engine::GameObject;
using keyboard_test::KeyboardApp;
using keyboard_test::Line;
using Lines = std::vector<std::string>;

// The text colours stand for states: blue for on, grey for off, green for the third state of the
// piano sustain. Light grey is the off colour of "daojishi", whose colour sits on its Image and
// not on a Text.
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};
const Color kGrey{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
const Color kLightGrey{210 / 255.0f, 210 / 255.0f, 210 / 255.0f, 1};

// All Sound Off on the accompaniment's channels 3 to 15, then the given lines.
Lines AfterStyleSoundOff(const Lines& rest) {
    Lines out;
    // 0xB0 + ch is the Control Change status byte for channel ch, so the 13 lines run from 179 to
    // 191. Controller 120 is All Sound Off.
    for (int ch = 3; ch <= 15; ++ch) out.push_back(Line(0xB0 + ch, 120, 0));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

Color LabelColor(const std::string& name) {
    // The named control must exist and have a child called "Text" with a Text component, as the
    // chain is followed without a null check.
    return GameObject::Find(name)->FindChild("Text")->GetComponent<engine::Text>()->color;
}
std::string Label(const std::string& name) { return KeyBoard::LabelOf(GameObject::Find(name)); }

// Starts on a phone layout in "duzouboard" mode unless told otherwise. The mode is started in the
// constructor, so a test can tap controls right away.
struct SettingsApp : KeyboardApp {
    explicit SettingsApp(bool tablet = false, const std::string& mode = "duzouboard") : KeyboardApp(tablet) {
        StartMode(mode);
    }
    void OpenPanel() {
        // The tap is skipped while openSetobj is set, so a test may call this again at any point.
        // The ASSERT below returns from this helper only; the calling test goes on after a
        // failure.
        if (!kb->openSetobj) app.Tap("opensetcenter");
        ASSERT_TRUE(kb->setobj->activeInHierarchy());
    }
    // Taps a control and returns the host calls it made.
    Lines Press(const std::string& name) {
        // Lines logged before this tap are lost here, so a test that counts dialogs over several
        // steps has to use Tap or SetcenterNamed instead.
        app.ClearLog();
        app.Tap(name);
        return app.log();
    }
};

TEST(SettingsPanel, OpensAndClosesWithTheSettingsButtonAndBack) {
    SettingsApp t;
    t.app.Tap("opensetcenter");
    EXPECT_TRUE(t.kb->openSetobj);
    EXPECT_TRUE(t.kb->setobj->activeSelf());
    t.app.Tap("back");
    EXPECT_FALSE(t.kb->openSetobj);
    EXPECT_FALSE(t.kb->setobj->activeSelf());
    t.OpenPanel();
    // Opening the chord panel closes the settings panel and clears openSetobj, so the two are not
    // shown together.
    t.app.Tap("sethexian");
    EXPECT_TRUE(t.kb->chordsetobj->activeSelf());
    EXPECT_FALSE(t.kb->setobj->activeSelf());
    EXPECT_FALSE(t.kb->openSetobj);
}

TEST(SettingsPanel, PianoSustainCyclesFromTheDefault) {
    SettingsApp t;
    EXPECT_EQ(t.Press("taban"), (Lines{Line(176, 64, 0)}));
    EXPECT_EQ(t.kb->yanyin0, 2);
    EXPECT_EQ(LabelColor("taban"), kGreen);
    EXPECT_EQ(t.Press("taban"), (Lines{Line(176, 64, 0), Line(176, 120, 0)}));
    EXPECT_EQ(t.kb->yanyin0, 0);
    EXPECT_EQ(LabelColor("taban"), kGrey);
    EXPECT_EQ(t.Press("taban"), (Lines{Line(176, 64, 127)}));
    EXPECT_EQ(t.kb->yanyin0, 1);
    EXPECT_EQ(LabelColor("taban"), kBlue);

    // In the falling-notes layout with hidden buttons the same colours have alpha 0.
    t.kb->pubuliu = true;
    t.kb->hidebtn = true;
    // This fourth step takes yanyin0 from 1 to 2, so the expected colour is green with its alpha
    // set to 0. The next one, through "zhuyintaban", moves the same field on from 2 to 0.
    t.kb->SetcenterNamed("taban");
    EXPECT_EQ(LabelColor("taban"), (Color{0, 1, 0, 0}));
    t.kb->SetcenterNamed("zhuyintaban");  // never hidden
    EXPECT_EQ(t.kb->yanyin0, 0);
}

TEST(SettingsPanel, AccompanimentSustainAndGuard) {
    SettingsApp t(false, "bantanboard");
    // With the accompaniment keys shown "taban" toggles their sustain.
    EXPECT_EQ(t.Press("taban"), (Lines{Line(178, 120, 0)}));
    EXPECT_FALSE(t.kb->yanyin1);
    EXPECT_EQ(LabelColor("taban"), kGrey);
    EXPECT_TRUE(t.Press("taban").empty());
    EXPECT_TRUE(t.kb->yanyin1);
    EXPECT_EQ(LabelColor("taban"), kBlue);

    // Guarded while a chord key is held, unless play-along runs.
    t.kb->chordDown = true;
    EXPECT_TRUE(t.Press("taban").empty());
    // Without the guard this press would have turned yanyin1 off, so the unchanged field is what
    // proves the refusal.
    EXPECT_TRUE(t.kb->yanyin1);
    // The key change obeys the same guard: the key stays at C while chordDown is set, and moves
    // one step to jiangD once playJianPu is true, though chordDown is still set.
    t.kb->SetcenterNamed("biandiao");
    EXPECT_EQ(t.kb->diao, KeyBoard::C);
    t.kb->playJianPu = true;
    t.kb->SetcenterNamed("biandiao");
    EXPECT_EQ(t.kb->diao, KeyBoard::jiangD);
}

TEST(SettingsPanel, OctaveTranspositionAndKeyCycles) {
    SettingsApp t;
    t.OpenPanel();
    // Records value and label together after each tap, so a right octave with a wrong caption
    // fails too. The values are semitones: 12 is one octave up, -24 two octaves down.
    std::vector<std::pair<int, std::string>> octaves;
    for (int i = 0; i < 4; ++i) {
        t.app.Tap("badu");
        octaves.emplace_back(t.kb->badu, Label("badu"));
    }
    EXPECT_EQ(octaves, (std::vector<std::pair<int, std::string>>{
                           {12, "高音区"}, {-12, "低音曲"}, {-24, "倍低音区"}, {0, "中音区"}}));
    t.kb->badu = 7;  // any other value stays
    t.app.Tap("badu");
    EXPECT_EQ(t.kb->badu, 7);

    // The transposition counts up by one semitone and wraps from +5 to -6, the same pitch class an
    // octave lower (6 - 12 = -6). Twelve taps therefore visit every step once and end at 0.
    Lines labels;
    for (int i = 0; i < 12; ++i) {
        t.app.Tap("yidiao");
        labels.push_back(Label("yidiao"));
    }
    EXPECT_EQ(labels, (Lines{"移调：+1", "移调：+2", "移调：+3", "移调：+4", "移调：+5", "移调：-6", "移调：-5", "移调：-4",
                             "移调：-3", "移调：-2", "移调：-1", "移调：0"}));
    EXPECT_EQ(t.kb->yidiao, 0);

    t.kb->SetcenterNamed("back");
    std::vector<int> keys;
    Lines first;
    // The key cycle wraps one step later than the transposition: after 6 comes -5. Only the first
    // press's host calls are kept, to check below that a key change silences the accompaniment,
    // then channel 0, then channel 2.
    for (int i = 0; i < 12; ++i) {
        const Lines out = t.Press("biandiao");
        if (i == 0) first = out;
        keys.push_back(t.kb->diao);
    }
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 3, 4, 5, 6, -5, -4, -3, -2, -1, 0}));
    EXPECT_EQ(first, AfterStyleSoundOff({Line(176, 120, 0), Line(178, 120, 0)}));
    EXPECT_EQ(Label("biandiao"), KeyBoard::LabelOf(t.kb->diaoBtn));
}

TEST(SettingsPanel, VoiceAndPresetControls) {
    SettingsApp t;
    t.OpenPanel();
    // Voice 17 wants no pedal, voice 1 does.
    t.kb->yuzhiyinseKeytype = {16, 0};
    t.kb->yuzhiyinseBantan = {5, 40};
    // Choosing a piano voice also sets the pedal: yanyin0, the colour of "zhuyintaban" and the
    // controller 64 line must change together, off for 16 and on for 0.
    EXPECT_EQ(t.Press("yuzhi0"), (Lines{"SetProgramSelect 0 0 16", Line(176, 64, 0)}));
    EXPECT_EQ(t.kb->yanyin0, 0);
    EXPECT_EQ(LabelColor("zhuyintaban"), kGrey);
    EXPECT_EQ(t.kb->lzYueqi, 16);
    EXPECT_EQ(t.Press("yuzhi1"), (Lines{"SetProgramSelect 0 0 0", Line(176, 64, 127)}));
    EXPECT_EQ(t.kb->yanyin0, 1);
    EXPECT_EQ(LabelColor("zhuyintaban"), kBlue);
    EXPECT_EQ(t.Press("yuzhi3"), (Lines{"SetProgramSelect 2 0 40"}));
    // Channel 9, counted from 0, is the General MIDI percussion channel, so these two programs
    // choose a drum sound and leave the melodic channels alone.
    EXPECT_EQ(t.Press("guzu1"), (Lines{"SetProgramSelect 9 0 127"}));
    EXPECT_EQ(t.Press("guzu2"), (Lines{"SetProgramSelect 9 0 118"}));

    // The top bar's presets follow the key area shown.
    t.kb->SetcenterNamed("back");
    EXPECT_EQ(t.Press("yuzhi00"), (Lines{"SetProgramSelect 0 0 16", Line(176, 64, 0)}));
    // Set directly, with no switch of the key area, because the top bar's buttons pick their
    // preset pair from keytype. "yuzhi11" now sends 40 to channel 2, as "yuzhi3" did in the panel.
    t.kb->keytype = 1;
    EXPECT_EQ(t.Press("yuzhi11"), (Lines{"SetProgramSelect 2 0 40"}));

    // A voice outside 0 to 127 is ignored.
    t.app.ClearLog();
    t.kb->SetSound(128);
    t.kb->SetSound(-1);
    EXPECT_TRUE(t.app.log().empty());
    // The 16 was stored by "yuzhi00". The accompaniment preset pressed after it went to channel 2
    // and did not touch lzYueqi, and neither did the two refused voices.
    EXPECT_EQ(t.kb->lzYueqi, 16);

    // While recording the voice goes into the recording.
    t.kb->isLZ = true;
    t.kb->lzTick = 250;
    // The recorded text counts voices from 1, so 39 is written as 40. The entry takes its time
    // from lzTick, and lzYueqi keeps the voice it had before.
    t.kb->SetSound(39);
    ASSERT_EQ(t.kb->lzMidis.size(), 1u);
    EXPECT_EQ(t.kb->lzMidis[0].chord, "音色：40.乐器");
    EXPECT_EQ(t.kb->lzMidis[0].starTime, 250);
    EXPECT_EQ(t.kb->lzYueqi, 16);
}

TEST(SettingsPanel, PresetLabels) {
    {
        SettingsApp t;  // phone, piano keys shown
        // The first argument picks the preset pair: 2 for the piano voices, 3 for the
        // accompaniment voices. With the piano keys shown on a phone, the top bar shows pair 2, so
        // naming a voice of pair 3 leaves "yuzhi00" as it was.
        t.kb->SetYUZHIBtnName(3, 0, "小提琴");
        EXPECT_NE(Label("yuzhi00"), "小提琴");
        t.kb->SetYUZHIBtnName(2, 1, "小提琴");
        EXPECT_EQ(Label("yuzhi11"), "小提琴");
        // Both calls confirm with the dialog, including the one that changed no visible label.
        EXPECT_EQ(t.app.log("dialogMessage"), (Lines(2, "dialogMessage 预设音色已经设置好！")));
    }
    {
        // The block scopes destroy the phone app before this tablet app is built. On the tablet
        // pair 2 labels "yuzhi0" and pair 3, entry 1, labels "yuzhi3".
        SettingsApp t(true);
        t.kb->SetYUZHIBtnName(3, 1, "大提琴");  // the settings panel is hidden: found in the layout
        t.OpenPanel();
        EXPECT_EQ(Label("yuzhi3"), "大提琴");
        t.kb->SetYUZHIBtnName(2, 0, "竖琴");
        EXPECT_EQ(Label("yuzhi0"), "竖琴");
    }
}

TEST(SettingsPanel, TabletKeySetSwitchMovesTheKeyType) {
    SettingsApp t(true, "bantanboard");
    ASSERT_EQ(t.kb->keytype, 1);
    t.OpenPanel();
    // Swaps the two tablet key sets: ipadkey1 goes with keytype 1 and ipadkey2 with keytype 2.
    // ipadkey1type holds which set is chosen, even while neither is shown.
    t.app.Tap("bianhuan");
    EXPECT_TRUE(t.kb->ipadkey2->activeSelf());
    EXPECT_FALSE(t.kb->ipadkey1->activeSelf());
    EXPECT_EQ(t.kb->keytype, 2);
    EXPECT_FALSE(t.kb->ipadkey1type);
    // The keys of the second set strike notes: "bantan9" exists only there.
    t.app.ClearLog();
    // Calls the key handler by name, so the check does not depend on where the key lies. One synth
    // line shows that the second set is in use; after the swap back the same name gives none.
    t.kb->BantanKeyDown("bantan9", true);
    EXPECT_EQ(t.Synth().size(), 1u);
    t.app.Tap("bianhuan");
    EXPECT_TRUE(t.kb->ipadkey1->activeSelf());
    EXPECT_EQ(t.kb->keytype, 1);
    t.app.ClearLog();
    t.kb->BantanKeyDown("bantan9", true);
    EXPECT_TRUE(t.Synth().empty());

    // With the piano keys shown the set is only remembered for the next switch to the keys.
    t.app.Tap("zhujianpan");
    EXPECT_EQ(t.kb->keytype, 0);
    EXPECT_TRUE(t.kb->keyobj->activeSelf());
    // The first set was the last one chosen, so this tap selects the second while keytype stays 0.
    // "bantajianpan" then goes to keytype 2 and not 1, which shows that the choice was kept.
    t.app.Tap("bianhuan");
    EXPECT_EQ(t.kb->keytype, 0);
    t.app.Tap("bantajianpan");
    EXPECT_EQ(t.kb->keytype, 2);
    EXPECT_TRUE(t.kb->ipadkey2->activeSelf());
}

TEST(SettingsPanel, LayoutZoomAndPlayOptions) {
    SettingsApp t;
    t.OpenPanel();
    t.app.Tap("yincananniu");
    EXPECT_TRUE(t.kb->hidebtn);
    EXPECT_EQ(LabelColor("yincananniu"), kBlue);
    t.app.Tap("yincananniu");
    EXPECT_FALSE(t.kb->hidebtn);
    EXPECT_EQ(LabelColor("yincananniu"), kGrey);

    for (int i = 0; i < 15; ++i) t.app.Tap("fangda");
    // Repeated steps in float gather rounding errors, so the zoom is compared with
    // EXPECT_FLOAT_EQ, which allows a few units in the last place. The scale of the piano keys has
    // to follow beisu.
    EXPECT_FLOAT_EQ(t.kb->beisu, 2.0f);
    EXPECT_FLOAT_EQ(t.kb->pianoskeyobj->transform().localScale->x, 2.0f);
    for (int i = 0; i < 25; ++i) t.app.Tap("suoxiao");
    EXPECT_FLOAT_EQ(t.kb->beisu, 0.2f);

    // The orientation is global and may be left over from another test, so it is set first. From a
    // value that is neither landscape side the first tap gives LandscapeRight, and further taps
    // swap sides.
    engine::Screen::orientation = engine::ScreenOrientation::AutoRotation;
    t.app.Tap("xuanzhuan");
    EXPECT_EQ(engine::Screen::orientation, engine::ScreenOrientation::LandscapeRight);
    t.app.Tap("xuanzhuan");
    EXPECT_EQ(engine::Screen::orientation, engine::ScreenOrientation::LandscapeLeft);

    t.app.Tap("daojishi");
    EXPECT_TRUE(t.kb->daojishi);
    EXPECT_EQ(GameObject::Find("daojishi")->GetComponent<engine::Image>()->color, kBlue);
    t.app.Tap("daojishi");
    EXPECT_FALSE(t.kb->daojishi);
    EXPECT_EQ(GameObject::Find("daojishi")->GetComponent<engine::Image>()->color, kLightGrey);
    t.kb->SetcenterNamed("xunhuan");
    t.kb->SetcenterNamed("gentan");
    EXPECT_TRUE(t.kb->xunhuan);
    EXPECT_TRUE(t.kb->jiucuo);

    t.app.Tap("showsetlidu");
    EXPECT_TRUE(t.kb->setLiduobj->activeSelf());
    // The velocity panel lies over the settings panel that opened it: its tempo slider takes the touch.
    ASSERT_TRUE(t.kb->setobj->activeSelf());
    // Asks the event system what lies under the slider's centre. The first hit is the one that
    // receives a touch, so it must be the slider and not a control of the settings panel beneath.
    const auto hits = t.app.world().eventSystem().RaycastAll(t.app.CenterOf("jiepaisudu"));
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().gameObject->name(), "jiepaisudu");
    t.kb->SetcenterNamed("backlidu");
    EXPECT_FALSE(t.kb->setLiduobj->activeSelf());
    t.app.Tap("setyinse");
    EXPECT_TRUE(t.kb->shooseyinse->activeSelf());
}

TEST(SettingsPanel, RecordingPanelsTutorialAndQuit) {
    SettingsApp t;
    // The tutorial link is built from "homeurl", so the override fixes the address expected
    // further down.
    Settings::Override("homeurl", "http://127.0.0.1:9");
    std::vector<std::string> opened;
    // The hook captures a local vector by reference, so it must be reset before the test returns;
    // a later call would otherwise write to a destroyed object.
    engine::Application::openUrlHook = [&](const std::string& url) { opened.push_back(url); };
    t.OpenPanel();
    // Leftovers of an earlier recording. The tap must clear the tick and the events at once, while
    // isLZ turns true only after a short delay, which the 0.35 s advance covers.
    t.kb->lzTick = 99;
    t.kb->lzMidis.resize(3);
    t.app.Tap("record");
    EXPECT_EQ(t.kb->lzTick, 0);
    EXPECT_TRUE(t.kb->lzMidis.empty());
    EXPECT_FALSE(t.kb->isLZ);
    t.app.Advance(0.35f);
    EXPECT_TRUE(t.kb->isLZ);
    EXPECT_FALSE(t.kb->openSetobj);
    EXPECT_FALSE(t.kb->setobj->activeSelf());

    // The settings panel's "record" is refused while play-along runs, like every other way in.
    t.kb->isLZ = false;
    t.kb->playJianPu = true;
    t.OpenPanel();
    t.app.ClearLog();
    t.app.Tap("record");
    // Waits as long as the successful start above needed, so a recording that was merely delayed
    // would show up here.
    t.app.Advance(0.35f);
    EXPECT_FALSE(t.kb->isLZ);
    EXPECT_EQ(t.app.log("dialogMessage"), std::vector<std::string>{"dialogMessage 正在跟弹，不能录音！请先停止跟弹。"});
    t.kb->playJianPu = false;

    t.OpenPanel();
    t.app.Tap("playluzih");
    EXPECT_TRUE(t.kb->luzhiObj->activeSelf());
    t.kb->SetcenterNamed("mymusicback");
    EXPECT_FALSE(t.kb->luzhiObj->activeSelf());

    t.app.Tap("shezhijiaochen");
    EXPECT_EQ(opened, (Lines{"http://127.0.0.1:9/app/veltojiaochen.html"}));
    t.app.Tap("jingyin");
    EXPECT_FALSE(t.kb->isLZ);
    t.app.Tap("tuichu");
    EXPECT_TRUE(engine::Application::quitRequested);
    engine::Application::openUrlHook = nullptr;
}

TEST(SettingsPanel, OnlineLibraryAndTheUpdateAddress) {
    SettingsApp t;
    std::vector<std::string> opened;
    engine::Application::openUrlHook = [&](const std::string& url) { opened.push_back(url); };
    const char* noNetwork = "dialogMessage 没有网络！\n如果已经连接网络，请在系统设置里面找到“维拓琴坊”，准许访问网络。";

    // Stands in for a device without network, so the result does not depend on the machine that
    // runs the test.
    engine::Application::reachabilityHook = [] { return engine::NetworkReachability::NotReachable; };
    t.OpenPanel();
    // The general stop silences the accompaniment, channels 0 and 2 and restores the pedal first.
    EXPECT_EQ(t.Press("jiaochen"),
              AfterStyleSoundOff({"SendMidi 176 120 0", "SendMidi 178 120 0", "SendMidi 176 64 127", noNetwork}));
    EXPECT_TRUE(t.kb->beginOK);
    EXPECT_FALSE(t.kb->UI->activeSelf());
    engine::Application::reachabilityHook = nullptr;

    // Online: play controls reset, the library shown; an update address that is no web address is refused.
    ScenePublicVar::updata = true;
    ScenePublicVar::updataurl = "file:///etc/passwd";
    t.kb->xunhuan = true;
    t.kb->setsudubyme = true;
    // The tempo slider sits in the hidden velocity panel; it is reset all the same.
    engine::GameObject* tempo = t.kb->iphonekeyboard->FindDescendant("jiepaisudu");
    ASSERT_NE(tempo, nullptr);
    // Set without notifying, so the slider's own change handler does not run and alter the state
    // prepared above. 120 differs from the 70 expected after the reset.
    tempo->GetComponent<engine::Slider>()->SetValueWithoutNotify(120);
    // No content server answers here: the library says so once.
    const char* noServer = "dialogMessage 连接服务器失败，请稍后再试！";
    EXPECT_EQ(t.Press("jiaochen"),
              AfterStyleSoundOff({"SendMidi 176 120 0", "SendMidi 178 120 0", "SendMidi 176 64 127", noServer}));
    EXPECT_FALSE(t.kb->beginOK);
    EXPECT_FALSE(t.kb->xunhuan);
    EXPECT_FALSE(t.kb->setsudubyme);
    EXPECT_EQ(tempo->GetComponent<engine::Slider>()->value(), 70);
    EXPECT_FALSE(t.kb->bofangObj->activeSelf());
    EXPECT_TRUE(t.kb->UI->activeSelf());
    // Runs past the 3 s after which an accepted address would be opened, so the empty list shows
    // that the file address was refused and not just late.
    t.app.Advance(3.2f);
    EXPECT_TRUE(opened.empty());

    ScenePublicVar::updataurl = "https://127.0.0.1/velto.apk";
    // SetcenterNamed does not clear the log as Press does, so the list below still starts with the
    // server error of the previous press, followed by this one's error and the update notice.
    t.kb->SetcenterNamed("jiaochen");
    t.app.StepFrames(2);
    EXPECT_EQ(t.app.log("dialogMessage"), (Lines{noServer, noServer, "dialogMessage 需要更新，3秒后转到更新地址！"}));
    t.app.Advance(3.2f);
    EXPECT_EQ(opened, (Lines{"https://127.0.0.1/velto.apk"}));
    engine::Application::openUrlHook = nullptr;

    // The library screen's back button hides it and gives the keys back.
    t.app.Tap("UI1_backBtn");
    EXPECT_FALSE(t.kb->UI->activeSelf());
    EXPECT_TRUE(t.kb->beginOK);

    // An address passes only with the scheme http or https, in either letter case, followed by a
    // host that is not empty and has no space. The url is streamed into the message, so a failure
    // names its row.
    for (const auto& [url, ok] : std::vector<std::pair<std::string, bool>>{
             {"http://a.example/x", true}, {"HTTPS://a.example", true}, {"javascript:alert(1)", false},
             {"http://", false}, {"https:///path", false}, {"http://a b", false}, {"ftp://a.example", false}, {"", false}})
        EXPECT_EQ(IsWebAddress(url), ok) << url;
}

TEST(SettingsPanel, LibraryFirstLoadWithoutNetwork) {
    SettingsApp t;
    TestScrollDemo* library = t.kb->testScrollDemo;
    ASSERT_NE(library, nullptr);
    engine::Application::reachabilityHook = [] { return engine::NetworkReachability::NotReachable; };
    t.kb->UI->SetActive(true);
    library->scyg = "favorites";
    // The flag decides whether being offline is told to the user. Both calls run into the missing
    // network, but only the one with true adds a dialog. The quiet call still hides the library
    // and resets scyg to "not".
    library->Jiazai(false);
    EXPECT_FALSE(t.kb->UI->activeSelf());
    EXPECT_EQ(library->scyg, "not");
    EXPECT_TRUE(t.app.log("dialogMessage").empty());
    library->Jiazai(true);
    EXPECT_EQ(t.app.log("dialogMessage").size(), 1u);
    // Once loaded it does nothing.
    library->loadOK = true;
    // The library is shown again first, since the offline path would hide it: still being visible
    // after Jiazai proves that loadOK made it return early.
    t.kb->UI->SetActive(true);
    library->Jiazai(true);
    EXPECT_TRUE(t.kb->UI->activeSelf());
    EXPECT_EQ(t.app.log("dialogMessage").size(), 1u);
    engine::Application::reachabilityHook = nullptr;
}

TEST(SettingsPanel, BackToTheKeyboardLayout) {
    SettingsApp t(false, "chakanqupu");
    // A key other than C, so the reset to C on the way back to the keyboard layout can be seen.
    t.kb->diao = KeyBoard::E;
    t.kb->SetcenterNamed("zhuanyemoshi");
    EXPECT_FALSE(t.kb->pubuliu);
    EXPECT_EQ(t.kb->diao, KeyBoard::C);
    EXPECT_TRUE(t.kb->iphonekeyboard->activeSelf());
    EXPECT_FALSE(t.kb->keyboardPubuliu->activeSelf());

    t.kb->SetcenterNamed("pubuliugame");
    EXPECT_TRUE(t.kb->pubuliu);
    // Only the last dialog is compared, as starting the mode or the switch before may have logged
    // others.
    EXPECT_EQ(t.app.log("dialogMessage").back(), "dialogMessage 请在曲谱教程里面打开曲谱跟弹学习！");
}

}  // namespace
