#pragma once

#include <cstdint>
#include <vector>

#include "host/desktop/PixelBuffer.h"

namespace host::desktop {

// An 8-bit colour, as the picture stores it.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// 32-bit pixels (0xAARRGGBB), rows from the top: a picture being drawn, or a texture drawn into one.
// The drawing is integer arithmetic throughout, so every run gives the same picture.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    void Resize(int w, int h);
    PixelRect bounds() const { return {0, 0, width, height}; }

    // A rectangle in one colour: copied when opaque, else blended.
    void Fill(const PixelRect& rect, Rgba8 color, const PixelRect& clip);
    // A region of a texture scaled into rect (nearest texel), tinted (colour and alpha multiplied),
    // mirrored as asked, blended by the texel's alpha.
    void Draw(const Bitmap& texture, bool opaque, const PixelRect& source, const PixelRect& rect, Rgba8 tint,
              bool flipX, bool flipY, const PixelRect& clip);
    // As RGBA bytes with full alpha (a PNG's rows).
    void CopyTo(PixelBuffer& out) const;
};

}  // namespace host::desktop
