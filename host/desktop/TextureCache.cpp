/*
 * Keeps ready-to-draw pixels for engine textures, text lines and keyed content. Text builds a key
 * and goes through Content; both Content and Image use Make, which uploads to SDL or keeps a
 * bitmap. Each lookup stamps the entry with the current picture number, and EndPicture advances
 * that number and drops stale entries. A returned pointer holds only as long as its entry stays in
 * the cache.
 */
#include "host/desktop/TextureCache.h"

#include <SDL.h>

#include "engine/Application.h"

namespace host::desktop {

namespace {
// Age in pictures, not in time, beyond which a sweep drops an entry.
constexpr long kKeepPictures = 120;

// Packs to 0xAARRGGBB, the layout of SDL_PIXELFORMAT_ARGB8888: red 255 with alpha 128 gives
// 0x80FF0000.
std::uint32_t Argb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}
}  // namespace

// Entries hold raw SDL textures, so the cache must go before its renderer, whose destruction frees
// its textures too.
TextureCache::~TextureCache() {
    for (auto& [key, e] : images_) Free(e.entry);
    for (auto& [key, e] : content_) Free(e);
}

void TextureCache::Free(const Entry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
}

// Expects width * height * 4 bytes of RGBA; the callers check this. One texel with alpha below 255
// clears opaque for the whole entry.
TextureCache::Entry TextureCache::Make(int width, int height, const std::uint8_t* rgba) {
    Entry e;
    e.width = width;
    e.height = height;
    e.lastUse = picture_;
    if (width <= 0 || height <= 0) return e;
    e.bitmap.width = width;
    e.bitmap.height = height;
    e.bitmap.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    e.opaque = true;
    for (std::size_t i = 0; i < e.bitmap.argb.size(); ++i) {
        const std::uint8_t* p = rgba + i * 4;
        e.bitmap.argb[i] = Argb(p[0], p[1], p[2], p[3]);
        e.opaque = e.opaque && p[3] == 255;
    }
    if (!renderer_) return e;
    e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!e.texture) {
        engine::Debug::LogWarning(std::string("drawing: cannot make a texture: ") + SDL_GetError());
    } else {
        SDL_UpdateTexture(e.texture, nullptr, e.bitmap.argb.data(), width * 4);
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeNearest);
    }
    // Also cleared when SDL refused the texture, which leaves the entry unusable, so lookups
    // return nullptr without trying again while it stays cached.
    e.bitmap = {};  // the renderer holds the pixels
    return e;
}

const TextureCache::Entry* TextureCache::Image(const std::shared_ptr<engine::Texture>& texture) {
    if (!texture) return nullptr;
    auto it = images_.find(texture.get());
    // A texture freed and another made at its address is a new texture.
    if (it != images_.end() && it->second.source.lock() != texture) {
        Free(it->second.entry);
        images_.erase(it);
        it = images_.end();
    }
    if (it == images_.end()) {
        const engine::Texture& t = *texture;
        // Nothing is stored for a texture with missing pixels, so it is looked at afresh on the
        // next call.
        if (t.width <= 0 || t.height <= 0 || t.rgba.size() < static_cast<std::size_t>(t.width) * t.height * 4)
            return nullptr;
        it = images_.emplace(texture.get(), ImageEntry{texture, Make(t.width, t.height, t.rgba.data())}).first;
    }
    it->second.entry.lastUse = picture_;
    return Usable(it->second.entry) ? &it->second.entry : nullptr;
}

const TextureCache::Entry* TextureCache::Content(const std::string& key, const Maker& make) {
    auto it = content_.find(key);
    if (it == content_.end()) {
        ImagePatch made;
        Entry e;
        if (make(made) && made.width > 0 && made.height > 0 &&
            made.rgba.size() >= static_cast<std::size_t>(made.width) * static_cast<std::size_t>(made.height) * 4) {
            e = Make(made.width, made.height, made.rgba.data());
            e.left = made.left;
            e.top = made.top;
        }
        it = content_.emplace(key, e).first;  // also what could not be made, so it is not tried every picture
    }
    // Failed entries are stamped too, so they are remembered for as long as someone keeps asking.
    it->second.lastUse = picture_;
    return Usable(it->second) ? &it->second : nullptr;
}

// Size and weight come before the text, so no text can imitate another size: "text 24 b Hello".
// Colour isn't part of the key; the pixels are white with the glyph mask as alpha.
const TextureCache::Entry* TextureCache::Text(const std::string& text, int pixelSize, bool bold) {
    std::string key = "text ";
    key += std::to_string(pixelSize);
    key += bold ? " b " : " - ";
    key += text;
    return Content(key, [&](ImagePatch& out) {
        AlphaMask mask;
        if (!fonts_.Line(text, pixelSize, bold, mask)) return false;
        out.width = mask.width;
        out.height = mask.height;
        std::vector<std::uint8_t>& rgba = out.rgba;
        rgba.resize(mask.alpha.size() * 4);
        for (std::size_t i = 0; i < mask.alpha.size(); ++i) {
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
            rgba[i * 4 + 3] = mask.alpha[i];
        }
        return true;
    });
}

// Sweeps every 32nd picture only. An entry last used at picture 10 survives the sweep at 128 (age
// 118) and goes at 160 (age 150).
void TextureCache::EndPicture() {
    ++picture_;
    if (picture_ % 32 != 0) return;
    std::erase_if(images_, [&](auto& e) {
        const bool old = picture_ - e.second.entry.lastUse > kKeepPictures;
        // Erasing an entry doesn't release its SDL texture, so that happens first.
        if (old) Free(e.second.entry);
        return old;
    });
    std::erase_if(content_, [&](auto& e) {
        const bool old = picture_ - e.second.lastUse > kKeepPictures;
        if (old) Free(e.second);
        return old;
    });
}

}  // namespace host::desktop
