/*
 * Swaps the drawing shown in the scene for a recorded one: clear, place, group the lines, then
 * mark the layer as changed. CheckScene is the step to run before that, because ShowDrawing clears
 * first and a missing parent or text template would then surface with the old picture already
 * gone.
 */
#include "drawing/kit/ScoreScene.h"

#include <string>
#include <utility>

#include "core/IConstantInterface.h"
#include "core/ScenePublicVar.h"
#include "drawing/kit/DrawError.h"
#include "drawing/kit/LineGrouping.h"
#include "drawing/kit/ScoreGlyphs.h"
#include "engine/LineRenderer.h"
#include "engine/ScreenLayer.h"
#include "engine/Templates.h"

namespace drawing {

namespace {
void DestroyChildren(engine::GameObject* parent) {
    if (!parent) return;
    // Destroy takes effect at the end of the frame, so indexes stay valid while the loop walks up.
    for (std::size_t i = 0; i < parent->childCount(); ++i) engine::GameObject::Destroy(parent->GetChild(i));
}
}  // namespace

void CheckScene() {
    const std::pair<const char*, engine::GameObject*> parents[] = {
        {IConstantInterface::NoteData, ScenePublicVar::NoteData}, {IConstantInterface::Finger, ScenePublicVar::Finger}};
    // Both ways of reaching a parent must work: clearing uses the ScenePublicVar object, placing
    // uses the one ScoreGlyphs looks up.
    for (const auto& [name, known] : parents)
        if (!known || !ScoreGlyphs::Parent(name))
            throw DrawError(std::string("no scene object \"") + name + "\" to draw the score under");
    if (!engine::Templates::Load("font")) throw DrawError("no text template \"font\"");
}

void ClearScoreObjects() {
    DestroyChildren(ScenePublicVar::NoteData);
    const std::string root = std::string(IConstantInterface::VECTORNAME) + IConstantInterface::PARENTLINENAME;
    // Removed at once because the new root gets the same name within this frame, and a search by
    // name must not find the old one.
    if (engine::GameObject* lines = engine::GameObject::Find(root)) engine::GameObject::DestroyImmediate(lines);
    DestroyChildren(ScenePublicVar::waterfall);  // no falling-notes panel: nothing to clear
    DestroyChildren(ScenePublicVar::Finger);
}

void ShowDrawing(const ScoreDrawing& drawing) {
    ClearScoreObjects();
    drawing.Place();
    CombineObject();
    if (engine::GameObject* layer = engine::LineKit::Camera())
        if (auto* screen = layer->GetComponent<engine::ScreenLayer>()) screen->MarkChanged();
}

}  // namespace drawing
