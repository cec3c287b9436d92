#pragma once

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"

namespace engine {

// A text label in a screen layer: drawn at its object's world position by its anchor, one line
// `fontSize` times the object's world y scale pixels high.
class WorldText : public Component {
public:
    WorldText() { SkipFrameWalks(); }

    std::string text;
    Color color = Color::black();
    int fontSize = 14;
    TextAnchor anchor = TextAnchor::MiddleCenter;

    float PixelSize() const;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<WorldText>(*this); }
};

}  // namespace engine
