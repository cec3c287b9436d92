#pragma once

class KeyBoard;

namespace engine {
class GameObject;
}

namespace scenes {

// The style buttons in the control bar of every keyboard layout (variations, drums, fill-ins,
// automatic accompaniment) and the velocity panel's sliders: velocities, reverb send and tempo.
void BuildAccompanimentScene(engine::GameObject* canvas, KeyBoard* kb);

}  // namespace scenes
