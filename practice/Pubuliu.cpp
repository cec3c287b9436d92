/*
 * Places coloured bars on a panel over the piano keys, lowers the panel as time passes and sends
 * the loaded events to the synthesizer in step with it. LoadMID hands its events to ShowLoaded,
 * which clears the old view, builds the bars and queues the play menu; SetPlayMidi then arms
 * playback, and BeginPlay runs one PlayMidi step per call. midiEvents, midiIndex and tickNber hold
 * the place in the piece, and PosIndex moves that place after a swipe. Work queued for later
 * compares session_ with the value it captured, so clearing the view cancels it.
 */
#include "practice/Pubuliu.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/KeyBoard.h"
#include "practice/MidiFileSequencer.h"

namespace {

using engine::Color;
using engine::GameObject;

// Blue marks track 1 and play-along lists, yellow track 2, grey tracks 0 and 3.
constexpr Color kBlue{174 / 255.0f, 212 / 255.0f, 1.0f, 1.0f};
constexpr Color kYellow{1.0f, 235 / 255.0f, 4 / 255.0f, 1.0f};
constexpr Color kGrey{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f};

int TrackOf(const MidiEvent& e) { return e.Track(); }
// The channel field holds the whole status byte, so 0x93 is a note-on for channel 3. A note-on
// with velocity 0 counts as a note-off, as MIDI defines it.
bool IsNoteOn(const MidiEvent& e) { return (e.channel & 0xF0) == 0x90 && e.parameter2 > 0; }
bool IsNoteOff(const MidiEvent& e) {
    return (e.channel & 0xF0) == 0x80 || ((e.channel & 0xF0) == 0x90 && e.parameter2 == 0);
}
// PlayMidi subtracts 20 from the keyboard's velocity for track 2, so the input can be negative: 10
// - 20 gives 0 here.
int Velocity(int v) { return std::clamp(v, 0, 127); }

// The first touch, else the left mouse button: pressed, released and where.
struct Pointer {
    bool down = false;
    bool up = false;
    engine::Vec2 position{};
};
// While a finger is down the mouse is not read at all. Without a world neither down nor up is set,
// so callers see no press.
Pointer PrimaryPointer() {
    Pointer p;
    engine::World* world = engine::World::Current();
    if (!world) return p;
    const engine::Input& input = world->input();
    if (!input.touches().empty()) {
        const engine::Touch& t = input.touches().front();
        p.position = t.position;
        p.down = t.phase == engine::TouchPhase::Began;
        // A cancelled touch counts as a release, so a swipe that was begun still comes to an end.
        p.up = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
        return p;
    }
    p.position = input.mousePosition();
    p.down = input.GetMouseButtonDown(0);
    p.up = input.GetMouseButtonUp(0);
    return p;
}

}  // namespace

// References that are already set are kept; the rest are looked up by name. FindKeys comes last
// because it reads keyparent.
void Pubuliu::Start() {
    if (!pbl) pbl = GameObject::Find("pubuliupanel");
    if (!playmidiObj) playmidiObj = GameObject::Find("pubuliumenu");
    if (!keyparent) keyparent = GameObject::Find("pianoskey");
    if (!keyboard) keyboard = keyparent;
    FindKeys();
}

void Pubuliu::Send(int status, int data1, int data2) { InterfaceSound::SendMessageSynth(status, data1, data2); }

// The height at which the panel stands at tick 0. Without a keyboard object the panel's own height
// is used, so placing it there leaves it where it is.
float Pubuliu::KeyboardY() const {
    if (keyboard) return keyboard->WorldPosition().y;
    return pbl ? pbl->WorldPosition().y : 0;
}

float Pubuliu::KeyRowX() const {
    if (keyparent) return keyparent->WorldPosition().x;
    return pbl ? pbl->WorldPosition().x : 0;
}

// The x is taken from the key row at every move, which keeps the bars in line with their keys when
// the row is scrolled. Culling follows the move because which bars are over the board depends on
// the panel's position.
void Pubuliu::PlacePanel(float y) {
    if (!pbl) return;
    pbl->SetWorldPosition({KeyRowX(), y});
    bars_.Cull(*pbl);
}

void Pubuliu::Update() {
    if (!pbl) return;
    // Only x follows the key row here; y belongs to playback and seeking and is written back
    // unchanged.
    pbl->SetWorldPosition({KeyRowX(), pbl->WorldPosition().y});
    pbl->transform().z = 0;
    bars_.Cull(*pbl);
    ScenePublicVar::waterfall = pbl;
}

void Pubuliu::OnGUI() { PosIndex(); }

// tick also advances while PlayMidi waits for the player and tickNber stands still. AddMidiIN
// needs that, since it measures the age of a press in tick.
void Pubuliu::BeginPlay() {
    if (!playing) return;
    PlayMidi();
    ++tick;
}

void Pubuliu::AddMidiIN(int midin) {
    if (!playing || !jiucuo) return;
    // Presses more than 80 ticks old no longer count.
    std::erase_if(midiIN, [this](const MidiEvent& e) { return e.deltaTime + 80 < tick; });
    // The press is stored as a note-on stamped with the current tick. One made at tick 100 is
    // still kept at tick 180 and is dropped by the first press from tick 181 on.
    MidiEvent press;
    press.channel = 0x90;
    press.parameter1 = static_cast<std::uint8_t>(std::clamp(midin, 0, 127));
    press.parameter2 = static_cast<std::uint8_t>(Velocity(KeyBoard::keyBoard ? KeyBoard::keyBoard->jianpanlidu : 100));
    press.deltaTime = tick;
    midiIN.push_back(press);
}

// ---- Bars -------------------------------------------------------------------------------------

GameObject* Pubuliu::MakeBar(const GameObject& key, GameObject& panel, float moveOffset, int t, int length, Color color) {
    // The bar is positioned in world units relative to the key, so the panel must already stand at
    // its tick-0 height; both CreatePubuliu overloads place it there first.
    const engine::Rect keyRect = key.WorldRect();
    GameObject* bar = GameObject::Create("bar", &panel);
    auto& tr = bar->transform();
    tr.anchorMin = tr.anchorMax = tr.pivot = {0, 0};
    tr.z = 0;
    const engine::Vec2 scale = panel.WorldScale();
    // World lengths are divided by the panel's scale to get local sizes; a scale of 0 is replaced
    // by 1 to avoid dividing by zero.
    const float sx = scale.x != 0 ? scale.x : 1;
    const float sy = scale.y != 0 ? scale.y : 1;
    // The bar's lower edge stands moveOffset x t above the key's upper edge; it is moveOffset x
    // length long less 10 local units, and never shorter than the minimum.
    const float len = std::max(moveOffset * static_cast<float>(length) / sy - 10, kMinBarLength);
    // With moveOffset 2 and scale 1, a length of 20 gives 2 x 20 - 10 = 30 units, while a length
    // of 5 gives 0 and is raised to kMinBarLength, 8.
    tr.sizeDelta = {keyRect.width / sx, len};
    bar->SetWorldPosition({keyRect.x, keyRect.yMax() + moveOffset * static_cast<float>(t)});
    auto* image = bar->AddComponent<engine::Image>();
    if (const auto* keyImage = key.GetComponent<engine::Image>()) image->sprite = keyImage->sprite;
    image->color = color;
    image->raycastTarget = false;
    return bar;
}

void Pubuliu::ClearBars(GameObject* panel) {
    if (!panel) return;
    for (const auto& child : panel->children())
        if (!child->destroyed()) GameObject::Destroy(child.get());
}

namespace {
// Key objects of a key row by number, looked up once per build.
std::array<GameObject*, 128> KeyTable(const GameObject* row, const std::string& prefix) {
    std::array<GameObject*, 128> keys{};
    if (!row) return keys;
    for (const auto& child : row->children()) {
        const std::string& name = child->name();
        // Accepts the prefix followed by one to three characters: "keymidi60" passes, while the
        // bare "keymidi" and "keymidi1000" are skipped.
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 3) continue;
        int n = 0;
        bool digits = true;
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') digits = false;
            n = n * 10 + (name[i] - '0');
        }
        // A character that is no digit leaves a meaningless, possibly negative n, so digits is
        // tested before n is used. Numbers from 128 up are dropped, and the first of two keys with
        // the same number wins.
        if (digits && n < 128 && !keys[static_cast<std::size_t>(n)]) keys[static_cast<std::size_t>(n)] = child.get();
    }
    return keys;
}
}  // namespace

// The table holds plain pointers to the row's children, so it is filled again before each build.
// Without a key row every entry is null.
void Pubuliu::FindKeys() { keys_ = KeyTable(keyparent, "keymidi"); }

// Does nothing when no keyboard runs, the number is out of range or the row has no such key, so
// callers need not check.
void Pubuliu::LightKey(int key, bool on) {
    if (KeyBoard::keyBoard && key >= 0 && key < 128 && keys_[static_cast<std::size_t>(key)])
        KeyBoard::keyBoard->SetBtnColors(keys_[static_cast<std::size_t>(key)], on);
}

void Pubuliu::AllKeyLights(bool on) {
    for (int m = 21; m <= 108; ++m) LightKey(m, on);
}

// Rebuilds the bars from midiEvents and rewinds to the start. The old bars go first and the panel
// returns to rest before MakeBar measures against the keys. Nothing is built when no events are
// loaded.
void Pubuliu::CreatePubuliu() {
    if (playmidiObj) playmidiObj->SetActive(false);
    playing = false;
    midiIndex = 0;
    tickNber = 0;
    ClearBars(pbl);
    bars_.Clear();
    PlacePanel(KeyboardY());
    if (!pbl || !midiEvents) return;
    FindKeys();
    for (const MidiEvent& e : *midiEvents) {
        if (!IsNoteOn(e)) continue;
        const int track = TrackOf(e);
        // Tracks from 4 up get no bar, yet PlayMidi still sends their events.
        if (track > 3 || track < 0) continue;
        const GameObject* key = keys_[e.parameter1 & 0x7F];
        if (!key) continue;
        const Color color = track == 1 ? kBlue : track == 2 ? kYellow : kGrey;
        // File notes all get the same length of 20 ticks, whatever their note-off says. The time
        // is capped at the largest int before the cast so that it cannot turn negative.
        bars_.Add(MakeBar(*key, *pbl, moveOffset, static_cast<int>(std::min<std::uint32_t>(e.deltaTime, 0x7FFFFFFF)), 20,
                          color));
    }
    bars_.Cull(*pbl);
}

// Shows a play-along list. Clearing first also drops a loaded MIDI file, so PlayMidi has nothing
// to send while the list is shown.
void Pubuliu::CreatePubuliu(const std::vector<Midi>& mids, GameObject* /*board*/) {
    DestroyPubuliu();
    if (!pbl) return;
    FindKeys();
    for (const Midi& m : mids) {
        // Commands and end markers have key numbers of 0 or below, and releases are no note-ons,
        // so none of them gets a bar. A tie continuation is skipped as well, because it is not
        // struck again.
        if (m.midi <= 0 || m.midi > 127 || !m.noteON || m.guitar || m.lianyinxianRight) continue;
        const GameObject* key = keys_[static_cast<std::size_t>(m.midi)];
        if (!key) continue;
        // An entry from tick 100 to 150 stands 200 units above its key at moveOffset 2. An end of
        // 0 or -1 gives a length of 0 or less, which MakeBar raises to the minimum.
        bars_.Add(MakeBar(*key, *pbl, moveOffset, m.starTime, m.endTime - m.starTime, kBlue));
    }
    bars_.Cull(*pbl);
}

// Returns to the empty state. Bumping session_ disables the menu, start and controller callbacks
// that were queued before.
void Pubuliu::ClearView() {
    ++session_;
    if (playmidiObj) playmidiObj->SetActive(false);
    midiEvents.reset();
    playing = false;
    midiIndex = 0;
    tickNber = 0;
    ClearBars(pbl);
    bars_.Clear();
    PlacePanel(KeyboardY());
}

void Pubuliu::DestroyPubuliu() { ClearView(); }

// Lowers the panel by one tick from wherever it is, whereas MovePubuliu2 computes its height from
// the rest position and so corrects any drift.
void Pubuliu::MovePubuliu() {
    if (pbl) PlacePanel(pbl->WorldPosition().y - moveOffset);
}

void Pubuliu::MovePubuliu2(int tt) { PlacePanel(KeyboardY() - moveOffset * static_cast<float>(tt)); }

// Only the width is scaled. The vertical scale stays 1 so that a tick keeps its distance on the
// panel.
void Pubuliu::FangdaSuoxiao(float beisu) {
    if (pbl) pbl->transform().localScale = {beisu, 1, 1};
}

// ---- Loading and playback ---------------------------------------------------------------------

void Pubuliu::LoadMID(std::span<const std::uint8_t> data) {
    MidiFileSequencer sequencer;
    auto events = sequencer.LoadMidi(data);
    if (!events) {
        ClearView();
        return;
    }
    ShowLoaded(std::move(*events));
}

void Pubuliu::ShowLoaded(std::vector<MidiEvent> events) {
    // Must come before the assignment, since it resets midiEvents, and before session_ is
    // captured, since it changes it.
    ClearView();
    midiEvents = std::move(events);
    CreatePubuliu();
    const std::uint64_t session = session_;
    Loom::QueueOnMainThread(
        [this, session] {
            if (session == session_ && playmidiObj) playmidiObj->SetActive(true);
        },
        0.6f);
}

void Pubuliu::SetPlayMidi() {
    // Controller 120 silences all sound on each of the 16 channels; then controller 64, the
    // sustain pedal, is switched on for channel 0.
    for (int ch = 0; ch < 16; ++ch) Send(0xB0 + ch, 120, 0);
    Send(0xB0, 64, 120);
    midiIndex = 0;
    tickNber = 0;
    bujin = 1;
    jiucuomidi.clear();
    tick = 0;

    engine::World* world = engine::World::Current();
    GameObject* selected = world ? world->eventSystem().currentSelectedGameObject() : nullptr;
    const std::string name = selected ? selected->name() : "";
    const std::uint64_t session = session_;
    // "bofang" plays straight through and "gentan" waits for the player. With another object
    // selected the position is reset and the menu hidden, but playback does not start.
    if (name == "bofang" || name == "gentan") {
        const bool wait = name == "gentan";
        Loom::QueueOnMainThread(
            [this, session, wait] {
                if (session != session_) return;
                playing = true;
                jiucuo = wait;
            },
            1.0f);
    }
    if (playmidiObj) playmidiObj->SetActive(false);
    // The keyboard's beginOK is set half a second before playing can become true.
    Loom::QueueOnMainThread(
        [session, this] {
            if (session == session_ && KeyBoard::keyBoard) KeyBoard::keyBoard->beginOK = true;
        },
        0.5f);
}

// Frees the event list through midiEvents.reset(), so PlayMidi, which holds references into it,
// must return without touching them again.
void Pubuliu::EndOfFile() {
    playing = false;
    midiIndex = 0;
    tickNber = 0;
    midiEvents.reset();
    if (KeyBoard::keyBoard) KeyBoard::keyBoard->StopPlay();
    DestroyPubuliu();
}

void Pubuliu::PlayMidi() {
    if (!midiEvents) return;
    const std::vector<MidiEvent>& events = *midiEvents;
    const auto count = static_cast<std::int32_t>(events.size());
    // Reached with an empty list or after a swipe beyond the last event, where PosIndex sets
    // midiIndex to the count.
    if (midiIndex >= count) {
        EndOfFile();
        MovePubuliu();
        return;
    }

    // In wait mode one correct press releases the whole chord. If 60, 64 and 67 are awaited and 64
    // was pressed, 64 leaves both lists and 60 and 67 are sent at the keyboard's velocity.
    if (jiucuo) {
        if (!jiucuomidi.empty()) {
            // The first awaited note the player has pressed; both lists lose it.
            bool found = false;
            for (std::size_t w = 0; w < jiucuomidi.size() && !found; ++w) {
                const auto p = std::find_if(midiIN.begin(), midiIN.end(),
                                            [&](const MidiEvent& m) { return m.parameter1 == jiucuomidi[w].parameter1; });
                if (p == midiIN.end()) continue;
                midiIN.erase(p);
                jiucuomidi.erase(jiucuomidi.begin() + static_cast<std::ptrdiff_t>(w));
                found = true;
            }
            // Returning before tickNber advances is what holds the music and the panel still until
            // a right key comes.
            if (!found) return;
        }
        // The other notes of the chord sound for the player.
        const int velocity = Velocity(KeyBoard::keyBoard ? KeyBoard::keyBoard->jianpanlidu : 100);
        for (const MidiEvent& w : jiucuomidi) {
            Send(0x90, w.parameter1, velocity);
            std::erase_if(midiIN, [&](const MidiEvent& p) { return p.parameter1 == w.parameter1; });
        }
        jiucuomidi.clear();
    }

    // The first track-1 note-on of a step puts out the old lights; the flag keeps later ones from
    // doing so again, so all notes of a chord stay lit together.
    bool lightsCleared = false;
    // Sends everything that is due, so notes with the same time go out in one step and, in wait
    // mode, are gathered into one chord.
    while (midiIndex < count && tickNber >= static_cast<float>(events[static_cast<std::size_t>(midiIndex)].deltaTime)) {
        const MidiEvent& e = events[static_cast<std::size_t>(midiIndex)];
        const int status = e.channel;
        const int track = TrackOf(e);
        KeyBoard* kb = KeyBoard::keyBoard;
        if (IsNoteOn(e) && track == 1 && kb) {
            if (!lightsCleared) AllKeyLights(false);
            lightsCleared = true;
            LightKey(e.parameter1, true);
        } else if (IsNoteOff(e) && track == 1 && kb) {
            LightKey(e.parameter1, false);
        }
        if (IsNoteOn(e)) {
            // Sets the panel to the note's exact time, so the bar meets its key even if the single
            // steps had drifted.
            MovePubuliu2(static_cast<int>(std::min<std::uint32_t>(e.deltaTime, 0x7FFFFFFF)));
            // In wait mode the track-1 note is queued instead of sent, and the next step starts
            // waiting for it. Track 2 plays 20 below the keyboard's velocity, 80 for 100; other
            // tracks keep the file's velocity.
            if (jiucuo && track == 1) {
                MidiEvent w;
                w.channel = e.channel;
                w.parameter1 = e.parameter1;
                w.parameter2 = e.parameter2;
                w.deltaTime = e.deltaTime;
                jiucuomidi.push_back(w);
            } else if (jiucuo && track == 2) {
                Send(status, e.parameter1, Velocity((kb ? kb->jianpanlidu : 100) - 20));
            } else {
                Send(status, e.parameter1, e.parameter2);
            }
        } else if (status >= 0x80 && status < 0xF0) {
            if ((status & 0xF0) == 0xB0 && e.parameter1 == 100 && e.parameter2 >= 65) {
                Send(status, e.parameter1, 0);
                // Controller 100 with a value of 65 or more is sent as 0 first and with its real
                // value 0.05 s later. The values are copied because e points into midiEvents,
                // which may be gone by then.
                const int value = e.parameter2;
                const int controller = e.parameter1;
                const std::uint64_t session = session_;
                Loom::QueueOnMainThread(
                    [this, session, status, controller, value] {
                        if (session == session_) Send(status, controller, value);
                    },
                    0.05f);
            } else {
                Send(status, e.parameter1, e.parameter2);
            }
        }
        ++midiIndex;
        if (midiIndex >= count) {
            // events and e are invalid after this call, so the loop must be left at once.
            EndOfFile();
            return;
        }
    }
    tickNber += bujin;
    MovePubuliu();
}

// ---- Swipe seek -------------------------------------------------------------------------------

bool Pubuliu::IsPointerOverUIObject() const {
    engine::World* world = engine::World::Current();
    if (!world) return false;
    const Pointer p = PrimaryPointer();
    // Only hits on objects named like piano keys count; a press on other interface objects can
    // still begin a swipe.
    for (const engine::RaycastResult& hit : world->eventSystem().RaycastAll(p.position))
        if (hit.gameObject && hit.gameObject->name().find("keymidi") != std::string::npos) return true;
    return false;
}

void Pubuliu::PosIndex() {
    const Pointer p = PrimaryPointer();
    if (p.down) {
        // A press on a key is playing, not seeking, so it does not arm the swipe.
        touched = !IsPointerOverUIObject();
        touchfirst = p.position;
        return;
    }
    if (!p.up || !touched) return;
    const float dx = p.position.x - touchfirst.x;
    const float dy = p.position.y - touchfirst.y;
    if (std::fabs(dy) < std::fabs(dx)) return;
    KeyBoard* kb = KeyBoard::keyBoard;
    if (std::fabs(dy) <= 100 || !kb || !kb->pubuliu) {
        touched = false;
        return;
    }
    // The drag counts twice. With moveOffset 2, rest height 0 and the panel at -800 (tick 400), a
    // dy of 150 gives (0 - (300 - 800)) / 2 = 250.
    const float panelY = pbl ? pbl->WorldPosition().y : KeyboardY();
    // Dragging upwards goes back in time; never before the start.
    const float t = std::max(0.0f, (KeyboardY() - (2 * dy + panelY)) / moveOffset);
    if (midiEvents) {
        const auto& events = *midiEvents;
        // Relies on the events being in time order. If none is left, the index equals the count
        // and the next PlayMidi step ends the piece.
        const auto next = std::find_if(events.begin(), events.end(),
                                       [t](const MidiEvent& e) { return static_cast<float>(e.deltaTime) >= t; });
        midiIndex = static_cast<std::int32_t>(next - events.begin());
        tickNber = t;
        if (next != events.end()) {
            const int status = next->channel;
            // Of the event at the new place, controllers, pressure and pitch bend go out at once;
            // notes are left to PlayMidi and program changes are not sent here.
            if (status >= 0xA0 && status <= 0xEF && (status & 0xF0) != 0xC0) Send(status, next->parameter1, next->parameter2);
        }
    }
    kb->GetMove(t);
    if (keyparent) {
        for (int m = 21; m <= 108; ++m)
            if (GameObject* key = keyparent->FindChild("keymidi" + std::to_string(m)))
                if (auto* image = key->GetComponent<engine::Image>()) image->color = Color::white();
    }
    // The note-offs of sounding notes may have been jumped over, so every channel is silenced.
    // Awaited notes of the old place are dropped too, or PlayMidi would keep waiting for them.
    for (int ch = 0; ch < 16; ++ch) Send(0xB0 + ch, 120, 0);
    jiucuomidi.clear();
    touched = false;
}

// ---- Other ------------------------------------------------------------------------------------

GameObject* Pubuliu::FindKey(int midi) const {
    GameObject* row = GameObject::Find("pianoskey");
    return row ? row->FindChild("keymidi" + std::to_string(midi)) : nullptr;
}

// Drops the events and the position but leaves the bars on the panel and session_ unchanged,
// unlike ClearView.
void Pubuliu::StopPlay() {
    midiEvents.reset();
    playing = false;
    midiIndex = 0;
    tickNber = 0;
}
