#pragma once

#include <memory>

#include "engine/GameObject.h"
#include "engine/Texture.h"

namespace engine {

// Draws a sprite at its object's world position, by the sprite's pivot, sized by its pixels per
// unit and the object's world scale, tinted by `color`. A negative scale mirrors along that axis.
class SpriteRenderer : public Component {
public:
    SpriteRenderer() { SkipFrameWalks(); }

    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();

    // Where the sprite lands: the world point of its rectangle's lower-left corner and the signed
    // world size of the rectangle (negative on a mirrored axis), so the point (u, v) of the
    // rectangle, u from its left edge and v from its bottom edge (its last texture row), 0 to 1,
    // lands at origin + size * (u, v).
    struct Quad {
        Vec2 origin;
        Vec2 size;
        Rect Bounds() const;
    };
    // Without a sprite the quad is empty at the object's position.
    Quad WorldQuad() const;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<SpriteRenderer>(*this); }
};

}  // namespace engine
