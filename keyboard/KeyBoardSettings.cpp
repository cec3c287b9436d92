/*
 * Turns the press of a named settings control into a change of keyboard state, of the synth and of
 * the control's look. SetcenterNamed hands the name to SettingsAction, which runs the matching
 * branch, and then repaints the toggles, so fields such as yanyin0, keytype and isLZ hold the
 * state and the colours follow them. SetSound changes the voice and with it the pedal. The version
 * check does its web request on a Loom worker and returns to the main thread before it touches the
 * KeyBoard.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/HttpHelper.h"
#include "core/IConstantInterface.h"
#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/Ble.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/KeyBoard.h"
#include "keyboard/ToggleColors.h"
#include "library/TestScrollDemo.h"

namespace {

constexpr engine::Color kBlue = toggle_colors::kOn;
constexpr engine::Color kGreen = toggle_colors::kThird;
constexpr engine::Color kGrey = toggle_colors::kOff;
constexpr engine::Color kLightGrey = toggle_colors::kImageOff;

const char* const kNoNetwork = "没有网络！\n如果已经连接网络，请在系统设置里面找到“维拓琴坊”，准许访问网络。";

engine::GameObject* Selected() {
    engine::World* world = engine::World::Current();
    return world ? world->eventSystem().currentSelectedGameObject() : nullptr;
}

void Show(engine::GameObject* obj, bool show) {
    if (obj) obj->SetActive(show);
}

void SetLabelColor(engine::GameObject* obj, engine::Color c) {
    engine::GameObject* holder = obj ? obj->FindChild("Text") : nullptr;
    if (auto* text = holder ? holder->GetComponent<engine::Text>() : nullptr) text->color = c;
}

void SetImageColor(engine::GameObject* obj, engine::Color c) {
    if (auto* image = obj ? obj->GetComponent<engine::Image>() : nullptr) image->color = c;
}

// Control change on a zero-based channel: channel 2 gives status 0xB2. In the calls below
// controller 64 is the sustain pedal, 127 down and 0 up, and controller 120 cuts the sound of the
// whole channel.
void Controller(int channel, int number, int value) { InterfaceSound::SendMessageSynth(0xB0 + channel, number, value); }

}  // namespace

void KeyBoard::Setcenter() {
    engine::GameObject* selected = Selected();
    SetcenterNamed(selected ? selected->name() : "");
}

void KeyBoard::SetcenterNamed(const std::string& name) {
    // Some branches return early; those returns leave SettingsAction only, and the repaint below
    // still runs.
    SettingsAction(name);
    // A toggle shows its state in every layout, whichever control of it was used.
    ShowToggleStates();
}

void KeyBoard::SettingsAction(const std::string& name) {
    engine::GameObject* control = Selected();
    // The name may belong to a control other than the selected one. The lookup can still give
    // null, which the colour helpers accept.
    if (!control || control->name() != name) control = engine::GameObject::Find(name);
    const bool guarded = chordDown && !playJianPu;
    const bool hidden = pubuliu && hidebtn;
    // A full colour would bring a hidden button's label back into view, so with hidden buttons in
    // the falling-notes layout the alpha goes to 0. Only taban asks for this; zhuyintaban gets the
    // colour unchanged.
    const auto tint = [hidden](engine::Color c, bool hiddenVariant) {
        if (hiddenVariant && hidden) c.a = 0;
        return c;
    };
    // Piano-key sustain: off, pedal held, notes held until the next key press.
    const auto pianoSustain = [&](bool hiddenVariant) {
        // yanyin0 steps 0, 1, 2 and back to 0. Only state 1 holds the pedal down in the synth;
        // state 2 sends pedal up.
        if (yanyin0 == 0) {
            yanyin0 = 1;
            Controller(0, 64, 127);
            SetLabelColor(control, tint(kBlue, hiddenVariant));
        } else if (yanyin0 == 1) {
            yanyin0 = 2;
            Controller(0, 64, 0);
            SetLabelColor(control, tint(kGreen, hiddenVariant));
        } else {
            yanyin0 = 0;
            Controller(0, 64, 0);
            // The pedal has been up since state 2 began, so another pedal up cannot end notes
            // still sounding; controller 120 does.
            Controller(0, 120, 0);
            SetLabelColor(control, tint(kGrey, hiddenVariant));
        }
    };
    const auto bantanSustain = [&] {
        yanyin1 = !yanyin1;
        if (yanyin1) {
            SetLabelColor(control, kBlue);
        } else {
            Controller(2, 120, 0);
            SetLabelColor(control, kGrey);
        }
    };
    const auto keysOff = [this] {
        for (int m = 21; m <= 108; ++m) SetKeyBtnColors(m, false);
    };
    const auto toggleImage = [&](bool& flag) {
        flag = !flag;
        SetImageColor(control, flag ? kBlue : kLightGrey);
    };

    if (name == "back") {
        Show(setobj, false);
        // OpenSetcenter flips this flag, so it must drop whenever the panel is hidden; left true,
        // the next opening press would flip it to false and show nothing.
        openSetobj = false;
    } else if (name == "sethexian") {
        Show(chordsetobj, true);
        Show(setobj, false);
        openSetobj = false;
    } else if (name == "showsetlidu") {
        Show(setLiduobj, true);
    } else if (name == "backlidu") {
        Show(setLiduobj, false);
    } else if (name == "setyinse") {
        Show(shooseyinse, true);
    } else if (name == "jiepai") {
        Setjiepai();
    } else if (name == "tongbu") {
        if (bianZou1234) SetLabelColor(control, bianZou1234->SetTongbu() ? kBlue : kGrey);
    } else if (name == "taban") {
        if (guarded) return;
        // One taban control serves both kinds of keys: keytype 0 is the piano keys, other values
        // the accompaniment keys, each with a sustain state of its own.
        if (keytype != 0)
            bantanSustain();
        else
            pianoSustain(true);
    } else if (name == "zhuyintaban") {
        if (!guarded) pianoSustain(false);
    } else if (name == "bantataban") {
        if (!guarded) bantanSustain();
    } else if (name == "badu") {
        const char* label = nullptr;
        switch (badu) {
            case 0: badu = 12; label = "高音区"; break;
            case 12: badu = -12; label = "低音曲"; break;
            case -12: badu = -24; label = "倍低音区"; break;
            case -24: badu = 0; label = "中音区"; break;
            default: break;
        }
        if (label) SetLabel(control, label);
    } else if (name == "yidiao") {
        // Runs from -6 to 5 and wraps: 4 becomes 5, 5 becomes -6, and a value outside the range
        // also restarts at -6.
        yidiao = yidiao >= 5 || yidiao < -6 ? -6 : yidiao + 1;
        SetLabel(control, std::string("移调：") + (yidiao > 0 ? "+" : "") + std::to_string(yidiao));
    } else if (name == "biandiao") {
        if (guarded) return;
        diao = diao >= shenF || diao < G ? G : diao + 1;
        SetDiaoBtn();
        if (bianZou1234) bianZou1234->JingYin();
        Controller(0, 120, 0);
        Controller(2, 120, 0);
    } else if (name == "guzu1") {
        InterfaceSound::SendMessageSynth(201, 127, 0);
    } else if (name == "guzu2") {
        InterfaceSound::SendMessageSynth(201, 118, 0);
    } else if (name == "yuzhi0" || name == "yuzhi1") {
        SetSound(yuzhiyinseKeytype[name == "yuzhi0" ? 0 : 1]);
    } else if (name == "yuzhi2" || name == "yuzhi3") {
        InterfaceSound::SendMessageSynth(194, yuzhiyinseBantan[name == "yuzhi2" ? 0 : 1], 0);
    } else if (name == "yuzhi00" || name == "yuzhi11") {
        const std::size_t i = name == "yuzhi00" ? 0 : 1;
        if (keytype != 0)
            InterfaceSound::SendMessageSynth(194, yuzhiyinseBantan[i], 0);
        else
            SetSound(yuzhiyinseKeytype[i]);
    } else if (name == "qiehuang") {
        // The keys go dark before the key set changes, because SetKeyBtnColors does nothing once
        // keytype stands for a set without piano keys; a lit key would then stay lit.
        keysOff();
        ShowBnatanPhone();
    } else if (name == "bantajianpan") {
        keysOff();
        ShowBnatanPad();
    } else if (name == "zhujianpan") {
        keysOff();
        if (keytype != 0) {
            keytype = 0;
            Show(noteobj, false);
            Show(keyobj, true);
            Loom::QueueOnMainThread([this] { FindPianoStrip(); });
        }
    } else if (name == "bianhuan") {
        // The set shown and the key type change together, so the keys strike the set shown.
        const bool showSecond = ipadkey1type;
        ipadkey1type = !ipadkey1type;
        Show(ipadkey1, !showSecond);
        Show(ipadkey2, showSecond);
        // keytypeTemp is updated even while the piano keys are in use, so ShowBnatanPad later
        // returns to this set. With ipadkey1type true on entry, the second set is shown and
        // keytypeTemp becomes 2.
        keytypeTemp = showSecond ? 2 : 1;
        if (keytype != 0) keytype = keytypeTemp;
    } else if (name == "yincananniu") {
        hidebtn = !hidebtn;
        SetLabelColor(control, hidebtn ? kBlue : kGrey);
        HideButton();
    } else if (name == "fangda") {
        // Zoom moves in tenths between 0.2 and 2.0. Rounding to a tenth keeps float error from
        // adding up, and the small margin makes the limit hold for a value just under 2.0: 1.9
        // gives 2.0, and the next press leaves it there.
        if (beisu < 2.0f - 1e-4f) beisu = std::round((beisu + 0.1f) * 10) / 10;
        FangdaSuoxiao();
    } else if (name == "suoxiao") {
        if (beisu > 0.2f + 1e-4f) beisu = std::round((beisu - 0.1f) * 10) / 10;
        FangdaSuoxiao();
    } else if (name == "xuanzhuan") {
        engine::Screen::orientation = engine::Screen::orientation == engine::ScreenOrientation::LandscapeRight
                                          ? engine::ScreenOrientation::LandscapeLeft
                                          : engine::ScreenOrientation::LandscapeRight;
    } else if (name == "xunhuan") {
        toggleImage(xunhuan);
    } else if (name == "gentan") {
        toggleImage(jiucuo);
    } else if (name == "daojishi") {
        toggleImage(daojishi);
    } else if (name == "jingyin") {
        StopPlay();
    } else if (name == "pubuliugame") {
        QiehuanPubuliu();
        InterfaceSound::DialogMessage("请在曲谱教程里面打开曲谱跟弹学习！");
    } else if (name == "zhuanyemoshi") {
        StopPlay();
        ChordSetMoRen();
        diao = C;
        SetDiaoBtn();
        pubuliu = false;
        openSetobj = false;
        ShowObj();
        Beging();
    } else if (name == "jiaochen") {
        if (guarded) return;
        StopPlay();
        if (HttpHelper::Offline()) {
            InterfaceSound::DialogMessage(kNoNetwork);
            return;
        }
        beginOK = false;
        if (bofangObj) {
            SetImageColor(bofangObj->FindChild("gentan"), kLightGrey);
            SetImageColor(bofangObj->FindChild("xunhuan"), kLightGrey);
        }
        xunhuan = false;
        Show(bofangObj, false);
        // The tempo slider of every layout, shown or in its hidden panel, goes back to the default.
        for (engine::GameObject* board : {keyboardPubuliu, ipadkeyboard, iphonekeyboard}) {
            engine::GameObject* tempo = board ? board->FindDescendant("jiepaisudu") : nullptr;
            if (!tempo) continue;
            SetLabel(tempo, "设置速度");
            if (auto* slider = tempo->GetComponent<engine::Slider>()) slider->SetValueWithoutNotify(70);
        }
        setsudubyme = false;
        Show(UI, true);
        if (testScrollDemo) testScrollDemo->Jiazai(true);
        // The stop above clears Loom at its next step, which would drop the update's delayed
        // opening: offer the update once that has happened.
        Loom2::QueueOnMainThread([this] { ShowUpdata(); });
    } else if (name == "record") {
        // A second press ends the recording running and offers it for saving.
        if (isLZ)
            CreateRecord();
        else
            StartRecord();
    } else if (name == "playluzih") {
        Show(luzhiObj, true);
        OpenMyMusicList();
    } else if (name == "mymusicback") {
        Show(luzhiObj, false);
    } else if (name == "blemidi") {
        if (bleMidi) {
            bleMidi->Show();
            bleMidi->OpenBle();
        }
    } else if (name == "updata") {
        CheckVersion();
    } else if (name == "shezhijiaochen") {
        InterfaceSound::OpenUrl(IConstantInterface::BaseUrl() + "app/veltojiaochen.html");
    } else if (name == "tuichu") {
        engine::Application::Quit();
    }
}

void KeyBoard::CloseSetcenter() {
    // Each layout has a settings panel of its own: whichever is shown goes.
    for (engine::GameObject* board : {iphonekeyboard, ipadkeyboard, keyboardPubuliu})
        if (board) Show(board->FindChild("allcontor"), false);
    openSetobj = false;
}

void KeyBoard::OpenSetcenter() {
    openSetobj = !openSetobj;
    if (openSetobj) ShowToggleStates();
    Show(setobj, openSetobj);
}

void KeyBoard::SetSound(int yinse) {
    if (yinse < 0 || yinse >= static_cast<int>(ScenePublicVar::instruments.size())) {
        engine::Debug::LogWarning("voice outside 0 to 127 ignored: " + std::to_string(yinse));
        return;
    }
    InterfaceSound::SendMessageSynth(192, yinse, 0);
    const bool pedal = ScenePublicVar::PlayedWithPedal(ScenePublicVar::instruments[static_cast<std::size_t>(yinse)]);
    // The voice decides the pedal: one played with pedal forces state 1, another forces 0,
    // whatever the player had set, state 2 included. The toggles and controller 64 are then
    // brought into line.
    yanyin0 = pedal ? 1 : 0;
    ShowToggleStates();
    Controller(0, 64, pedal ? 127 : 0);
    // During a recording the change becomes an entry of it, numbered from one: yinse 0 is written
    // as voice 1. Otherwise lzYueqi keeps the zero-based number.
    if (isLZ) {
        RecordEntry(0, false, 0, 0, "音色：" + std::to_string(yinse + 1) + ".乐器");
    } else {
        lzYueqi = yinse;
    }
}

// ii picks the voice family, 2 for the piano keys and 3 for the accompaniment keys, and jj the
// preset slot, 0 or 1. With pad set, 3 and 1 give yuzhi3. Without it both families share two
// buttons, so the label changes only when the family is the one in use; otherwise ShowBnatanPhone
// writes it at the next switch.
void KeyBoard::SetYUZHIBtnName(int ii, int jj, const std::string& yinsename) {
    const char* names[2] = {nullptr, nullptr};
    if (pad) {
        if (ii == 2) names[0] = "yuzhi0", names[1] = "yuzhi1";
        if (ii == 3) names[0] = "yuzhi2", names[1] = "yuzhi3";
    } else if ((ii == 2 && keytype == 0) || (ii == 3 && keytype == 1)) {
        names[0] = "yuzhi00", names[1] = "yuzhi11";
    }
    if ((jj == 0 || jj == 1) && names[jj]) {
        // The settings panel may be hidden while the chooser is open: look in the layout shown.
        engine::GameObject* button = engine::GameObject::Find(names[jj]);
        if (!button)
            for (engine::GameObject* board : {ipadkeyboard, iphonekeyboard, keyboardPubuliu})
                if (board && board->activeInHierarchy() && (button = board->FindDescendant(names[jj]))) break;
        SetLabel(button, yinsename);
    }
    InterfaceSound::DialogMessage("预设音色已经设置好！");
}

void KeyBoard::CheckVersion() {
    if (HttpHelper::Offline()) {
        InterfaceSound::DialogMessage("没有网络！");
        return;
    }
    // One request at a time. The flag is cleared by VersionAnswer or by the cancel callback below,
    // so a new way out of the queued step must reset it too.
    if (versionCheckRunning) return;
    versionCheckRunning = true;
    const std::string url = IConstantInterface::BaseUrl() + "plugin.php?id=velto_down&app=yes&checkbanben=android";
    const long connectMs = versionConnectTimeoutMs;
    const long totalMs = versionTotalTimeoutMs;
    std::weak_ptr<int> token = versionToken_;
    // The worker gets copies and a weak token, not this, because the KeyBoard can be gone before
    // the reply arrives; the token expires with versionToken_.
    Loom::RunAsync([url, connectMs, totalMs, token] {
        std::string reply;
        try {
            HttpHelper http;
            http.connectTimeoutMs = connectMs;
            http.totalTimeoutMs = totalMs;
            reply = http.GetAndGetHtml(url, "application/x-www-form-urlencoded", "", true);
        } catch (const std::exception& e) {
            // A failed request still queues an answer, and that clears versionCheckRunning;
            // without it further checks would be blocked.
            reply = HttpHelper::NoWeb;
        }
        Loom::QueueOnMainThread(
            [reply, token] {
                if (token.expired() || !KeyBoard::keyBoard) return;
                KeyBoard::keyBoard->VersionAnswer(reply);
            },
            0,
            // A stop drops the answer: the check can be asked again.
            [token] {
                if (!token.expired() && KeyBoard::keyBoard) KeyBoard::keyBoard->versionCheckRunning = false;
            });
    });
}

// A reply without "banben", or with more than a plain integer left beside it, is ignored without a
// message. Traced: "banben 12" loses the word, is trimmed to "12" and gives 12, which is compared
// with banbenhao.
void KeyBoard::VersionAnswer(const std::string& reply) {
    versionCheckRunning = false;
    if (reply.find("banben") == std::string::npos) return;
    std::string rest = reply;
    for (auto pos = rest.find("banben"); pos != std::string::npos; pos = rest.find("banben", pos)) rest.erase(pos, 6);
    const auto first = rest.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return;
    const auto last = rest.find_last_not_of(" \t\r\n");
    rest = rest.substr(first, last - first + 1);
    int number = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    // from_chars stops at the first character that does not fit a number, so the end is tested
    // too: "12a" is refused, as is a number too large for int.
    if (ec != std::errc() || end != rest.data() + rest.size()) return;
    if (number > ScenePublicVar::banbenhao) {
        InterfaceSound::DialogMessage("有新版本，3秒后跳转更新页面！");
        Loom::QueueOnMainThread([] { InterfaceSound::GotoMarket(); }, 3.0f);
    } else {
        InterfaceSound::DialogMessage("您已经是最新版本！");
    }
}

