#include <gtest/gtest.h>

#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "keyboard/KeyBoard.h"
#include "practice/Pubuliu.h"
#include "scenes/AppScene.h"
#include "tests/support/AppHarness.h"

namespace {

using testing_support::AppHarness;

struct KeyboardApp {
    AppHarness app;
    KeyBoard* kb = nullptr;
    explicit KeyboardApp(bool tablet = false) {
        app.host().pad = tablet;
        scenes::BuildAppScene(app.world());
        app.StepFrames(1);
        kb = KeyBoard::keyBoard;
    }
};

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
