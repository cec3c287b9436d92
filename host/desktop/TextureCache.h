#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Texture.h"
#include "host/desktop/Bitmap.h"
#include "host/desktop/FontLibrary.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace host::desktop {

// Textures, each made once for what it shows: an engine texture (while that texture lives), a line
// of text (per text, size and weight), or content a caller names by a key, such as the tiles of a
// drawing. They live in an SDL renderer (a window's accelerated one), or as bitmaps in memory for
// the software painter. Entries that go unused for a while are dropped.
class TextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;  // with a renderer
        Bitmap bitmap;                   // without one
        int left = 0, top = 0;           // where its pixels lie in the content (transparent beyond)
        int width = 0, height = 0;
        bool opaque = false;             // every texel covers fully
        long lastUse = 0;
    };
    // Makes the pixels of a content key (those that show, with their place); false when there is
    // nothing to show.
    using Maker = std::function<bool(ImagePatch& pixels)>;

    // renderer nullptr: bitmaps in memory.
    TextureCache(SDL_Renderer* renderer, FontLibrary& fonts) : renderer_(renderer), fonts_(fonts) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // nullptr when there is nothing to draw (an empty line, no font, a texture SDL refused).
    const Entry* Image(const std::shared_ptr<engine::Texture>& texture);
    const Entry* Text(const std::string& text, int pixelSize, bool bold);
    const Entry* Content(const std::string& key, const Maker& make);

    // Once per painted picture: forgets what was not used for many pictures.
    void EndPicture();
    std::size_t size() const { return images_.size() + content_.size(); }

private:
    struct ImageEntry {
        std::weak_ptr<engine::Texture> source;
        Entry entry;
    };
    Entry Make(int width, int height, const std::uint8_t* rgba);
    static void Free(const Entry& e);
    static bool Usable(const Entry& e) { return e.texture || !e.bitmap.argb.empty(); }

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    long picture_ = 0;
    std::unordered_map<const engine::Texture*, ImageEntry> images_;
    std::unordered_map<std::string, Entry> content_;
};

}  // namespace host::desktop
