#include <iostream>

#include "engine/World.h"

int main() {
    engine::World world;
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
    std::cout << "velto: headless start, " << world.frameCount() << " frames\n";
    return 0;
}
