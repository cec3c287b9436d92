/*
 * Extends the toolkit's button with a hook call after each press and release, and clones it
 * without listeners.
 */
#include "core/MyButton.h"

void MyButton::OnPointerDown(const engine::PointerEvent& e) {
    Button::OnPointerDown(e);
    BtnDown(gameObject());
}

void MyButton::OnPointerUp(const engine::PointerEvent& e, bool stillOver) {
    Button::OnPointerUp(e, stillOver);
    BtnUp(gameObject());
}

std::unique_ptr<engine::Component> MyButton::Clone() const {
    auto b = std::make_unique<MyButton>(*this);
    // Listeners belong to the original's owner.
    b->onClick.RemoveAllListeners();
    b->onPointerDownHook.RemoveAllListeners();
    b->onPointerUpHook.RemoveAllListeners();
    // A copy made while the original is held down would otherwise start out pressed.
    b->pressed = false;
    return b;
}

void MyButton::BtnDown(engine::GameObject*) {}

void MyButton::BtnUp(engine::GameObject*) {}
