#pragma once

#include <vector>

#include "engine/Math.h"

namespace host::desktop {

// Anti-aliased coverage of triangles over a grid of pixels: each pixel gets the exact area of it
// that the triangles cover, so shapes that meet along an edge (the two triangles of a quad) leave
// no seam, and overlapping ones add up to full cover. Coordinates are pixels, x to the right and y
// down, and a whole coordinate is a pixel's centre: a line of width 1 along y = 7 covers row 7
// and nothing of rows 6 and 8.
class Coverage {
public:
    // An empty grid of width x height pixels.
    void Reset(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // A triangle, in either winding. One with a coordinate that is not finite is left out.
    void AddTriangle(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c);
    bool empty() const { return rowEnd_ <= rowBegin_; }

    // Calls pixel(x, y, coverage) with coverage in (0, 1] for every pixel covered, row by row,
    // then empties the grid for the next shape.
    template <typename Pixel>
    void Resolve(Pixel&& pixel) {
        for (int y = rowBegin_; y < rowEnd_; ++y) {
            float* row = cells_.data() + static_cast<std::size_t>(y) * stride();
            float sum = 0;
            for (int x = 0; x < width_; ++x) {
                sum += row[x];
                row[x] = 0;
                const float c = sum < 0 ? -sum : sum;
                if (c > 1.0f / 512) pixel(x, y, c < 1 ? c : 1.0f);
            }
            row[width_] = 0;
        }
        rowBegin_ = height_;
        rowEnd_ = 0;
    }

private:
    // An edge in cell coordinates (pixel x covers [x, x + 1]).
    void AddEdge(engine::Vec2 from, engine::Vec2 to);
    std::size_t stride() const { return static_cast<std::size_t>(width_) + 1; }

    int width_ = 0, height_ = 0;
    int rowBegin_ = 0, rowEnd_ = 0;  // rows that hold something
    // Per row, what each cell adds to the coverage of itself and of every cell to its right.
    std::vector<float> cells_;
};

}  // namespace host::desktop
