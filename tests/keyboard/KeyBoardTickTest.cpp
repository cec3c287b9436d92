/*
 * Checks what the keyboard does over time: its start, the choice and scaling of a layout, the
 * order of work within one tick, and the per-frame upkeep. Beging picks the board to show and
 * takes the object references from it, so the tests set the screen size and mode before it runs.
 * The tick then works through gates: the score page holds it off entirely, and without a chosen
 * mode neither keys nor falling notes run. The recording clock is handled after the falling notes.
 */
#include <gtest/gtest.h>

#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "keyboard/KeyBoard.h"
#include "practice/Pubuliu.h"
#include "scenes/AppScene.h"
#include "tests/keyboard/KeyBoardTestSupport.h"
#include "tests/support/AppHarness.h"

namespace {

using keyboard_test::KeyboardApp;

// Building the app already runs one frame, so the start has happened by the first check. The
// synthesizer is requested later, within 0.25 s, and exactly once.
TEST(KeyBoardStart, PublishesItselfAndAsksForTheSynthesizerLater) {
    KeyboardApp t;
    ASSERT_NE(t.kb, nullptr);
    EXPECT_EQ(KeyBoard::pubuliuClass, t.kb->gameObject()->GetComponent<Pubuliu>());
    EXPECT_NE(KeyBoard::banTanPubuliuClass, nullptr);
    EXPECT_NE(t.kb->beginPanel, nullptr);
    EXPECT_NE(t.kb->canvas, nullptr);
    EXPECT_EQ(t.kb->paidian, 21);
    EXPECT_FALSE(t.kb->beginOK);
    EXPECT_EQ(t.kb->myChord.size(), 36u);
    EXPECT_EQ(engine::Application::targetFrameRate, 60);
    EXPECT_EQ(engine::Screen::sleepTimeout, engine::Screen::NeverSleep);
    EXPECT_FALSE(t.kb->xieyiobj->activeSelf());
    EXPECT_TRUE(t.app.log("IntiFluid").empty());
    t.app.Advance(0.25f);
    EXPECT_EQ(t.app.log("IntiFluid").size(), 1u);
}

}  // namespace

namespace {

// The scale is the screen in canvas units divided by the board's size. For the phone, 2400 x 1600
// / 1080 = 3555.56, and divided by 3000 that is about 1.185 in width. The tablet's falling notes
// use a 3200 x 2400 board on a 2400 x 1800 canvas, hence 0.75 both ways.
TEST(KeyBoardLayout, PhoneTabletAndFallingNotes) {
    struct Case {
        bool tablet;
        const char* mode;
        int screenW, screenH;
        const char* shown;
        engine::Vec2 scale;
        bool pad;
    };
    // Phone canvas 3000 x 1600, tablet canvas 2400 x 1800; the scale fills the screen in canvas units.
    const Case cases[] = {
        {false, "duzouboard", 2400, 1080, "iphonekeyboard", {3555.5557f / 3000, 1.0f}, false},
        {true, "duzouboard", 2048, 1536, "ipadkeyboard", {1.0f, 1.0f}, true},
        {false, "chakanqupu", 2400, 1080, "keyboardPubuliu", {3555.5557f / 3000, 1.0f}, false},
        {true, "chakanqupu", 2048, 1536, "keyboardPubuliu", {0.75f, 0.75f}, false},
    };
    for (const Case& c : cases) {
        keyboard_test::KeyboardApp t(c.tablet);
        // The size must be set before the mode is picked, because the scale is worked out when the
        // layout starts.
        engine::Screen::width = c.screenW;
        engine::Screen::height = c.screenH;
        t.StartMode(c.mode);
        engine::GameObject* shown = engine::GameObject::Find(c.shown);
        ASSERT_NE(shown, nullptr) << c.shown;
        for (auto* board : {t.kb->iphonekeyboard, t.kb->ipadkeyboard, t.kb->keyboardPubuliu})
            EXPECT_EQ(board->activeSelf(), board == shown) << c.shown << " " << board->name();
        EXPECT_NEAR(shown->transform().localScale->x, c.scale.x, 1e-4) << c.shown;
        EXPECT_NEAR(shown->transform().localScale->y, c.scale.y, 1e-4) << c.shown;
        EXPECT_EQ(t.kb->pad, c.pad) << c.shown;
        EXPECT_EQ(t.kb->keytype, 0);
        EXPECT_TRUE(t.kb->beginOK);
        EXPECT_FALSE(t.kb->beginPanel->activeSelf());
        if (c.tablet && std::string(c.mode) == "chakanqupu") {
            EXPECT_EQ(shown->transform().sizeDelta, (engine::Vec2{3200, 2400}));
        }
        // Layout references come from the shown keyboard; its panels start hidden.
        for (auto* ref : {t.kb->chordObj, t.kb->diaoBtn, t.kb->setobj, t.kb->jiepaibtn, t.kb->noteobj, t.kb->keyobj,
                          t.kb->pianoskeyobj, t.kb->pianoskeyscroll, t.kb->chordsetobj, t.kb->setLiduobj,
                          t.kb->shoosestyles, t.kb->shoosesdrum, t.kb->shooseyinse, t.kb->bofangObj}) {
            ASSERT_NE(ref, nullptr) << c.shown;
            bool under = false;
            // Walks up the parents to make sure the reference belongs to the shown board. The
            // boards use the same object names, so a lookup in the wrong one would return a hidden
            // twin and go unnoticed.
            for (auto* o = ref; o; o = o->parent()) under = under || o == shown;
            EXPECT_TRUE(under) << ref->name() << " in " << c.shown;
        }
        EXPECT_NE(t.kb->gubtn, nullptr);
        EXPECT_EQ(t.kb->currentChordObj, t.kb->chordObj->FindChild("chord0"));
        for (auto* hidden : {t.kb->setobj, t.kb->noteobj, t.kb->chordsetobj, t.kb->setLiduobj, t.kb->bofangObj, t.kb->UI})
            EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
        EXPECT_TRUE(t.kb->keyobj->activeInHierarchy());
    }
}

// The bar has two sizes rather than a sliding scale: 700 gives 1.0, while 880 and 1600 both give
// 1.3.
TEST(KeyBoardLayout, PlayAlongBarScalesWithScreenHeight) {
    for (auto [height, expected] : {std::pair{880, 1.3f}, std::pair{1600, 1.3f}, std::pair{700, 1.0f}}) {
        KeyboardApp t;
        engine::Screen::height = height;
        t.StartMode("duzouboard");
        EXPECT_FLOAT_EQ(t.kb->bofangObj->transform().localScale->x, expected) << height;
    }
}

// Beging sets pad only outside falling notes. In falling notes it keeps the earlier value: false
// after a fresh start, true once the tablet layout has run.
TEST(KeyBoardLayout, TabletFallingNotesKeepsPad) {
    KeyboardApp t(true);
    t.StartMode("chakanqupu");
    EXPECT_FALSE(t.kb->pad);
    t.kb->pubuliu = false;
    t.kb->Beging();
    EXPECT_TRUE(t.kb->pad);
    t.kb->pubuliu = true;
    t.kb->Beging();
    EXPECT_TRUE(t.kb->pad);
}

// A finger rests on the key in each case, so silence means the tick never reached the key scan.
// The cap is tested before counting: 59999 still becomes 60000, and only a tick that finds 60000
// stops the recording.
TEST(KeyBoardTick, Order) {
    struct Case {
        const char* name;
        bool isMusicUI, playJianPu, beginOK, isLZ;
        int lzTick;
        bool keySounds;   // a finger on "keymidi60"
        int fallingTick;  // falling-notes clock after the tick
        int lzAfter;
        bool stopped;
    };
    const Case cases[] = {
        {"held off by the score page", true, true, true, true, 5, false, 0, 5, false},
        {"before a mode: no scan, no falling notes", false, true, false, false, 0, false, 0, 0, false},
        {"running", false, false, true, false, 0, true, 1, 0, false},
        {"recording clock", false, false, true, true, 59999, true, 1, 60000, false},
        // The falling-notes step ran (its step count is kept); the stop then ends the recording,
        // which leaves its clock at 0, and stops the falling notes.
        {"cap reached", false, false, true, true, 60000, true, 1, 0, true},
    };
    for (const Case& c : cases) {
        KeyboardApp t;
        t.kb->iphonekeyboard->SetActive(true);
        t.kb->beginPanel->SetActive(false);
        t.kb->Beging();
        // These flags come after Beging so that the layout start cannot overwrite them.
        t.kb->isMusicUI = c.isMusicUI;
        t.kb->playJianPu = c.playJianPu;
        t.kb->beginOK = c.beginOK;
        t.kb->isLZ = c.isLZ;
        t.kb->lzTick = c.lzTick;
        // The falling-notes clock moves only while playing, so without this a tick of 0 would
        // prove nothing.
        KeyBoard::pubuliuClass->playing = true;
        t.app.ClearLog();
        // Touch sets the finger and runs exactly one tick.
        t.Touch({t.At("keymidi60")});
        EXPECT_EQ(!t.app.log("SendMidi 144 60").empty(), c.keySounds) << c.name;
        EXPECT_EQ(KeyBoard::pubuliuClass->tick, c.fallingTick) << c.name;
        EXPECT_EQ(t.kb->lzTick, c.lzAfter) << c.name;
        EXPECT_EQ(!t.kb->isLZ && c.isLZ, c.stopped) << c.name;
        if (c.stopped) {
            EXPECT_FALSE(KeyBoard::pubuliuClass->playing) << c.name;
        }
    }
}

// The counter runs only once it is above 0. From 1 it reaches 499 after 498 frames, and the next
// frame would make it 500 and resets it. A start at 600 resets too, so the limit is a threshold
// and not an exact match.
TEST(KeyBoardFrame, LongPressCounterAndStripFollowsScroll) {
    KeyboardApp t;
    t.kb->changan = 1;
    t.app.StepFrames(498);
    EXPECT_EQ(t.kb->changan, 499);
    t.app.StepFrames(1);
    EXPECT_EQ(t.kb->changan, 0);
    t.kb->changan = 600;
    t.app.StepFrames(1);
    EXPECT_EQ(t.kb->changan, 0);
    t.app.StepFrames(3);
    EXPECT_EQ(t.kb->changan, 0);

    t.StartMode("chakanqupu");
    const float y = t.kb->pianoskeyobj->WorldPosition().y;
    // Only x is copied from the scroll strip to the keys, once a frame; y stays where the layout
    // put it.
    t.kb->pianoskeyscroll->SetWorldPosition({-777, t.kb->pianoskeyscroll->WorldPosition().y});
    t.app.StepFrames(1);
    EXPECT_FLOAT_EQ(t.kb->pianoskeyobj->WorldPosition().x, -777);
    EXPECT_FLOAT_EQ(t.kb->pianoskeyobj->WorldPosition().y, y);
}

}  // namespace
