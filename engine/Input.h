#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen; position in screen pixels, origin bottom-left.
struct Touch {
    int fingerId = 0;
    Vec2 position{};
    TouchPhase phase = TouchPhase::Began;
};

// Current touches and mouse, written by the host before each frame.
class Input {
public:
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    Touch GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }

    bool GetMouseButton(int button) const { return button >= 0 && button < 3 && mouseDown_[button]; }
    bool GetMouseButtonDown(int button) const { return GetMouseButton(button) && !mouseWasDown_[button]; }
    bool GetMouseButtonUp(int button) const {
        return button >= 0 && button < 3 && !mouseDown_[button] && mouseWasDown_[button];
    }
    Vec2 mousePosition() const { return mouse_; }
    // Wheel notches turned this frame: y > 0 away from the user, x > 0 to the right.
    Vec2 mouseScrollDelta() const { return scroll_; }

    // Host side.
    void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
    void SetMouse(Vec2 position, bool left, bool right = false, bool middle = false) {
        mouse_ = position;
        mouseDown_[0] = left;
        mouseDown_[1] = right;
        mouseDown_[2] = middle;
    }
    void AddMouseScroll(Vec2 notches) { scroll_ = scroll_ + notches; }
    // Called by the world at the end of a frame: began touches become stationary, ended ones go.
    void EndFrame();

private:
    std::vector<Touch> touches_;
    Vec2 mouse_{};
    Vec2 scroll_{};
    bool mouseDown_[3] = {false, false, false};
    bool mouseWasDown_[3] = {false, false, false};
};

}  // namespace engine
