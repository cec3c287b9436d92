/*
 * Checks the keyboard screen around the keys: start modes, layout switches, toggle colours, zoom
 * and hidden buttons, the update prompt, the agreement panel and messages from the host. Three
 * boards (phone, tablet and falling notes) share one KeyBoard state, so a switch must carry the
 * toggles over to the board shown next. Most tests pick a start mode first, then call the keyboard
 * directly or tap a button and read the resulting objects. Some of the state is static and
 * outlives a test, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "keyboard/BianZou1234.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace {

using engine::Color;
using engine::GameObject;
using keyboard_test::KeyboardApp;

// Text toggles turn blue when on and dark grey when off, and green marks the second sustain mode
// of the piano. Toggles drawn as images use the same blue but a lighter grey.
const Color kOn{0, 0, 1, 1};
const Color kOff{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
const Color kThird{0, 1, 0, 1};
const Color kImageOff{210 / 255.0f, 210 / 255.0f, 210 / 255.0f, 1};

// Gives the first board active together with all its parents, or null when none is shown, which
// the caller must check.
GameObject* ShownBoard(const KeyBoard& kb) {
    for (GameObject* board : {kb.iphonekeyboard, kb.ipadkeyboard, kb.keyboardPubuliu})
        if (board->activeInHierarchy()) return board;
    return nullptr;
}

// Every toggle of the layout shown, in the top bar, the settings panel and the play-along
// controls, shows the state it stands for (the colour; hidden buttons keep their own alpha).
void ExpectTogglesShowTheirState(const KeyBoard& kb, const std::string& when) {
    SCOPED_TRACE(when);
    GameObject* board = ShownBoard(kb);
    // A failed ASSERT leaves only this helper, so the calling test goes on and the trace text
    // tells which step failed.
    ASSERT_NE(board, nullptr);
    ASSERT_NE(kb.bianZou1234, nullptr);
    const auto on = [](bool state) { return state ? kOn : kOff; };
    const Color piano = kb.yanyin0 == 1 ? kOn : kb.yanyin0 == 2 ? kThird : kOff;
    const Color bantan = on(kb.yanyin1);
    const BianZou1234& player = *kb.bianZou1234;
    struct Row {
        const char* control;
        Color shown;
        bool image = false;
    };
    // The pedal button in the top bar follows the key set: with piano keys it shows the
    // three-state yanyin0, with accompaniment keys the two-state yanyin1. The settings panel shows
    // both separately. Automatic accompaniment counts as on when either of its two flags is set.
    const Row rows[] = {
        {"kongzhi/taban", kb.keytype != 0 ? bantan : piano},
        {"kongzhi/tongbu", on(player.tongbu)},
        {"kongzhi/gu", on(player.gu)},
        {"kongzhi/zidongbanzou", on(player.zidongbanzou || player.zidongbanzou0)},
        {"allcontor/zhuyintaban", piano},
        {"allcontor/bantataban", bantan},
        {"allcontor/yincananniu", on(kb.hidebtn)},
        {"allcontor/daojishi", kb.daojishi ? kOn : kImageOff, true},
        {"bofang/gentan", kb.jiucuo ? kOn : kImageOff, true},
        {"bofang/xunhuan", kb.xunhuan ? kOn : kImageOff, true},
    };
    for (const Row& row : rows) {
        GameObject* control = board->FindChild(row.control);
        ASSERT_NE(control, nullptr) << row.control;
        Color c = row.image ? control->GetComponent<engine::Image>()->color
                            : control->FindChild("Text")->GetComponent<engine::Text>()->color;
        // Hidden buttons have alpha 0 and would never match, so only red, green and blue are
        // compared.
        c.a = 1;
        EXPECT_EQ(c, row.shown) << row.control;
    }
}

TEST(KeyBoardShell, TogglesShowTheirStateFromTheStartAndAfterEveryLayoutSwitch) {
    for (const bool tablet : {false, true}) {
        for (const char* mode : {"chakanqupu", "duzouboard", "bantanboard"}) {
            SCOPED_TRACE(std::string(tablet ? "tablet " : "phone ") + mode);
            KeyboardApp t(tablet);
            t.StartMode(mode);
            t.app.Advance(0.5f);  // the synthesizer is ready
            ExpectTogglesShowTheirState(*t.kb, "start");

            // Switched in one layout, the states show in every layout shown next.
            t.kb->SetcenterNamed("tongbu");
            t.kb->SetcenterNamed("bantataban");
            t.kb->SetcenterNamed("zhuyintaban");
            t.kb->SetcenterNamed("daojishi");
            ExpectTogglesShowTheirState(*t.kb, "switched");
            // The list visits falling notes first and last, with the other layouts between, so a
            // board is also checked when it comes back. The phone and the tablet switch to the
            // accompaniment keys through different buttons.
            for (const char* layout : {"pubuliugame", "zhuanyemoshi", tablet ? "bantajianpan" : "qiehuang", "zhujianpan",
                                       tablet ? "bantajianpan" : "qiehuang", "pubuliugame"}) {
                t.kb->SetcenterNamed(layout);
                t.app.Advance(0.2f);
                ExpectTogglesShowTheirState(*t.kb, std::string("after ") + layout);
            }
        }
    }
}

// "chakanqupu" starts at once and tells the user where to open a score. "duzouboard" starts only
// after a delay and shows no message, and "bantanboard" also swaps the piano keys for the
// accompaniment keys.
TEST(KeyBoardShell, StartModes) {
    {
        KeyboardApp t;
        t.app.Tap("chakanqupu");
        EXPECT_TRUE(t.kb->pubuliu);
        EXPECT_TRUE(t.kb->beginOK);
        EXPECT_FALSE(t.kb->beginPanel->activeSelf());
        EXPECT_EQ(t.app.log("dialogMessage"), (std::vector<std::string>{"dialogMessage 请在“曲谱教程”里面打开曲谱跟弹学习！"}));
    }
    {
        KeyboardApp t;
        t.app.Tap("duzouboard");
        EXPECT_FALSE(t.kb->beginOK);  // 0.1 s later
        EXPECT_TRUE(t.kb->beginPanel->activeSelf());
        t.app.Advance(0.15f);
        EXPECT_TRUE(t.kb->beginOK);
        EXPECT_FALSE(t.kb->beginPanel->activeSelf());
        EXPECT_TRUE(t.app.log("dialogMessage").empty());
    }
    {
        KeyboardApp t;
        t.StartMode("bantanboard");
        EXPECT_EQ(t.kb->keytype, 1);
        EXPECT_TRUE(t.kb->noteobj->activeSelf());
        EXPECT_FALSE(t.kb->keyobj->activeSelf());
        EXPECT_NE(engine::GameObject::Find("bantan6"), nullptr);
        EXPECT_EQ(KeyBoard::LabelOf(engine::GameObject::Find("yuzhi00")),
                  ScenePublicVar::ShownName(ScenePublicVar::instruments[5]));
    }
}

// ShowBnatanPhone flips between piano keys (type 0) and accompaniment keys (type 1), starting here
// from type 1.
TEST(KeyBoardShell, PhoneToggleAndSwitchToFallingNotes) {
    KeyboardApp t;
    t.StartMode("bantanboard");
    t.kb->ShowBnatanPhone();
    EXPECT_EQ(t.kb->keytype, 0);
    EXPECT_TRUE(t.kb->keyobj->activeSelf());
    auto* taban = engine::GameObject::Find("taban")->FindChild("Text")->GetComponent<engine::Text>();
    // With piano keys shown the button stands for yanyin0, and blue means mode 1.
    EXPECT_EQ(taban->color, (engine::Color{0, 0, 1, 1}));  // sustain pedal
    t.kb->ShowBnatanPhone();
    EXPECT_EQ(t.kb->keytype, 1);

    // D is set first so that the reset to C by QiehuanPubuliu can be seen in diao and in the first
    // chord label.
    t.kb->diao = KeyBoard::D;
    t.kb->SetDiaoBtn();
    t.kb->QiehuanPubuliu();
    EXPECT_EQ(t.kb->keytype, 0);
    EXPECT_TRUE(t.kb->pubuliu);
    EXPECT_EQ(t.kb->diao, KeyBoard::C);
    EXPECT_TRUE(t.kb->keyboardPubuliu->activeSelf());
    EXPECT_FALSE(t.kb->iphonekeyboard->activeSelf());
    EXPECT_EQ(KeyBoard::LabelOf(t.kb->chordObj->FindChild("chord0")), "C");
    EXPECT_FALSE(t.kb->noteobj->activeSelf());
}

// The tablet has two accompaniment sets, and ShowBnatanPad steps between types 1 and 2. Coming
// from the piano keys it returns to the set used last, so here 0 leads to 2 and not to 1.
TEST(KeyBoardShell, TabletKeySets) {
    KeyboardApp t(true);
    t.StartMode("bantanboard");
    EXPECT_EQ(t.kb->keytype, 1);
    EXPECT_TRUE(t.kb->ipadkey1->activeSelf());
    EXPECT_FALSE(t.kb->ipadkey2->activeSelf());
    t.kb->ShowBnatanPad();
    EXPECT_EQ(t.kb->keytype, 2);
    EXPECT_TRUE(t.kb->ipadkey2->activeSelf());
    EXPECT_NE(engine::GameObject::Find("bantan9"), nullptr);
    // Back to the piano keys, then the last set returns.
    t.kb->keytype = 0;
    t.kb->ShowBnatanPad();
    EXPECT_EQ(t.kb->keytype, 2);
    t.kb->ShowBnatanPad();
    EXPECT_EQ(t.kb->keytype, 1);
}

TEST(KeyBoardShell, ZoomAndHiddenButtons) {
    KeyboardApp t;
    t.StartMode("chakanqupu");
    t.kb->beisu = 1.5f;
    t.kb->FangdaSuoxiao();
    // Only the width is stretched, and the keys and their scroll strip must get the same factor to
    // stay aligned.
    EXPECT_EQ(t.kb->pianoskeyobj->transform().localScale, (engine::Vec3{1.5f, 1, 1}));
    EXPECT_EQ(t.kb->pianoskeyscroll->transform().localScale, (engine::Vec3{1.5f, 1, 1}));
    t.kb->hidebtn = true;
    t.kb->HideButton();
    engine::GameObject* chord = t.kb->chordObj->FindChild("chord0");
    // Hiding sets the alpha to 0 and leaves the objects active.
    EXPECT_EQ(chord->GetComponent<engine::Image>()->color->a, 0);
    EXPECT_EQ(chord->FindChild("Text")->GetComponent<engine::Text>()->color->a, 0);
    EXPECT_EQ(engine::GameObject::Find("biandiao")->GetComponent<engine::Image>()->color->a, 0);
    t.kb->hidebtn = false;
    t.kb->HideButton();
    // In this layout the chord keys are nearly transparent even when shown, so showing them
    // restores 10/255 and not 1; the text returns to full alpha.
    EXPECT_FLOAT_EQ(chord->GetComponent<engine::Image>()->color->a, 10 / 255.0f);
    EXPECT_EQ(chord->FindChild("Text")->GetComponent<engine::Text>()->color->a, 1);
}

// While the update flag is set, a piano press and a chord press each bring up the message, which
// gives two. The page opens about three seconds later, so the test waits 3.1 s.
TEST(KeyBoardShell, UpdatePromptOnEveryKeyPress) {
    KeyboardApp t;
    t.StartMode("duzouboard");
    std::string opened;
    engine::Application::openUrlHook = [&opened](const std::string& url) { opened = url; };
    ScenePublicVar::updata = true;
    ScenePublicVar::updataurl = "http://127.0.0.1:8765/down";
    t.kb->PianoKeyDown("keymidi60");
    t.kb->ChordKeyDown(t.kb->chordObj->FindChild("chord0"));
    EXPECT_EQ(t.app.log("dialogMessage").size(), 2u);
    t.app.Advance(3.1f);
    EXPECT_EQ(opened, "http://127.0.0.1:8765/down");
    // The hook refers to a local string of this test and the flag is static. Left in place, the
    // hook would write to a dead object and later tests would get the prompt.
    engine::Application::openUrlHook = nullptr;
    ScenePublicVar::updata = false;
}

// Closing the text leaves the agreement panel open, and only "tongyi" closes the panel and writes
// the file.
TEST(KeyBoardShell, AgreementPanelAndHostMessages) {
    KeyboardApp t;
    t.app.Tap("xieyiyinsi");
    EXPECT_TRUE(t.kb->xieyiobj->activeSelf());
    t.app.Tap("chakanxieyi");
    EXPECT_TRUE(t.kb->scrollViewxieyi->activeSelf());
    const std::string text = engine::GameObject::Find("Textxieyi")->GetComponent<engine::Text>()->text;
    EXPECT_NE(text.find("用户协议"), std::string::npos);
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_GT(t.kb->contentxieyi->transform().sizeDelta->y, 50);
    t.app.Tap("out");
    EXPECT_FALSE(t.kb->scrollViewxieyi->activeSelf());
    t.app.Tap("tongyi");
    EXPECT_FALSE(t.kb->xieyiobj->activeSelf());
    std::ifstream in(t.app.dataFolder() / "config.txt");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "OK");

    // The file from the tap is removed first, so finding it again proves that the host message
    // wrote it.
    std::filesystem::remove(t.app.dataFolder() / "config.txt");
    t.app.host().Send("Main Camera", "RcvMsg", "tongyi");
    t.app.StepFrames(1);
    EXPECT_TRUE(std::filesystem::exists(t.app.dataFolder() / "config.txt"));
    // An unknown message must not quit the app. This is checked before "tuichu" because the quit
    // flag stays set afterwards.
    t.app.host().Send("Main Camera", "RcvMsg", "other");
    t.app.StepFrames(1);
    EXPECT_FALSE(engine::Application::quitRequested);
    t.app.host().Send("Main Camera", "RcvMsg", "tuichu");
    t.app.StepFrames(1);
    EXPECT_TRUE(engine::Application::quitRequested);
}

}  // namespace
