#pragma once

namespace engine {

class World;

// Draws the shown UI tree after each frame. The desktop window and the offscreen PNG writer implement it.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(World& world) = 0;
};

}  // namespace engine
