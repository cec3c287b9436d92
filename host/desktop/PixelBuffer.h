#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace host::desktop {

// An 8-bit alpha coverage mask (a rendered line of text), rows from the top.
struct AlphaMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

// A piece of a larger picture: straight RGBA rows from the top, width x height pixels, its top-left
// pixel at (left, top) of the picture (which is transparent beyond it).
struct ImagePatch {
    int left = 0, top = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Integer pixel rectangle, y down, half-open.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect Intersect(const PixelRect& o) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// An opaque RGBA picture, rows from the top: what the renderer drew, for a PNG or a test.
class PixelBuffer {
public:
    void Resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    std::uint8_t* data() { return rgba_.data(); }
    // Colour at a pixel (x from the left, y from the top).
    engine::Color At(int x, int y) const;

    // Writes the picture as a PNG; false (and the file untouched) when it cannot be written.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace host::desktop
