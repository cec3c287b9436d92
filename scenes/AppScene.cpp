#include "scenes/AppScene.h"

#include "engine/UI.h"
#include "engine/World.h"

namespace scenes {

void BuildAppScene(engine::World& world) {
    world.CreateObject("Main Camera");
    engine::GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>()->referenceResolution = {3000, 1600};
}

}  // namespace scenes
