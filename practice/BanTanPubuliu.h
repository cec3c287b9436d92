#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "practice/Midi.h"

// The accompaniment-key lane of the falling-notes view: bars falling onto the accompaniment keys.
class BanTanPubuliu : public engine::Component {
public:
    float moveOffset = 2;
    float keyboardLine = 0;
    engine::GameObject* lanePanel = nullptr;  // "bantanpubuliu", parent of the bars and templates

    void Start() override;

    void CreatePubuliu(const std::vector<Midi>& mids, engine::GameObject* board);
    void DestroyPubuliu(engine::GameObject* board, bool hide);
    void MovePubuliu();
    void MovePubuliu2(int tt);
    void FindPanels();

private:
    std::vector<engine::GameObject*> bars_;
};
