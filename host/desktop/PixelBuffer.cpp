/*
 * Holds a picture as rows of four-byte RGBA pixels, with checked reads and a PNG writer, plus the
 * rectangle arithmetic used for clipping.
 */
#include "host/desktop/PixelBuffer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <stb_image_write.h>

namespace host::desktop {

// Rectangles that do not meet give an inverted result, which empty() reports: x 0 to 10 with x 20
// to 30 gives x0 20, x1 10.
PixelRect PixelRect::Intersect(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

// Negative sizes count as zero, and the old pixels are not kept: the bytes become zero.
void PixelBuffer::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    rgba_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

engine::Color PixelBuffer::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return engine::Color::clear();
    // At width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return engine::Color::rgb255(rgba_[o], rgba_[o + 1], rgba_[o + 2], rgba_[o + 3]);
}

bool PixelBuffer::SavePng(const std::string& path, std::string* error) const {
    if (width_ <= 0 || height_ <= 0) {
        if (error) *error = "empty picture";
        return false;
    }
    // Written beside the target and renamed, so a failed write leaves no half-written file.
    const std::string part = path + ".part";
    if (!stbi_write_png(part.c_str(), width_, height_, 4, rgba_.data(), width_ * 4)) {
        std::remove(part.c_str());
        if (error) *error = "cannot write " + path;
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::remove(part.c_str());
        if (error) *error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace host::desktop
