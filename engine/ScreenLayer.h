#pragma once

#include <cstdint>
#include <string>

#include "engine/GameObject.h"

namespace engine {

class World;

// Marks a root object whose tree is drawn in screen pixels (x to the right, y up, origin at the
// lower-left corner of the screen) under the UI canvases: it shows where no panel covers it. Its
// tree is plain data that a renderer walks: meshes (MeshFilter + MeshRenderer), sprites
// (SpriteRenderer) and world text (WorldText), placed by position and scale only. Objects keep the default anchors and pivot, so
// an object's local position is its anchoredPosition.
class ScreenLayer : public Component {
public:
    ScreenLayer() { SkipFrameWalks(); }

    // Raised by whoever changes what the layer shows, so that a renderer may keep what it
    // rasterised for as long as the revision stays the same.
    std::uint64_t revision = 0;
    void MarkChanged() {
        ++revision;
        SceneChanges::Mark();
    }

    // The first shown root of the world that carries a layer, or nullptr.
    static GameObject* Find(const World& world);
    // That root, made (named `name`) when the world has none.
    static GameObject* FindOrCreate(World& world, const std::string& name);
};

}  // namespace engine
