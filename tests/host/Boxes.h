#pragma once

#include <string>

#include "engine/UI.h"
#include "engine/World.h"

namespace host_test {

// A coloured rectangle placed by its lower-left corner in its parent's units.
inline engine::GameObject* Box(engine::World& w, engine::GameObject* parent, const std::string& name, engine::Rect r,
                               engine::Color color) {
    engine::GameObject* o = w.CreateObject(name, parent);
    o->transform().anchorMin = o->transform().anchorMax = {0, 0};
    o->transform().pivot = {0, 0};
    o->transform().anchoredPosition = {r.x, r.y};
    o->transform().sizeDelta = {r.width, r.height};
    o->AddComponent<engine::Image>()->color = color;
    return o;
}

}  // namespace host_test
