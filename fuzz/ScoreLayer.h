#pragma once

// The app's score layer for the drawing fuzz targets, made once and kept across inputs, with the
// score drawings installed as the app installs them.
#include <memory>
#include <string>

#include "core/ScenePublicVar.h"
#include "drawing/page/PageDrawMusic.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "scenes/ScoreLayerScene.h"

namespace fuzzcheck {

inline engine::World& ScoreLayer() {
    static std::unique_ptr<engine::World> world = [] {
        engine::Debug::sink = [](engine::LogLevel, const std::string&) {};
        engine::Resources::AddRoot(std::string(VELTO_BINARY_DIR) + "/assets");
        auto w = std::make_unique<engine::World>();
        scenes::BuildScoreLayer(*w);
        ScenePublicVar::NoteData = engine::GameObject::Find("NoteData");
        ScenePublicVar::Finger = engine::GameObject::Find("Finger");
        drawing::InstallScoreDrawings();
        return w;
    }();
    return *world;
}

// A load that is true leaves a drawing under its line root.
inline void CheckDrawn(bool ok) {
    if (ok && !engine::GameObject::Find("Vector ParentLine")) __builtin_trap();
}

}  // namespace fuzzcheck
