/*
 * Ages touch and mouse state between frames.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {

void Input::EndFrame() {
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_)
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    // Button down and up compare against this copy, so each reports true for one frame per change.
    for (int i = 0; i < 3; ++i) mouseWasDown_[i] = mouseDown_[i];
    scroll_ = {};
}

}  // namespace engine
