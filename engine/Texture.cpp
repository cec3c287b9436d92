/*
 * Turns named files in registered folders into bytes, text and sprites. A sprite request finds the
 * file's bytes, decodes them to RGBA, wraps the whole picture as one region and then applies an
 * optional settings file beside it. Every lookup reads one process-wide list of folders, so
 * folders must be added before the first load, in the order they should be searched. Failures come
 * back as nullptr or nullopt, and each step passes them on.
 */
#include "engine/Texture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include <stb_image.h>

namespace engine {

std::shared_ptr<Texture> Texture::Decode(std::span<const std::uint8_t> bytes) {
    // stb_image takes the length as an int, so a longer buffer is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the source holds; channels receives the
    // source's own count and is not used.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return nullptr;
    auto texture = std::make_shared<Texture>();
    texture->width = w;
    texture->height = h;
    // The casts make the product a size_t, so a large picture does not overflow int.
    texture->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return texture;
}

std::shared_ptr<Texture> Texture::Decode(std::span<const std::uint8_t> bytes, int maxSide) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) return nullptr;
    // A side equal to maxSide passes: with 1024, a 1024x1024 picture is decoded and a 1025x10 one
    // is not.
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) return nullptr;
    return Decode(bytes);
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, std::string name) {
    // A null texture is passed on, so the result of a failed Decode can be handed in directly.
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    // Reads the size before the next line moves the texture pointer away.
    sprite->rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    sprite->texture = std::move(texture);
    sprite->name = std::move(name);
    return sprite;
}

namespace {
std::vector<std::string>& Roots() {
    static std::vector<std::string> roots;
    return roots;
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

void Resources::AddRoot(const std::string& folder) { Roots().push_back(folder); }
void Resources::ClearRoots() { Roots().clear(); }

std::optional<std::vector<std::uint8_t>> Resources::Load(const std::string& name) {
    namespace fs = std::filesystem;
    // Refuses ".." anywhere in the name, so "a..b" fails as well as "../a".
    if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
    for (const auto& root : Roots()) {
        const fs::path exact = fs::path(root) / name;
        std::error_code ec;
        // The first match ends the search: if that file cannot be opened, the result is nullopt
        // and later folders are not tried.
        if (fs::is_regular_file(exact, ec)) return ReadFile(exact);
        // Resources are named without their extension: take the first file "name.*".
        const fs::path folder = exact.parent_path();
        const std::string stem = exact.filename().string();
        if (!fs::is_directory(folder, ec)) continue;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string file = entry.path().filename().string();
            // The rest after the stem must be a single extension: "icon" matches "icon.png" but
            // not "icons.png" or "icon.sprite.txt", which keeps a settings file from being taken
            // for its image.
            if (entry.is_regular_file() && file.size() > stem.size() && file.compare(0, stem.size(), stem) == 0 &&
                file[stem.size()] == '.' && file.find('.', stem.size() + 1) == std::string::npos)
                return ReadFile(entry.path());
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    auto bytes = Load(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

namespace {
// Reads "pivot X Y" and "pixelsPerUnit N" lines; a value that does not parse keeps the default.
void ApplyImportSettings(Sprite& sprite, const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Each line gets its own stream, so a failed read does not affect the next line. Unknown
        // keys are skipped, and the last valid line for a key wins.
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "pivot") {
            float x = 0, y = 0;
            // Both numbers must parse: "pivot 0.5" changes nothing.
            if (in >> x >> y && std::isfinite(x) && std::isfinite(y)) sprite.pivot = {x, y};
        } else if (key == "pixelsPerUnit") {
            float ppu = 0;
            if (in >> ppu && std::isfinite(ppu) && ppu > 0) sprite.pixelsPerUnit = ppu;
        }
    }
}
}  // namespace

std::shared_ptr<Sprite> Resources::LoadSprite(const std::string& name) {
    auto bytes = Load(name);
    if (!bytes) return nullptr;
    auto sprite = Sprite::FromTexture(Texture::Decode(*bytes), name);
    if (!sprite) return nullptr;
    if (auto settings = LoadText(name + ".sprite.txt")) ApplyImportSettings(*sprite, *settings);
    return sprite;
}

}  // namespace engine
