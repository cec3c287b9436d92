#pragma once

#include <memory>
#include <string>

#include "engine/GameObject.h"

namespace engine {

// Templates by path: objects kept outside every scene, copied into one by GameObject::Instantiate.
// A path without a registered template is looked up once as an image resource, which becomes a
// template of one SpriteRenderer named after the path's last part.
struct Templates {
    // Registers (or replaces) the template at `path`. The object must not belong to a world.
    static void Add(const std::string& path, std::unique_ptr<GameObject> object);
    // The template at `path`, or nullptr when there is none.
    static const GameObject* Load(const std::string& path);
    // Forgets every template (and every image looked up).
    static void Clear();
};

}  // namespace engine
