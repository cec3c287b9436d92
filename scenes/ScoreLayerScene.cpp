#include "scenes/ScoreLayerScene.h"

#include <memory>

#include "engine/ScreenLayer.h"
#include "engine/Templates.h"
#include "engine/World.h"
#include "engine/WorldText.h"

namespace scenes {

namespace {
// Labels are asked for at font size 300; this scale makes that about 22 px, the height of a digit.
constexpr float kLabelScale = 0.075f;
}  // namespace

engine::GameObject* BuildScoreLayer(engine::World& world) {
    engine::GameObject* layer = world.CreateObject("ScoreLayer");
    layer->AddComponent<engine::ScreenLayer>();
    world.CreateObject("NoteData", layer);
    world.CreateObject("Finger", layer);
    AddScoreTemplates();
    return layer;
}

void AddScoreTemplates() {
    auto font = std::make_unique<engine::GameObject>("font");
    font->transform().localScale = {kLabelScale, kLabelScale, 1};
    font->AddComponent<engine::WorldText>();
    engine::Templates::Add("font", std::move(font));
}

}  // namespace scenes
