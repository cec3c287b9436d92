#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"

class KeyBoard;
class RecyclingListView;

// The MIDI device panel: the devices the host found, the connected one, the host's status text,
// and the device's control messages, which press the keyboard's chord keys, accompaniment keys
// and style buttons as the screen would.
class Ble : public engine::Component {
public:
    // A decoded control message: action 1 press, 2 release; kind 1 chord key, 2 style control,
    // 3 accompaniment key.
    struct Control {
        int action = 0;
        int kind = 0;
        int code = 0;
    };

    RecyclingListView* UI_VerticalScrol = nullptr;
    // "name$address", in the order found.
    std::vector<std::string> bleDevice;
    std::string connectedBleName;
    bool first = true;
    engine::GameObject* blemsg = nullptr;
    // The chord keys "chord0".."chord11" of the layout shown, looked up when a message arrives.
    std::array<engine::GameObject*, 12> chordObj{};
    KeyBoard* keyBoard = nullptr;

    void Awake() override;
    void Start() override;

    void Show();
    void Hide();
    void OpenBle();
    void ReloadBle();
    void BleDeviceADD(const std::string& entry);
    void IsConnected(const std::string& entry);
    void NotConnected(const std::string& any);
    void ReceiveBleMidi(const std::string& text);
    void ReceiveBleSysEx(const std::string& hex);
    void UI_VerticalScroll_NormalCallBack(engine::GameObject* cell, int index, bool isUpdate);

    // Hex digits in pairs, blanks ignored; none when a digit is missing or not hexadecimal.
    static std::optional<std::vector<std::uint8_t>> HexToBytes(const std::string& hex);
    // The control message in hex text; none when it is not one.
    static std::optional<Control> Decode(const std::string& hex);
    // Name of the style button of a style-control code ("" for none).
    static std::string StyleControlName(int code);
    // The address of an entry: the part after its "$" (the whole entry when it has none).
    static std::string AddressOf(const std::string& entry);

private:
    void Refresh();
    void FindChordKeys();
};
