#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "keyboard/MidiEvent.h"
#include "practice/FallingBars.h"
#include "practice/Midi.h"

namespace Overture {
struct MidEvent;
}

// The falling-notes view: one bar per note falls onto its piano key and reaches it when the note
// is due. Bars come from a MIDI file, which the view also plays tick by tick (straight through or
// waiting for the player at each note of track 1), or from a play-along list.
class Pubuliu : public engine::Component {
public:
    float moveOffset = 2;                        // panel movement per tick, in canvas units
    engine::GameObject* pbl = nullptr;           // bar panel; every bar is its child
    engine::GameObject* keyparent = nullptr;     // key row: "keymidi21".."keymidi108"
    engine::GameObject* keyboard = nullptr;      // the panel rests at its y at tick 0
    engine::GameObject* playmidiObj = nullptr;   // play menu with "bofang" and "gentan"
    bool touched = false;
    engine::Vec2 touchfirst{};
    std::vector<MidiEvent> jiucuomidi;           // track-1 note-ons waiting for the player
    std::vector<MidiEvent> midiIN;               // recent presses; deltaTime = tick of the press
    std::uint32_t tick = 0;                      // steps taken since the start (also while waiting)
    std::optional<std::vector<MidiEvent>> midiEvents;  // times in ticks; none when nothing is loaded
    float tickNber = 1;
    float bujin = 1;
    std::int32_t midiIndex = 0;
    bool playing = false;
    bool jiucuo = false;                         // wait mode ("gentan")

    void Start() override;
    void Update() override;
    void OnGUI() override;

    // Keyboard controller side.
    void BeginPlay();
    void AddMidiIN(int midin);
    void CreatePubuliu(const std::vector<Midi>& mids, engine::GameObject* board);
    void DestroyPubuliu();
    void MovePubuliu();
    void MovePubuliu2(int tt);
    void FangdaSuoxiao(float beisu);

    // A downloaded ".mid" file: bars, and the play menu 0.6 s later.
    void LoadMID(std::span<const std::uint8_t> data);

    // A downloaded score package: its OVE score read by OveParse3 (published to OveData and drawn
    // by the reader's DrawMusic) and played like a MIDI file, the first staff as track 1 and the
    // second as track 2: bars, the keyboard's input on, the play menu 0.6 s later. The offsets are
    // the settings "zipMima" and "oveMima". A package that cannot be loaded shows one message and
    // leaves the view as it was; false then.
    bool DataLoad(std::span<const std::uint8_t> data);
    // The `Length` bytes from `index` as one big-endian number (more than 4 keep the low 32 bits);
    // 0 for no bytes or a length of 0. Throws std::out_of_range for bytes past the end.
    static std::uint32_t toUnsignedInt(std::span<const std::uint8_t> wwwByte, int index, int Length);
    // Stores the archive's first file, descrambled with `oveMima`, in ScenePublicVar::oveData; false
    // with the reason, and nothing stored, when the archive cannot be read, holds no file, names it
    // with a backslash, or the file declares more than 8 MB or does not hold what it declares.
    static bool DeCompressionZip(std::span<const std::uint8_t> zipStream, std::uint8_t oveMima, std::string* why = nullptr);
    // DataLoad without the view (ScenePublicVar::oveData and OveData as it leaves them): the events
    // it would play, or none with the reason.
    static std::optional<std::vector<MidiEvent>> ReadPackage(std::span<const std::uint8_t> data, std::uint8_t zipMima,
                                                             std::uint8_t oveMima, std::string* why = nullptr);
    // A score's events in the reader's order, each in the 10 ms slot of its time at the score's
    // tempos (120 quarter notes a minute before the first tempo mark; before tick 0 is slot 0).
    // Notes and controllers are channel events on channel 0, note events on track hand + 1; every
    // other event is kept but not played. Throws std::runtime_error for a tempo of 0 or below and
    // for a time past 2^32 slots.
    static std::vector<MidiEvent> ScoreSlots(const std::vector<Overture::MidEvent>& events);
    // Bars from the loaded events.
    void CreatePubuliu();
    // The play menu's buttons; the selected object's name says which one.
    void SetPlayMidi();
    // One playback step.
    void PlayMidi();
    // Swipe seek, in the GUI pass.
    void PosIndex();

    engine::GameObject* FindKey(int midi) const;
    void StopPlay();
    bool IsPointerOverUIObject() const;

    // A bar for a note that starts at tick t and lasts `length` ticks: a plain image shaped like
    // `key`, raised above it by moveOffset x t, under `panel`. It has no button, no children, no
    // raycast target and a name no key scan matches.
    static engine::GameObject* MakeBar(const engine::GameObject& key, engine::GameObject& panel, float moveOffset,
                                       int t, int length, engine::Color color);
    // Removes every bar under a panel.
    static void ClearBars(engine::GameObject* panel);
    static constexpr float kMinBarLength = 8;  // local units; for entries without a proper end
    // The bars, of which only those over the board are shown.
    const FallingBars& bars() const { return bars_; }

private:
    FallingBars bars_;
    // The key objects of the key row by number, for the bars and the key lights.
    std::array<engine::GameObject*, 128> keys_{};
    void FindKeys();
    void LightKey(int key, bool on);
    void AllKeyLights(bool on);
    float KeyboardY() const;
    float KeyRowX() const;
    void PlacePanel(float y);
    void ClearView();
    // Bars of newly loaded events, and the play menu 0.6 s later.
    void ShowLoaded(std::vector<MidiEvent> events);
    void EndOfFile();
    static void Send(int status, int data1, int data2);
    // Bumped by every clear, so that delayed starts and menus of an older load do nothing.
    std::uint64_t session_ = 0;
};
