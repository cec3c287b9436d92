#pragma once

#include <memory>

#include "engine/UI.h"

// A button of the toolkit whose pointer-down and pointer-up, after the button's own handling, call
// the hooks BtnDown and BtnUp with the button's object. Both hooks do nothing; scenes may carry it.
class MyButton : public engine::Button {
public:
    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e, bool stillOver) override;
    std::unique_ptr<engine::Component> Clone() const override;

    void BtnDown(engine::GameObject* obj);
    void BtnUp(engine::GameObject* obj);
};
