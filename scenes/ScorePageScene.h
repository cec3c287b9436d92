#pragma once

class KeyBoard;
class TestScrollDemo;

namespace engine {
class GameObject;
}

namespace scenes {

// Width of the online list's button beside the home panel's book strip.
inline constexpr float kOnlineListButtonWidth = 420;

// The score page "musicviewui" over the store with its picture pager, the play-along panel over
// the keyboard, the online numbered-notation list with its panel and the button on the store's
// home panel that opens it; the store opens the page.
void BuildScorePage(engine::GameObject* canvas, TestScrollDemo* demo, KeyBoard* kb);

// The web view controller on "Main Camera", following the score page; its portrait panel and toolbar.
void BuildWebView(engine::GameObject* canvas, TestScrollDemo* demo);

}  // namespace scenes
