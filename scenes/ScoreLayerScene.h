#pragma once

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace scenes {

// The score drawing's layer "ScoreLayer", in screen pixels over the UI, holding "NoteData" (glyphs
// and labels) and "Finger" (volta and fingering numbers), and its templates.
engine::GameObject* BuildScoreLayer(engine::World& world);

// Registers the text template "font" of the score's labels (the glyph templates are images).
void AddScoreTemplates();

}  // namespace scenes
