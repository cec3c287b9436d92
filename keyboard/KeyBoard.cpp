/*
 * Sets up the keyboard controller and drives its tick. Awake prepares what needs no scene object:
 * the chord lookup, the data folders and the handlers for host messages. Start then finds the
 * shared scene objects and publishes the controller through the static keyBoard pointer, and
 * Beging picks one of three layouts, scales it and looks up its controls. After that, the Drum
 * message advances play-along, the key scan, the accompaniment and the recording clock, while
 * Update does small per-frame upkeep.
 */
#include "keyboard/KeyBoard.h"

#include <algorithm>
#include <filesystem>

#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/ChordTable.h"
#include "practice/BanTanPubuliu.h"
#include "practice/Pubuliu.h"

namespace {

// The screen's size in the units of the canvas that holds the keyboards.
engine::Vec2 ScreenInCanvasUnits(engine::GameObject* canvasObject) {
    // Pixels are divided by the canvas factor: 2400 pixels at factor 2 are 1200 units. Without a
    // canvas the factor stays 1.
    float s = 1;
    if (canvasObject)
        if (auto* c = canvasObject->GetComponent<engine::Canvas>()) s = c->ScaleFactor();
    // A zero factor would divide by zero and a negative one would mirror the layout.
    if (s <= 0) s = 1;
    return {static_cast<float>(engine::Screen::width) / s, static_cast<float>(engine::Screen::height) / s};
}

void Show(engine::GameObject* obj, bool show) {
    if (obj) obj->SetActive(show);
}

}  // namespace

// The text "0" marks a touch slot with no key and -1 a key with no note to switch off. midiNote
// starts with the first voicing, so the accompaniment keys have notes before a chord is pressed.
KeyBoard::KeyBoard() {
    midiNote = ChordTable::voicings[0];
    keymiditouch.fill("0");
    keymiditouchTemp.fill("0");
    keybantanlefttouch.fill("0");
    keybantanlefttouchTemp.fill("0");
    pianoSent_.fill(-1);
    bantanSent_.fill(-1);
}

void KeyBoard::Awake() {
    engine::Application::analyticsEnabled = false;
    engine::Application::performanceReporting = false;
    engine::Application::targetFrameRate = 60;

    // The map points into the constant voicing table instead of copying it, and its names are
    // those on root C.
    for (int i = 0; i < ChordTable::kTypes; ++i)
        myChord[ChordTable::rootNames[0][static_cast<std::size_t>(i)]] = &ChordTable::voicings[static_cast<std::size_t>(i)];

    for (const std::string& folder : {ScenePublicVar::stylePath, ScenePublicVar::drumPath, ScenePublicVar::myMusicPath}) {
        if (folder.empty()) continue;
        // With an error code the call does not throw on failure: a folder that cannot be made is
        // logged and start-up goes on. One that exists already is no error.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) engine::Debug::LogError("cannot create folder " + folder + ": " + ec.message());
    }

    engine::Screen::orientation = engine::ScreenOrientation::AutoRotation;
    engine::Screen::autorotateToPortrait = true;
    engine::Screen::autorotateToLandscapeLeft = true;
    engine::Screen::autorotateToLandscapeRight = true;

    keymiditouch.fill("0");
    keymiditouchTemp.fill("0");

    RegisterMessage("Drum", [this](const std::string& a) { Drum(a); });
    RegisterMessage("Drum0", [this](const std::string&) { Drum0(); });
    RegisterMessage("TouchesChanged", [this](const std::string&) { TouchesChanged(); });
    RegisterMessage("SoundOK", [this](const std::string&) { SoundOK(); });
    RegisterMessage("RcvMsg", [this](const std::string& s) { RcvMsg(s); });
    RegisterMessage("RicvData", [this](const std::string& s) { RicvData(s); });
    RegisterMessage("AutoMidiDivce", [this](const std::string&) { AutoMidiDivce(); });
}

void KeyBoard::Start() {
    engine::Screen::sleepTimeout = engine::Screen::NeverSleep;

    keyBoard = this;
    pubuliuClass = gameObject()->GetComponent<Pubuliu>();
    beginPanel = engine::GameObject::Find("beginPanel");
    banTanPubuliuClass = gameObject()->GetComponent<BanTanPubuliu>();
    UI = engine::GameObject::Find("UI");
    xieyiobj = engine::GameObject::Find("xieyiobj");
    scrollViewxieyi = engine::GameObject::Find("ScrollViewxieyi");
    ScenePublicVar::NoteData = engine::GameObject::Find("NoteData");
    ScenePublicVar::Finger = engine::GameObject::Find("Finger");

    XieYiDialog();
    CreateBianZou();
    Loom::QueueOnMainThread([] { InterfaceSound::IntiFluid(); }, 0.2f);

    // Adding 0.5 before the cut to int rounds to the nearest tick: 60 / 0.01 / 70 / 4 is 21.43,
    // which gives 21. The fixed 4 fits the default meter.
    paidian = static_cast<int>(60.0f / onetick / static_cast<float>(speed) / 4.0f + 0.5f);
    canvas = engine::GameObject::Find("Canvas");
}

// The layout is shown and scaled first, then its controls are looked up, and last the panels that
// start closed are hidden. Hiding has to follow the lookups, since it works through the pointers
// they fill.
void KeyBoard::Beging() {
    const bool tablet = InterfaceSound::IsPad2();
    const engine::Vec2 screen = ScreenInCanvasUnits(canvas);
    if (pubuliu) {
        Show(keyboardPubuliu, true);
        Show(ipadkeyboard, false);
        Show(iphonekeyboard, false);
        if (keyboardPubuliu) {
            auto& t = keyboardPubuliu->transform();
            if (tablet) {
                t.sizeDelta = {3200, 2400};
                // Width and height scale separately, so the layout fills the screen whatever its
                // shape: 1600 by 1200 units give 0.5 on both axes.
                t.localScale = {screen.x / 3200, screen.y / 2400, 0};
            } else {
                t.localScale = {screen.x / 3000, screen.y / 1600, 0};
            }
        }
    } else {
        Show(keyboardPubuliu, false);
        // keytype and pad are set only here; the falling-notes layout keeps their earlier values.
        keytype = 0;
        pad = tablet;
        Show(ipadkeyboard, tablet);
        Show(iphonekeyboard, !tablet);
        if (tablet && ipadkeyboard) ipadkeyboard->transform().localScale = {screen.x / 2400, screen.y / 1800, 0};
        if (!tablet && iphonekeyboard) iphonekeyboard->transform().localScale = {screen.x / 3000, screen.y / 1600, 0};
    }

    using engine::GameObject;
    bofangObj = GameObject::Find("bofang");
    chordObj = GameObject::Find("hexian");
    diaoBtn = GameObject::Find("biandiao");
    // The settings panel of the layout now shown: every layout has its own.
    GameObject* board = pubuliu ? keyboardPubuliu : tablet ? ipadkeyboard : iphonekeyboard;
    setobj = board ? board->FindChild("allcontor") : nullptr;
    jiepaibtn = GameObject::Find("jiepai");
    noteobj = GameObject::Find("note");
    keyobj = GameObject::Find("pianokey");
    pianoskeyobj = GameObject::Find("pianoskey");
    pianoskeyscroll = GameObject::Find("pianoskeyscroll");
    chordsetobj = GameObject::Find("hexiansetpanel");
    gubtn = nullptr;
    if (GameObject* gu = GameObject::Find("gu"))
        if (GameObject* label = gu->FindChild("Text")) gubtn = label->GetComponent<engine::Text>();
    setLiduobj = GameObject::Find("liduset");
    shoosestyles = GameObject::Find("shoosestyles");
    shoosesdrum = GameObject::Find("shoosesdrum");
    shooseyinse = GameObject::Find("shoosesyinse");
    if (GameObject* banben = GameObject::Find("banben"))
        if (auto* text = banben->GetComponent<engine::Text>()) text->text = ScenePublicVar::banben;
    currentChordObj = chordObj ? chordObj->FindChild("chord0") : nullptr;

    // Show passes over null, so a control the layout lacks needs no check here.
    for (GameObject* o : {shoosestyles, shooseyinse, shoosesdrum, ipadkey1, ipadkey2, noteobj, chordsetobj, setLiduobj,
                          setobj, UI})
        Show(o, false);

    if (bofangObj) {
        // Sized from pixels, not canvas units: a height of 700 gives 1.0, and from 880 up the cap
        // of 1.3 holds.
        const float s = std::min((static_cast<float>(engine::Screen::height) - 100) / 600, 1.3f);
        bofangObj->transform().localScale = {s, s, 0};
        bofangObj->SetActive(false);
    }
    XieYiDialog();
    ShowToggleStates();
}

void KeyBoard::Update() {
    if (pubuliu && pianoskeyobj && pianoskeyscroll) {
        // The key strip follows the scroll object sideways and keeps its own height.
        const engine::Vec2 p = pianoskeyobj->WorldPosition();
        pianoskeyobj->SetWorldPosition({pianoskeyscroll->WorldPosition().x, p.y});
        pianoskeyobj->transform().z = 0;
    }
    // A frame counter: 0 is idle, and a counter set to 1 is back at 0 after 499 frames.
    if (changan >= 1 && changan <= 499) {
        if (++changan >= 500) changan = 0;
    } else if (changan >= 500) {
        changan = 0;
    }
}

void KeyBoard::Drum(const std::string& /*a*/) {
    if (isMusicUI) return;
    // Play-along does not wait for beginOK, unlike the steps below. Keys are scanned before the
    // accompaniment player runs, so a chord pressed in this tick reaches the player first.
    if (playJianPu) PlayMidi();
    if (beginOK) {
        GetKey();
        if (bianZou1234) bianZou1234->PlayMidi();
        if (pubuliuClass) pubuliuClass->BeginPlay();
    }
    if (isLZ) {
        ++lzTick;
        // At 10 ms a tick, 60000 ticks are ten minutes of recording.
        if (lzTick > 60000) StopPlay();
    }
}

// Runs only the scan. The accompaniment and the recording clock count ticks, so advancing them
// here would make them run fast whenever fingers move.
void KeyBoard::TouchesChanged() {
    if (!isMusicUI && beginOK) GetKey();
}

void KeyBoard::ObjSetActive(engine::GameObject* obj, bool show) { Show(obj, show); }
