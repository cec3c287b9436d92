#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Texture.h"

namespace engine {

// Root of a UI tree: maps its reference size onto the screen, keeping the aspect (letterboxed).
class Canvas : public Component {
public:
    Watched<Vec2> referenceResolution{Vec2{1920, 1080}};
    Watched<int> sortingOrder = 0;

    float ScaleFactor() const;
    // Screen pixels of the canvas's lower-left corner.
    Vec2 ScreenOffset() const;
    Vec2 ScreenToCanvas(Vec2 screen) const;
    Vec2 CanvasToScreen(Vec2 canvas) const;
    // Screen rectangle of an object under this canvas.
    Rect ScreenRect(const GameObject& object) const;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Canvas>(*this); }
};

// Something drawn in a layout rectangle, which may catch raycasts.
class Graphic : public Component {
public:
    Graphic() { SkipFrameWalks(); }
    Watched<Color> color = Color::white();
    bool raycastTarget = true;
};

class Image : public Graphic {
public:
    Watched<std::shared_ptr<Sprite>> sprite;
    Watched<bool> preserveAspect = false;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    Text() { raycastTarget = false; color = Color::black(); }
    Watched<std::string> text;
    Watched<int> fontSize = 28;
    Watched<TextAnchor> alignment = TextAnchor::MiddleCenter;
    Watched<bool> bold = false;
    // Shrinks the text, down to minFontSize, until none of its lines has to wrap in its rectangle
    // and a line fits the rectangle's height.
    Watched<bool> bestFit = false;
    Watched<int> minFontSize = 1;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Text>(*this); }
};

// Colours of a control's states, multiplied into its target graphic.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor = Color::rgb255(245, 245, 245);
    Color pressedColor = Color::rgb255(200, 200, 200);
    Color selectedColor = Color::rgb255(245, 245, 245);
    Color disabledColor = Color::rgb255(200, 200, 200, 128);
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    friend bool operator==(const ColorBlock&, const ColorBlock&) = default;
};

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{};      // screen pixels
    Vec2 pressPosition{}; // where the pointer went down
};

// Base of the controls that take pointer input.
class Selectable : public Component {
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    Watched<bool> interactable = true;
    Watched<ColorBlock> colors;
    Watched<Graphic*> targetGraphic = nullptr;  // defaults to the object's own graphic

    State state() const;
    // The colour tint the renderer applies to the target graphic now.
    Color CurrentTint() const;

    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&, bool /*stillOver*/) {}
    virtual void OnDrag(const PointerEvent&) {}
    // Controls that take drags themselves; a drag that starts on any other control goes to the
    // scroll view it sits in.
    virtual bool HandlesDrag() const { return false; }

    Watched<bool> pressed = false;
};

class Button : public Selectable {
public:
    Event<> onClick;
    // Hooks after the toolkit's own handling, as a scene's button subclass would add.
    Event<GameObject*> onPointerDownHook;
    Event<GameObject*> onPointerUpHook;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool stillOver) override;
    std::unique_ptr<Component> Clone() const override;
};

class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Watched<float> minValue = 0.0f;
    Watched<float> maxValue = 1.0f;
    bool wholeNumbers = false;
    Watched<Direction> direction = Direction::LeftToRight;
    Event<float> onValueChanged;
    Event<float> onRelease;  // the pointer let go of the slider

    float value() const { return value_; }
    float normalizedValue() const;
    void SetValue(float v);               // notifies when the value changes
    void SetValueWithoutNotify(float v);  // no notification

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool stillOver) override;
    bool HandlesDrag() const override { return true; }
    std::unique_ptr<Component> Clone() const override;

private:
    float Clamp(float v) const;
    void SetFromPointer(const PointerEvent& e);
    Watched<float> value_ = 0.0f;
};

class Toggle : public Selectable {
public:
    Event<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    void OnPointerUp(const PointerEvent& e, bool stillOver) override;
    std::unique_ptr<Component> Clone() const override;

private:
    Watched<bool> isOn_ = false;
};

class InputField : public Selectable {
public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    int characterLimit = 0;  // 0: none
    Watched<bool> isPassword = false;

    const std::string& text() const { return text_; }
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text) { text_ = text; }
    // Typed text and editing keys, from the host while this field is selected.
    void TypeText(const std::string& utf8);
    void Backspace();
    void EndEdit();
    bool focused() const;
    // Selects the whole text: what is typed next replaces it, a backspace clears it. The
    // selection shows while the field is focused and ends with the next edit.
    void SelectAll() { allSelected_ = true; }
    bool allSelected() const { return allSelected_ && focused() && !text_->empty(); }
    std::unique_ptr<Component> Clone() const override;

private:
    Watched<std::string> text_;
    Watched<bool> allSelected_ = false;
};

// A view onto a larger content object that the pointer drags.
class ScrollRect : public Selectable {
public:
    ScrollRect() { ClipChildren(); }
    GameObject* content = nullptr;
    bool horizontal = true;
    bool vertical = true;
    Event<Vec2> onValueChanged;
    // Begin, move and end of every drag, heard before the view moves its content (a nested list
    // forwards them to an outer view). Listeners belong to the component that added them.
    Event<const PointerEvent&> onBeginDrag;
    Event<const PointerEvent&> onDragging;
    Event<const PointerEvent&> onEndDrag;

    // 0..1 along each axis (x: 0 left; y: 0 bottom), as the content's position inside the view gives.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    // Moves the content back so that it covers the view; notifies when it moved.
    void ClampContent();
    // Moves the content by a distance in canvas units (x > 0 right, y > 0 up), as far as it may
    // go while it covers the view; notifies and answers true when it moved.
    bool ScrollBy(Vec2 distance);
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e, bool stillOver) override;
    bool HandlesDrag() const override { return true; }
    std::unique_ptr<Component> Clone() const override;

private:
    Vec2 dragStart_{};
    Vec2 contentStart_{};
};

// Shows the children of its object only inside the object's layout rectangle, as a scroll view
// shows its content.
class RectMask2D : public Component {
public:
    RectMask2D() { ClipChildren(); }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<RectMask2D>(*this); }
};

// Whether an object's children are drawn only inside its rectangle: a scroll view or a RectMask2D.
bool ClipsChildren(const GameObject& object);
// Whether this component makes its object clip its children.
bool ClipsChildren(const Component& component);

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
};

// Pointer events over the canvases: raycasts, the selected control, and press/drag/release dispatch.
class EventSystem {
public:
    explicit EventSystem(World& world) : world_(world) {}

    // Every raycast target under a screen point, topmost first.
    std::vector<RaycastResult> RaycastAll(Vec2 screenPoint) const;
    // The same for many points in one walk of the tree: the hits of each point, topmost first.
    std::vector<std::vector<RaycastResult>> RaycastAll(std::span<const Vec2> screenPoints) const;

    GameObject* currentSelectedGameObject() const { return selected_; }
    void SetSelectedGameObject(GameObject* object) { selected_ = object; }

    // Turns the frame's touches into pointer events (called by the world each frame).
    void Process(const std::vector<struct Touch>& touches);
    // Wheel notches turned over a screen point scroll the nearest scroll view under it that can
    // still move that way (called by the world each frame).
    void Wheel(Vec2 screenPoint, Vec2 notches);
    // Screen pixels one notch of the wheel moves a view.
    static constexpr float kWheelStep = 100;
    // An object is going away: forget it.
    void Forget(GameObject* object);

private:
    struct Press {
        int pointerId;
        Selectable* target;
        GameObject* object;
        Vec2 pressPosition;
    };
    Selectable* FindHandler(Vec2 screenPoint) const;

    World& world_;
    Watched<GameObject*> selected_ = nullptr;
    std::vector<Press> presses_;
};

// The canvas an object is drawn under, or nullptr.
Canvas* CanvasOf(const GameObject& object);
// Screen rectangle of a UI object (canvas-less objects: their world rectangle).
Rect ScreenRectOf(const GameObject& object);

}  // namespace engine
