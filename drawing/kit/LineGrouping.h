#pragma once

#include "engine/GameObject.h"

namespace drawing {

// Lines per group head (the first head takes one more).
inline constexpr int kLinesPerGroup = 2000;

// Groups the lines under the line root "Vector ParentLine": the first n / 2000 + 1 children become
// heads "line0", "line1", ...; the other lines move under them (2001 under line0, then 2000 under
// each next head), keeping their place; each head gets a cb, which merges its group on its start.
void CombineObject();

}  // namespace drawing

// Merges the meshes of its head and of the head's shown descendants into the head's mesh, in the
// head's own frame, hides the single lines and removes itself. Runs once, when it starts.
class cb : public engine::Component {
public:
    void Start() override { CombineObject(); }
    void CombineObject();
};
