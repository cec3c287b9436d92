#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "host/desktop/FontLibrary.h"
#include "host/desktop/PixelBuffer.h"

namespace engine {
class GameObject;
}

namespace host::desktop {

// What a screen layer shows, gathered in one walk of its tree: the triangles of its meshes placed
// in layer pixels (x to the right, y up, a whole coordinate a pixel's centre), its sprites and its
// lines of text, in the order they are drawn, each with its bounds. It owns what it holds, so it
// stays valid while the scene changes; and it paints any rectangle of itself.
class LayerPicture {
public:
    // The shown objects under `layer`, in tree order.
    static std::shared_ptr<const LayerPicture> Of(const engine::GameObject& layer);

    // Around everything shown, in layer pixels; empty (width 0) when nothing is shown.
    const engine::Rect& bounds() const { return bounds_; }
    // Different for every picture gathered.
    std::uint64_t id() const { return id_; }

    // Paints the pixels whose centres are (left + c, top - r), c < width, r < height (r = 0 at
    // `top`): meshes covered exactly (anti-aliased), sprites sampled bilinearly, text drawn
    // through `fonts`. `out` gets the smallest piece holding everything that shows, placed in that
    // area; false when nothing shows there.
    bool Paint(FontLibrary& fonts, int left, int top, int width, int height, ImagePatch& out) const;

private:
    struct Item {
        enum class Kind : std::uint8_t { Mesh, Sprite, Text };
        Kind kind = Kind::Mesh;
        engine::Rect bounds;  // layer pixels, the anti-aliased edge included
        engine::Color color;  // the mesh's colour, the sprite's or the text's tint
        std::size_t first = 0, count = 0;  // Mesh: its triangles in triangles_, from chunk firstChunk
        std::size_t firstChunk = 0;
        std::shared_ptr<engine::Sprite> sprite;
        engine::SpriteRenderer::Quad quad;
        std::string text;
        int pixelSize = 0;
        engine::TextAnchor anchor = engine::TextAnchor::MiddleCenter;
        engine::Vec2 position;
    };
    struct Triangle {
        engine::Vec2 a, b, c;
    };
    void Gather(const engine::GameObject& object);
    void Add(Item item);

    std::vector<Item> items_;
    std::vector<Triangle> triangles_;
    // Bounds of each run of kChunk triangles of a mesh: a merged mesh spans the whole drawing, its
    // runs (a few lines each) only their own part.
    static constexpr std::size_t kChunk = 32;
    std::vector<engine::Rect> chunks_;
    engine::Rect bounds_;
    std::uint64_t id_ = 0;
};

// The layer's rectangle [left, left + width) x (top - height, top] (pixel centres), painted over
// white: what a screenshot of the drawing alone shows.
PixelBuffer PaintOnWhite(const LayerPicture& picture, FontLibrary& fonts, int left, int top, int width, int height);

}  // namespace host::desktop
