#pragma once

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace scenes {

// The score drawing's layer "ScoreLayer", in screen pixels over the UI, holding "NoteData" (glyphs
// and labels) and "Finger" (volta and fingering numbers); registers the labels' text template "font".
engine::GameObject* BuildScoreLayer(engine::World& world);

}  // namespace scenes
