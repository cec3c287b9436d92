#pragma once

#include "engine/GameObject.h"

// A scene component with empty creation and frame handlers; scenes may carry it. (The store's book
// strip is a field of the same name, TestScrollDemo::UI1_HorizontalScroll, of another type.)
class UI1_HorizontalScroll : public engine::Component {
public:
    void Awake() override;
    void Update() override;
};
