#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "practice/FallingBars.h"
#include "practice/Midi.h"

// The accompaniment-key lane: bars falling onto the accompaniment keys for the accompaniment-key
// notes of a play-along list.
class BanTanPubuliu : public engine::Component {
public:
    float moveOffset = 2;
    engine::GameObject* bantanpubuliu = nullptr;       // the lane's root
    engine::GameObject* bantanpubuliupanel = nullptr;  // the lane's bar panel
    engine::GameObject* bantanpubuliuobj = nullptr;    // the lane's key row: "pubu1".."pubu9"
    engine::GameObject* keyboard = nullptr;            // the panel rests at its y at tick 0

    void Start() override;

    void CreatePubuliu(const std::vector<Midi>& mids, engine::GameObject* board);
    void DestroyPubuliu(engine::GameObject* board, bool hide);
    void MovePubuliu();
    void MovePubuliu2(int tt);

private:
    FallingBars bars_;
    float KeyboardY() const;
    float KeyRowX() const;
    void PlacePanel(float y);
};
