/*
 * Draws rectangles and textures into a picture of packed 32-bit pixels, with integer arithmetic
 * for the colours. Fill and Draw first cut their target down to the clip and the picture's bounds,
 * so the pixel loops need no tests of their own. They index argb by width and height, which Resize
 * keeps in step with its length. Draw has a quick way for unscaled, untinted textures and a
 * general one that samples; both leave each pixel they write opaque.
 */
#include "host/desktop/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace host::desktop {

namespace {

// x / 255 rounded to the nearest, for x up to 255 * 255.
inline std::uint32_t Div255(std::uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Eight pixels per step: wide stores at any optimisation level.
inline void FillRow(std::uint32_t* p, std::size_t n, std::uint32_t v) {
    // With n = 19, two blocks cover 16 pixels and the loop below sets the last 3.
    const std::uint32_t block[8] = {v, v, v, v, v, v, v, v};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) std::memcpy(p + i, block, sizeof block);
    for (; i < n; ++i) p[i] = v;
}

inline std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// s over d with alpha a (1 to 254); the picture stays opaque.
inline std::uint32_t Blend(std::uint32_t d, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    // The two weights add up to 255, so each sum stays within the range Div255 accepts. For
    // example 200 over 100 with alpha 128 is 200 * 128 + 100 * 127 = 38300, which gives 150.
    const std::uint32_t k = 255 - a;
    return Pack(Div255(r * a + ((d >> 16) & 0xFF) * k), Div255(g * a + ((d >> 8) & 0xFF) * k),
                Div255(b * a + (d & 0xFF) * k));
}

}  // namespace

void Bitmap::Resize(int w, int h) {
    width = std::max(0, w);
    height = std::max(0, h);
    // The old picture is lost: all pixels become opaque black. A negative size was made 0 above
    // and gives an empty picture.
    argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
}

void Bitmap::Fill(const PixelRect& rect, Rgba8 c, const PixelRect& clip) {
    const PixelRect d = rect.Intersect(clip).Intersect(bounds());
    if (d.empty() || c.a == 0) return;
    for (int y = d.y0; y < d.y1; ++y) {
        std::uint32_t* row = argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        if (c.a == 255) {
            FillRow(row + d.x0, static_cast<std::size_t>(d.x1 - d.x0), Pack(c.r, c.g, c.b));
            continue;
        }
        for (int x = d.x0; x < d.x1; ++x) row[x] = Blend(row[x], c.r, c.g, c.b, c.a);
    }
}

void Bitmap::Draw(const Bitmap& t, bool opaque, const PixelRect& source, const PixelRect& r, Rgba8 tint, bool flipX,
                  bool flipY, const PixelRect& clip) {
    const PixelRect d = r.Intersect(clip).Intersect(bounds());
    if (d.empty() || r.empty() || source.empty() || t.width <= 0 || t.height <= 0 || tint.a == 0) return;
    const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255;
    // This path reads texels without clamping, so the source must lie wholly inside the texture as
    // well as match the target's size.
    if (white && tint.a == 255 && !flipX && !flipY && source.x1 - source.x0 == r.x1 - r.x0 &&
        source.y1 - source.y0 == r.y1 - r.y0 && source.x0 >= 0 && source.y0 >= 0 && source.x1 <= t.width &&
        source.y1 <= t.height) {
        // Texel for pixel, untinted (text and tiles): no sampling, and transparent texels passed by.
        for (int y = d.y0; y < d.y1; ++y) {
            // The texels start where the clipped part starts. With source.x0 = 10, r.x0 = -3 and
            // d.x0 = 0, three columns are cut off and reading begins at column 13.
            const std::uint32_t* texels = t.argb.data() + static_cast<std::size_t>(source.y0 + y - r.y0) * static_cast<std::size_t>(t.width) +
                                          static_cast<std::size_t>(source.x0 + d.x0 - r.x0);
            std::uint32_t* row = argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            for (int x = d.x0; x < d.x1; ++x) {
                const std::uint32_t s = *texels++;
                const std::uint32_t a = s >> 24;
                if (a == 0) continue;
                row[x] = a == 255 ? s : Blend(row[x], (s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF, a);
            }
        }
        return;
    }
    // The scale comes from the whole target r, not from the clipped d, so clipping hides part of
    // the drawing but never shifts or stretches it.
    const float sx = static_cast<float>(source.x1 - source.x0) / static_cast<float>(r.x1 - r.x0);
    const float sy = static_cast<float>(source.y1 - source.y0) / static_cast<float>(r.y1 - r.y0);
    // The texel under the centre of each picture pixel, one column at a time.
    std::vector<int> column(static_cast<std::size_t>(d.x1 - d.x0));
    // Two texels drawn 4 pixels wide give sx = 0.5 and centres at 0.25, 0.75, 1.25 and 1.75, so
    // columns 0, 0, 1, 1; flipX turns them into 1, 1, 0, 0. The clamp repeats the edge texel where
    // the source reaches past the texture. Columns are worked out once because they are the same
    // for every row.
    for (int x = d.x0; x < d.x1; ++x) {
        const int u = flipX ? r.x1 - 1 - x : x - r.x0;
        column[static_cast<std::size_t>(x - d.x0)] =
            std::clamp(static_cast<int>(static_cast<float>(source.x0) + (static_cast<float>(u) + 0.5f) * sx), 0, t.width - 1);
    }
    // Only here is the texel's alpha ignored; an opaque texture with a tint still goes through the
    // blending below.
    const bool copy = opaque && white && tint.a == 255;
    for (int y = d.y0; y < d.y1; ++y) {
        const int v = flipY ? r.y1 - 1 - y : y - r.y0;
        const int ty = std::clamp(static_cast<int>(static_cast<float>(source.y0) + (static_cast<float>(v) + 0.5f) * sy), 0,
                                  t.height - 1);
        const std::uint32_t* texels = t.argb.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(t.width);
        std::uint32_t* row = argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = d.x0; x < d.x1; ++x) {
            const std::uint32_t s = texels[column[static_cast<std::size_t>(x - d.x0)]];
            if (copy) {
                row[x] = s | 0xFF000000u;
                continue;
            }
            std::uint32_t a = s >> 24, cr = (s >> 16) & 0xFF, cg = (s >> 8) & 0xFF, cb = s & 0xFF;
            if (tint.a != 255) a = Div255(a * tint.a);
            // Tested after the tint, since a faint texel times a faint tint can round to 0. Blend
            // then gets only 1 to 254.
            if (a == 0) continue;
            if (!white) {
                cr = Div255(cr * tint.r);
                cg = Div255(cg * tint.g);
                cb = Div255(cb * tint.b);
            }
            row[x] = a == 255 ? Pack(cr, cg, cb) : Blend(row[x], cr, cg, cb, a);
        }
    }
}

void Bitmap::CopyTo(PixelBuffer& out) const {
    out.Resize(width, height);
    // Taken after Resize, which may move the storage. The loop writes four bytes per pixel.
    std::uint8_t* p = out.data();
    for (const std::uint32_t px : argb) {
        *p++ = static_cast<std::uint8_t>(px >> 16);
        *p++ = static_cast<std::uint8_t>(px >> 8);
        *p++ = static_cast<std::uint8_t>(px);
        *p++ = 255;
    }
}

}  // namespace host::desktop
