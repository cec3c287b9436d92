#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace host::desktop {

// An 8-bit alpha coverage mask (a rendered line of text), rows from the top.
struct AlphaMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

// Integer pixel rectangle, y down, half-open.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect Intersect(const PixelRect& o) const;
};

// An opaque RGBA picture, rows from the top, that the software renderer draws into.
class PixelBuffer {
public:
    void Resize(int width, int height);
    void Clear(engine::Color color);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    // Colour at a pixel (x from the left, y from the top).
    engine::Color At(int x, int y) const;

    // Screen rectangle (pixels, y up from the bottom) to picture pixels (y down).
    PixelRect FromScreen(const engine::Rect& screen) const;

    void FillRect(const PixelRect& r, engine::Color color, const PixelRect& clip);
    // Draws a sub-rectangle of a texture (texture pixels, rows from the top) scaled into r, tinted.
    void DrawTexture(const engine::Texture& texture, const engine::Rect& source, const PixelRect& r,
                     engine::Color tint, const PixelRect& clip);
    // Paints a coverage mask with its top-left corner at (x, y) in one colour.
    void DrawMask(const AlphaMask& mask, int x, int y, engine::Color color, const PixelRect& clip);

    // Writes the picture as a PNG; false (and the file untouched) when it cannot be written.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

private:
    void Blend(std::size_t offset, float r, float g, float b, float a);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace host::desktop
