#pragma once

class KeyBoard;

namespace engine {
class GameObject;
}

namespace scenes {

// The settings panel's controls and the bindings of the controls that share its handler, the
// style, drum and voice choosers in every keyboard layout, and the MIDI device panel "Ble".
void BuildSettingsScene(engine::GameObject* canvas, KeyBoard* kb);

}  // namespace scenes
