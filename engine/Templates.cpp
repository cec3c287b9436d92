/*
 * Keeps one static table of template objects by path, filled by Add or, on a first Load, by
 * wrapping a sprite resource in a new object. The table owns them, so a loaded pointer lasts until
 * Clear or another Add for its path.
 */
#include "engine/Templates.h"

#include <map>
#include <stdexcept>

#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"

namespace engine {

namespace {
// A null entry remembers a path that is neither registered nor an image.
std::map<std::string, std::unique_ptr<GameObject>, std::less<>>& Store() {
    static std::map<std::string, std::unique_ptr<GameObject>, std::less<>> store;
    return store;
}
}  // namespace

void Templates::Add(const std::string& path, std::unique_ptr<GameObject> object) {
    if (object && object->parent()) throw std::invalid_argument("Templates::Add: a template has no parent");
    Store()[path] = std::move(object);
}

const GameObject* Templates::Load(const std::string& path) {
    auto& store = Store();
    // A stored null returns here too, so a failed path is not tried again meanwhile.
    if (auto it = store.find(path); it != store.end()) return it->second.get();
    std::unique_ptr<GameObject> made;
    if (auto sprite = Resources::LoadSprite(path)) {
        const auto slash = path.rfind('/');
        // "icons/star" names the object "star".
        made = std::make_unique<GameObject>(slash == std::string::npos ? path : path.substr(slash + 1));
        made->AddComponent<SpriteRenderer>()->sprite = std::move(sprite);
    }
    return (store[path] = std::move(made)).get();
}

void Templates::Clear() { Store().clear(); }

}  // namespace engine
