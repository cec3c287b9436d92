#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// An RGBA image in memory, rows from the top.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Decodes PNG, JPEG, BMP or GIF bytes; nullptr when the bytes are not an image.
    static std::shared_ptr<Texture> Decode(std::span<const std::uint8_t> bytes);
    // The same, refusing a picture wider or higher than maxSide before decoding it.
    static std::shared_ptr<Texture> Decode(std::span<const std::uint8_t> bytes, int maxSide);
};

// A region of a texture drawn by an Image or a SpriteRenderer.
struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect rect{};  // in texture pixels
    std::string name;
    // Where a SpriteRenderer's object position falls in the rectangle: (0, 0) its lower-left
    // corner, (1, 1) its upper-right; and how many texture pixels make one unit of the object.
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 1;

    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, std::string name = {});
};

// Resources loaded by name from the asset folders (the first folder that has the file wins).
// A name may leave out the file extension, as resources are named in the app.
struct Resources {
    static void AddRoot(const std::string& folder);
    static void ClearRoots();
    static std::optional<std::vector<std::uint8_t>> Load(const std::string& name);
    static std::optional<std::string> LoadText(const std::string& name);
    // An image as a sprite. Optional import settings come from the text resource name + ".sprite.txt":
    // lines "pivot X Y" (0 to 1, y up) and "pixelsPerUnit N".
    static std::shared_ptr<Sprite> LoadSprite(const std::string& name);
};

}  // namespace engine
