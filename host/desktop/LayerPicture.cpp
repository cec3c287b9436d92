/*
 * Flattens a tree of game objects into a list of meshes, sprites and texts in layer coordinates,
 * then paints any rectangle of it into a patch of straight RGBA. Gather walks the tree once and
 * records items in painting order with their bounds; Paint later skips what lies outside its
 * rectangle and blends the rest, back to front, on a premultiplied float canvas. Meshes go through
 * a coverage buffer first, which must be flushed before anything else is drawn over them. Layer y
 * points up and pixel y down, and Frame converts between the two. PaintOnWhite assembles a larger
 * opaque picture from such patches.
 */
#include "host/desktop/LayerPicture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/WorldText.h"
#include "host/desktop/Coverage.h"

namespace host::desktop {

using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kEdge = 1;         // what anti-aliasing adds around a shape, in pixels
constexpr int kMaxTextPixels = 400;  // as large as the fonts go

bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A float limited to [lo, hi] as an int; not a number counts as lo.
int Clamped(float v, int lo, int hi) {
    // The negated test is what catches not a number. Both limits are tested before the cast, since
    // casting a float outside the int range is undefined.
    if (!(v >= static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    return static_cast<int>(v);
}

// 0 to 1 as a byte; not a number counts as 0.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(Clamped(v * 255 + 0.5f, 0, 255)); }

// The box from lo to hi, grown on all four sides: (2, 3) to (5, 7) with margin 1 gives x 1, y 2,
// width 5, height 6.
Rect Around(Vec2 lo, Vec2 hi, float margin) { return {lo.x - margin, lo.y - margin, hi.x - lo.x + 2 * margin, hi.y - lo.y + 2 * margin}; }

// Rectangles that merely touch count as overlapping, so culling errs towards drawing.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.xMax() && b.x <= a.xMax() && a.y <= b.yMax() && b.y <= a.yMax();
}

Rect Union(const Rect& a, const Rect& b) {
    // A first rectangle without extent either way stands for nothing gathered yet. One that is
    // flat in a single direction still counts.
    if (a.width <= 0 && a.height <= 0) return b;
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.xMax(), b.xMax()) - x0, std::max(a.yMax(), b.yMax()) - y0};
}

std::size_t CodePoints(const std::string& s) {
    // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a character of
    // three bytes counts once.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Premultiplied colour in floats, drawn over from back to front. The pixels live in a buffer of
// the thread's that is kept between canvases: only what was drawn is cleared again.
struct Canvas {
    int width, height;
    std::vector<float>& px;  // r, g, b, a per pixel, premultiplied
    int x0, y0, x1 = 0, y1 = 0;  // around every pixel drawn

    // The drawn box starts inside out (x0 = w, x1 = 0), so the first pixel sets it by min and max.
    // The buffer is zeroed only when it grows; otherwise it relies on the previous canvas having
    // cleared its pixels. Two canvases alive at once on a thread would share the same pixels.
    Canvas(int w, int h) : width(w), height(h), px(Storage()), x0(w), y0(h) {
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        if (px.size() < n) px.assign(n, 0.0f);
    }
    // Clears the drawn box using this canvas's own row width, as the next canvas may lay the
    // buffer out differently. With nothing drawn, y0 is not below y1 and the loop does not run.
    ~Canvas() {
        for (int y = y0; y < y1; ++y) {
            float* p = Row(y) + static_cast<std::size_t>(x0) * 4;
            std::fill(p, p + static_cast<std::size_t>(x1 - x0) * 4, 0.0f);
        }
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool inked() const { return x1 > x0 && y1 > y0; }

    float* Row(int y) { return px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4; }
    const float* Row(int y) const { return px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4; }

    // A premultiplied colour over the pixel.
    void Over(int x, int y, float r, float g, float b, float a) {
        // Leaves out clear pixels and a not-a-number alpha, so neither widens the drawn box. The
        // coordinates are not checked: callers must clip first.
        if (!(a > 0)) return;
        float* p = Row(y) + static_cast<std::size_t>(x) * 4;
        // Half-clear red (0.5, 0, 0, 0.5) over opaque white gives (1, 0.5, 0.5, 1).
        const float k = 1 - a;
        p[0] = r + p[0] * k;
        p[1] = g + p[1] * k;
        p[2] = b + p[2] * k;
        p[3] = a + p[3] * k;
        x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
        y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    }
    void Over(int x, int y, engine::Color c, float coverage) {
        const float a = c.a * coverage;
        Over(x, y, c.r * a, c.g * a, c.b * a, a);
    }
    // What was drawn, in straight colour.
    void Cut(ImagePatch& out) const {
        // Needs inked() to be true, since the untouched box would give negative sizes. left and
        // top are relative to the canvas, not to the layer.
        out.left = x0, out.top = y0;
        out.width = x1 - x0, out.height = y1 - y0;
        out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
        std::uint8_t* o = out.rgba.data();
        for (int y = y0; y < y1; ++y) {
            const float* p = Row(y) + static_cast<std::size_t>(x0) * 4;
            for (int x = x0; x < x1; ++x, p += 4, o += 4) {
                const float a = p[3];
                if (!(a > 0)) {
                    o[0] = o[1] = o[2] = o[3] = 0;
                    continue;
                }
                // Dividing by alpha undoes the premultiplying: 0.25 at alpha 0.5 is a colour of
                // 0.5, stored as 128.
                const float k = 1 / a;
                for (int c = 0; c < 3; ++c) o[c] = Byte(p[c] * k);
                o[3] = Byte(a);
            }
        }
    }

private:
    static std::vector<float>& Storage() {
        thread_local std::vector<float> storage;
        return storage;
    }
};

// Where a rectangle of the layer lies in a canvas: pixel (c, r) is centred on (left + c, top - r).
struct Frame {
    int left, top, width, height;
    // With left 10 and top 20, layer point (12, 17) lands on pixel (2, 3).
    Vec2 ToPixels(Vec2 p) const { return {p.x - static_cast<float>(left), static_cast<float>(top) - p.y}; }
    // The covered area reaches half a pixel beyond the outer centres: left 0, top 0 and 4 x 4
    // pixels span x from -0.5 to 3.5 and y from -3.5 to 0.5.
    Rect Area() const {
        return {static_cast<float>(left) - 0.5f, static_cast<float>(top - height) + 0.5f, static_cast<float>(width),
                static_cast<float>(height)};
    }
    // Columns (or rows) whose centres lie in [lo, hi] of pixel coordinates, as [first, end).
    static std::pair<int, int> Span(float lo, float hi, int count) {
        // For lo 1.2 and hi 3.0 this is [2, 4), the pixels 2 and 3. Clamping to count keeps the
        // loops inside the canvas.
        return {Clamped(std::ceil(lo), 0, count), Clamped(std::floor(hi) + 1, 0, count)};
    }
};

// Works backwards: each canvas pixel inside the quad is mapped to a place in the texture and
// sampled there, so no pixel is missed or drawn twice at any scale.
void PaintSprite(Canvas& canvas, const Frame& frame, const engine::Sprite& sprite, const engine::SpriteRenderer::Quad& quad,
                 engine::Color tint) {
    const engine::Texture& t = *sprite.texture;
    if (t.width <= 0 || t.height <= 0 || t.rgba.size() < static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4) return;
    // The size is a divisor below, so zero has to be ruled out here.
    if (!Finite(quad.origin) || !Finite(quad.size) || quad.size.x == 0 || quad.size.y == 0) return;
    const Rect& r = sprite.rect;
    // The texels of the sprite's rectangle; samples stay inside it.
    const int tx0 = Clamped(std::floor(r.x), 0, t.width - 1), tx1 = Clamped(std::ceil(r.xMax()) - 1, tx0, t.width - 1);
    // A rectangle from 2 to 5 gives texels 2, 3 and 4. The upper limit is clamped from the lower
    // one up, so even a sliver leaves one texel to sample.
    const int ty0 = Clamped(std::floor(r.y), 0, t.height - 1), ty1 = Clamped(std::ceil(r.yMax()) - 1, ty0, t.height - 1);
    const Rect b = quad.Bounds();
    // The upper edge yMax becomes the smaller pixel row, which is why the corners swap their y
    // here.
    const Vec2 lo = frame.ToPixels({b.x, b.yMax()}), hi = frame.ToPixels({b.xMax(), b.y});
    const auto [c0, c1] = Frame::Span(lo.x, hi.x, canvas.width);
    const auto [r0, r1] = Frame::Span(lo.y, hi.y, canvas.height);
    const float ta = tint.a;
    // Where each column samples the texture: the two texels and the weight of the second.
    struct Tap {
        int x0, x1;
        float fx;
    };
    // The horizontal taps do not depend on the row, so they are worked out once for the sprite.
    // The vector is kept per thread to reuse its memory.
    thread_local std::vector<Tap> columns;
    columns.clear();
    for (int col = c0; col < c1; ++col) {
        const float u = (static_cast<float>(frame.left + col) - quad.origin.x) / quad.size.x;
        // Texel i is centred on i + 0.5, hence the half taken off. For a rectangle at 0 that is 4
        // wide, u = 0.5 gives 1.5: texels 1 and 2, half each.
        const float tx = r.x + u * r.width - 0.5f;
        const int x0 = Clamped(std::floor(tx), tx0, tx1);
        columns.push_back({x0, std::min(x0 + 1, tx1), std::clamp(tx - static_cast<float>(x0), 0.0f, 1.0f)});
    }
    const std::size_t stride = static_cast<std::size_t>(t.width) * 4;
    for (int row = r0; row < r1; ++row) {
        const float v = (static_cast<float>(frame.top - row) - quad.origin.y) / quad.size.y;
        // v grows upwards while texture rows are read downwards, so v = 1 samples the first row of
        // the rectangle.
        const float ty = r.y + (1 - v) * r.height - 0.5f;
        const int y0 = Clamped(std::floor(ty), ty0, ty1), y1 = std::min(y0 + 1, ty1);
        const float fy = std::clamp(ty - static_cast<float>(y0), 0.0f, 1.0f);
        const std::uint8_t* rows[2] = {t.rgba.data() + static_cast<std::size_t>(y0) * stride,
                                       t.rgba.data() + static_cast<std::size_t>(y1) * stride};
        const float wy[2] = {1 - fy, fy};
        for (int col = c0; col < c1; ++col) {
            const Tap& tap = columns[static_cast<std::size_t>(col - c0)];
            const std::uint8_t* q[4] = {rows[0] + static_cast<std::size_t>(tap.x0) * 4, rows[0] + static_cast<std::size_t>(tap.x1) * 4,
                                        rows[1] + static_cast<std::size_t>(tap.x0) * 4, rows[1] + static_cast<std::size_t>(tap.x1) * 4};
            if ((q[0][3] | q[1][3] | q[2][3] | q[3][3]) == 0) continue;  // clear texels: nothing to draw
            // Bilinear, on premultiplied texels.
            const float w[4] = {(1 - tap.fx) * wy[0], tap.fx * wy[0], (1 - tap.fx) * wy[1], tap.fx * wy[1]};
            float p[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                // Weighting colour by alpha keeps the colour of clear texels from bleeding into
                // the sprite's edges.
                const float a = w[k] * static_cast<float>(q[k][3]);
                p[0] += a * static_cast<float>(q[k][0]);
                p[1] += a * static_cast<float>(q[k][1]);
                p[2] += a * static_cast<float>(q[k][2]);
                p[3] += a;
            }
            constexpr float kByte = 1.0f / 255.0f, kByte2 = kByte * kByte;
            // The colour sums hold a colour byte times an alpha byte, so they are scaled by 1/255
            // twice and the alpha sum once. The tint's alpha multiplies the colours as well, to
            // keep them premultiplied.
            canvas.Over(col, row, p[0] * kByte2 * tint.r * ta, p[1] * kByte2 * tint.g * ta, p[2] * kByte2 * tint.b * ta,
                        p[3] * kByte * ta);
        }
    }
}

void PaintText(Canvas& canvas, const Frame& frame, FontLibrary& fonts, const std::string& text, int pixelSize,
               engine::TextAnchor anchor, Vec2 position, engine::Color color) {
    AlphaMask mask;
    if (!fonts.Line(text, pixelSize, false, mask) || mask.width <= 0 || mask.height <= 0) return;
    const int a = static_cast<int>(anchor);
    const Vec2 at = frame.ToPixels(position);
    const float w = static_cast<float>(mask.width), h = static_cast<float>(mask.height);
    // The anchor's number is read as row * 3 + column. Anchor 4 is column 1, row 1, so the box is
    // centred on the position both ways; anchor 0 hangs it right of and below the position.
    const float boxLeft = at.x - (a % 3 == 0 ? 0 : a % 3 == 1 ? w / 2 : w);
    const float boxTop = at.y - (a / 3 == 0 ? 0 : a / 3 == 1 ? h / 2 : h);
    // Mask pixel i covers [boxLeft + i, boxLeft + i + 1]: the canvas pixel centred nearest its middle.
    constexpr int kFar = 1 << 24;
    // Text moves by whole pixels and is not resampled. With boxLeft 3.3 the first mask pixel has
    // its middle at 3.8, and floor(4.3) picks column 4. The limit keeps left + i from overflowing
    // for far-off positions.
    const int left = Clamped(std::floor(boxLeft + 1), -kFar, kFar), top = Clamped(std::floor(boxTop + 1), -kFar, kFar);
    for (int j = 0; j < mask.height; ++j) {
        const int row = top + j;
        // Rows and columns outside are dropped here because Over writes wherever it is told.
        if (row < 0 || row >= canvas.height) continue;
        for (int i = 0; i < mask.width; ++i) {
            const int col = left + i;
            if (col < 0 || col >= canvas.width) continue;
            const std::uint8_t m = mask.alpha[static_cast<std::size_t>(j) * static_cast<std::size_t>(mask.width) + static_cast<std::size_t>(i)];
            if (m) canvas.Over(col, row, color, static_cast<float>(m) / 255.0f);
        }
    }
}

}  // namespace

// Each picture gets a fresh id, from 1 up, drawn from an atomic counter so that pictures made on
// different threads differ. The tree is walked only here; painting uses the gathered items.
std::shared_ptr<const LayerPicture> LayerPicture::Of(const engine::GameObject& layer) {
    static std::atomic<std::uint64_t> ids{0};
    auto picture = std::make_shared<LayerPicture>();
    picture->id_ = ++ids;
    picture->Gather(layer);
    return picture;
}

// The order of adding is the order of painting, and bounds_ has to cover every item because Paint
// gives up early on it.
void LayerPicture::Add(Item item) {
    bounds_ = Union(bounds_, item.bounds);
    items_.push_back(std::move(item));
}

// Depth first: an object's components, then its children, so children are painted over their
// parent and later siblings over earlier ones. An inactive or destroyed object hides its whole
// subtree.
void LayerPicture::Gather(const engine::GameObject& object) {
    if (!object.activeSelf() || object.destroyed()) return;
    for (const auto& component : object.components()) {
        if (!component->enabled()) continue;
        if (const auto* drawer = dynamic_cast<const engine::MeshRenderer*>(component.get())) {
            const auto* filter = object.GetComponent<engine::MeshFilter>();
            if (!filter || !filter->sharedMesh) continue;
            const engine::Mesh& mesh = *filter->sharedMesh;
            const engine::Affine place = engine::Affine::LocalToWorld(object);
            Item item;
            item.kind = Item::Kind::Mesh;
            item.color = drawer->color;
            // All meshes share one triangle array; an item owns the run from first, count long.
            item.first = triangles_.size();
            // An inside-out box, so that the first point sets both corners.
            Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
            auto vertex = [&](std::uint32_t i) {
                const engine::Vec3 v = place.Apply(mesh.vertices[i]);
                return Vec2{v.x, v.y};
            };
            // Left-over indices that do not make a triangle are ignored: 7 indices give 2
            // triangles.
            for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                const std::uint32_t* n = &mesh.indices[i];
                // A triangle with an index beyond the vertices is dropped before vertex() reads
                // them.
                if (n[0] >= mesh.vertices.size() || n[1] >= mesh.vertices.size() || n[2] >= mesh.vertices.size()) continue;
                const Triangle t{vertex(n[0]), vertex(n[1]), vertex(n[2])};
                if (!Finite(t.a) || !Finite(t.b) || !Finite(t.c)) continue;
                for (Vec2 p : {t.a, t.b, t.c}) {
                    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
                }
                triangles_.push_back(t);
            }
            item.count = triangles_.size() - item.first;
            // Leaving before any chunk is made keeps empty meshes out of both lists.
            if (item.count == 0) continue;
            item.firstChunk = chunks_.size();
            // Chunks are counted from the item's own first triangle, and Paint steps the same way
            // to match each run with its box. The last chunk may be short.
            for (std::size_t c = item.first; c < triangles_.size(); c += kChunk) {
                Vec2 clo{INFINITY, INFINITY}, chi{-INFINITY, -INFINITY};
                for (std::size_t i = c; i < std::min(c + kChunk, triangles_.size()); ++i)
                    for (Vec2 p : {triangles_[i].a, triangles_[i].b, triangles_[i].c}) {
                        clo = {std::min(clo.x, p.x), std::min(clo.y, p.y)};
                        chi = {std::max(chi.x, p.x), std::max(chi.y, p.y)};
                    }
                chunks_.push_back(Around(clo, chi, kEdge));
            }
            item.bounds = Around(lo, hi, kEdge);
            Add(std::move(item));
        } else if (const auto* sprite = dynamic_cast<const engine::SpriteRenderer*>(component.get())) {
            if (!sprite->sprite || !sprite->sprite->texture) continue;
            Item item;
            item.kind = Item::Kind::Sprite;
            item.color = sprite->color;
            item.sprite = sprite->sprite;
            item.quad = sprite->WorldQuad();
            if (!Finite(item.quad.origin) || !Finite(item.quad.size)) continue;
            const Rect b = item.quad.Bounds();
            item.bounds = Around({b.x, b.y}, {b.xMax(), b.yMax()}, kEdge);
            Add(std::move(item));
        } else if (const auto* text = dynamic_cast<const engine::WorldText*>(component.get())) {
            const float size = text->PixelSize();
            // Written as a negation so that a size that is not a number is skipped too.
            if (text->text.empty() || !(size >= 1)) continue;
            Item item;
            item.kind = Item::Kind::Text;
            item.color = text->color;
            item.text = text->text;
            item.pixelSize = Clamped(std::round(size), 1, kMaxTextPixels);
            item.anchor = text->anchor;
            item.position = object.WorldPosition();
            if (!Finite(item.position)) continue;
            // Room for any font and anchor: a character at most a size wide, a line 1.5 sizes high.
            const float px = static_cast<float>(item.pixelSize);
            // Three characters at 20 pixels give wide 80 and high 30, a box of 160 x 60 around the
            // position. It reaches both ways because the anchor may put the text on either side.
            const float wide = px * static_cast<float>(CodePoints(text->text) + 1), high = px * 1.5f;
            item.bounds = {item.position.x - wide, item.position.y - high, 2 * wide, 2 * high};
            Add(std::move(item));
        }
    }
    for (const auto& child : object.children()) Gather(*child);
}

// left and top name the layer point under the first pixel's centre. Returns false with an empty
// patch when nothing is drawn, so callers can skip the rectangle.
bool LayerPicture::Paint(FontLibrary& fonts, int left, int top, int width, int height, ImagePatch& out) const {
    out = {};
    if (width <= 0 || height <= 0) return false;
    const Frame frame{left, top, width, height};
    const Rect area = frame.Area();
    if (!Overlaps(area, bounds_) || bounds_.width <= 0) return false;
    Canvas canvas(width, height);
    Coverage coverage;
    coverage.Reset(width, height);
    engine::Color inkColor;
    bool ink = false;  // meshes gathered in `coverage`, all of inkColor
    // Consecutive meshes of one colour are blended in a single pass. Blended one by one, two that
    // each cover half of a pixel would leave it 75% opaque, and a seam would show where they meet.
    auto flush = [&] {
        if (!ink) return;
        coverage.Resolve([&](int x, int y, float c) { canvas.Over(x, y, inkColor, c); });
        ink = false;
    };
    for (const Item& item : items_) {
        if (!Overlaps(area, item.bounds)) continue;
        switch (item.kind) {
            case Item::Kind::Mesh: {
                // The gathered coverage has room for one colour only, so a change of colour draws
                // the earlier meshes first.
                if (ink && !(item.color == inkColor)) flush();
                inkColor = item.color;
                ink = true;
                const std::size_t end = item.first + item.count;
                for (std::size_t c = item.first, chunk = item.firstChunk; c < end; c += kChunk, ++chunk) {
                    // One test skips up to kChunk triangles, which pays when a small rectangle is
                    // cut from a large mesh.
                    if (!Overlaps(area, chunks_[chunk])) continue;
                    for (std::size_t i = c; i < std::min(c + kChunk, end); ++i) {
                        const Triangle& t = triangles_[i];
                        const float x0 = std::min({t.a.x, t.b.x, t.c.x}), x1 = std::max({t.a.x, t.b.x, t.c.x});
                        const float y0 = std::min({t.a.y, t.b.y, t.c.y}), y1 = std::max({t.a.y, t.b.y, t.c.y});
                        if (x1 < area.x || x0 > area.xMax() || y1 < area.y || y0 > area.yMax()) continue;
                        coverage.AddTriangle(frame.ToPixels(t.a), frame.ToPixels(t.b), frame.ToPixels(t.c));
                    }
                }
                break;
            }
            case Item::Kind::Sprite:
                // Meshes still waiting come earlier in the order and must lie beneath this sprite.
                flush();
                PaintSprite(canvas, frame, *item.sprite, item.quad, item.color);
                break;
            case Item::Kind::Text:
                // Text likewise goes over the meshes gathered before it.
                flush();
                PaintText(canvas, frame, fonts, item.text, item.pixelSize, item.anchor, item.position, item.color);
                break;
        }
    }
    // Meshes at the end of the list have nothing after them to trigger the flush.
    flush();
    if (!canvas.inked()) return false;
    canvas.Cut(out);
    return true;
}

// Paints block by block, so the float canvas stays at 256 x 256 pixels at most however large the
// picture is.
PixelBuffer PaintOnWhite(const LayerPicture& picture, FontLibrary& fonts, int left, int top, int width, int height) {
    constexpr int kBlock = 256;
    PixelBuffer out;
    out.Resize(width, height);
    std::fill(out.data(), out.data() + out.rgba().size(), std::uint8_t{255});
    ImagePatch block;
    for (int by = 0; by < out.height(); by += kBlock)
        for (int bx = 0; bx < out.width(); bx += kBlock) {
            const int bw = std::min(kBlock, out.width() - bx), bh = std::min(kBlock, out.height() - by);
            // Going down the picture lowers the layer's y: with top 100 the second row of blocks
            // starts at -156.
            if (!picture.Paint(fonts, left + bx, top - by, bw, bh, block)) continue;
            for (int y = 0; y < block.height; ++y)
                for (int x = 0; x < block.width; ++x) {
                    const std::uint8_t* s = block.rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(block.width) + static_cast<std::size_t>(x)) * 4;
                    // The patch holds only the drawn part of its block, so its own left and top
                    // are added to the block's corner.
                    std::uint8_t* d = out.data() + (static_cast<std::size_t>(by + block.top + y) * static_cast<std::size_t>(out.width()) +
                                                    static_cast<std::size_t>(bx + block.left + x)) * 4;
                    const unsigned a = s[3];
                    if (a == 0) continue;  // the white stays
                    // Adding 127 rounds to the nearest: black at alpha 128 over white gives 32512
                    // / 255, stored as 127. Only three channels are written, so the result stays
                    // opaque.
                    for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + 255u * (255u - a) + 127u) / 255u);
                }
        }
    return out;
}

}  // namespace host::desktop
