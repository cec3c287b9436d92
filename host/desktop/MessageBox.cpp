/*
 * Keeps texts in a first-in, first-out queue whose front is the one shown, and takes that front
 * off when a press and its release both land on the button. The button's place is worked out anew
 * from the screen size passed with each pointer event.
 */
#include "host/desktop/MessageBox.h"

#include <algorithm>

namespace host::desktop {

void MessageBox::Show(const std::string& text) {
    std::lock_guard guard(lock_);
    texts_.push_back(text);
    ++changes_;
}

std::optional<std::string> MessageBox::Current() const {
    std::lock_guard guard(lock_);
    if (texts_.empty()) return std::nullopt;
    return texts_.front();
}

bool MessageBox::visible() const {
    std::lock_guard guard(lock_);
    return !texts_.empty();
}

std::size_t MessageBox::pending() const {
    std::lock_guard guard(lock_);
    return texts_.size();
}

void MessageBox::Dismiss() {
    std::lock_guard guard(lock_);
    if (!texts_.empty()) texts_.pop_front();
    okPressed_ = false;
    ++changes_;
}

// On a 1000 x 500 screen the box is 600 x 225 at (200, 137.5) and the button 180 x 49.5 at (410,
// 155.5); the text fills the room above the button.
MessageBox::Layout MessageBox::LayoutFor(int w, int h) {
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const float bw = std::min(W * 0.6f, H * 1.2f);
    const float bh = std::min(H * 0.45f, bw * 0.6f);
    Layout l;
    l.veil = {0, 0, W, H};
    l.box = {(W - bw) / 2, (H - bh) / 2, bw, bh};
    const float okH = bh * 0.22f;
    const float okW = bw * 0.3f;
    l.ok = {l.box.x + (bw - okW) / 2, l.box.y + bh * 0.08f, okW, okH};
    const float margin = bw * 0.06f;
    l.text = {l.box.x + margin, l.ok.yMax() + bh * 0.05f, bw - 2 * margin, l.box.yMax() - margin - (l.ok.yMax() + bh * 0.05f)};
    return l;
}

void MessageBox::PointerDown(engine::Vec2 p, int w, int h) {
    if (!visible()) return;
    okPressed_ = LayoutFor(w, h).ok.Contains(p);
    ++changes_;
}

void MessageBox::PointerUp(engine::Vec2 p, int w, int h) {
    const bool hit = okPressed_ && LayoutFor(w, h).ok.Contains(p);
    okPressed_ = false;
    ++changes_;
    // Dismiss takes lock_ itself, so it is called without the lock held.
    if (hit) Dismiss();
}

}  // namespace host::desktop
