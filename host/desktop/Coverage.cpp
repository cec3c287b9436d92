#include "host/desktop/Coverage.h"

#include <algorithm>
#include <cmath>

namespace host::desktop {

using engine::Vec2;

namespace {

bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A float limited to [lo, hi] as an int; not a number (a coordinate far beyond any picture) counts as lo.
int Cell(float v, int lo, int hi) {
    if (!(v >= static_cast<float>(lo))) return lo;
    return v >= static_cast<float>(hi) ? hi : static_cast<int>(v);
}

// Integral of clamp(s, 0, 1) from 0 to t.
float Ramp(float t) {
    if (t <= 0) return 0;
    if (t <= 1) return t * t / 2;
    return t - 0.5f;
}

}  // namespace

void Coverage::Reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    cells_.assign(stride() * static_cast<std::size_t>(height_), 0.0f);
    rowBegin_ = height_;
    rowEnd_ = 0;
}

void Coverage::AddTriangle(Vec2 a, Vec2 b, Vec2 c) {
    if (!Finite(a) || !Finite(b) || !Finite(c)) return;
    // Pixel centres at whole coordinates: pixel x covers [x - 0.5, x + 0.5], cell x covers [x, x + 1].
    const Vec2 half{0.5f, 0.5f};
    a = a + half, b = b + half, c = c + half;
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    if ((a.x >= W && b.x >= W && c.x >= W) || (a.x <= 0 && b.x <= 0 && c.x <= 0)) return;  // left: its edges cancel
    if ((a.y >= H && b.y >= H && c.y >= H) || (a.y <= 0 && b.y <= 0 && c.y <= 0)) return;
    // Every triangle adds its cover with the same sign, so that overlaps add up.
    const float turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (turn == 0 || !std::isfinite(turn)) return;
    if (turn > 0) std::swap(b, c);
    AddEdge(a, b);
    AddEdge(b, c);
    AddEdge(c, a);
}

void Coverage::AddEdge(Vec2 from, Vec2 to) {
    if (from.y == to.y) return;
    const float dir = to.y > from.y ? 1.0f : -1.0f;
    const Vec2 top = dir > 0 ? from : to, bottom = dir > 0 ? to : from;
    const float dxdy = (bottom.x - top.x) / (bottom.y - top.y);
    const int firstRow = Cell(std::floor(top.y), 0, height_);
    const int endRow = Cell(std::ceil(bottom.y), 0, height_);
    rowBegin_ = std::min(rowBegin_, firstRow);
    rowEnd_ = std::max(rowEnd_, endRow);
    for (int r = firstRow; r < endRow; ++r) {
        const float y0 = std::max(top.y, static_cast<float>(r)), y1 = std::min(bottom.y, static_cast<float>(r + 1));
        if (y1 <= y0) continue;
        const float d = (y1 - y0) * dir;
        const float xa = top.x + (y0 - top.y) * dxdy, xb = top.x + (y1 - top.y) * dxdy;
        const float left = std::min(xa, xb), right = std::max(xa, xb), span = right - left;
        // The cover this piece gives cell x (the part of it right of the piece, averaged over the
        // piece's height), which is d for every cell right of the piece; each cell holds the step
        // from its left neighbour.
        auto cover = [&](int x) {
            const float edge = static_cast<float>(x + 1);
            if (span < 1e-4f) return d * std::clamp(edge - (left + right) / 2, 0.0f, 1.0f);
            return d * (Ramp(edge - left) - Ramp(edge - right)) / span;
        };
        float* row = cells_.data() + static_cast<std::size_t>(r) * stride();
        const int first = Cell(std::floor(left), 0, width_), last = Cell(std::ceil(right), 0, width_);
        float before = 0;  // what the cells left of `first` hold together
        for (int x = first; x <= last; ++x) {
            const float now = cover(x);
            row[x] += now - before;
            before = now;
        }
    }
}

}  // namespace host::desktop
