/*
 * Moves the keyboard between its layouts and key sets and redraws what hangs on them: toggle
 * colours, lit keys, zoom and the transparency of buttons. keytype holds the key set, 0 for the
 * piano keys, and pubuliu the falling-notes layout; a change of layout sets pubuliu before it
 * calls Beging. Lookups of the piano strip are mostly queued through Loom, to follow the switching
 * of the objects. The rest serves the agreement pages, whose acceptance is kept in a file, and the
 * offer of an update.
 */
#include <filesystem>
#include <fstream>

#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "core/WebAddress.h"
#include "engine/Application.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/KeyBoard.h"
#include "keyboard/ToggleColors.h"
#include "practice/Pubuliu.h"

namespace {

using toggle_colors::kImageOff;
using toggle_colors::kOff;
using toggle_colors::kOn;
using toggle_colors::kThird;

std::string SelectedName() {
    engine::World* world = engine::World::Current();
    engine::GameObject* selected = world ? world->eventSystem().currentSelectedGameObject() : nullptr;
    return selected ? selected->name() : "";
}

void Show(engine::GameObject* obj, bool show) {
    if (obj) obj->SetActive(show);
}

engine::Text* LabelText(engine::GameObject* obj) {
    if (!obj) return nullptr;
    engine::GameObject* label = obj->FindChild("Text");
    return label ? label->GetComponent<engine::Text>() : nullptr;
}

void SetLabelColor(engine::GameObject* obj, engine::Color c) {
    if (auto* text = LabelText(obj)) text->color = c;
}

// The colour of a toggle's label or image; the alpha stays, as the hidden buttons of the
// falling-notes layout set it.
void Repaint(engine::Graphic* graphic, engine::Color c) {
    if (graphic) graphic->color = {c.r, c.g, c.b, graphic->color->a};
}

// "OK" in "config.txt" of the data folder, written whole or not at all.
void WriteAgreementAccepted() {
    namespace fs = std::filesystem;
    const fs::path folder = engine::Application::persistentDataPath;
    const fs::path target = folder / "config.txt";
    // The temporary file lies in the same folder, so the rename replaces the target in one step
    // and a failed write leaves an earlier config.txt as it was.
    const fs::path temp = folder / "config.txt.tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << "OK";
        // Flushing inside the block catches a failed open as well as a failed write, and the end
        // of the block closes the file before it is renamed.
        if (!out.flush()) {
            engine::Debug::LogError("cannot write " + temp.string());
            return;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        engine::Debug::LogError("cannot write " + target.string() + ": " + ec.message());
        fs::remove(temp, ec);
    }
}

// Height a text label needs at its width: its lines, wrapped by a glyph width of about one em
// for wide characters and half an em for narrow ones.
float PreferredHeight(const engine::Text& text, float width) {
    // With font size 20 and width 100, five wide characters fill a line exactly, the sixth starts
    // a second, and the result is 2 lines of 24, or 48. An empty text counts as one line.
    const float em = static_cast<float>(text.fontSize);
    const float lineHeight = em * 1.2f;
    int lines = 1;
    float x = 0;
    const std::string& label = text.text;
    for (std::size_t i = 0; i < label.size();) {
        const unsigned char c = static_cast<unsigned char>(label[i]);
        if (c == '\n') {
            ++lines;
            x = 0;
            ++i;
            continue;
        }
        // The lead byte gives the UTF-8 length, so a character is measured once; three or four
        // bytes count as wide. The two-byte non-breaking spaces put in by SetXieYiDialog therefore
        // count as narrow.
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const float w = len >= 3 ? em : em * 0.5f;
        if (width > 0 && x + w > width) {
            ++lines;
            x = 0;
        }
        x += w;
        i += len;
    }
    return static_cast<float>(lines) * lineHeight;
}

}  // namespace

void KeyBoard::FindPianoStrip() {
    pianoskeyobj = engine::GameObject::Find("pianoskey");
    pianoskeyscroll = engine::GameObject::Find("pianoskeyscroll");
}

void KeyBoard::SetBanTanKeyBoard() {
    const std::string name = SelectedName();
    if (name == "chakanqupu") {
        Show(beginPanel, false);
        pubuliu = true;
        Beging();
        beginOK = true;
        InterfaceSound::DialogMessage("请在“曲谱教程”里面打开曲谱跟弹学习！");
        Loom::QueueOnMainThread([this] { FindPianoStrip(); }, 0.1f);
    } else if (name == "duzouboard") {
        pubuliu = false;
        Beging();
        Loom::QueueOnMainThread(
            [this] {
                Show(beginPanel, false);
                FindPianoStrip();
                beginOK = true;
            },
            0.1f);
    } else if (name == "bantanboard") {
        pubuliu = false;
        Beging();
        if (pad)
            ShowBnatanPad();
        else
            ShowBnatanPhone();
        Loom::QueueOnMainThread(
            [this] {
                Show(beginPanel, false);
                FindPianoStrip();
                beginOK = true;
                InterfaceSound::DialogMessage("吉他也可以跟弹，请在“曲谱教程”里面打开吉他谱跟弹学习！");
            },
            0.1f);
    }
}

void KeyBoard::ShowBnatanPhone() {
    // Flips between two states: 0 becomes 1, and 1, 2 or 3 become 0. QiehuanPubuliu relies on this
    // when it sets 3 to land on the piano keys.
    keytype = keytype == 0 ? 1 : 0;
    engine::GameObject* taban = engine::GameObject::Find("taban");
    engine::GameObject* yuzhi00 = engine::GameObject::Find("yuzhi00");
    engine::GameObject* yuzhi11 = engine::GameObject::Find("yuzhi11");
    const auto voice = [](int n) {
        return n >= 0 && n < 128 ? ScenePublicVar::ShownName(ScenePublicVar::instruments[static_cast<std::size_t>(n)])
                                 : std::string();
    };
    if (keytype == 1) {
        Show(noteobj, true);
        Show(keyobj, false);
        // The two preset buttons and taban are shared by both kinds of keys here, so their text
        // and colour must be rewritten at each switch.
        SetLabel(yuzhi00, voice(yuzhiyinseBantan[0]));
        SetLabel(yuzhi11, voice(yuzhiyinseBantan[1]));
        SetLabelColor(taban, yanyin1 ? kOn : kOff);
    } else {
        Show(noteobj, false);
        Show(keyobj, true);
        SetLabel(yuzhi00, voice(yuzhiyinseKeytype[0]));
        SetLabel(yuzhi11, voice(yuzhiyinseKeytype[1]));
        engine::Color c = PianoSustainColor();
        // SetLabelColor replaces the alpha too, so a hidden button's label would reappear without
        // this.
        if (pubuliu && hidebtn) c.a = 0;
        SetLabelColor(taban, c);
    }
}

void KeyBoard::ShowBnatanPad() {
    // From an accompaniment set this changes to the other one; from the piano keys it returns to
    // the set kept in keytypeTemp. For example, from keytype 2 the zhujianpan branch gives 0, and
    // this call then gives 2 again.
    if (keytype != 0) {
        keytype = keytype == 1 ? 2 : 1;
        keytypeTemp = keytype;
    } else {
        keytype = keytypeTemp;
    }
    Show(noteobj, true);
    if (keytype == 2) {
        Show(ipadkey2, true);
        Show(ipadkey1, false);
    } else {
        Show(ipadkey1, true);
        Show(ipadkey2, false);
        Loom::QueueOnMainThread([this] { FindPianoStrip(); });
    }
    Show(keyobj, false);
    ShowToggleStates();
}

engine::Color KeyBoard::PianoSustainColor() const { return yanyin0 == 1 ? kOn : yanyin0 == 2 ? kThird : kOff; }

// Changes looks and no keyboard state, in hidden layouts as well, so a layout shown later already
// has the right colours. Repaint keeps the alpha, so hidden buttons stay hidden.
void KeyBoard::ShowToggleStates() {
    const auto label = [](engine::GameObject* control, engine::Color c) { Repaint(LabelText(control), c); };
    const auto image = [](engine::GameObject* control, bool on) {
        if (control) Repaint(control->GetComponent<engine::Image>(), on ? kOn : kImageOff);
    };
    const engine::Color piano = PianoSustainColor();
    const engine::Color bantan = yanyin1 ? kOn : kOff;
    for (engine::GameObject* board : {iphonekeyboard, ipadkeyboard, keyboardPubuliu}) {
        if (!board) continue;
        if (engine::GameObject* bar = board->FindChild("kongzhi")) {
            label(bar->FindChild("taban"), keytype != 0 ? bantan : piano);
            if (bianZou1234) {
                label(bar->FindChild("tongbu"), bianZou1234->tongbu ? kOn : kOff);
                label(bar->FindChild("gu"), bianZou1234->gu ? kOn : kOff);
                label(bar->FindChild("zidongbanzou"), bianZou1234->zidongbanzou || bianZou1234->zidongbanzou0 ? kOn : kOff);
            }
        }
        // A recording running shows on its button and, while the settings panel is closed, as a
        // mark on the settings button.
        if (engine::GameObject* shezhi = board->FindChild("shezhi"))
            if (engine::GameObject* mark = shezhi->FindDescendant("luzhizhong")) mark->SetActive(isLZ);
        if (engine::GameObject* panel = board->FindChild("allcontor")) {
            label(panel->FindChild("record"), isLZ ? kOn : kOff);
            label(panel->FindChild("zhuyintaban"), piano);
            label(panel->FindChild("bantataban"), bantan);
            label(panel->FindChild("yincananniu"), hidebtn ? kOn : kOff);
            image(panel->FindChild("daojishi"), daojishi);
        }
        if (engine::GameObject* bofang = board->FindChild("bofang")) {
            image(bofang->FindChild("gentan"), jiucuo);
            image(bofang->FindChild("xunhuan"), xunhuan);
        }
    }
}

void KeyBoard::SetKeyBtnColors(int midi, bool newcolor) {
    // Keys light only where the piano keys are played: the keyboard layout, and a tablet's first
    // accompaniment-key set beside them.
    if (keytype != 0 && !(keytype == 1 && pad)) return;
    // The strip is looked up on first use; if it is still absent, or has no key of that name (note
    // 60 is keymidi60), the call does nothing.
    if (!pianoskeyobj) FindPianoStrip();
    engine::GameObject* key = pianoskeyobj ? pianoskeyobj->FindChild("keymidi" + std::to_string(midi)) : nullptr;
    if (!key) return;
    if (newcolor)
        LightKey(key, engine::Color::green());
    else
        UnlightKey(key);
}

void KeyBoard::QiehuanPubuliu() {
    // Must come before the changes to keytype, since SetKeyBtnColors ignores calls while keytype
    // stands for a set without piano keys.
    for (int m = 21; m <= 108; ++m) SetKeyBtnColors(m, false);
    if (InterfaceSound::IsPad2()) {
        keytype = 0;
        Show(noteobj, false);
        Show(keyobj, true);
    } else {
        // A value other than 0 makes ShowBnatanPhone flip to the piano keys and relabel the shared
        // buttons; with 0 it would show the accompaniment keys.
        keytype = 3;
        ShowBnatanPhone();
    }
    StopPlay();
    ChordSetMoRen();
    diao = C;
    SetDiaoBtn();
    pubuliu = true;
    openSetobj = false;
    ShowObj();
    Beging();
}

// Switches on layouts, panels and dialogs alike, so it is a step on the way and not a state to
// stop in: QiehuanPubuliu and the zhuanyemoshi branch run Beging right after it.
void KeyBoard::ShowObj() {
    for (engine::GameObject* o : {keyboardPubuliu, ipadkeyboard, iphonekeyboard, UI, shoosestyles, shooseyinse, shoosesdrum,
                                  ipadkey1, ipadkey2, keyobj, noteobj, chordsetobj, setLiduobj, setobj, bofangObj, xieyiobj,
                                  scrollViewxieyi})
        Show(o, true);
    ScenePublicVar::positionVector.clear();
}

// Only the width is scaled, and pubuliuClass gets the same factor, so the falling notes and the
// keys share one scale.
void KeyBoard::FangdaSuoxiao() {
    for (engine::GameObject* o : {pianoskeyobj, pianoskeyscroll})
        if (o) o->transform().localScale = {beisu, 1, 1};
    if (pubuliuClass) pubuliuClass->FangdaSuoxiao(beisu);
}

// Hides by alpha alone; the objects stay active. Shown images get 10/255, about 0.04, so they are
// faint even when visible, while shown text is fully opaque.
void KeyBoard::HideButton() {
    const float imageAlpha = hidebtn ? 0 : 10 / 255.0f;
    const float textAlpha = hidebtn ? 0 : 1;
    const auto setAlpha = [](engine::Graphic* graphic, float alpha) {
        if (!graphic) return;
        engine::Color c = graphic->color;
        c.a = alpha;
        graphic->color = c;
    };
    const auto setImage = [&](engine::GameObject* o) { setAlpha(o->GetComponent<engine::Image>(), imageAlpha); };
    const auto setText = [&](engine::GameObject* o) { setAlpha(o->GetComponent<engine::Text>(), textAlpha); };
    if (chordObj) {
        for (const auto& key : chordObj->children()) {
            setImage(key.get());
            // A key lit by play-along comes back with the alpha its layout now gives.
            if (auto it = ownColors_.find(key.get()); it != ownColors_.end()) it->second.color.a = imageAlpha;
            for (std::size_t i = 0; i < key->childCount() && i < 2; ++i) setText(key->GetChild(i));
        }
    }
    for (const char* panel : {"shezhi", "kongzhi"}) {
        engine::GameObject* parent = engine::GameObject::Find(panel);
        if (!parent) continue;
        for (const auto& child : parent->children()) {
            setImage(child.get());
            if (child->childCount() > 0) setText(child->GetChild(0));
        }
    }
}

void KeyBoard::ShowUpdata() {
    if (!ScenePublicVar::updata) return;
    // The address is copied and the lambda keeps the copy, so a later change of updataurl cannot
    // alter what opens after three seconds. What IsWebAddress refuses is logged and not opened.
    const std::string url = ScenePublicVar::updataurl;
    if (!IsWebAddress(url)) {
        engine::Debug::LogWarning("update address refused: " + url);
        return;
    }
    InterfaceSound::DialogMessage("需要更新，3秒后转到更新地址！");
    engine::Debug::Log(url);
    Loom::QueueOnMainThread([url] { InterfaceSound::OpenUrl(url); }, 3.0f);
}

void KeyBoard::XieYiDialog() {
    Show(xieyiobj, false);
    Show(scrollViewxieyi, false);
}

void KeyBoard::XieYiDialogBtn() {
    const std::string name = SelectedName();
    if (name == "chakanxieyi") {
        Show(scrollViewxieyi, true);
        SetXieYiDialog("xieyi");
    } else if (name == "chakanyinsi") {
        Show(scrollViewxieyi, true);
        SetXieYiDialog("yinsi");
    } else if (name == "tongyi") {
        // The dialog closes whether or not the acceptance could be written; a failed write is only
        // logged.
        Show(xieyiobj, false);
        WriteAgreementAccepted();
    } else if (name == "xieyiyinsi") {
        Show(xieyiobj, true);
    } else if (name == "tuichu") {
        engine::Application::Quit();
    } else if (name == "out") {
        Show(scrollViewxieyi, false);
    }
}

void KeyBoard::SetXieYiDialog(const std::string& type0) {
    auto loaded = engine::Resources::LoadText(type0);
    if (!loaded) {
        engine::Debug::LogError("text resource missing: " + type0);
        return;
    }
    std::string text;
    // Non-breaking spaces keep a line from being broken at a blank. Going byte by byte works
    // because 0x20 does not occur inside a multi-byte UTF-8 character.
    for (char c : *loaded) {
        if (c == ' ')
            text += "\xC2\xA0";
        else
            text += c;
    }
    engine::GameObject* holder = engine::GameObject::Find("Textxieyi");
    auto* label = holder ? holder->GetComponent<engine::Text>() : nullptr;
    if (label) label->text = text;
    contentxieyi = engine::GameObject::Find("Contentxieyi");
    if (!contentxieyi) return;
    auto& t = contentxieyi->transform();
    const float height = label ? PreferredHeight(*label, holder->Size().x) : 0;
    // Leaves 50 units beyond the text height, and 50 alone when there is no label. The position
    // below goes back to 0, so a new text does not open part-way down.
    t.sizeDelta = {t.sizeDelta->x, height + 50};
    t.anchoredPosition = {t.anchoredPosition->x, 0};
}

// Loads no text: it shows what the label already holds, with the scroll position reset.
void KeyBoard::ShowXieyi() {
    Show(scrollViewxieyi, true);
    if (!contentxieyi) contentxieyi = engine::GameObject::Find("Contentxieyi");
    if (contentxieyi) {
        auto& t = contentxieyi->transform();
        t.anchoredPosition = {t.anchoredPosition->x, 0};
    }
}

// Does what the tuichu and tongyi buttons do, except that xieyiobj is not hidden; other messages
// are ignored.
void KeyBoard::RcvMsg(const std::string& str) {
    if (str == "tuichu")
        engine::Application::Quit();
    else if (str == "tongyi")
        WriteAgreementAccepted();
}
