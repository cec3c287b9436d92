#pragma once

class KeyBoard;

namespace engine {
class GameObject;
}

namespace scenes {

// The online library's store screen under the canvas's "UI": the controller "DemoScript", the
// top bar, the home panel with its book strip and recommended list, the category grid, the score
// list, the search panel and the account panel.
void BuildLibraryScene(engine::GameObject* canvas, KeyBoard* kb);

}  // namespace scenes
