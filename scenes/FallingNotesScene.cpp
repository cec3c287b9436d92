/*
 * Looks up objects by name under the board and stores them in the Pubuliu and BanTanPubuliu
 * components of the owner, then creates the play menu's buttons and the lane's bar panel. Both
 * components have to be on the owner, and the named objects in the board, before this runs. A
 * component that is absent is skipped without affecting the other.
 */
#include "scenes/FallingNotesScene.h"

#include <string>

#include "engine/UI.h"
#include "practice/BanTanPubuliu.h"
#include "practice/Pubuliu.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;

// Anchors and pivots are all at the bottom left, so x counts from the menu's left edge. The
// 420-wide buttons at 20 and 460 leave a gap of 20.
GameObject* Button(const std::string& name, GameObject* parent, float x, float w, float h, const std::string& label,
                   Pubuliu* view) {
    GameObject* o = GameObject::Create(name, parent);
    auto& t = o->transform();
    t.anchorMin = t.anchorMax = t.pivot = {0, 0};
    t.anchoredPosition = {x, 15};
    t.sizeDelta = {w, h};
    o->AddComponent<engine::Image>()->color = Color::rgb255(220, 224, 232);
    // The listener keeps a raw pointer, so the view has to outlive the button.
    o->AddComponent<engine::Button>()->onClick.AddListener([view] { view->SetPlayMidi(); });
    GameObject* text = GameObject::Create("Text", o);
    auto& tt = text->transform();
    tt.anchorMin = tt.anchorMax = tt.pivot = {0, 0};
    tt.sizeDelta = {w, h};
    auto* label_ = text->AddComponent<engine::Text>();
    label_->text = label;
    label_->fontSize = 50;
    return o;
}

}  // namespace

void BuildFallingNotes(GameObject* board, GameObject* owner) {
    if (!board || !owner) return;
    if (auto* view = owner->GetComponent<Pubuliu>()) {
        view->pbl = board->FindDescendant("pubuliupanel");
        view->keyparent = board->FindDescendant("pianoskey");
        view->keyboard = view->keyparent;
        view->playmidiObj = board->FindDescendant("pubuliumenu");
        if (GameObject* menu = view->playmidiObj) {
            // Over the bars in the middle of the board, above every other control.
            auto& t = menu->transform();
            t.anchorMin = t.anchorMax = t.pivot = {0.5f, 0.5f};
            t.anchoredPosition = {0, 150};
            menu->SetAsLastSibling();
            Button("bofang", menu, 20, 420, 120, "播放", view);
            Button("gentan", menu, 460, 420, 120, "跟弹", view);
            // The menu is hidden only after its buttons exist; showing it is left to the holder of
            // playmidiObj.
            menu->SetActive(false);
        }
    }
    if (auto* lane = owner->GetComponent<BanTanPubuliu>()) {
        GameObject* root = board->FindDescendant("bantanpubuliu");
        lane->bantanpubuliu = root;
        lane->bantanpubuliuobj = root;
        lane->keyboard = root;
        if (root) {
            GameObject* panel = GameObject::Create("bantanpubuliupanel", root);
            auto& t = panel->transform();
            t.anchorMin = t.anchorMax = t.pivot = {0, 0};
            // The size is copied once, so a later resize of the root does not reach the panel.
            t.sizeDelta = root->transform().sizeDelta;
            lane->bantanpubuliupanel = panel;
            // The lane keys are only templates of the bars' width and place.
            for (const auto& child : root->children())
                if (child->name().rfind("pubu", 0) == 0 && !child->GetComponent<engine::Image>()) {
                    // The prefix test skips the new panel, whose name starts with "bantan". The
                    // image is transparent and ignores touches, and a child that already has an
                    // image keeps it.
                    auto* image = child->AddComponent<engine::Image>();
                    image->color = Color::clear();
                    image->raycastTarget = false;
                }
        }
    }
}

}  // namespace scenes
