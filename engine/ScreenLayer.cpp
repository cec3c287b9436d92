/*
 * Looks up the world's screen layer among its root objects, creating one on demand.
 */
#include "engine/ScreenLayer.h"

#include "engine/World.h"

namespace engine {

GameObject* ScreenLayer::Find(const World& world) {
    // Inactive roots and those awaiting destruction are passed over, so FindOrCreate may add
    // another.
    for (const auto& root : world.roots())
        if (root->activeSelf() && !root->destroyed() && root->GetComponent<ScreenLayer>()) return root.get();
    return nullptr;
}

GameObject* ScreenLayer::FindOrCreate(World& world, const std::string& name) {
    if (GameObject* layer = Find(world)) return layer;
    GameObject* layer = world.CreateObject(name);
    layer->AddComponent<ScreenLayer>();
    return layer;
}

}  // namespace engine
