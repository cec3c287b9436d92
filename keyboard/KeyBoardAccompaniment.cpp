/*
 * Controls the accompaniment: which styles and drum fills are loaded, in what meter and tempo, and
 * how the on-screen controls change them. Meter and tempo become a beat length in ticks, which is
 * checked before slots are cleared and then handed to the player with the style bytes. Style
 * buttons from the screen and from a device share one handler. The player must have been created
 * first; methods that load or switch styles return early without it.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "engine/Application.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/ChooseDrum.h"
#include "keyboard/ChooseStyle.h"
#include "keyboard/KeyBoard.h"
#include "keyboard/ToggleColors.h"
#include "practice/Pubuliu.h"

namespace {

constexpr engine::Color kBlue = toggle_colors::kOn;
constexpr engine::Color kGrey = toggle_colors::kOff;

// Null when there is no world or nothing is selected, so callers have to test it.
engine::GameObject* Selected() {
    engine::World* world = engine::World::Current();
    return world ? world->eventSystem().currentSelectedGameObject() : nullptr;
}

engine::Slider* SelectedSlider() {
    engine::GameObject* selected = Selected();
    return selected ? selected->GetComponent<engine::Slider>() : nullptr;
}

void SetLabelColor(engine::GameObject* obj, engine::Color c) {
    engine::GameObject* holder = obj ? obj->FindChild("Text") : nullptr;
    if (auto* text = holder ? holder->GetComponent<engine::Text>() : nullptr) text->color = c;
}

std::vector<std::uint8_t> Resource(const std::string& name) {
    auto bytes = engine::Resources::Load("style/" + name);
    if (!bytes) {
        // A missing style gives an empty byte list as well as the log line, and the callers pass
        // that list on to the player.
        engine::Debug::LogError("no built-in style " + name);
        return {};
    }
    return std::move(*bytes);
}

std::optional<std::vector<std::uint8_t>> FileBytes(const std::string& path) {
    std::error_code ec;
    // Tested first because a directory can be opened as a stream on some systems. An empty
    // optional means unreadable, which differs from a file of zero bytes.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool EndsWith(const std::string& s, const std::string& tail) {
    // The size test comes first, as the unsigned subtraction would wrap for a string shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void KeyBoard::CreateBianZou() {
    // The shared pointer owns the player and bianZou1234 is a plain view of it, valid only until
    // the owner is replaced.
    ownedBianZou_ = std::make_shared<BianZou1234>();
    bianZou1234 = ownedBianZou_.get();
}

int KeyBoard::PaidianFor(int tempo, int meter) const {
    if (tempo <= 0) return 0;
    // Adding 0.5 before the cut rounds to the nearest tick. At tempo 120 in 6/8 there are 3 beats:
    // 6000 / 120 / 3 + 0.5 = 17.2, so 17, and a quarter note lasts 51 ticks. A tempo of zero or
    // less gives 0 instead of dividing by it.
    return static_cast<int>(60.0f / onetick / static_cast<float>(tempo) / static_cast<float>(BeatsOf(meter)) + 0.5f);
}

bool KeyBoard::CurrentTempoSane() const {
    if (SaneTempo(paizi, paidian)) return true;
    engine::Debug::Log("Meter " + std::to_string(paizi) + ", sub-beat " + std::to_string(paidian) +
                       " refused; the styles stay as they are");
    return false;
}

bool KeyBoard::SaneTempo(int meter, int sub) {
    // The player judges the whole quarter note, not the sub-beat: 21 in 4/4 is tested as 84.
    return BianZou1234::SaneMeter(meter) && BianZou1234::SaneBeat(sub * BeatsOf(meter));
}

// Returns a reference, so callers can assign through it. Variations count from 1, and a number
// outside 1 to 3 lands on the fourth path, so check the range before writing.
std::string& KeyBoard::StylePath(int variation) {
    switch (variation) {
        case 1: return jiezouleixin1;
        case 2: return jiezouleixin2;
        case 3: return jiezouleixin3;
        default: return jiezouleixin4;
    }
}

// Uses bianZou1234 without a test; the callers have already checked it. Fills are numbered 1 and 2
// for the player but 0 and 1 in the arrays.
void KeyBoard::LoadFills(int beat, int beats) {
    for (int n = 1; n <= 2; ++n) {
        const auto at = static_cast<std::size_t>(n - 1);
        std::vector<std::uint8_t> bytes;
        if (paizi == 4) {
            std::optional<std::vector<std::uint8_t>> chosen;
            // Only 4/4 can take a chosen file. If the entry is not a ".drum" path, or the file
            // cannot be read, the built-in name in drum44Temp is used instead.
            if (EndsWith(drum44[at], ".drum")) chosen = FileBytes(drum44[at]);
            bytes = chosen ? std::move(*chosen) : Resource(drum44Temp[at]);
        } else {
            bytes = Resource(paizi == 3 ? drum34[at] : drum68[at]);
        }
        bianZou1234->LoadDrum(bytes, beat, beats, n);
    }
}

void KeyBoard::LoadBuiltInSet() {
    if (!bianZou1234) return;
    // Checked before the slots are cleared, so a refused tempo leaves the loaded styles playable.
    if (!CurrentTempoSane()) return;
    const int beats = BeatsOf(paizi);
    const int beat = paidian * beats;
    const auto& styles = paizi == 4 ? morenBianzou44 : paizi == 3 ? morenBianzou34 : morenBianzou68;
    // All slots are reset before the first one is filled. The loops index arrays of four names, so
    // kSlots must not exceed 4.
    for (int i = 0; i < BianZou1234::kSlots; ++i) bianZou1234->IntiBianZou1234(i);
    for (int i = 0; i < BianZou1234::kSlots; ++i) {
        const std::string& name = styles[static_cast<std::size_t>(i)];
        // The style gets the meter itself (6 for 6/8), while the fills get the number of quarter
        // notes (3).
        bianZou1234->PasureChord2(Resource(name), name, beat, paizi, i);
    }
    LoadFills(beat, beats);
    // jiezouIndex counts from 1 and the player's slots from 0. This selects the current variation
    // again after the reload.
    bianZou1234->SetBianZou0(jiezouIndex - 1);
}

void KeyBoard::SoundOK() {
    LoadBuiltInSet();
    InterfaceSound::SendMessageSynth(201, 127, 0);
    // MIDI control change 64 is the sustain pedal, and 127 holds it down.
    InterfaceSound::SendMessageSynth(0xB0, 64, 127);
    // The path is copied into the callback, because it runs later and the member could have
    // changed by then.
    if (formResume) OpenInScoreView([this, path = pathFormResume] { OpenMyMusic(path); });
}

// Unlike LoadBuiltInSet, this keeps the styles the user chose: each slot is reset and then
// reloaded with the new beat length.
void KeyBoard::ReLoadJieZou() {
    if (!bianZou1234) return;
    if (!CurrentTempoSane()) return;
    const int beats = BeatsOf(paizi);
    const int beat = paidian * beats;
    for (int i = 0; i < BianZou1234::kSlots; ++i) bianZou1234->IntiBianZou1234(i);
    for (int i = 0; i < BianZou1234::kSlots; ++i) bianZou1234->Reload(i, beat);
    LoadFills(beat, beats);
    bianZou1234->SetBianZou0(jiezouIndex - 1);
}

void KeyBoard::ReLoadJieZou2() { LoadBuiltInSet(); }

void KeyBoard::Setjiepai() {
    if (playJianPu) {
        InterfaceSound::DialogMessage("播放中不能更改节拍类型！");
        return;
    }
    // Steps 1, 2, 3 and back to 1; an index out of range also restarts at 1.
    const int index = jiepaiIndex >= 3 || jiepaiIndex < 1 ? 1 : jiepaiIndex + 1;
    const int meter = index == 1 ? 4 : index == 2 ? 3 : 6;
    // The new values are worked out and tested in locals, and the members change together only
    // afterwards. Going to 3/4 at tempo 70 gives 6000 / 70 / 3 + 0.5 = 29.07, so 29.
    const int sub = PaidianFor(speed, meter);
    if (!SaneTempo(meter, sub)) {
        engine::Debug::Log("Meter " + std::to_string(meter) + " at tempo " + std::to_string(speed) + " refused");
        return;
    }
    jiepaiIndex = index;
    paizi = meter;
    paidian = sub;
    engine::GameObject* control = Selected();
    // The selection may be some other control or none, and the label must go on the meter button.
    if (!control || control->name() != "jiepai") control = jiepaibtn ? jiepaibtn : engine::GameObject::Find("jiepai");
    SetLabel(control, meter == 4 ? "节拍：4/4拍" : meter == 3 ? "节拍：3/4拍" : "节拍：6/8拍");
    LoadBuiltInSet();
}

// Handles the slider's value: it updates the tempo, the label and paidian but reloads no style.
// SetSpeedNot does the reload, so the two belong together. Values outside the accepted range leave
// the old tempo in place.
void KeyBoard::SetSpeed() {
    if ((pubuliuClass && pubuliuClass->playing) || playJianPu) return;
    setsudubyme = true;
    engine::Slider* slider = SelectedSlider();
    if (!slider) return;
    const int value = static_cast<int>(slider->value());
    if (value < kSlowestSpeed || value > kFastestSpeed) return;
    speed = value;
    SetLabel(slider->gameObject(), "节拍速度：" + std::to_string(speed));
    paidian = PaidianFor(speed, paizi);
}

void KeyBoard::SetSpeedNot() {
    if ((pubuliuClass && pubuliuClass->playing) || playJianPu) {
        InterfaceSound::DialogMessage("请在打开曲谱时调速度");
        return;
    }
    paidian = PaidianFor(speed, paizi);
    ReLoadJieZou();
}

// Recomputes the sub-beat only; styles already loaded keep their beat length.
void KeyBoard::OpenDrum() { paidian = PaidianFor(speed, paizi); }

void KeyBoard::Setjiezouleixin(const std::string& styleName) {
    if (!bianZou1234 || jiezouIndex < 1 || jiezouIndex > 4) return;
    auto* chooser = shoosestyles ? shoosestyles->GetComponent<ChooseStyle>() : nullptr;
    // A style that fails to load leaves the slot, its path and the chooser's label as they were.
    if (!bianZou1234->PasureChord(styleName, paidian * BeatsOf(paizi), jiezouIndex - 1)) {
        const int shown = chooser ? chooser->bianzouMber : 0;
        if (chooser && !chooser->paths.empty() && shown >= 1 && shown <= 4)
            chooser->SetDanqianchord(shown, StylePath(shown));
        return;
    }
    // Stored only after a successful load, so the path matches what the slot holds.
    StylePath(jiezouIndex) = styleName;
}

void KeyBoard::SetDrumleixin(const std::string& drumName, int drumNber) {
    if (!bianZou1234 || drumNber < 1 || drumNber > 2) return;
    const std::optional<std::vector<std::uint8_t>> bytes = FileBytes(drumName);
    // An unreadable file changes neither the loaded fill nor the remembered entry.
    if (!bytes) return;
    bianZou1234->LoadDrum(*bytes, paidian * BeatsOf(paizi), BeatsOf(paizi), drumNber);
    // Remembered for 4/4 whatever the current meter is; LoadFills reads this entry only in 4/4.
    drum44[static_cast<std::size_t>(drumNber - 1)] = drumName;
}

void KeyBoard::Setjiezou() {
    engine::GameObject* selected = Selected();
    StyleButton(selected ? selected->name() : "", selected, true);
}

void KeyBoard::Setjiezou(const std::string& currentObjname) { StyleButton(currentObjname, nullptr, false); }

void KeyBoard::StyleButton(const std::string& name, engine::GameObject* control, bool fromScreen) {
    if (!bianZou1234) return;
    const auto tinted = [this](engine::Color c) {
        // When the buttons are hidden in the falling-notes layout, the color is made fully
        // transparent so that a state change does not bring the label back into view.
        if (pubuliu && hidebtn) c.a = 0;
        return c;
    };
    std::string label;
    static const char* kVariations[] = {"变奏一", "变奏二", "变奏三", "变奏四"};
    // Accepts exactly "bianzou1" to "bianzou4". "bianzou3" sets jiezouIndex to 3 and selects
    // player slot 2.
    if (name.size() == 8 && name.compare(0, 7, "bianzou") == 0 && name[7] >= '1' && name[7] <= '4') {
        changan = 1;
        jiezouIndex = name[7] - '0';
        bianZou1234->SetBianZou(jiezouIndex - 1);
        if (auto* chooser = shoosestyles ? shoosestyles->GetComponent<ChooseStyle>() : nullptr)
            chooser->SetBianzou(jiezouIndex);
        label = kVariations[jiezouIndex - 1];
    } else if (name == "gu") {
        const bool on = bianZou1234->SetGu();
        if (gubtn) gubtn->color = tinted(on ? kBlue : kGrey);
        label = on ? "打开鼓" : "关闭鼓";
    } else if (name == "charu1" || name == "charu2") {
        const int n = name == "charu1" ? 1 : 2;
        // Only a press on the screen starts the long-press counter and picks the fill that the
        // drum chooser will replace.
        if (fromScreen) {
            changan = 1;
            drumIndex = n;
        }
        bianZou1234->CharuGuDian(n);
        // A fill needs the drums, so inserting one turns them on if they were off.
        if (!bianZou1234->gu) {
            bianZou1234->SetGu();
            if (gubtn) gubtn->color = tinted(kBlue);
        }
        label = n == 1 ? "插入一" : "插入二";
    } else if (name == "zidongbanzou") {
        const bool on = bianZou1234->SetZidongbanzou();
        if (fromScreen) SetLabelColor(control, tinted(on ? kBlue : kGrey));
    } else {
        // An unknown name leaves before the toggle refresh and the recording step.
        return;
    }
    ShowToggleStates();
    // Written as an entry with note 0 and velocity 0 whose text carries the action. Device
    // messages are not recorded.
    if (fromScreen && isLZ) RecordEntry(0, false, 0, 0, label);
}

void KeyBoard::Setjiezou3344() {
    // Opens the chooser only after a long press: the button set the counter to 1, so 60 more
    // frames are needed to pass the test.
    if (changan <= 60 || !shoosestyles) return;
    shoosestyles->SetActive(true);
    auto* chooser = shoosestyles->GetComponent<ChooseStyle>();
    if (!chooser) return;
    chooser->GetStylesPath(paizi);
    if (jiezouIndex >= 1 && jiezouIndex <= 4) chooser->SetDanqianchord(jiezouIndex, StylePath(jiezouIndex));
}

void KeyBoard::SetDrum3344() {
    // Same long-press rule as the style chooser; drumIndex says which of the two fills a choice
    // will replace.
    if (changan <= 60 || !shoosesdrum) return;
    shoosesdrum->SetActive(true);
    auto* chooser = shoosesdrum->GetComponent<ChooseDrum>();
    if (!chooser) return;
    chooser->GetStylesPath();
    chooser->SetDanqianchord(drumIndex);
}

namespace {
// The selected slider's value as a whole number, with its label set; none without a slider.
std::optional<int> SliderValue(const std::string& caption) {
    engine::Slider* slider = SelectedSlider();
    if (!slider) return std::nullopt;
    // The fraction is cut off, not rounded: 84.9 becomes 84.
    const int value = static_cast<int>(slider->value());
    if (!caption.empty()) KeyBoard::SetLabel(slider->gameObject(), caption + std::to_string(value));
    return value;
}
}  // namespace

void KeyBoard::SetHexianLidu() {
    if (const auto v = SliderValue("和弦力度：")) {
        hexianlidu = *v;
        // SetLidu takes both velocities at once, so the unchanged drum value goes along.
        if (bianZou1234) bianZou1234->SetLidu(hexianlidu, gulidu);
    }
}

void KeyBoard::SetJianpanLidu() {
    if (const auto v = SliderValue("主音力度：")) jianpanlidu = *v;
}

void KeyBoard::SetBantanLidu() {
    if (const auto v = SliderValue("伴弹力度：")) bantanlidu = *v;
}

void KeyBoard::SetGuLidu() {
    if (const auto v = SliderValue("鼓力度：")) {
        gulidu = *v;
        if (bianZou1234) bianZou1234->SetLidu(hexianlidu, gulidu);
    }
}

void KeyBoard::SetHunxiang() {
    // The empty caption leaves the label alone. The value is only stored here; SendHunxiang sends
    // it to the synthesizer.
    if (const auto v = SliderValue("")) hunxiang = *v;
}

// MIDI control change 91 sets the reverb send level.
void KeyBoard::SendHunxiang() { InterfaceSound::SendMessageSynth(0xB0, 91, hunxiang); }
