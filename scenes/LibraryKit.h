/*
 * Builds widgets by layering: At makes a bare rectangle, Box adds a coloured image to it, and
 * Button, Field, List and Slider add their component to a Box. Text comes from Label, which is a
 * rectangle with a text component. Font sizes inside controls are fractions of the control's
 * height, so changing a height also changes its text. The functions return the object or its main
 * component, and callers use that to store references and attach behaviour.
 */
#pragma once

// Building blocks of the online library's screens, placed by their top-left corner from the
// parent's top-left corner (y grows downwards), in the library's colours.

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "library/RecyclingListView.h"

namespace scenes::library_kit {

using engine::Color;
using engine::GameObject;

// Inline constants are one shared object across the files that include this header. Several serve
// as default colours of the functions below.
inline const Color kScreen = Color::rgb255(244, 245, 248);
inline const Color kBar = Color::rgb255(52, 58, 70);
inline const Color kAccent = Color::rgb255(60, 130, 230);
inline const Color kControl = Color::rgb255(220, 224, 232);
inline const Color kRow = Color::white();
inline const Color kField = Color::rgb255(250, 250, 252);
inline const Color kText = Color::rgb255(30, 34, 42);
inline const Color kHint = Color::rgb255(150, 154, 162);

inline GameObject* At(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
    GameObject* o = GameObject::Create(name, parent);
    auto& t = o->transform();
    t.anchorMin = t.anchorMax = t.pivot = {0, 1};
    // The engine's y grows upwards, so the downward distance is negated: y = 190 puts the top edge
    // 190 units below the parent's top.
    t.anchoredPosition = {x, -y};
    t.sizeDelta = {w, h};
    return o;
}

// Pass false for catchTouches on decoration that lies over a control, so the image does not take
// touches meant for what is beneath it.
inline GameObject* Box(const std::string& name, GameObject* parent, float x, float y, float w, float h, Color color,
                       bool catchTouches = true) {
    GameObject* o = At(name, parent, x, y, w, h);
    auto* image = o->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = catchTouches;
    return o;
}

inline engine::Text* Label(const std::string& name, GameObject* parent, float x, float y, float w, float h,
                           const std::string& text, int size, Color color = kText,
                           engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
    auto* label = At(name, parent, x, y, w, h)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->alignment = align;
    return label;
}

// An empty onClick is accepted and leaves the button without a listener, which suits list
// templates whose action is attached elsewhere.
inline GameObject* Button(const std::string& name, GameObject* parent, float x, float y, float w, float h,
                          const std::string& text, std::function<void()> onClick, Color color = kControl,
                          Color textColor = kText) {
    GameObject* o = Box(name, parent, x, y, w, h, color);
    auto* button = o->AddComponent<engine::Button>();
    button->colors = {.highlightedColor = Color::white()};
    if (onClick) button->onClick.AddListener(std::move(onClick));
    // The fraction is cut to a whole number: a height of 130 gives font size 52.
    Label("Text", o, 0, 0, w, h, text, static_cast<int>(h * 0.4f), textColor);
    return o;
}

// The hint is inset by a fifth of the height on both sides: a 1200 x 130 field has its hint at x =
// 26 with a width of 1148. Input is limited to 64 characters.
inline engine::InputField* Field(const std::string& name, GameObject* parent, float x, float y, float w, float h,
                                 const std::string& hint, bool password = false) {
    GameObject* o = Box(name, parent, x, y, w, h, kField);
    auto* field = o->AddComponent<engine::InputField>();
    field->isPassword = password;
    field->characterLimit = 64;
    Label("Placeholder", o, h * 0.2f, 0, w - h * 0.4f, h, hint, static_cast<int>(h * 0.42f), kHint,
          engine::TextAnchor::MiddleLeft);
    return field;
}

// A list on a scroll view; the content's first child (made into *cellParent) is the cell template.
template <typename View = RecyclingListView>
View* List(const std::string& name, GameObject* parent, float x, float y, float w, float h, bool vertical,
           GameObject** cellParent) {
    // The background is transparent but still a raycast target, so the area between cells can be
    // touched too. cellParent is written without a check and must not be null.
    GameObject* view = Box(name, parent, x, y, w, h, Color::clear());
    GameObject* content = GameObject::Create("Content", view);
    auto& ct = content->transform();
    ct.pivot = {0, 1};
    if (vertical) {
        // The anchors stretch the content across the view's width, so a width delta of 0 means
        // exactly as wide as the view. The height starts equal to the view's.
        ct.anchorMin = {0, 1};
        ct.anchorMax = {1, 1};
        ct.sizeDelta = {0, h};
    } else {
        // The same idea turned sideways: full height, growing from the left edge.
        ct.anchorMin = {0, 0};
        ct.anchorMax = {0, 1};
        ct.sizeDelta = {w, 0};
    }
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->horizontal = !vertical;
    scroll->vertical = vertical;
    scroll->content = content;
    // The list component shares the object with the scroll view and is added once direction and
    // content are set.
    auto* list = view->AddComponent<View>();
    list->m_Direction = vertical ? RecyclingListView::e_Direction::Vertical : RecyclingListView::e_Direction::Horizontal;
    list->moveTop = false;
    *cellParent = content;
    return list;
}

// A slider with its label in the child "Text".
inline engine::Slider* Slider(const std::string& name, GameObject* parent, float x, float y, float w, float h, float min,
                              float max, float value, const std::string& label) {
    GameObject* o = Box(name, parent, x, y, w, h, kControl);
    auto* slider = o->AddComponent<engine::Slider>();
    // Range and whole-number mode are set before the value, so the value arrives when its limits
    // are already in place. Setting it this way does not raise the change event.
    slider->minValue = min;
    slider->maxValue = max;
    slider->wholeNumbers = true;
    slider->SetValueWithoutNotify(value);
    Label("Text", o, 0, 0, w, h, label, static_cast<int>(h * 0.45f));
    return slider;
}

}  // namespace scenes::library_kit
