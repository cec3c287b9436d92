#include <gtest/gtest.h>

#include <tuple>

#include "engine/UI.h"
#include "keyboard/Ble.h"
#include "practice/Pubuliu.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace {

using keyboard_test::KeyboardApp;
using keyboard_test::Line;
using Lines = std::vector<std::string>;

// Each scenario is a list of scans: the objects under the fingers at each tick.
struct Scenario {
    const char* name;
    std::vector<std::vector<const char*>> scans;
    Lines expected;
    bool playAlong = false;
    bool fallingNotesPlaying = false;
    bool settingsOpen = false;
    bool chordPanelOpen = false;
    bool recordingPanel = false;
};

TEST(KeyBoardTouch, Scenarios) {
    const Scenario scenarios[] = {
        {"tap", {{"keymidi60"}, {}}, {Line(144, 60, 100), Line(128, 60, 0)}},
        {"hold counts once", {{"keymidi60"}, {"keymidi60"}, {"keymidi60"}, {}}, {Line(144, 60, 100), Line(128, 60, 0)}},
        {"slide 60 to 62: press new, then release old",
         {{"keymidi60"}, {"keymidi62"}, {}},
         {Line(144, 60, 100), Line(144, 62, 100), Line(128, 60, 0), Line(128, 62, 0)}},
        {"two fingers, release one",
         {{"keymidi60", "keymidi64"}, {"keymidi64"}, {}},
         {Line(144, 60, 100), Line(144, 64, 100), Line(128, 60, 0), Line(128, 64, 0)}},
        {"two fingers land on one key: pressed twice, released once",
         {{"keymidi60", "keymidi60"}, {}},
         {Line(144, 60, 100), Line(144, 60, 100), Line(128, 60, 0)}},
        {"black key over white keys", {{"keymidi61"}, {}}, {Line(144, 61, 100), Line(128, 61, 0)}},
        {"settings panel blocks", {{"keymidi60"}, {}}, {}, false, false, true},
        {"chord-label panel blocks", {{"keymidi60"}, {}}, {}, false, false, false, true},
        {"recording panel blocks", {{"keymidi60"}, {}}, {}, false, false, false, false, true},
        {"chord key and piano key", {{"chord0", "keymidi67"}, {"chord0"}, {}},
         {Line(178, 120, 0), Line(144, 67, 100), Line(128, 67, 0), Line(130, 48, 0)}},
        {"chord keys ignored while play-along runs", {{"chord0"}, {"chord0"}, {}}, {}, true},
        {"chord key during falling-notes playback: no press, no release",
         {{"chord0"}, {"chord0"}, {}}, {}, false, true},
        {"no touches while play-along runs: piano still released",
         {{"keymidi60", "chord0"}, {}}, {Line(144, 60, 100), Line(128, 60, 0)}, true},
    };
    for (const Scenario& s : scenarios) {
        KeyboardApp t;
        t.StartMode("duzouboard");
        t.kb->yanyin0 = 0;
        t.kb->yanyin1 = false;
        std::vector<std::vector<engine::Touch>> scans;
        for (const auto& scan : s.scans) {
            std::vector<engine::Touch> touches;
            int finger = 0;
            for (const char* object : scan) touches.push_back(t.At(object, finger++));
            scans.push_back(touches);
        }
        t.kb->playJianPu = s.playAlong;
        KeyBoard::pubuliuClass->playing = s.fallingNotesPlaying;
        if (s.settingsOpen) t.kb->setobj->SetActive(true);
        if (s.chordPanelOpen) t.kb->chordsetobj->SetActive(true);
        if (s.recordingPanel) t.kb->luzhiObj->SetActive(true);
        if (s.fallingNotesPlaying) KeyBoard::pubuliuClass->playing = true;
        for (auto& touches : scans) t.Touch(touches);
        if (s.fallingNotesPlaying) {
            // The finger stays off now: the chord key that was never pressed is not released later.
            KeyBoard::pubuliuClass->playing = false;
            t.Touch({});
        }
        // The keyboard's own channels; a chord key also starts the accompaniment on the others.
        EXPECT_EQ(t.KeySynth(), s.expected) << s.name;
        EXPECT_FALSE(t.kb->chordDown) << s.name;
        for (const auto& slot : t.kb->keymiditouch) EXPECT_EQ(slot, "0") << s.name;
        for (auto* slot : t.kb->keychordtouch) EXPECT_EQ(slot, nullptr) << s.name;
    }
}

// Every panel that opens over the keys takes the touches that land on it: a press on the panel,
// a row or a button of it sounds no key beneath.
TEST(KeyBoardTouch, APanelOverTheKeysTakesTheTouch) {
    struct Case {
        const char* panel;
        const char* mode;
        const char* at;  // an object in the panel, or "" for the panel's centre
    };
    const Case cases[] = {
        {"liduset", "duzouboard", "jianpanlidu"},  {"shoosestyles", "bantanboard", ""},
        {"shoosesdrum", "duzouboard", ""},         {"shoosesyinse", "duzouboard", "closeyinse"},
        {"baocunluzhi", "duzouboard", "baocun"},   {"baocunluzhi", "bantanboard", "back"},
        {"luzhi", "duzouboard", ""},               {"shanchuPanel", "bantanboard", ""},
        {"bofang", "duzouboard", "gentan"},        {"bofangpanel", "duzouboard", ""},
        {"bofangweb", "bantanboard", ""},          {"Ble", "bantanboard", "closeble"},
    };
    const auto isKey = [](const std::string& name) {
        return name.rfind("keymidi", 0) == 0 || name.rfind("chord", 0) == 0 || name.rfind("bantan", 0) == 0;
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.panel) + " in " + c.mode;
        KeyboardApp t;
        t.StartMode(c.mode);
        t.kb->yanyin0 = 0;
        t.kb->yanyin1 = false;
        // The panel of the layout shown, else the one of the whole screen.
        engine::GameObject* panel = nullptr;
        for (engine::GameObject* board : {t.kb->iphonekeyboard, t.kb->ipadkeyboard, t.kb->keyboardPubuliu})
            if (!panel && board->activeInHierarchy()) panel = board->FindDescendant(c.panel);
        if (!panel) panel = t.kb->canvas->FindDescendant(c.panel);
        ASSERT_NE(panel, nullptr) << what;
        panel->SetActive(true);
        t.app.StepFrames(1);
        if (auto* ble = panel->GetComponent<Ble>()) ble->Show();  // it opens by moving on screen
        t.app.ClearLog();
        engine::GameObject* target = *c.at ? panel->FindDescendant(c.at) : panel;
        ASSERT_NE(target, nullptr) << what;
        // Off the centre, where the panels' middles meet the gaps between chord keys.
        const engine::Rect r = engine::ScreenRectOf(*target);
        const engine::Vec2 p{r.x + r.width * 0.4f, r.y + r.height * 0.6f};
        bool keyBeneath = false;
        for (const auto& hit : t.app.world().eventSystem().RaycastAll(p)) keyBeneath = keyBeneath || isKey(hit.gameObject->name());
        ASSERT_TRUE(keyBeneath) << what << ": no key under the point";
        t.Touch({{0, p, engine::TouchPhase::Stationary}});
        t.Touch({});
        EXPECT_EQ(t.Synth(), Lines{}) << what;
        EXPECT_FALSE(t.kb->chordDown) << what;
    }
}

// The fingers of a scripted sequence change between ticks; scanned at once when they change
// (as the desktop host asks) or only by the next tick, the keys give the same events in the same
// order and the recording the same times, the events only come before the tick instead of in it.
TEST(KeyBoardTouch, ScanAtOnceGivesTheTickScansEvents) {
    struct Change {
        int afterTick;
        std::vector<const char*> objects;  // finger i on objects[i]; "" for a finger lifted
        float nudge = 0;                   // moves the fingers a little inside their keys
    };
    const std::vector<Change> sequence = {
        {2, {"keymidi60"}},
        {5, {"keymidi62"}},  // slide: the new key, then the old one released
        {7, {"keymidi62", "chord0"}},
        {9, {"keymidi62", "chord0"}, 3},  // moved inside the keys: nothing new
        {12, {"keymidi62"}},
        {15, {}},
        {18, {"keymidi64", "keymidi65"}},
        {19, {"", "keymidi65"}},
        {47, {}},
    };
    struct Run {
        std::vector<std::string> log;
        std::vector<std::vector<std::string>> atChange;  // the events each change raised before the next tick
        std::vector<Midi> recorded;
    };
    auto play = [&](bool atOnce) {
        KeyboardApp t;
        t.StartMode("duzouboard");
        t.kb->yanyin0 = 0;
        t.kb->isLZ = true;
        t.kb->lzTick = 0;
        Run run;
        std::size_t next = 0;
        for (int tick = 1; tick <= 50; ++tick) {
            t.app.Ticks(1);
            if (next == sequence.size() || sequence[next].afterTick != tick) continue;
            std::vector<engine::Touch> touches;
            for (std::size_t f = 0; f < sequence[next].objects.size(); ++f) {
                if (!*sequence[next].objects[f]) continue;
                engine::Touch touch = t.At(sequence[next].objects[f], static_cast<int>(f));
                touch.position.y += sequence[next].nudge;
                touches.push_back(touch);
            }
            const std::size_t before = t.KeySynth().size();
            t.app.SetTouches(touches);
            if (atOnce) {
                t.app.world().SendMessage(t.app.host().keyboardObject, "TouchesChanged", "");
                t.app.world().DeliverMessages();
            }
            const auto now = t.KeySynth();
            run.atChange.emplace_back(now.begin() + static_cast<long>(before), now.end());
            ++next;
        }
        run.log = t.KeySynth();
        run.recorded = t.kb->lzMidis;
        return run;
    };
    const Run byTick = play(false), atOnce = play(true);

    EXPECT_EQ(atOnce.log, byTick.log);
    EXPECT_EQ(atOnce.log, (Lines{Line(144, 60, 100), Line(144, 62, 100), Line(128, 60, 0), Line(178, 120, 0),
                                 Line(128, 62, 0), Line(144, 64, 100), Line(144, 65, 100),
                                 Line(128, 64, 0), Line(128, 65, 0)}));
    // Each change raised at once what the next tick raised before; the tick then raised nothing.
    for (const auto& events : byTick.atChange) EXPECT_TRUE(events.empty());
    std::vector<std::string> raised;
    for (const auto& events : atOnce.atChange) raised.insert(raised.end(), events.begin(), events.end());
    EXPECT_EQ(raised, atOnce.log);
    EXPECT_TRUE(atOnce.atChange[3].empty());  // moved inside its keys

    ASSERT_EQ(atOnce.recorded.size(), byTick.recorded.size());
    for (std::size_t i = 0; i < byTick.recorded.size(); ++i) {
        const Midi& a = atOnce.recorded[i];
        const Midi& b = byTick.recorded[i];
        EXPECT_EQ(std::tie(a.midi, a.noteON, a.lidu, a.starTime, a.endTime, a.chord),
                  std::tie(b.midi, b.noteON, b.lidu, b.starTime, b.endTime, b.chord))
            << "entry " << i;
    }
    ASSERT_FALSE(byTick.recorded.empty());
    EXPECT_EQ(byTick.recorded.front().starTime, 2);  // pressed after the second tick: recorded at 2
}

// The scan at once runs only when the tick would scan.
TEST(KeyBoardTouch, ScanAtOnceOnlyWhereTheTickScans) {
    const struct {
        const char* name;
        bool pickMode;
        bool handOff;
        bool pressed;
    } cases[] = {
        {"a mode picked", true, false, true},
        {"no mode picked yet", false, false, false},
        {"during the hand-off pause", true, true, false},
    };
    for (const auto& c : cases) {
        KeyboardApp t;
        if (c.pickMode) {
            t.StartMode("duzouboard");
        } else {
            t.kb->iphonekeyboard->SetActive(true);
            t.kb->beginPanel->SetActive(false);
            t.app.ClearLog();
        }
        t.kb->isMusicUI = c.handOff;
        t.app.SetTouches({t.At("keymidi60")});
        t.app.world().SendMessage(t.app.host().keyboardObject, "TouchesChanged", "");
        t.app.world().DeliverMessages();
        EXPECT_EQ(!t.KeySynth().empty(), c.pressed) << c.name;
    }
}

TEST(KeyBoardTouch, KeysLightWhileHeld) {
    KeyboardApp t;
    t.StartMode("duzouboard");
    engine::GameObject* key = engine::GameObject::Find("keymidi60");
    auto* button = key->GetComponent<engine::Button>();
    t.Touch({t.At("keymidi60")});
    EXPECT_EQ(button->colors->normalColor, engine::Color::green());
    EXPECT_EQ(button->colors->fadeDuration, 0);
    t.Touch({});
    EXPECT_EQ(button->colors->normalColor, button->colors->highlightedColor);
}

TEST(KeyBoardTouch, NoScanBeforeAModeIsPicked) {
    KeyboardApp t;
    t.app.ClearLog();
    t.kb->iphonekeyboard->SetActive(true);
    t.kb->beginPanel->SetActive(false);
    t.Touch({t.At("keymidi60")});
    EXPECT_TRUE(t.Synth().empty());
}

TEST(KeyBoardTouch, AccompanimentKeysByTouch) {
    KeyboardApp t;
    t.StartMode("bantanboard");
    t.Touch({t.At("bantan6")});
    t.Touch({t.At("bantan6")});
    t.Touch({});
    t.app.Advance(0.2f);
    // Sustained accompaniment keys: one bass note, no note-off.
    EXPECT_EQ(t.Synth(), (Lines{Line(146, 48, 90)}));
}

TEST(KeyBoardTouch, BadKeyNumbersAreLoggedAndIgnored) {
    KeyboardApp t;
    EXPECT_EQ(t.kb->String2Int("12"), 12);
    EXPECT_EQ(t.kb->String2Int("x1"), -1);
    ASSERT_FALSE(t.app.engineLog().empty());
    EXPECT_EQ(t.app.engineLog().back(), "整数字符错误：x1");
}

}  // namespace
