#pragma once

#include <cstddef>
#include <vector>

#include "engine/GameObject.h"

// The bars under one panel, of which only those over the view are shown. The panel moves and the
// bars stay; a step looks only at the bars around the view (by their lower edges, kept in order),
// so its cost does not grow with the bars before or after it. The view is the nearest ancestor of
// the panel that clips its children, else the panel's root.
class FallingBars {
public:
    // Forgets every bar (the caller removes them from the panel).
    void Clear();
    // A bar just made under the panel; it stays hidden until Cull finds it over the view.
    void Add(engine::GameObject* bar);
    // Shows the bars over the view and hides the others, for the panel where it is now.
    void Cull(const engine::GameObject& panel);
    std::size_t count() const { return bars_.size(); }
    std::size_t shown() const { return shown_.size(); }

private:
    struct Bar {
        float bottom, top;  // in the panel's units, from its pivot
        engine::GameObject* object;
    };
    std::vector<Bar> bars_;
    std::vector<std::size_t> shown_;
    float longest_ = 0;
    bool sorted_ = true;
};
