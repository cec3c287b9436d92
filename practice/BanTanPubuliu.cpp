#include "practice/BanTanPubuliu.h"

#include <algorithm>
#include <string>

#include "engine/UI.h"

namespace {
constexpr engine::Color kBarColor{174 / 255.0f, 212 / 255.0f, 1.0f, 1.0f};
}

void BanTanPubuliu::Start() { FindPanels(); }

void BanTanPubuliu::FindPanels() {
    if (auto* panel = engine::GameObject::Find("bantanpubuliu")) {
        lanePanel = panel;
        keyboardLine = panel->LocalPosition().y;
    }
}

void BanTanPubuliu::CreatePubuliu(const std::vector<Midi>& mids, engine::GameObject* board) {
    DestroyPubuliu(board, false);
    if (!lanePanel) FindPanels();
    if (!lanePanel) return;
    for (const Midi& m : mids) {
        if (m.midi <= 0 || !m.noteON || !m.guitar || m.lianyinxianRight) continue;
        engine::GameObject* lane = engine::GameObject::Find("pubu" + std::to_string(m.midi));
        if (!lane) continue;
        engine::GameObject* bar = engine::GameObject::Create("bar" + std::to_string(m.midi), lanePanel);
        auto& t = bar->transform();
        t.anchorMin = t.anchorMax = {0.5f, 0};
        t.pivot = {0.5f, 0};
        const float height = moveOffset * static_cast<float>(m.endTime - m.starTime) - 10;
        t.sizeDelta = {lane->Size().x, std::max(height, 1.0f)};
        bar->SetWorldPosition({lane->WorldPosition().x, 0});
        t.anchoredPosition.y = moveOffset * static_cast<float>(m.starTime);
        auto* image = bar->AddComponent<engine::Image>();
        image->color = kBarColor;
        image->raycastTarget = false;
        bars_.push_back(bar);
    }
}

void BanTanPubuliu::DestroyPubuliu(engine::GameObject* /*board*/, bool hide) {
    if (lanePanel) {
        engine::Vec2 p = lanePanel->LocalPosition();
        p.y = keyboardLine;
        lanePanel->SetLocalPosition(p);
        if (hide) lanePanel->SetActive(false);
    }
    for (engine::GameObject* bar : bars_) engine::GameObject::Destroy(bar);
    bars_.clear();
}

void BanTanPubuliu::MovePubuliu() {
    if (!lanePanel) return;
    engine::Vec2 p = lanePanel->LocalPosition();
    p.y -= moveOffset;
    lanePanel->SetLocalPosition(p);
}

void BanTanPubuliu::MovePubuliu2(int tt) {
    if (!lanePanel) return;
    engine::Vec2 p = lanePanel->LocalPosition();
    p.y = keyboardLine - moveOffset * static_cast<float>(tt);
    lanePanel->SetLocalPosition(p);
}
