#pragma once

#include <string>

#include "engine/GameObject.h"

// Controller of the online library screen, on the object "DemoScript" under the screen's root.
class TestScrollDemo : public engine::Component {
public:
    // Root of the library screen.
    engine::GameObject* UI = nullptr;
    // "favorites" while the score list shows the favourites, else "not".
    std::string scyg = "not";
    // The first lists have been loaded.
    bool loadOK = false;

    void Awake() override;

    // First load of the library's lists; does nothing once they are loaded. Without a network the
    // screen is hidden and, with showMeg, the no-network dialog is shown.
    void Jiazai(bool showMeg);
    void ObjSetActive(engine::GameObject* obj, bool show);
    // The home panel's back button: hides the screen and gives the keys back to the keyboard.
    void UI1_backBtn();

private:
    // The book list, the recommended list, the home list and the saved login.
    void FirstLoad();
};
