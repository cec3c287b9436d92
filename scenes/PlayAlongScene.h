#pragma once

namespace engine {
class GameObject;
}
class KeyBoard;

namespace scenes {

// Play-along and recording objects: the bar label on "keymidi61" of every keyboard, the save
// panel, the recordings list in the recording panel and its delete confirmation.
void BuildPlayAlongScene(engine::GameObject* canvas, KeyBoard* kb);

}  // namespace scenes
