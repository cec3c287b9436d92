/*
 * Completes the three keyboard boards with accompaniment controls and connects them to the
 * keyboard controller. For each board StyleButtons adds missing buttons to the control bar and
 * lays the bar out again, then VelocityPanel fills the settings panel with sliders and a back
 * button. Objects are found by name, and existing ones are reused or left alone. User input
 * reaches the controller through listeners that hold its plain pointer, so it must outlive the
 * controls.
 */
#include "scenes/AccompanimentScene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/UI.h"
#include "keyboard/KeyBoard.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

const Color kControl = Color::rgb255(220, 224, 232);
const Color kTrack = Color::rgb255(90, 98, 116);

// A child placed by its bottom-left corner in its parent.
GameObject* Place(GameObject* o, float x, float y, float w, float h) {
    // Anchors and pivot share one corner, so the position is that of the bottom-left corner and
    // sizeDelta is the plain width and height.
    auto& t = o->transform();
    t.anchorMin = t.anchorMax = t.pivot = {0, 0};
    t.anchoredPosition = {x, y};
    t.sizeDelta = {w, h};
    return o;
}

engine::Text* Label(const std::string& name, GameObject* parent, float w, float h, const std::string& text, int size,
                    Color color = Color::black()) {
    GameObject* o = Place(GameObject::Create(name, parent), 0, 0, w, h);
    auto* label = o->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    return label;
}

// The label's zero size and font size 28 are placeholders until StyleButtons lays out the bar.
GameObject* StyleButton(const std::string& name, GameObject* bar, const std::string& text) {
    GameObject* o = GameObject::Create(name, bar);
    o->AddComponent<engine::Image>()->color = kControl;
    o->AddComponent<engine::Button>()->colors = {.highlightedColor = Color::white()};
    Label("Text", o, 0, 0, text, 28);
    return o;
}

// The control bar's buttons, the style buttons after the existing ones, share the bar's free width.
void StyleButtons(GameObject* board, float width, KeyBoard* kb) {
    GameObject* bar = board->FindChild("kongzhi");
    if (!bar) return;
    struct Item {
        const char* name;
        const char* label;
    };
    const std::vector<Item> items = {{"bianzou1", "变奏一"}, {"bianzou2", "变奏二"}, {"bianzou3", "变奏三"},
                                     {"bianzou4", "变奏四"}, {"charu1", "插入一"},   {"charu2", "插入二"},
                                     {"zidongbanzou", "自动伴奏"}};
    // An existing button is reused, but its listeners are added on every call, so a board should
    // be built once or one press would reach the controller several times.
    for (const Item& item : items) {
        GameObject* b = bar->FindChild(item.name);
        if (!b) b = StyleButton(item.name, bar, item.label);
        auto* button = b->GetComponent<engine::Button>();
        if (!button) continue;
        button->onPointerDownHook.AddListener([kb](GameObject*) { kb->Setjiezou(); });
        const std::string name = item.name;
        // The name prefix picks the release action: "bianzou1" calls Setjiezou3344 and "charu1"
        // SetDrum3344, while "zidongbanzou" acts on the press alone.
        if (name.rfind("bianzou", 0) == 0) button->onPointerUpHook.AddListener([kb](GameObject*) { kb->Setjiezou3344(); });
        if (name.rfind("charu", 0) == 0) button->onPointerUpHook.AddListener([kb](GameObject*) { kb->SetDrum3344(); });
    }
    // This button gets its press listener only if the bar already has it; it is not created here.
    if (GameObject* gu = bar->FindChild("gu"))
        if (auto* button = gu->GetComponent<engine::Button>())
            button->onPointerDownHook.AddListener([kb](GameObject*) { kb->Setjiezou(); });
    // The version label and the settings buttons keep the right-hand 620 units; of the rest the two
    // preset voice buttons, whose names run longest, and the meter take a little more than a share.
    std::vector<GameObject*> controls;
    for (const auto& child : bar->children())
        if (child->name() != "banben") controls.push_back(child.get());
    // Without controls the total would be 0 and the division for step would fail.
    if (controls.empty()) return;
    const auto shares = [](const GameObject* c) {
        const std::string& name = c->name();
        return name == "yuzhi00" || name == "yuzhi11" ? 1.6f : name == "jiepai" ? 1.3f : 1.0f;
    };
    float total = 0;
    for (const GameObject* c : controls) total += shares(c);
    // Seven style buttons, both voice buttons and the meter make 7 + 3.2 + 1.3 = 11.5 shares. A
    // width of 2020 leaves 1380, so step is 120, a plain button 108 wide, a voice button 180, and
    // the font size 108 / 4.2 = 25.
    const float step = (width - 20 - 620) / total;
    const int fontSize = static_cast<int>((step - 12) / 4.2f);
    const float height = bar->transform().sizeDelta->y - 30;
    float x = 20;
    for (GameObject* c : controls) {
        const float w = step * shares(c) - 12;
        Place(c, x, 15, w, height);
        if (GameObject* text = c->FindChild("Text")) {
            // A margin on both sides, so that a label that fills its control does not touch its edges.
            Place(text, 4, 0, w - 8, height);
            if (auto* label = text->GetComponent<engine::Text>()) label->fontSize = fontSize;
        }
        // Advances by the full share while the control is 12 narrower, which leaves the gap to the
        // next one.
        x += step * shares(c);
    }
    // No label of the top row wraps: a long one (a voice name, the meter) gets smaller instead.
    std::vector<engine::Text*> labels = bar->GetComponentsInChildren<engine::Text>();
    if (GameObject* shezhi = board->FindChild("shezhi")) {
        const auto more = shezhi->GetComponentsInChildren<engine::Text>();
        labels.insert(labels.end(), more.begin(), more.end());
    }
    for (engine::Text* label : labels) {
        label->bestFit = true;
        // Derived from the final font size, so it must follow the layout above: 25 gives 8. The
        // lower bound of 1 covers sizes below 3.
        label->minFontSize = std::max(1, label->fontSize / 3);
    }
}

// onChange is called unchecked and must be set; onRelease may be null, and then no release
// listener is added. Both callbacks get no value.
GameObject* Slider(const std::string& name, GameObject* panel, float x, float y, float w, float h, float min, float max,
                   float value, const std::string& text, std::function<void()> onChange, std::function<void()> onRelease) {
    GameObject* o = Place(GameObject::Create(name, panel), x, y, w, h);
    o->AddComponent<engine::Image>()->color = kTrack;
    auto* slider = o->AddComponent<engine::Slider>();
    slider->minValue = min;
    slider->maxValue = max;
    slider->wholeNumbers = true;
    // Shows the controller's present value without reporting it back as a change by the user.
    slider->SetValueWithoutNotify(value);
    slider->onValueChanged.AddListener([onChange](float) { onChange(); });
    if (onRelease) slider->onRelease.AddListener([onRelease](float) { onRelease(); });
    Label("Text", o, w, h, text, static_cast<int>(h * 0.4f), Color::white());
    return o;
}

// The velocity panel: four velocities, the reverb send and the tempo, one slider a row.
void VelocityPanel(GameObject* board, KeyBoard* kb) {
    GameObject* panel = board->FindChild("liduset");
    if (!panel) return;
    const Vec2 size = panel->transform().sizeDelta;
    // Heights count from the bottom and row 0 is the top one. For a panel 1080 high, rowHeight is
    // 150, row(0) is 770, row(5) is 20 and each slider is 130 high.
    const float rowHeight = (size.y - 180) / 6;
    const float w = size.x - 80;
    const auto row = [&](int i) { return size.y - 160 - (static_cast<float>(i) + 1) * rowHeight; };
    const auto h = rowHeight - 20;
    // The check by name keeps a slider that is already there and avoids a second one with its own
    // listeners; the rows below do the same.
    if (!panel->FindChild("hexianlidu"))
        Slider("hexianlidu", panel, 40, row(0), w, h, 0, 127, static_cast<float>(kb->hexianlidu),
               "和弦力度：" + std::to_string(kb->hexianlidu), [kb] { kb->SetHexianLidu(); }, nullptr);
    if (!panel->FindChild("jianpanlidu"))
        Slider("jianpanlidu", panel, 40, row(1), w, h, 0, 127, static_cast<float>(kb->jianpanlidu),
               "主音力度：" + std::to_string(kb->jianpanlidu), [kb] { kb->SetJianpanLidu(); }, nullptr);
    // The object is named "banzoulidu" although its value is the controller's bantanlidu.
    if (!panel->FindChild("banzoulidu"))
        Slider("banzoulidu", panel, 40, row(2), w, h, 0, 127, static_cast<float>(kb->bantanlidu),
               "伴弹力度：" + std::to_string(kb->bantanlidu), [kb] { kb->SetBantanLidu(); }, nullptr);
    if (!panel->FindChild("gulidu"))
        Slider("gulidu", panel, 40, row(3), w, h, 0, 127, static_cast<float>(kb->gulidu),
               "鼓力度：" + std::to_string(kb->gulidu), [kb] { kb->SetGuLidu(); }, nullptr);
    // Dragging calls SetHunxiang, and SendHunxiang runs once when the slider is let go. The tempo
    // row pairs SetSpeed and SetSpeedNot the same way.
    if (!panel->FindChild("hunxiang"))
        Slider("hunxiang", panel, 40, row(4), w, h, 0, 127, static_cast<float>(kb->hunxiang), "混响",
               [kb] { kb->SetHunxiang(); }, [kb] { kb->SendHunxiang(); });
    if (!panel->FindChild("jiepaisudu"))
        Slider("jiepaisudu", panel, 40, row(5), w, h, static_cast<float>(KeyBoard::kSlowestSpeed),
               static_cast<float>(KeyBoard::kFastestSpeed), static_cast<float>(kb->speed),
               "节拍速度：" + std::to_string(kb->speed), [kb] { kb->SetSpeed(); }, [kb] { kb->SetSpeedNot(); });
    if (!panel->FindChild("backlidu")) {
        // Sits in the top right corner, 40 units from the right edge and 30 from the top, and ends
        // 50 above the first slider.
        GameObject* back = Place(GameObject::Create("backlidu", panel), size.x - 260, size.y - 130, 220, 100);
        back->AddComponent<engine::Image>()->color = kControl;
        auto* button = back->AddComponent<engine::Button>();
        button->colors = {.highlightedColor = Color::white()};
        button->onClick.AddListener([kb] { kb->Setcenter(); });
        Label("Text", back, 220, 100, "返回", 44);
    }
}

}  // namespace

// kb must not be null, and its boards and values must be set beforehand, because the sliders and
// their texts take the values once, while being built. A board that is null is skipped.
void BuildAccompanimentScene(GameObject* /*canvas*/, KeyBoard* kb) {
    for (GameObject* board : {kb->iphonekeyboard, kb->ipadkeyboard, kb->keyboardPubuliu}) {
        if (!board) continue;
        StyleButtons(board, board->transform().sizeDelta->x, kb);
        VelocityPanel(board, kb);
    }
}

}  // namespace scenes
