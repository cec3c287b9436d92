#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "practice/Midi.h"

// The falling-notes view: bars falling onto the piano keys, on the keyboard's scene object.
class Pubuliu : public engine::Component {
public:
    // One key pressed while the view waits for the player.
    struct InputNote {
        int time = 0;
        int status = 0x90;
        int key = 0;
        int velocity = 0;
    };

    bool playing = false;
    bool waitForPlayer = false;  // wait mode: playback holds until the player hits the note
    int tick = 0;                // playback clock in 10 ms ticks
    int index = 0;               // next event to play
    float moveOffset = 2;        // canvas units per tick
    float keyboardLine = 0;      // bar panel's y at tick 0
    std::vector<InputNote> inputs;
    engine::GameObject* barPanel = nullptr;  // "pubuliupanel", parent of the bars
    engine::GameObject* playMenu = nullptr;  // "pubuliumenu"

    void Start() override;

    // The tick's step: plays and advances the clock while playing.
    void BeginPlay();
    void AddMidiIN(int midin);
    void CreatePubuliu(const std::vector<Midi>& mids, engine::GameObject* board);
    void DestroyPubuliu();
    void MovePubuliu();
    void MovePubuliu2(int tt);
    void FangdaSuoxiao(float beisu);
    // Finds the bar panel and menu of the layout shown.
    void FindPanels();

private:
    // Playback of the loaded events, which the practice views' MIDI loader fills.
    void PlayStep() {}
    float StripX() const;
    std::vector<engine::GameObject*> bars_;
};
