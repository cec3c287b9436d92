/*
 * Turns text messages from the host into a device list on screen and into presses on the keyboard.
 * Awake binds five message names to methods. The device messages change bleDevice or
 * connectedBleName and then call Refresh, which asks the list view to show the rows again through
 * the row callback that Start gave it. Control messages take another path: Decode reduces the hex
 * text to a Control, and ReceiveBleSysEx sends that to the KeyBoard by kind, so they have no
 * effect until Start has found one.
 */
#include "keyboard/Ble.h"

#include <algorithm>

#include "core/InterfaceSound.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/KeyBoard.h"
#include "library/RecyclingListView.h"

namespace {

// Returns -1 for a character that is no hex digit, which keeps a bad character apart from the
// valid value 0; 'b' gives 11.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string SelectedName() {
    engine::World* world = engine::World::Current();
    engine::GameObject* selected = world ? world->eventSystem().currentSelectedGameObject() : nullptr;
    return selected ? selected->name() : "";
}

}  // namespace

void Ble::Awake() {
    RegisterMessage("BleDeviceADD", [this](const std::string& s) { BleDeviceADD(s); });
    RegisterMessage("IsConnected", [this](const std::string& s) { IsConnected(s); });
    RegisterMessage("NotConnected", [this](const std::string& s) { NotConnected(s); });
    RegisterMessage("ReceiveBleMidi", [this](const std::string& s) { ReceiveBleMidi(s); });
    RegisterMessage("ReceiveBleSysEx", [this](const std::string& s) { ReceiveBleSysEx(s); });
}

void Ble::Start() {
    if (engine::GameObject* camera = engine::GameObject::Find("Main Camera")) keyBoard = camera->GetComponent<KeyBoard>();
    // A list assigned beforehand is kept; the children are searched only when there is none.
    if (!UI_VerticalScrol) UI_VerticalScrol = gameObject()->GetComponentInChildren<RecyclingListView>();
    if (UI_VerticalScrol) {
        UI_VerticalScrol->Init([this](engine::GameObject* cell, int index, bool isUpdate) {
            UI_VerticalScroll_NormalCallBack(cell, index, isUpdate);
        }, 1, 5, 5, nullptr, nullptr);
        UI_VerticalScrol->moveTop = false;
    }
    Hide();
    FindChordKeys();
}

void Ble::Show() { gameObject()->SetLocalPosition({0, 0}); }
// Hiding only moves the panel 5000 units to the left; the game object stays active.
void Ble::Hide() { gameObject()->SetLocalPosition({-5000, 0}); }

// Calls StarBle on the first opening only; ReloadBle calls it again whatever first holds.
void Ble::OpenBle() {
    if (!first) return;
    first = false;
    InterfaceSound::StarBle();
}

void Ble::ReloadBle() {
    // The old results are cleared before the call, so a device reported while StarBle runs is not
    // wiped afterwards.
    bleDevice.clear();
    connectedBleName.clear();
    InterfaceSound::StarBle();
    Refresh();
}

void Ble::BleDeviceADD(const std::string& entry) {
    // The whole entry is compared, so one address reported under two names makes two rows.
    if (std::find(bleDevice.begin(), bleDevice.end(), entry) == bleDevice.end()) bleDevice.push_back(entry);
    Refresh();
}

void Ble::IsConnected(const std::string& entry) {
    // The whole entry is kept because the row callback compares it with the entries of bleDevice;
    // the shared address gets only the part after the "$".
    connectedBleName = entry;
    ScenePublicVar::bleAdress = AddressOf(entry);
    Refresh();
    engine::Application::runInBackground = true;
}

// Clears the mark whichever device the message names; ScenePublicVar::bleAdress keeps the last
// address.
void Ble::NotConnected(const std::string&) {
    connectedBleName.clear();
    Refresh();
}

void Ble::ReceiveBleMidi(const std::string& text) {
    if (!blemsg) return;
    // blemsg may carry the Text component itself or have it on a child named "Text".
    engine::GameObject* holder = blemsg->GetComponent<engine::Text>() ? blemsg : blemsg->FindChild("Text");
    if (auto* label = holder ? holder->GetComponent<engine::Text>() : nullptr) label->text = text;
}

void Ble::ReceiveBleSysEx(const std::string& hex) {
    const std::optional<Control> control = Decode(hex);
    if (!control || !keyBoard) return;
    // Decode lets only actions 1 and 2 through, so an action that is not a press is a release.
    const bool press = control->action == 1;
    switch (control->kind) {
        case 1: {
            if (control->code < 0 || control->code >= 12) return;
            // Looked up again for each chord message, so that the key belongs to the layout now
            // shown; a key that is not found stays null and is skipped below.
            FindChordKeys();
            engine::GameObject* key = chordObj[static_cast<std::size_t>(control->code)];
            if (!key) return;
            if (press)
                keyBoard->ChordKeyDown(key);
            else
                keyBoard->ChordKeyUp(key);
            return;
        }
        case 2:
            // Style controls act on the press alone. A code without a button still reaches
            // Setjiezou, as an empty name.
            if (press) keyBoard->Setjiezou(StyleControlName(control->code));
            return;
        case 3: {
            const std::string name =
                control->code >= 31 && control->code <= 40 ? "bantan" + std::to_string(control->code - 31) : "";
            if (press)
                keyBoard->BantanKeyDown(name, false);
            else
                keyBoard->BantanKeyUp(name);
            return;
        }
        default:
            return;
    }
}

void Ble::UI_VerticalScroll_NormalCallBack(engine::GameObject* cell, int index, bool) {
    if (!cell || index < 0 || static_cast<std::size_t>(index) >= bleDevice.size()) return;
    const std::string& entry = bleDevice[static_cast<std::size_t>(index)];
    std::string shown = entry;
    // Only the displayed copy changes: "Piano$A1" is shown as "Piano  A1", while entry keeps its
    // "$" for the comparison and the address below.
    if (auto pos = shown.find('$'); pos != std::string::npos) shown.replace(pos, 1, "  ");
    if (engine::GameObject* holder = cell->FindChild("Text"))
        if (auto* label = holder->GetComponent<engine::Text>()) {
            label->text = shown;
            label->color = entry == connectedBleName ? engine::Color{1, 0, 0, 1} : engine::Color::black();
        }
    // The cell's name carries the address to the click listener, which reads it back from the
    // selected object through SelectedName. Giving cells other names would break connecting.
    cell->SetName(AddressOf(entry));
    if (auto* button = cell->GetComponent<engine::Button>()) {
        // The callback can run again for the same cell, so earlier listeners are removed;
        // otherwise one click would connect several times.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([] {
            InterfaceSound::ConnectBle(SelectedName());
            InterfaceSound::DialogMessage("连接中，请稍等。。。");
        });
    }
}

std::optional<std::vector<std::uint8_t>> Ble::HexToBytes(const std::string& hex) {
    std::string digits;
    digits.reserve(hex.size());
    for (char c : hex)
        if (c != ' ') digits += c;
    // Blanks are already gone here, so "F 0" counts as one byte. Empty text passes and gives an
    // empty vector, which Decode then refuses by its size.
    if (digits.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int hi = HexDigit(digits[i]);
        const int lo = HexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

std::optional<Ble::Control> Ble::Decode(const std::string& hex) {
    const auto bytes = HexToBytes(hex);
    // The size test has to come before the indexing below. "F0 12 34 01 03 23" decodes to action
    // 1, kind 3, code 35; bytes after the sixth are ignored. Kind and code are not checked here
    // but in ReceiveBleSysEx.
    if (!bytes || bytes->size() < 6) return std::nullopt;
    const auto& b = *bytes;
    if (b[0] != 0xF0 || b[1] != 0x12 || b[2] != 0x34) return std::nullopt;
    if (b[3] != 1 && b[3] != 2) return std::nullopt;
    return Control{b[3], b[4], b[5]};
}

std::string Ble::StyleControlName(int code) {
    switch (code) {
        case 21: return "bianzou1";
        case 22: return "bianzou2";
        case 23: return "bianzou3";
        case 24: return "bianzou4";
        case 25: return "gu";
        case 26: return "charu1";
        case 27: return "charu2";
        case 28: return "zidongbanzou";
        default: return "";
    }
}

std::string Ble::AddressOf(const std::string& entry) {
    const auto pos = entry.find('$');
    return pos == std::string::npos ? entry : entry.substr(pos + 1);
}

void Ble::Refresh() {
    if (UI_VerticalScrol) UI_VerticalScrol->ShowList(static_cast<int>(bleDevice.size()));
}

void Ble::FindChordKeys() {
    chordObj.fill(nullptr);
    engine::GameObject* keys = engine::GameObject::Find("hexian");
    if (!keys) return;
    for (std::size_t i = 0; i < chordObj.size(); ++i) chordObj[i] = keys->FindChild("chord" + std::to_string(i));
}
