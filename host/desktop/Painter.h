#pragma once

#include "host/desktop/Bitmap.h"
#include "host/desktop/DrawList.h"
#include "host/desktop/TextureCache.h"

struct SDL_Renderer;

namespace host::desktop {

// Paints draw lists, either through an SDL renderer (a window's accelerated one) or into a bitmap
// in memory with integer blending (the offscreen picture, and windows without acceleration).
// Textures, lines of text and the tiles of a screen layer come from the cache (a tile is painted
// when it is first shown) and are tinted as they are drawn.
class Painter {
public:
    // Through a renderer.
    Painter(SDL_Renderer* renderer, FontLibrary& fonts) : renderer_(renderer), fonts_(fonts), textures_(renderer, fonts) {}
    // Into a bitmap, which the painter keeps at the list's size.
    Painter(Bitmap& target, FontLibrary& fonts) : target_(&target), fonts_(fonts), textures_(nullptr, fonts) {}
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void Paint(const DrawList& list);

    // The pieces Paint uses, for layers drawn on top of a list.
    void Fill(const PixelRect& rect, Rgba8 color, const PixelRect& clip);
    // A region of a cached texture scaled into dest, tinted, mirrored, inside clip.
    void DrawTexture(const TextureCache::Entry& texture, const PixelRect& source, const PixelRect& dest, Rgba8 tint,
                     bool flipX, bool flipY, const PixelRect& clip);
    TextureCache& textures() { return textures_; }

private:
    void Clip(const PixelRect& clip);

    SDL_Renderer* renderer_ = nullptr;
    Bitmap* target_ = nullptr;
    FontLibrary& fonts_;
    TextureCache textures_;
    PixelRect clip_;
    bool clipSet_ = false;
};

}  // namespace host::desktop
