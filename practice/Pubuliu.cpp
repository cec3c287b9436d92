#include "practice/Pubuliu.h"

#include <algorithm>

#include "engine/UI.h"
#include "keyboard/KeyBoard.h"

namespace {
constexpr engine::Color kBarColor{174 / 255.0f, 212 / 255.0f, 1.0f, 1.0f};
}

void Pubuliu::Start() { FindPanels(); }

void Pubuliu::FindPanels() {
    if (auto* panel = engine::GameObject::Find("pubuliupanel")) {
        barPanel = panel;
        keyboardLine = panel->LocalPosition().y;
    }
    if (auto* menu = engine::GameObject::Find("pubuliumenu")) playMenu = menu;
}

void Pubuliu::BeginPlay() {
    if (!playing) return;
    PlayStep();
    ++tick;
}

void Pubuliu::AddMidiIN(int midin) {
    if (!playing || !waitForPlayer) return;
    std::erase_if(inputs, [this](const InputNote& n) { return n.time < tick - 80; });
    const int velocity = KeyBoard::keyBoard ? KeyBoard::keyBoard->jianpanlidu : 100;
    inputs.push_back({tick, 0x90, midin, velocity});
}

float Pubuliu::StripX() const {
    KeyBoard* kb = KeyBoard::keyBoard;
    if (kb && kb->pianoskeyobj) return kb->pianoskeyobj->WorldPosition().x;
    return barPanel ? barPanel->WorldPosition().x : 0;
}

void Pubuliu::CreatePubuliu(const std::vector<Midi>& mids, engine::GameObject* /*board*/) {
    DestroyPubuliu();
    if (!barPanel) FindPanels();
    if (!barPanel) return;
    barPanel->SetWorldPosition({StripX(), barPanel->WorldPosition().y});
    for (const Midi& m : mids) {
        if (m.midi <= 0 || !m.noteON || m.guitar || m.lianyinxianRight) continue;
        engine::GameObject* key = engine::GameObject::Find("keymidi" + std::to_string(m.midi));
        if (!key) continue;
        engine::GameObject* bar = engine::GameObject::Create("bar" + std::to_string(m.midi), barPanel);
        auto& t = bar->transform();
        t.anchorMin = t.anchorMax = {0.5f, 0};
        t.pivot = {0.5f, 0};
        const float height = moveOffset * static_cast<float>(m.endTime - m.starTime) - 10;
        t.sizeDelta = {key->Size().x, std::max(height, 1.0f)};
        bar->SetWorldPosition({key->WorldPosition().x, 0});
        t.anchoredPosition.y = moveOffset * static_cast<float>(m.starTime);
        bar->AddComponent<engine::Image>()->color = kBarColor;
        bar->GetComponent<engine::Image>()->raycastTarget = false;
        bars_.push_back(bar);
    }
}

void Pubuliu::DestroyPubuliu() {
    if (playMenu) playMenu->SetActive(false);
    playing = false;
    index = 0;
    tick = 0;
    inputs.clear();
    if (barPanel) {
        {
            engine::Vec2 p = barPanel->LocalPosition();
            p.y = keyboardLine;
            barPanel->SetLocalPosition(p);
        }
    }
    for (engine::GameObject* bar : bars_) engine::GameObject::Destroy(bar);
    bars_.clear();
}

void Pubuliu::MovePubuliu() {
    if (!barPanel) return;
    barPanel->SetWorldPosition({StripX(), barPanel->WorldPosition().y});
    engine::Vec2 p = barPanel->LocalPosition();
    p.y -= moveOffset;
    barPanel->SetLocalPosition(p);
}

void Pubuliu::MovePubuliu2(int tt) {
    if (!barPanel) return;
    barPanel->SetWorldPosition({StripX(), barPanel->WorldPosition().y});
    engine::Vec2 p = barPanel->LocalPosition();
    p.y = keyboardLine - moveOffset * static_cast<float>(tt);
    barPanel->SetLocalPosition(p);
}

void Pubuliu::FangdaSuoxiao(float beisu) {
    if (barPanel) barPanel->transform().localScale = {beisu, 1, 1};
}
