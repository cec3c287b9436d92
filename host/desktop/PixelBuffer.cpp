#include "host/desktop/PixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <stb_image_write.h>

namespace host::desktop {

namespace {
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

PixelRect PixelRect::Intersect(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void PixelBuffer::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    rgba_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

void PixelBuffer::Clear(engine::Color color) {
    const std::uint8_t px[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), 255};
    for (std::size_t i = 0; i < rgba_.size(); i += 4) std::copy(px, px + 4, rgba_.begin() + static_cast<long>(i));
}

engine::Color PixelBuffer::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return engine::Color::clear();
    const std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return engine::Color::rgb255(rgba_[o], rgba_[o + 1], rgba_[o + 2], rgba_[o + 3]);
}

PixelRect PixelBuffer::FromScreen(const engine::Rect& s) const {
    const auto x0 = static_cast<int>(std::lround(s.x));
    const auto x1 = static_cast<int>(std::lround(s.x + s.width));
    const auto y0 = static_cast<int>(std::lround(height_ - (s.y + s.height)));
    const auto y1 = static_cast<int>(std::lround(height_ - s.y));
    return {x0, y0, x1, y1};
}

void PixelBuffer::Blend(std::size_t o, float r, float g, float b, float a) {
    if (a <= 0) return;
    if (a >= 1) {
        rgba_[o] = ToByte(r);
        rgba_[o + 1] = ToByte(g);
        rgba_[o + 2] = ToByte(b);
        return;
    }
    const float k = 1 - a;
    rgba_[o] = ToByte(r * a + rgba_[o] / 255.0f * k);
    rgba_[o + 1] = ToByte(g * a + rgba_[o + 1] / 255.0f * k);
    rgba_[o + 2] = ToByte(b * a + rgba_[o + 2] / 255.0f * k);
}

void PixelBuffer::FillRect(const PixelRect& r, engine::Color c, const PixelRect& clip) {
    const PixelRect d = r.Intersect(clip).Intersect({0, 0, width_, height_});
    if (d.empty() || c.a <= 0) return;
    for (int y = d.y0; y < d.y1; ++y) {
        std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(d.x0)) * 4;
        for (int x = d.x0; x < d.x1; ++x, o += 4) Blend(o, c.r, c.g, c.b, c.a);
    }
}

void PixelBuffer::DrawTexture(const engine::Texture& t, const engine::Rect& src, const PixelRect& r, engine::Color tint,
                              const PixelRect& clip) {
    if (t.width <= 0 || t.height <= 0 || t.rgba.size() < static_cast<std::size_t>(t.width) * t.height * 4) return;
    const PixelRect d = r.Intersect(clip).Intersect({0, 0, width_, height_});
    if (d.empty() || r.empty()) return;
    const float sx = src.width / static_cast<float>(r.x1 - r.x0);
    const float sy = src.height / static_cast<float>(r.y1 - r.y0);
    for (int y = d.y0; y < d.y1; ++y) {
        const int ty = std::clamp(static_cast<int>(src.y + (y - r.y0 + 0.5f) * sy), 0, t.height - 1);
        std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(d.x0)) * 4;
        for (int x = d.x0; x < d.x1; ++x, o += 4) {
            const int tx = std::clamp(static_cast<int>(src.x + (x - r.x0 + 0.5f) * sx), 0, t.width - 1);
            const std::size_t s = (static_cast<std::size_t>(ty) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(tx)) * 4;
            Blend(o, t.rgba[s] / 255.0f * tint.r, t.rgba[s + 1] / 255.0f * tint.g, t.rgba[s + 2] / 255.0f * tint.b,
                  t.rgba[s + 3] / 255.0f * tint.a);
        }
    }
}

void PixelBuffer::DrawMask(const AlphaMask& m, int x, int y, engine::Color c, const PixelRect& clip) {
    const PixelRect d = PixelRect{x, y, x + m.width, y + m.height}.Intersect(clip).Intersect({0, 0, width_, height_});
    if (d.empty() || c.a <= 0) return;
    for (int py = d.y0; py < d.y1; ++py) {
        const std::size_t row = static_cast<std::size_t>(py - y) * static_cast<std::size_t>(m.width);
        std::size_t o = (static_cast<std::size_t>(py) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(d.x0)) * 4;
        for (int px = d.x0; px < d.x1; ++px, o += 4)
            Blend(o, c.r, c.g, c.b, c.a * m.alpha[row + static_cast<std::size_t>(px - x)] / 255.0f);
    }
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
