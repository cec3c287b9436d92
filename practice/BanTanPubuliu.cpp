/*
 * Builds bars for the sounding accompaniment notes under one panel and moves the panel, not the
 * bars, to make them fall. CreatePubuliu and DestroyPubuliu bring the panel back to its rest
 * height; after that MovePubuliu steps it down and MovePubuliu2 sets it for a given tick. Each
 * move goes through PlacePanel, which has FallingBars show only the bars in view.
 */
#include "practice/BanTanPubuliu.h"

#include <string>

#include "practice/Pubuliu.h"

namespace {
constexpr engine::Color kBarColor{174 / 255.0f, 212 / 255.0f, 1.0f, 1.0f};
}

void BanTanPubuliu::Start() {
    if (bantanpubuliu) bantanpubuliu->SetActive(false);
}

float BanTanPubuliu::KeyboardY() const {
    if (keyboard) return keyboard->WorldPosition().y;
    return bantanpubuliupanel ? bantanpubuliupanel->WorldPosition().y : 0;
}

float BanTanPubuliu::KeyRowX() const {
    if (bantanpubuliuobj) return bantanpubuliuobj->WorldPosition().x;
    return bantanpubuliupanel ? bantanpubuliupanel->WorldPosition().x : 0;
}

void BanTanPubuliu::CreatePubuliu(const std::vector<Midi>& mids, engine::GameObject* /*board*/) {
    DestroyPubuliu(nullptr, false);
    if (!bantanpubuliupanel || !bantanpubuliuobj) return;
    for (const Midi& m : mids) {
        // A note that ends a tie is held over from the one before, so it gets no bar of its own.
        if (m.midi <= 0 || !m.noteON || !m.guitar || m.lianyinxianRight) continue;
        const engine::GameObject* key = bantanpubuliuobj->FindChild("pubu" + std::to_string(m.midi));
        if (!key) continue;
        bars_.Add(Pubuliu::MakeBar(*key, *bantanpubuliupanel, moveOffset, m.starTime, m.endTime - m.starTime, kBarColor));
    }
    bars_.Cull(*bantanpubuliupanel);
}

void BanTanPubuliu::DestroyPubuliu(engine::GameObject* /*board*/, bool hide) {
    Pubuliu::ClearBars(bantanpubuliupanel);
    // Must come before PlacePanel, whose Cull would otherwise reach for bars already cleared from
    // the panel.
    bars_.Clear();
    PlacePanel(KeyboardY());
    if (hide && bantanpubuliu) bantanpubuliu->SetActive(false);
}

void BanTanPubuliu::PlacePanel(float y) {
    if (!bantanpubuliupanel) return;
    bantanpubuliupanel->SetWorldPosition({KeyRowX(), y});
    bars_.Cull(*bantanpubuliupanel);
}

void BanTanPubuliu::MovePubuliu() {
    if (bantanpubuliupanel) PlacePanel(bantanpubuliupanel->WorldPosition().y - moveOffset);
}

// Counted from the rest height, not the current one: with moveOffset 2, tick 100 puts the panel
// 200 below the keyboard's y.
void BanTanPubuliu::MovePubuliu2(int tt) { PlacePanel(KeyboardY() - moveOffset * static_cast<float>(tt)); }
