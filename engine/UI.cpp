/*
 * Maps UI trees onto the screen and turns touches and wheel notches into control events. A raycast
 * walks each active root canvas in canvas units, collects hits in drawing order and reverses them,
 * and the first control at or above the topmost hit becomes the handler. The event system
 * remembers one press per finger, so later moves and the release go to the control that took the
 * press, or to a scroll view that took the drag over. Controls change their own state first and
 * raise their events afterwards. The event system holds plain pointers to objects, so Forget has
 * to run before an object it may know is freed.
 */
#include "engine/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/World.h"

namespace engine {

// ---- Canvas ----

float Canvas::ScaleFactor() const {
    // The smaller ratio wins, so the whole reference area fits on the screen. A 1920x1080
    // reference on a 2400x1080 screen gives min(1.25, 1) = 1. A reference without a positive size
    // cannot be divided by and counts as scale 1.
    const Vec2 r = referenceResolution;
    if (r.x <= 0 || r.y <= 0) return 1;
    return std::min(Screen::width / r.x, Screen::height / r.y);
}

// Splits the space left over evenly between both sides: 2400 pixels of width with 1920 used leave
// a bar of 240 on the left and on the right.
Vec2 Canvas::ScreenOffset() const {
    const float s = ScaleFactor();
    const Vec2 r = referenceResolution;
    return {(Screen::width - r.x * s) / 2, (Screen::height - r.y * s) / 2};
}

// Exact inverse of CanvasToScreen. Points in the letterbox bars are not clamped: with an offset of
// 240 and scale 1, screen x 100 becomes canvas x -140.
Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
    const float s = ScaleFactor();
    const Vec2 o = ScreenOffset();
    return {(screen.x - o.x) / s, (screen.y - o.y) / s};
}

Vec2 Canvas::CanvasToScreen(Vec2 canvas) const { return ScreenOffset() + canvas * ScaleFactor(); }

// Only the corner takes the letterbox offset; the size is a distance and is just scaled.
Rect Canvas::ScreenRect(const GameObject& object) const {
    const Rect r = object.WorldRect();
    const Vec2 min = CanvasToScreen({r.x, r.y});
    const float s = ScaleFactor();
    return {min.x, min.y, r.width * s, r.height * s};
}

// The walk goes on to the root instead of stopping at the first canvas, so the outermost one wins.
// That agrees with RaycastAll, which maps points by the canvas on the root.
Canvas* CanvasOf(const GameObject& object) {
    Canvas* found = nullptr;
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

Rect ScreenRectOf(const GameObject& object) {
    if (Canvas* canvas = CanvasOf(object)) return canvas->ScreenRect(object);
    return object.WorldRect();
}

// ---- Selectable and controls ----

Selectable::State Selectable::state() const {
    // The order of the tests is the priority: a disabled control shows as disabled even while
    // pressed or selected, and a pressed one hides its selection. Highlighted is never answered
    // here.
    if (!interactable) return State::Disabled;
    if (pressed) return State::Pressed;
    World* w = World::Current();
    if (w && w->eventSystem().currentSelectedGameObject() == gameObject()) return State::Selected;
    return State::Normal;
}

Color Selectable::CurrentTint() const {
    const ColorBlock& block = colors;
    Color c = block.normalColor;
    switch (state()) {
        case State::Normal: c = block.normalColor; break;
        case State::Highlighted: c = block.highlightedColor; break;
        case State::Pressed: c = block.pressedColor; break;
        case State::Selected: c = block.selectedColor; break;
        case State::Disabled: c = block.disabledColor; break;
    }
    // A multiplier above 1 brightens, so each channel, alpha included, is capped at 1: with a
    // multiplier of 2, 0.4 becomes 0.8 and 0.6 becomes 1.
    const float m = block.colorMultiplier;
    return {std::min(1.0f, c.r * m), std::min(1.0f, c.g * m), std::min(1.0f, c.b * m), std::min(1.0f, c.a * m)};
}

void Button::OnPointerDown(const PointerEvent&) {
    pressed = true;
    onPointerDownHook.Invoke(gameObject());
}

// The pressed state is cleared first, so listeners already see a released button. interactable is
// tested again because it may have changed while the pointer was down. The up hook runs even when
// there was no click, for instance after a cancelled touch or when a scroll view took the drag.
void Button::OnPointerUp(const PointerEvent&, bool stillOver) {
    pressed = false;
    if (stillOver && interactable) onClick.Invoke();
    onPointerUpHook.Invoke(gameObject());
}

std::unique_ptr<Component> Button::Clone() const {
    auto b = std::make_unique<Button>(*this);
    // Listeners belong to the original's owner.
    b->onClick.RemoveAllListeners();
    b->onPointerDownHook.RemoveAllListeners();
    b->onPointerUpHook.RemoveAllListeners();
    // The pointer that holds the original has no press entry for the copy, so no release would
    // ever clear this flag.
    b->pressed = false;
    return b;
}

float Slider::Clamp(float v) const {
    // std::clamp needs its bounds in order, so a slider whose minValue lies above its maxValue has
    // them swapped here.
    const float lo = minValue, hi = maxValue;
    v = std::clamp(v, std::min(lo, hi), std::max(lo, hi));
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    // Works for a reversed range too: from 10 to 0, the value 7 gives -3 / -10 = 0.3. An empty
    // range answers 0 instead of dividing by zero.
    return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue);
}

void Slider::SetValue(float v) {
    // Clamped before the comparison, so pushing a slider further past its end does not notify
    // again.
    v = Clamp(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

void Slider::SetFromPointer(const PointerEvent& e) {
    // Pointer positions are screen pixels, so the rectangle has to be in screen pixels as well.
    // With a left edge at 100 and a width of 200, a pointer at 150 gives 0.25 left to right and
    // 0.75 right to left.
    const Rect r = ScreenRectOf(*gameObject());
    float t = 0;
    switch (direction) {
        case Direction::LeftToRight: t = r.width > 0 ? (e.position.x - r.x) / r.width : 0; break;
        case Direction::RightToLeft: t = r.width > 0 ? 1 - (e.position.x - r.x) / r.width : 0; break;
        case Direction::BottomToTop: t = r.height > 0 ? (e.position.y - r.y) / r.height : 0; break;
        case Direction::TopToBottom: t = r.height > 0 ? 1 - (e.position.y - r.y) / r.height : 0; break;
    }
    // A drag may leave the slider's rectangle; the value then stays at the nearer end.
    t = std::clamp(t, 0.0f, 1.0f);
    SetValue(minValue + t * (maxValue - minValue));
}

void Slider::OnPointerDown(const PointerEvent& e) {
    pressed = true;
    if (interactable) SetFromPointer(e);
}
void Slider::OnDrag(const PointerEvent& e) {
    if (interactable) SetFromPointer(e);
}
void Slider::OnPointerUp(const PointerEvent&, bool) {
    pressed = false;
    // Raised on every release of an interactable slider, whether or not its value changed or the
    // pointer is still over it.
    if (interactable) onRelease.Invoke(value_);
}

std::unique_ptr<Component> Slider::Clone() const {
    auto c = std::make_unique<Slider>(*this);
    c->onValueChanged.RemoveAllListeners();
    c->onRelease.RemoveAllListeners();
    c->pressed = false;
    return c;
}

void Toggle::SetIsOn(bool on) {
    // Setting the current value again ends here, so a listener that writes the same state back
    // does not start a loop.
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerUp(const PointerEvent&, bool stillOver) {
    pressed = false;
    if (stillOver && interactable) SetIsOn(!isOn_);
}

std::unique_ptr<Component> Toggle::Clone() const {
    auto c = std::make_unique<Toggle>(*this);
    c->onValueChanged.RemoveAllListeners();
    c->pressed = false;
    return c;
}

void InputField::SetText(const std::string& text) {
    std::string t = text;
    if (characterLimit > 0 && t.size() > static_cast<std::size_t>(characterLimit)) t.resize(characterLimit);
    // Compared after the limit was applied, so typing at the end of a full field changes nothing
    // and raises no event.
    if (t == text_) return;
    text_ = t;
    onValueChanged.Invoke(text_);
}

void InputField::TypeText(const std::string& utf8) {
    if (!interactable) return;
    // Read before the flag is cleared, as allSelected() depends on that flag.
    const bool replace = allSelected();
    allSelected_ = false;
    SetText(replace ? utf8 : text_.value() + utf8);
}

void InputField::Backspace() {
    if (allSelected()) {
        allSelected_ = false;
        SetText("");
        return;
    }
    // The flag can be set while allSelected() is false, for example in an unfocused field, so it
    // is dropped on this path too.
    allSelected_ = false;
    const std::string& text = text_;
    if (text.empty()) return;
    // Starts at the last byte and steps back over continuation bytes to the lead byte. For 61 C3
    // A9 ("a" and an accented e), n goes from 2 to 1 and only "a" is kept.
    std::size_t n = text.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole UTF-8 character
    text_ = text.substr(0, n);
    onValueChanged.Invoke(text_);
}

void InputField::EndEdit() { onEndEdit.Invoke(text_); }

bool InputField::focused() const {
    World* w = World::Current();
    return w && w->eventSystem().currentSelectedGameObject() == gameObject();
}

std::unique_ptr<Component> InputField::Clone() const {
    auto c = std::make_unique<InputField>(*this);
    c->onValueChanged.RemoveAllListeners();
    c->onEndEdit.RemoveAllListeners();
    c->pressed = false;
    return c;
}

Vec2 ScrollRect::normalizedPosition() const {
    if (!content) return {};
    const Rect view = gameObject()->WorldRect();
    const Rect c = content->WorldRect();
    // The free distance is how far the content can travel under the view. A view 400 high at y 0
    // over content 1000 high at y -150 gives 150 / 600 = 0.25. An axis on which the content fits
    // answers 0.
    const float freeX = c.width - view.width;
    const float freeY = c.height - view.height;
    return {freeX > 0 ? std::clamp((view.x - c.x) / freeX, 0.0f, 1.0f) : 0,
            freeY > 0 ? std::clamp((view.y - c.y) / freeY, 0.0f, 1.0f) : 0};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    if (!content) return;
    const Rect view = gameObject()->WorldRect();
    const Rect c = content->WorldRect();
    const float freeX = std::max(0.0f, c.width - view.width);
    const float freeY = std::max(0.0f, c.height - view.height);
    // Moves by the difference between the wanted and the present lower-left corner, so it does not
    // matter where the content's own position lies in its rectangle.
    Vec2 target = content->WorldPosition();
    if (horizontal) target.x += (view.x - std::clamp(p.x, 0.0f, 1.0f) * freeX) - c.x;
    if (vertical) target.y += (view.y - std::clamp(p.y, 0.0f, 1.0f) * freeY) - c.y;
    content->SetWorldPosition(target);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnPointerDown(const PointerEvent& e) {
    onBeginDrag.Invoke(e);
    pressed = true;
    // Process also calls this when a drag is taken over from a button. Starting at the current
    // position rather than pressPosition keeps the content from jumping by the distance already
    // moved.
    dragStart_ = e.position;
    contentStart_ = content ? content->WorldPosition() : Vec2{};
}

namespace {
// How far the content must move so that it covers the view.
Vec2 CoverFix(const Rect& view, const Rect& c, bool horizontal, bool vertical) {
    // Content smaller than the view is pinned to its left and top edges; larger content only has a
    // gap at either end closed. With a view from 0 to 400, content from 50 to 1050 moves by -50,
    // and content from -700 to 300 moves by +100.
    Vec2 fix{};
    if (horizontal) {
        if (c.width <= view.width) fix.x = view.x - c.x;
        else if (c.x > view.x) fix.x = view.x - c.x;
        else if (c.xMax() < view.xMax()) fix.x = view.xMax() - c.xMax();
    }
    if (vertical) {
        if (c.height <= view.height) fix.y = view.yMax() - c.yMax();
        else if (c.y > view.y) fix.y = view.y - c.y;
        else if (c.yMax() < view.yMax()) fix.y = view.yMax() - c.yMax();
    }
    return fix;
}
}  // namespace

void ScrollRect::OnDrag(const PointerEvent& e) {
    onDragging.Invoke(e);
    if (!content || !interactable) return;
    Canvas* canvas = CanvasOf(*gameObject());
    const float s = canvas ? canvas->ScaleFactor() : 1;
    // The pointer moves in screen pixels, the content in canvas units: at scale 0.5, 30 pixels are
    // 60 units.
    Vec2 d = (e.position - dragStart_) * (1 / s);
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    // Placed from where the drag began, not from the last event, so corrections at an edge do not
    // add up over the drag.
    content->SetWorldPosition(contentStart_ + d);
    // Keep the content covering the view.
    const Vec2 fix = CoverFix(gameObject()->WorldRect(), content->WorldRect(), horizontal, vertical);
    content->SetWorldPosition(content->WorldPosition() + fix);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnPointerUp(const PointerEvent& e, bool) {
    pressed = false;
    onEndDrag.Invoke(e);
}

void ScrollRect::ClampContent() {
    if (!content) return;
    const Vec2 fix = CoverFix(gameObject()->WorldRect(), content->WorldRect(), horizontal, vertical);
    // Content that already covers the view is left alone, and listeners hear nothing.
    if (fix == Vec2{}) return;
    content->SetWorldPosition(content->WorldPosition() + fix);
    onValueChanged.Invoke(normalizedPosition());
}

bool ScrollRect::ScrollBy(Vec2 distance) {
    if (!content || !interactable) return false;
    if (!horizontal) distance.x = 0;
    if (!vertical) distance.y = 0;
    if (distance == Vec2{}) return false;
    const Vec2 start = content->WorldPosition();
    content->SetWorldPosition(start + distance);
    const Vec2 fix = CoverFix(gameObject()->WorldRect(), content->WorldRect(), horizontal, vertical);
    content->SetWorldPosition(content->WorldPosition() + fix);
    const Vec2 moved = content->WorldPosition() - start;
    // A move below 0.01 units counts as none, so rounding at an edge is not taken for scrolling.
    // The exact start is restored, and the false answer lets Wheel try an outer view.
    if (std::abs(moved.x) < 0.01f && std::abs(moved.y) < 0.01f) {
        content->SetWorldPosition(start);
        return false;
    }
    onValueChanged.Invoke(normalizedPosition());
    return true;
}

std::unique_ptr<Component> ScrollRect::Clone() const {
    auto c = std::make_unique<ScrollRect>(*this);
    c->onValueChanged.RemoveAllListeners();
    c->pressed = false;
    return c;
}

bool ClipsChildren(const Component& component) { return component.clipsChildren(); }

bool ClipsChildren(const GameObject& object) {
    return std::any_of(object.components().begin(), object.components().end(),
                       [](const auto& c) { return ClipsChildren(*c); });
}

// ---- EventSystem ----

namespace {
Rect Intersect(const Rect& a, const Rect& b) {
    // Rectangles that do not overlap give a negative size: 0 to 10 against 20 to 30 starts at 20
    // with width -10. CollectTargets relies on that sign.
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    return {x0, y0, std::min(a.xMax(), b.xMax()) - x0, std::min(a.yMax(), b.yMax()) - y0};
}

// Points are in canvas units; out holds the hits of each point in drawing order. Only what shows
// can be hit: a point outside `clip`, the rectangles of the clipping ancestors, hits nothing.
void CollectTargets(GameObject& o, const Placement& place, const Rect& clip, std::span<const Vec2> points,
                    std::vector<std::vector<RaycastResult>>& out) {
    if (!o.activeSelf() || o.destroyed()) return;
    const Rect r = place.rect();
    bool clips = false;
    bool tested = false;
    for (const auto& c : o.components()) {
        clips = clips || ClipsChildren(*c);
        // An object gives at most one hit per point, for its first enabled raycast target. The
        // loop still runs on, since a later component may clip the children.
        if (tested) continue;
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->enabled() || !g->raycastTarget) continue;
        tested = true;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (r.Contains(points[i]) && clip.Contains(points[i])) out[i].push_back({&o, g});
    }
    // Clipping narrows the area for the children only; the object's own graphic was tested against
    // the ancestors' clip.
    const Rect inner = clips ? Intersect(clip, r) : clip;
    if (inner.width < 0 || inner.height < 0) return;
    for (const auto& child : o.children()) CollectTargets(*child, place.OfChild(*child), inner, points, out);
}
}  // namespace

std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screenPoint) const {
    return std::move(RaycastAll(std::span<const Vec2>(&screenPoint, 1)).front());
}

std::vector<std::vector<RaycastResult>> EventSystem::RaycastAll(std::span<const Vec2> screenPoints) const {
    // Only canvases on active roots start a walk; one deeper in a tree is visited as part of its
    // root.
    std::vector<std::pair<Canvas*, GameObject*>> canvases;
    for (const auto& root : world_.roots())
        if (auto* c = root->GetComponent<Canvas>(); c && root->activeSelf()) canvases.emplace_back(c, root.get());
    // A stable sort keeps canvases of equal sortingOrder in root order, so the later root counts
    // as the one on top.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto& a, auto& b) { return a.first->sortingOrder < b.first->sortingOrder; });
    std::vector<std::vector<RaycastResult>> hits(screenPoints.size());
    std::vector<Vec2> points(screenPoints.size());
    for (auto& [canvas, root] : canvases) {
        // Each canvas has its own scale and offset, so the points are converted anew for each one.
        for (std::size_t i = 0; i < points.size(); ++i) points[i] = canvas->ScreenToCanvas(screenPoints[i]);
        constexpr float kFar = 1e30f;
        CollectTargets(*root, Placement::OfRoot(*root), {-kFar, -kFar, 2 * kFar, 2 * kFar}, points, hits);
    }
    for (auto& h : hits) std::reverse(h.begin(), h.end());
    return hits;
}

// A control that is not interactable is returned as well, so a disabled button keeps the press
// from reaching a control around it.
Selectable* EventSystem::FindHandler(Vec2 screenPoint) const {
    const auto hits = RaycastAll(screenPoint);
    if (hits.empty()) return nullptr;
    // The topmost target takes the pointer; it goes to the nearest control at or above it.
    for (GameObject* o = hits.front().gameObject; o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return s;
    return nullptr;
}

namespace {
// Screen pixels a pointer must move before a press on a button becomes a drag of its scroll view.
constexpr float kDragThreshold = 10;
}  // namespace

void EventSystem::Process(const std::vector<Touch>& touches) {
    for (const Touch& t : touches) {
        if (t.phase == TouchPhase::Began) {
            Selectable* target = FindHandler(t.position);
            // The selection changes before any pointer handler runs.
            selected_ = target ? target->gameObject() : nullptr;
            // By now the selection has changed: a press beside all controls clears it, and a press
            // on a disabled control selects that control without starting a press.
            if (!target || !target->interactable) continue;
            // Recorded before the handler runs, so a Forget called during the handler finds the
            // entry and removes it.
            presses_.push_back({t.fingerId, target, target->gameObject(), t.position});
            target->OnPointerDown({t.fingerId, t.position, t.position});
            continue;
        }
        for (std::size_t i = 0; i < presses_.size(); ++i) {
            if (presses_[i].pointerId != t.fingerId) continue;
            // A copy, because the entry is retargeted or erased below before the old target is
            // told.
            Press p = presses_[i];
            const PointerEvent e{t.fingerId, t.position, p.pressPosition};
            if (t.phase == TouchPhase::Moved) {
                if (!p.target->HandlesDrag()) {
                    // A drag that starts on a button moves the scroll view around it instead; the press
                    // ends without a click.
                    ScrollRect* scroll = nullptr;
                    for (GameObject* o = p.object; o && !scroll; o = o->parent())
                        if (auto* s = o->GetComponent<ScrollRect>(); s && s->enabled() && s->interactable) scroll = s;
                    const Vec2 moved = t.position - p.pressPosition;
                    // Measured from the press position, so slow movement adds up: an offset of (6,
                    // 8) has length 10 and is enough.
                    if (scroll && std::hypot(moved.x, moved.y) >= kDragThreshold) {
                        // The entry is switched before either handler runs; the finger's next
                        // moves then go straight to the scroll view's OnDrag.
                        presses_[i].target = scroll;
                        presses_[i].object = scroll->gameObject();
                        p.target->OnPointerUp(e, false);
                        scroll->OnPointerDown(e);
                    }
                    break;
                }
                p.target->OnDrag(e);
            } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
                // Erased before the handler, which may itself change the list of presses through
                // Forget.
                presses_.erase(presses_.begin() + static_cast<long>(i));
                // Worked out before OnPointerUp, whose listeners may rearrange the tree. A
                // cancelled touch never counts as over, so it cannot click.
                const bool over = t.phase == TouchPhase::Ended && FindHandler(t.position) == p.target;
                p.target->OnPointerUp(e, over);
            }
            break;
        }
    }
}

void EventSystem::Wheel(Vec2 screenPoint, Vec2 notches) {
    if (notches == Vec2{}) return;
    const auto hits = RaycastAll(screenPoint);
    if (hits.empty()) return;
    for (GameObject* o = hits.front().gameObject; o; o = o->parent()) {
        auto* scroll = o->GetComponent<ScrollRect>();
        if (!scroll || !scroll->enabled()) continue;
        Canvas* canvas = CanvasOf(*o);
        // ScrollBy takes canvas units, so the step is divided by the scale: at scale 0.5 a notch
        // is 200 units, which is 100 pixels on the screen.
        const float step = kWheelStep / (canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1);
        // Turning the wheel towards the user shows what lies below (or, in a view that only moves
        // sideways, what lies to the right): the content moves the other way.
        Vec2 d{-notches.x * step, -notches.y * step};
        // In a view that only moves sideways, a plain vertical notch is used for x: y = -1 at
        // scale 1 moves the content 100 to the left.
        if (!scroll->vertical && notches.x == 0) d = {notches.y * step, 0};
        // A view already at its end answers false, and the notch goes on to the next scroll view
        // further out.
        if (scroll->ScrollBy(d)) return;
    }
}

void EventSystem::Forget(GameObject* object) {
    if (selected_ == object) selected_ = nullptr;
    // Later touches of that finger find no entry, so its moves and release are ignored until it
    // goes down again.
    std::erase_if(presses_, [&](const Press& p) { return p.object == object; });
}

}  // namespace engine
