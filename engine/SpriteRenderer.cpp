/*
 * Computes where a sprite lands in the world, keeping mirrored sizes signed until Bounds
 * straightens them.
 */
#include "engine/SpriteRenderer.h"

namespace engine {

SpriteRenderer::Quad SpriteRenderer::WorldQuad() const {
    const Vec2 position = gameObject()->WorldPosition();
    if (!sprite || !(sprite->pixelsPerUnit > 0)) return {position, {}};
    const Vec2 scale = gameObject()->WorldScale();
    const Vec2 size = Vec2{sprite->rect.width, sprite->rect.height} * (1 / sprite->pixelsPerUnit) * scale;
    return {position - size * sprite->pivot, size};
}

Rect SpriteRenderer::Quad::Bounds() const {
    Rect r{origin.x, origin.y, size.x, size.y};
    // The corner moves before the sign flips: x 10, width -4 becomes x 6, width 4.
    if (r.width < 0) r.x += r.width, r.width = -r.width;
    if (r.height < 0) r.y += r.height, r.height = -r.height;
    return r;
}

}  // namespace engine
