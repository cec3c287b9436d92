#pragma once

namespace engine {
class GameObject;
}

namespace scenes {

// Wires the falling-notes view and the accompaniment-key lane (components of `owner`) to the
// falling-notes board: bar panel, key row, play menu with "bofang" and "gentan", lane panel.
void BuildFallingNotes(engine::GameObject* board, engine::GameObject* owner);

}  // namespace scenes
