/*
 * Drives the Bluetooth panel through host messages and checks the effect in the host call log, the
 * keyboard's state and the rows shown. The main test plays one sequence twice, as device messages
 * and as direct keyboard calls, and compares the logs step by step. Others check which layout's
 * chord keys a message reaches, how bytes are decoded, and how the device list follows discovery,
 * connection and disconnection. Keyboard state carries over from step to step, so the order of
 * messages within a test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "keyboard/Ble.h"
#include "library/RecyclingListView.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace {

using engine::GameObject;
using keyboard_test::KeyboardApp;
using Lines = std::vector<std::string>;

// Starts the keyboard in the given mode before taking its Ble object, which the tests then reach
// both directly and by host messages.
struct BleApp : KeyboardApp {
    explicit BleApp(bool tablet = false, const std::string& mode = "bantanboard") : KeyboardApp(tablet) {
        StartMode(mode);
        ble = kb->bleMidi;
    }
    // Steps one frame after queuing the message, so its effects are there to check when this
    // returns.
    void Send(const std::string& method, const std::string& text) {
        app.host().Send("Ble", method, text);
        app.StepFrames(1);
    }
    // A control message from the device; returns the host calls it caused.
    Lines SysEx(const std::string& hex) {
        // Clearing first leaves only the calls of this message and its one frame in the returned
        // log.
        app.ClearLog();
        Send("ReceiveBleSysEx", hex);
        return app.log();
    }
    // An empty action still steps a frame. A step that should do nothing is thus compared with an
    // idle frame, and both ways of playing a sequence advance by the same number of frames.
    Lines Direct(const std::function<void(KeyBoard*)>& action) {
        app.ClearLog();
        // Run inside the next frame, as a host message is.
        if (action) Loom::QueueOnMainThread([this, action] { action(kb); });
        app.StepFrames(1);
        return app.log();
    }
    // The texts and colours of the device rows shown.
    std::vector<std::pair<std::string, bool>> Rows() const {
        // Cells without an object or with an inactive one are skipped, since the list may hold
        // more cells than it shows. The bool is true for a red text, the mark of the connected
        // device.
        std::vector<std::pair<std::string, bool>> rows;
        for (const auto& info : ble->UI_VerticalScrol->cellInfos()) {
            if (!info.obj || !info.obj->activeSelf()) continue;
            auto* text = info.obj->FindChild("Text")->GetComponent<engine::Text>();
            rows.emplace_back(text->text, text->color == engine::Color{1, 0, 0, 1});
        }
        return rows;
    }
    Ble* ble = nullptr;
};

// The chord key of the layout shown.
GameObject* ShownChord(int n) { return GameObject::Find("hexian")->FindChild("chord" + std::to_string(n)); }

// One message in hex, paired with the keyboard call it must equal.
struct Step {
    std::string hex;
    std::function<void(KeyBoard*)> direct;  // what the on-screen control does; none: nothing
};

void Press(KeyBoard* kb, int n) { kb->ChordKeyDown(ShownChord(n)); }
void Release(KeyBoard* kb, int n) { kb->ChordKeyUp(ShownChord(n)); }

// Every control message does what the keyboard's own control does: the same host calls, step by
// step, as the same sequence of direct calls.
TEST(Ble, ControlMessagesActAsTheKeyboardsControls) {
    // The fourth byte is the action (1 press, 2 release), the fifth the kind (1 chord, 2 style
    // control, 3 bantan key) and the sixth the code. For bantan keys the number is the code less
    // 31: 0x20 is 32, giving bantan1, and 0x25 is 37, giving bantan6. Code 0x29 gives an empty
    // name. Style codes start at 0x15, which is 21, and an unknown one such as 0x63 also gives an
    // empty name. Spaces, letter case and a closing F7 make no difference.
    const std::vector<Step> steps = {
        {"F0 12 34 01 03 20", [](KeyBoard* kb) { kb->BantanKeyDown("bantan1", false); }},
        {"f01234 0101 00f7", [](KeyBoard* kb) { Press(kb, 0); }},
        {"F0 12 34 02 01 00", [](KeyBoard* kb) { Release(kb, 0); }},
        {"F0 12 34 02 03 20", [](KeyBoard* kb) { kb->BantanKeyUp("bantan1"); }},
        {"F0123401010B", [](KeyBoard* kb) { Press(kb, 11); }},
        {"F0 12 34 01 03 25 F7", [](KeyBoard* kb) { kb->BantanKeyDown("bantan6", false); }},
        {"F0 12 34 02 01 0b", [](KeyBoard* kb) { Release(kb, 11); }},
        {"F0 12 34 01 02 15", [](KeyBoard* kb) { kb->Setjiezou("bianzou1"); }},
        {"F0 12 34 01 02 16", [](KeyBoard* kb) { kb->Setjiezou("bianzou2"); }},
        {"F0 12 34 01 02 17", [](KeyBoard* kb) { kb->Setjiezou("bianzou3"); }},
        {"F0 12 34 01 02 18", [](KeyBoard* kb) { kb->Setjiezou("bianzou4"); }},
        {"F0 12 34 01 02 19", [](KeyBoard* kb) { kb->Setjiezou("gu"); }},
        {"F0 12 34 01 02 1A", [](KeyBoard* kb) { kb->Setjiezou("charu1"); }},
        {"F0 12 34 01 02 1B", [](KeyBoard* kb) { kb->Setjiezou("charu2"); }},
        {"F0 12 34 01 02 1C", [](KeyBoard* kb) { kb->Setjiezou("zidongbanzou"); }},
        {"F0 12 34 01 02 63", [](KeyBoard* kb) { kb->Setjiezou(""); }},
        {"F0 12 34 02 02 1B", nullptr},
        {"F0 12 34 01 03 1F", [](KeyBoard* kb) { kb->BantanKeyDown("bantan0", false); }},
        {"F0 12 34 01 03 29", [](KeyBoard* kb) { kb->BantanKeyDown("", false); }},
        {"F0 12 34 01 01 0C", nullptr},                 // chord code 12
        {"F0 12 34 01 01", nullptr},                    // five bytes
        {"F0 12 34 03 01 00", nullptr},                 // action neither press nor release
        {"F1 12 34 01 01 00", nullptr},                 // wrong head
        {"F0 12 35 01 01 00", nullptr},
        {"F0 12 34 01 01 0", nullptr},                  // odd digit count
        {"F0 12 34 01 01 0G", nullptr},                 // not a hex digit
        {"F0-12-34-01-01-00", nullptr},
        {"", nullptr},
    };
    // Filled with one entry per step, so index i means the same step in all three vectors.
    std::vector<Lines> viaDevice, viaScreen;
    std::vector<int> variations;
    {
        // Each pass has its own app in its own scope, so the second starts from a fresh keyboard
        // and not from the state the first one left.
        BleApp t;
        for (const Step& s : steps) {
            viaDevice.push_back(t.SysEx(s.hex));
            variations.push_back(t.kb->jiezouIndex);
        }
    }
    {
        BleApp t;
        for (const Step& s : steps) viaScreen.push_back(t.Direct(s.direct));
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(viaDevice[i], viaScreen[i]) << steps[i].hex;
        // Equality alone would also pass if both logs held the same calls, so an ignored message
        // must in addition leave its log empty.
        if (!steps[i].direct) {
            EXPECT_TRUE(viaDevice[i].empty()) << steps[i].hex;
        }
    }
    // The chord press sounds: the pedal is lifted and set again, and the waiting accompaniment
    // key strikes its note of the C chord on channel 2.
    EXPECT_NE(std::find(viaDevice[1].begin(), viaDevice[1].end(), "SendMidi 176 64 127"), viaDevice[1].end());
    EXPECT_FALSE(viaDevice[1].empty());
    // The variation buttons select variations 1 to 4.
    EXPECT_EQ((std::vector<int>{variations[7], variations[8], variations[9], variations[10]}), (std::vector<int>{1, 2, 3, 4}));
}

// Several layouts have chord keys of the same name, so the name alone does not show which one was
// pressed. The key's grandparent is the layout, and that is what tells them apart.
TEST(Ble, ChordKeysAreThoseOfTheLayoutShown) {
    BleApp t(false, "chakanqupu");
    t.SysEx("F0 12 34 01 01 03");
    ASSERT_NE(t.kb->currentChordObj, nullptr);
    EXPECT_EQ(t.kb->currentChordObj->name(), "chord3");
    EXPECT_EQ(t.kb->currentChordObj->parent()->parent(), t.kb->keyboardPubuliu);
    EXPECT_TRUE(t.kb->chordDown);
    t.SysEx("F0 12 34 02 01 03");
    EXPECT_FALSE(t.kb->chordDown);

    // Back to the keyboard layout: the next message finds the phone keyboard's keys.
    t.kb->SetcenterNamed("zhuanyemoshi");
    t.app.StepFrames(1);
    t.SysEx("F0 12 34 01 01 05");
    EXPECT_EQ(t.kb->currentChordObj->name(), "chord5");
    EXPECT_EQ(t.kb->currentChordObj->parent()->parent(), t.kb->iphonekeyboard);
}

// Code 0x0B is 11, the highest chord code accepted; on a tablet it must reach the key under
// ipadkeyboard.
TEST(Ble, TabletChordKeys) {
    BleApp t(true, "duzouboard");
    t.SysEx("F0 12 34 01 01 0B");
    EXPECT_EQ(t.kb->currentChordObj->parent()->parent(), t.kb->ipadkeyboard);
    EXPECT_EQ(t.kb->currentChordObj->name(), "chord11");
}

TEST(Ble, DecodesTheMessageLayout) {
    // The bytes after the sixth, here f7 00, do not stop the message from being decoded.
    const auto c = Ble::Decode("f0 12 34 02 03 20 f7 00");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->action, 2);
    EXPECT_EQ(c->kind, 3);
    EXPECT_EQ(c->code, 0x20);
    // Spaces are dropped before the digits are paired, so "a B" makes the single byte 0xAB. An odd
    // number of digits gives no value at all, not a shortened result.
    EXPECT_EQ(Ble::HexToBytes(" a B 0f"), (std::vector<std::uint8_t>{0xAB, 0x0F}));
    EXPECT_FALSE(Ble::HexToBytes("ABC").has_value());
    // Codes 20 and 29 lie just outside the named range of 21 to 28 and give an empty name, as does
    // 0.
    const std::vector<std::pair<int, std::string>> names = {
        {21, "bianzou1"}, {22, "bianzou2"}, {23, "bianzou3"}, {24, "bianzou4"}, {25, "gu"},
        {26, "charu1"},   {27, "charu2"},   {28, "zidongbanzou"}, {20, ""}, {29, ""}, {0, ""}};
    for (const auto& [code, name] : names) EXPECT_EQ(Ble::StyleControlName(code), name) << code;
}

TEST(Ble, DeviceListAndConnection) {
    // This flag is static and outlives the app. It starts false so that the later check shows the
    // connection turned it on, and it is put back at the end for the tests that follow.
    engine::Application::runInBackground = false;
    BleApp t;
    Ble* ble = t.ble;
    ASSERT_NE(ble, nullptr);
    EXPECT_EQ(ble->gameObject()->LocalPosition().x, -5000);  // hidden at start

    // The settings control shows the panel and starts discovery once.
    t.kb->SetcenterNamed("blemidi");
    t.kb->SetcenterNamed("blemidi");
    // Two requests to show the panel, but a single discovery call in the log.
    EXPECT_EQ(t.app.log("starBle"), Lines{"starBle"});
    EXPECT_EQ(ble->gameObject()->LocalPosition().x, 0);

    // A device is announced as name, '$' and address. The repeated announcement adds no second
    // row, and the others keep their order of arrival.
    t.Send("BleDeviceADD", "Piano$AA:01");
    t.Send("BleDeviceADD", "Pads$BB:02");
    t.Send("BleDeviceADD", "Piano$AA:01");
    EXPECT_EQ(ble->bleDevice, (Lines{"Piano$AA:01", "Pads$BB:02"}));
    using Rows = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(t.Rows(), (Rows{{"Piano  AA:01", false}, {"Pads  BB:02", false}}));

    // A tap on a row asks to connect to its address.
    t.app.ClearLog();
    // The row is found by its address, and the log must show the connection request before the
    // waiting dialog.
    t.app.Tap("BB:02");
    EXPECT_EQ(t.app.log(), (Lines{"connectBle BB:02", "dialogMessage 连接中，请稍等。。。"}));

    // A connection stores the part after the '$' as the address, turns on running in the
    // background and colours just the matching row red.
    t.Send("IsConnected", "Pads$BB:02");
    EXPECT_EQ(ScenePublicVar::bleAdress, "BB:02");
    EXPECT_TRUE(engine::Application::runInBackground);
    EXPECT_EQ(t.Rows(), (Rows{{"Piano  AA:01", false}, {"Pads  BB:02", true}}));

    // A lost connection only takes the red off the row; the stored address and the background flag
    // stay as they were.
    t.Send("NotConnected", "");
    EXPECT_EQ(t.Rows(), (Rows{{"Piano  AA:01", false}, {"Pads  BB:02", false}}));
    EXPECT_EQ(ScenePublicVar::bleAdress, "BB:02");
    EXPECT_TRUE(engine::Application::runInBackground);

    t.Send("ReceiveBleMidi", "已连接 Pads");
    EXPECT_EQ(ble->blemsg->GetComponent<engine::Text>()->text, "已连接 Pads");

    // Clearing the log separates the discovery that the reload starts from the one made when the
    // panel was first shown.
    t.app.ClearLog();
    ble->ReloadBle();
    EXPECT_TRUE(ble->bleDevice.empty());
    EXPECT_TRUE(t.Rows().empty());
    EXPECT_EQ(t.app.log("starBle"), Lines{"starBle"});
    ble->Hide();
    EXPECT_EQ(ble->gameObject()->LocalPosition().x, -5000);
    engine::Application::runInBackground = false;
}

}  // namespace
