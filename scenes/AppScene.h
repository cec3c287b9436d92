#pragma once

namespace engine {
class World;
}

namespace scenes {

// Builds the app's scene in the world: "Main Camera" with the keyboard's components, "Canvas" with
// every panel, key and label that the system finds by name.
void BuildAppScene(engine::World& world);

}  // namespace scenes
