/*
 * Builds the object tree of the whole app once, in code: a camera object carrying the keyboard
 * components, and a canvas holding three complete keyboard layouts plus the full-screen and dialog
 * panels. BuildAppScene runs last in the file and drives the rest; the small helpers above it
 * (Node, Panel, Label, Control) each add one layer to the one before, and the layout functions
 * combine them with fixed coordinates. Object names serve as the lookup keys, and the three
 * layouts repeat the same names, so a search has to start from the right board. Sibling order is
 * also drawing order, so moving a call changes what covers what. Clicks go to the single KeyBoard,
 * whose raw pointer the listeners capture, so it has to outlive the buttons.
 */
#include "scenes/AppScene.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/InterfaceSound.h"
#include "core/ScenePublicVar.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/KeyBoard.h"
#include "practice/BanTanPubuliu.h"
#include "practice/Pubuliu.h"
#include "scenes/AccompanimentScene.h"
#include "scenes/FallingNotesScene.h"
#include "scenes/LibraryScene.h"
#include "scenes/PlayAlongScene.h"
#include "scenes/ScoreLayerScene.h"
#include "scenes/SettingsScene.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Where a child sits in its parent: anchored at a corner (or the centre) of the parent, its pivot
// on the same corner, so x and y are the offsets of that corner.
enum class Corner { BottomLeft, TopLeft, TopRight, BottomRight, Center };

// Offsets and size are in the parent's layout units. Offsets from a right or top corner are
// negative when they lead into the parent: {-20, -20, 200, 100, TopRight} leaves a gap of 20 to
// both edges.
struct Box {
    float x, y, w, h;
    Corner corner = Corner::BottomLeft;
};

const Color kPanel = Color::rgb255(34, 38, 46);
const Color kBar = Color::rgb255(52, 58, 70);
const Color kKeyWhite = Color::rgb255(250, 250, 248);
const Color kKeyBlack = Color::rgb255(28, 28, 32);
const Color kChordKey = Color::rgb255(255, 214, 120);
const Color kBantanKey = Color::rgb255(150, 205, 255);
const Color kControl = Color::rgb255(220, 224, 232);

// Base of the other helpers: creates an object with a transform and nothing drawn, which also
// makes it the choice for pure grouping. Anchor and pivot both come from the corner, so
// Corner::Center puts the middle of the box on the middle of the parent.
GameObject* Node(const std::string& name, GameObject* parent, Box b) {
    GameObject* o = GameObject::Create(name, parent);
    auto& t = o->transform();
    Vec2 a{0, 0};
    switch (b.corner) {
        case Corner::BottomLeft: a = {0, 0}; break;
        case Corner::TopLeft: a = {0, 1}; break;
        case Corner::TopRight: a = {1, 1}; break;
        case Corner::BottomRight: a = {1, 0}; break;
        case Corner::Center: a = {0.5f, 0.5f}; break;
    }
    // With both anchors on one point the rectangle does not stretch with its parent, so sizeDelta
    // below is the plain width and height. Anchors set apart later would change the meaning of the
    // size.
    t.anchorMin = t.anchorMax = t.pivot = a;
    t.anchoredPosition = {b.x, b.y};
    t.sizeDelta = {b.w, b.h};
    return o;
}

// Pass false for catchTouches on backgrounds and decoration, so that the image is no target for
// touches meant for something else.
GameObject* Panel(const std::string& name, GameObject* parent, Box b, Color color, bool catchTouches = true) {
    GameObject* o = Node(name, parent, b);
    auto* image = o->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = catchTouches;
    return o;
}

// Returns the text component, not the object, so that a caller can go on to set text properties,
// as AgreementPanels does with the alignment.
engine::Text* Label(const std::string& name, GameObject* parent, Box b, const std::string& text, int size,
                    Color color = Color::black()) {
    GameObject* o = Node(name, parent, b);
    auto* label = o->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    return label;
}

// A control with an image, a button and its label in the child "Text".
GameObject* Control(const std::string& name, GameObject* parent, Box b, const std::string& text, int size,
                    Color color = kControl) {
    GameObject* o = Panel(name, parent, b, color);
    auto* button = o->AddComponent<engine::Button>();
    button->colors = {.highlightedColor = Color::white()};
    // The label has the control's size at build time only; resizing the control later does not
    // resize this child.
    Label("Text", o, {0, 0, b.w, b.h}, text, size);
    return o;
}

// Used where the click target is known here. Controls made with plain Control get no listener in
// this file. The callback receives no argument, so buttons that share one handler do not tell it
// which of them was clicked.
GameObject* ControlWith(const std::string& name, GameObject* parent, Box b, const std::string& text, int size,
                        std::function<void()> onClick, Color color = kControl) {
    GameObject* o = Control(name, parent, b, text, size, color);
    o->GetComponent<engine::Button>()->onClick.AddListener(std::move(onClick));
    return o;
}

// Takes a MIDI key number, not negative. 21 % 12 is 9, an A and so white; 22 % 12 is 10 and so
// black.
bool IsBlack(int key) {
    const int pc = key % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// A piano key shows its colour in its image, which play-along lights; the touch light is the
// button's tint of a second image over it, clear at rest.
GameObject* PianoKey(int key, GameObject* strip, Box b, Color color) {
    GameObject* o = Panel("keymidi" + std::to_string(key), strip, b, color);
    auto* light = o->AddComponent<engine::Image>();
    light->raycastTarget = false;
    auto* button = o->AddComponent<engine::Button>();
    // The button tints the second image, so its state changes leave the key's own colour alone.
    // All four states set below are clear, so a press shows no tint until these colours are
    // changed.
    button->targetGraphic = light;
    const Color clear = Color::clear();
    button->colors = {.normalColor = clear, .highlightedColor = clear, .pressedColor = clear, .selectedColor = clear};
    return o;
}

// The 88 piano keys from A0 (21) to C8 (108) on a strip; whites first, blacks over them.
GameObject* PianoStrip(GameObject* parent, Box area, float whiteWidth) {
    constexpr int kWhites = 52;
    const float whiteHeight = area.h;
    const float blackWidth = whiteWidth * 0.6f;
    const float blackHeight = area.h * 0.62f;
    // The strip's width follows from the 52 white keys; area.w is not used, which is why PianoArea
    // can pass 0 for it.
    GameObject* strip = Node("pianoskey", parent, {area.x, area.y, whiteWidth * kWhites, area.h});
    int white = 0;
    // Maps a MIDI number to the position of its white key, counted from the left; the size of 109
    // lets key 108 be used directly as an index. Entries of black keys stay 0 and are not read.
    std::array<int, 109> whiteIndex{};
    for (int k = 21; k <= 108; ++k) {
        if (IsBlack(k)) continue;
        whiteIndex[static_cast<std::size_t>(k)] = white;
        GameObject* key = PianoKey(k, strip, {white * whiteWidth + 2, 0, whiteWidth - 4, whiteHeight}, kKeyWhite);
        // Only the C keys are labelled, with the octave number: key 60 gives 60 / 12 - 1 = 4, so
        // "C4", and the lowest label is "C1" on key 24.
        if (k % 12 == 0) Label("Text", key, {0, 10, whiteWidth - 4, 60}, "C" + std::to_string(k / 12 - 1), 34, Color::rgb255(120, 120, 120));
        ++white;
    }
    // Needs the finished whiteIndex from the loop above. No two black keys are neighbours, so k -
    // 1 is a white key for each black k.
    for (int k = 22; k <= 108; ++k) {
        if (!IsBlack(k)) continue;
        // Centres the black key on the border between two white ones. With whiteWidth 150 the
        // black key is 90 wide; key 22 follows white 0, so x = 150 - 45 = 105 and it spans 105 to
        // 195 around the border at 150.
        const float x = (whiteIndex[static_cast<std::size_t>(k - 1)] + 1) * whiteWidth - blackWidth / 2;
        PianoKey(k, strip, {x, whiteHeight - blackHeight, blackWidth, blackHeight}, kKeyBlack);
    }
    return strip;
}

// The piano-key area: a drag bar that scrolls the strip, and the strip of keys below it.
GameObject* PianoArea(GameObject* parent, Box area, float whiteWidth, float firstVisibleWhite) {
    // firstVisibleWhite counts white keys from A0. The value 16 puts C3 (key 48) at the left edge,
    // since C1 is white 2 and each octave adds 7; 12 puts F2 there.
    GameObject* keys = Node("pianokey", parent, area);
    const float barHeight = 70;
    GameObject* strip = PianoStrip(keys, {0, 0, 0, area.h - barHeight}, whiteWidth);
    strip->transform().anchoredPosition = {-firstVisibleWhite * whiteWidth, strip->transform().anchoredPosition->y};

    GameObject* view = Panel("pianoskeyview", keys, {0, area.h - barHeight, area.w, barHeight}, kBar);
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->vertical = false;
    // Content and strip start with the same x offset and the same width, so the listener below can
    // copy the position without any conversion. The content ignores touches itself; the view
    // behind it is the touch target.
    GameObject* content = Panel("pianoskeyscroll", view, {-firstVisibleWhite * whiteWidth, 0, strip->transform().sizeDelta->x, barHeight},
                                Color::rgb255(70, 78, 94), false);
    // A0 and B0 come before the first C, hence the offset of 2 white keys. Octave 0 starts at
    // white 2 (C1) and octave 7 at white 51 (C8), the last key.
    for (int octave = 0; octave < 8; ++octave)
        Label("octave" + std::to_string(octave), content, {(2 + octave * 7) * whiteWidth, 0, whiteWidth * 7, barHeight},
              "C" + std::to_string(octave + 1), 40, Color::rgb255(200, 200, 210));
    scroll->content = content;
    // The strip follows the bar while it is dragged.
    scroll->onValueChanged.AddListener([strip, content](Vec2) {
        // Only x is copied. The strip keeps its own height below the bar, and world coordinates
        // are used because the two objects have different parents.
        strip->SetWorldPosition({content->WorldPosition().x, strip->WorldPosition().y});
    });
    return keys;
}

// Chord keys "chord0".. in rows, labelled with the default chord names.
GameObject* ChordKeys(GameObject* parent, Box area, int count, int perRow, KeyBoard* kb) {
    GameObject* hexian = Node("hexian", parent, area);
    // Rounds up so that a partly filled last row still gets its height: 15 keys at 5 per row give
    // 19 / 5 = 3 rows, and 12 at 12 per row give 23 / 12 = 1.
    const int rows = (count + perRow - 1) / perRow;
    const float w = area.w / static_cast<float>(perRow);
    const float h = area.h / static_cast<float>(rows);
    for (int n = 0; n < count; ++n) {
        // Row 0 is the top row although y grows upwards. On the phone h is 620 / 2 = 310, so
        // chord0 sits at y 318 and chord6, the first of row 1, at y 8. The index n also selects
        // the default name, so chordName0 needs at least count entries.
        const int row = n / perRow;
        const int col = n % perRow;
        Control("chord" + std::to_string(n), hexian, {col * w + 8, area.h - (row + 1) * h + 8, w - 16, h - 16},
                kb->chordName0[static_cast<std::size_t>(n)], static_cast<int>(h * 0.42f), kChordKey);
    }
    return hexian;
}

// Accompaniment keys "bantan1".. side by side; the last of the phone's six strikes the bass.
void BantanKeys(GameObject* parent, int count, Box area) {
    const float w = area.w / static_cast<float>(count);
    for (int n = 1; n <= count; ++n) {
        // Key numbers start at 1. The sixth key gets the bass label only in a set of six, which
        // the tablet's first set and the falling-notes layout use too; in the set of nine it reads
        // "6".
        const std::string label = count == 6 && n == 6 ? "低音" : std::to_string(n);
        Control("bantan" + std::to_string(n), parent, {area.x + (n - 1) * w + 10, area.y + 10, w - 20, area.h - 20}, label,
                90, kBantanKey);
    }
}

// The chord-label panel: roots and suffixes that compose a chord key's label.
void ChordLabelPanel(GameObject* parent, float width, float height, KeyBoard* kb) {
    GameObject* panel = Panel("hexiansetpanel", parent, {0, 0, width * 0.9f, height * 0.8f, Corner::Center}, kPanel);
    auto& t = panel->transform();
    t.anchoredPosition = {0, 0};
    t.pivot = {0.5f, 0.5f};
    const float w = width * 0.9f;
    const float h = height * 0.8f;
    Label("dangqianchord", panel, {0, -20, w, 110, Corner::TopLeft}, "C", 80, Color::white());
    static const char* kRoots[] = {"C", "#C", "bD", "D", "#D", "bE", "E", "F", "#F", "bG", "G", "#G", "bA", "A", "#A", "bB", "B"};
    // The 17 here and in the loop has to match the number of roots. Each button uses its text as
    // its object name as well, so changing a caption also changes the name it is found by.
    const float rw = (w - 40) / 17;
    for (int i = 0; i < 17; ++i)
        ControlWith(kRoots[i], panel, {20 + i * rw, -150, rw - 8, 110, Corner::TopLeft}, kRoots[i], 50, [kb] { kb->ChordSet(); });
    static const char* kSuffixes[] = {"Maj", "aug", "2", "6", "m", "dim", "m2", "m6", "5", "sus4", "sus2", "6sus4",
                                      "7", "aug7", "7b5", "7b9", "m7", "dim7", "m7-5", "7#9", "M7", "7sus4", "mM7", "add9",
                                      "9", "aug9", "9b5", "13", "m9", "69", "m69", "m13", "M9", "9sus4", "m11", "M13"};
    const float sw = (w - 40) / 12;
    // Three rows of twelve suffixes share the height left by the first row's offset of 290 and a
    // bottom margin of 130. On the phone h is 1280, so a row is about 287 high. Index 13 falls in
    // column 1 of row 1, which is "aug7".
    const float sh = (h - 420) / 3;
    for (int i = 0; i < 36; ++i)
        ControlWith(kSuffixes[i], panel, {20 + (i % 12) * sw, -290 - (i / 12) * sh, sw - 8, sh - 8, Corner::TopLeft},
                    kSuffixes[i], 44, [kb] { kb->HouzhuiSet(); });
    ControlWith("closechordset", panel, {-20, -20, 200, 100, Corner::TopRight}, "关闭", 50, [kb] { kb->CloseChordSet(); });
}

// Panels and controls every keyboard layout has, looked up by name when the layout is applied.
void CommonControls(GameObject* board, float width, float height, KeyBoard* kb) {
    // Top bar of controls; its children are hidden with the buttons in the falling-notes layout.
    GameObject* bar = Panel("kongzhi", board, {0, 0, width, 170, Corner::TopLeft}, kBar, false);
    // Names and labels are parallel arrays of seven, matched by position; the width calculation
    // and the loop below use the same count.
    const char* names[] = {"biandiao", "jiepai", "gu", "taban", "yuzhi00", "yuzhi11", "tongbu"};
    // The two preset voice buttons start with the piano keys' presets.
    const auto preset = [kb](int i) {
        // Two lookups: the preset holds an index into the instrument table, whose entry is turned
        // into the name to show. The KeyBoard must therefore hold valid preset indices before any
        // layout is built.
        return ScenePublicVar::ShownName(ScenePublicVar::instruments[static_cast<std::size_t>(kb->yuzhiyinseKeytype[i])]);
    };
    const std::string labels[] = {"C调", "4/4", "鼓", "延音", preset(0), preset(1), "同步"};
    // The buttons share what the version label and the settings buttons leave free on the right.
    const float cw = std::min(300.0f, (width - 20 - 620 - 7 * 16) / 7);
    // The text shrinks with the buttons. At a layout width of 3000 the share would be 321, so the
    // cap of 300 applies and the font is 50; at 2400 the share is about 235 and the font 39.
    const int fontSize = static_cast<int>(cw / 6);
    for (int i = 0; i < 7; ++i) Control(names[i], bar, {20 + i * (cw + 16), 15, cw, 140}, labels[i], fontSize);
    // Ends 380 from the right edge, 20 short of the settings group, which takes up 20 to 360.
    // Together they use 580 of the 620 units reserved in the width calculation above.
    Label("banben", bar, {-380, 15, 200, 140, Corner::BottomRight}, "", 36, Color::white());

    GameObject* shezhi = Node("shezhi", board, {-20, -15, 340, 140, Corner::TopRight});
    GameObject* settingsButton = ControlWith("opensetcenter", shezhi, {0, 0, 160, 140}, "设置", 50, [] {});
    // Shown while a recording runs.
    Panel("luzhizhong", settingsButton, {-10, -10, 30, 30, Corner::TopRight}, Color::rgb255(230, 40, 40), false)
        ->SetActive(false);
    Control("qiehuang", shezhi, {180, 0, 160, 140}, "切换", 50);

    GameObject* bofang = Panel("bofang", board, {0, 180, 600, 150, Corner::Center}, kPanel);
    Control("gentan", bofang, {20, 15, 270, 120}, "跟弹", 50);
    Control("xunhuan", bofang, {310, 15, 270, 120}, "循环", 50);

    ChordLabelPanel(board, width, height, kb);
    // Siblings created later are drawn on top, so this panel has to come before the velocity panel
    // and the choosers that open from it.
    GameObject* settings = Panel("allcontor", board, {0, 0, width * 0.85f, height * 0.85f, Corner::Center}, kPanel);
    settings->transform().pivot = {0.5f, 0.5f};
    Label("title", settings, {0, -20, width * 0.85f, 120, Corner::TopLeft}, "设置", 70, Color::white());
    // The velocity panel opens from the settings panel and lies over it.
    GameObject* lidu = Panel("liduset", board, {0, 0, width * 0.6f, height * 0.6f, Corner::Center}, kPanel);
    lidu->transform().pivot = {0.5f, 0.5f};
    // The choosers open from the settings panel and lie over it.
    for (const char* chooser : {"shoosestyles", "shoosesdrum", "shoosesyinse"}) {
        GameObject* p = Panel(chooser, board, {0, 0, width * 0.8f, height * 0.8f, Corner::Center}, kPanel);
        p->transform().pivot = {0.5f, 0.5f};
    }
}

// The bands are stacked by hand: keys from 0 to 790, chord keys from 800 to 1420, and the top bar
// from 1430 to 1600. Changing one height means moving its neighbours too.
GameObject* PhoneKeyboard(GameObject* canvas, KeyBoard* kb) {
    constexpr float W = 3000, H = 1600;
    GameObject* board = Panel("iphonekeyboard", canvas, {0, 0, W, H, Corner::Center}, kPanel, false);
    board->transform().pivot = {0.5f, 0.5f};
    ChordKeys(board, {0, 800, W, 620}, 12, 6, kb);
    PianoArea(board, {0, 0, W, 790}, 150, 16);
    // Covers the same rectangle as the piano area and is created after it, so the accompaniment
    // keys lie over the piano keys while both are active.
    GameObject* note = Node("note", board, {0, 0, W, 790});
    BantanKeys(note, 6, {0, 0, W, 790});
    CommonControls(board, W, H, kb);
    return board;
}

GameObject* TabletKeyboard(GameObject* canvas, KeyBoard* kb) {
    constexpr float W = 2400, H = 1800;
    GameObject* board = Panel("ipadkeyboard", canvas, {0, 0, W, H, Corner::Center}, kPanel, false);
    board->transform().pivot = {0.5f, 0.5f};
    ChordKeys(board, {0, 900, W, 720}, 15, 5, kb);
    PianoArea(board, {0, 0, W, 890}, 120, 16);
    GameObject* note = Node("note", board, {0, 0, W, 890});
    // The six-key and the nine-key set fill the same rectangle and reuse the names bantan1 to
    // bantan6, so they are kept in separate parents that KeyBoard can reach directly. Searching
    // from "note" for such a name would be ambiguous.
    kb->ipadkey1 = Node("ipadkey1", note, {0, 0, W, 890});
    BantanKeys(kb->ipadkey1, 6, {0, 0, W, 890});
    kb->ipadkey2 = Node("ipadkey2", note, {0, 0, W, 890});
    BantanKeys(kb->ipadkey2, 9, {0, 0, W, 890});
    CommonControls(board, W, H, kb);
    return board;
}

// The falling-notes layout: bars fall over the keys from the top; chord keys in one row above.
GameObject* FallingNotesKeyboard(GameObject* canvas, Vec2 size, KeyBoard* kb) {
    const float W = size.x, H = size.y;
    GameObject* board = Panel("keyboardPubuliu", canvas, {0, 0, W, H, Corner::Center}, Color::rgb255(18, 20, 26), false);
    board->transform().pivot = {0.5f, 0.5f};
    // The bars come first, so that the keys and the controls drawn after them cover a bar that
    // has reached the keyboard line; they show only between the keys and the chord keys.
    GameObject* view = Node("pubuliuview", board, {0, 450, W, H - 350 - 450});
    view->AddComponent<engine::RectMask2D>();
    // Zero height at the bottom of the view: y 0 in this panel is the keyboard line at 450, which
    // is the 520 of the piano area less its drag bar of 70.
    Node("pubuliupanel", view, {0, 0, W, 0});
    GameObject* lane = Node("bantanpubuliu", view, {0, 0, W, 0});
    // Nine lanes of 90 units against the right edge, each 80 wide with a gap of 10. At a width of
    // 3000, pubu1 starts at 2190 and pubu9 ends at 2990.
    for (int n = 1; n <= 9; ++n) Node("pubu" + std::to_string(n), lane, {W - 9 * 90 + (n - 1) * 90, 0, 80, 0});
    PianoArea(board, {0, 0, W, 520}, 120, 12);
    Panel("pubuliumenu", board, {0, -200, 900, 150, Corner::TopLeft}, kPanel);
    ChordKeys(board, {0, H - 350, W, 170}, 12, 12, kb);
    // Only 450 high, so that the accompaniment keys cover the piano keys but leave the drag bar
    // above them free.
    GameObject* note = Node("note", board, {0, 0, W, 450});
    BantanKeys(note, 6, {0, 0, W, 450});
    CommonControls(board, W, H, kb);
    return board;
}

void StartPanel(GameObject* canvas, Vec2 size, KeyBoard* kb) {
    GameObject* panel = Panel("beginPanel", canvas, {0, 0, size.x, size.y, Corner::Center}, Color::rgb255(24, 28, 36));
    panel->transform().pivot = {0.5f, 0.5f};
    Label("title", panel, {0, -120, size.x, 200, Corner::TopLeft}, "选择使用方式", 110, Color::white());
    const char* names[] = {"chakanqupu", "duzouboard", "bantanboard"};
    const char* labels[] = {"曲谱跟弹", "独奏键盘", "伴奏键盘"};
    const float w = size.x * 0.26f;
    // Four equal gaps surround three buttons. At a width of 3000 each button is 780 wide and each
    // gap 165, so they start at 165, 1110 and 2055.
    const float gap = (size.x - 3 * w) / 4;
    for (int i = 0; i < 3; ++i)
        ControlWith(names[i], panel, {gap + i * (w + gap), size.y * 0.3f, w, size.y * 0.4f}, labels[i], 110,
                    [kb] { kb->SetBanTanKeyBoard(); }, Color::rgb255(120, 180, 255));
    ControlWith("xieyiyinsi", panel, {0, 40, 700, 110, Corner::Center}, "用户协议与隐私政策", 50, [kb] { kb->XieYiDialogBtn(); });
    // Corner has no bottom-centre value, so the button is created centred and then moved to the
    // middle of the bottom edge. With the pivot on that edge too, its y of 40 becomes the gap
    // below the button.
    panel->FindChild("xieyiyinsi")->transform().anchorMin = {0.5f, 0};
    panel->FindChild("xieyiyinsi")->transform().anchorMax = {0.5f, 0};
    panel->FindChild("xieyiyinsi")->transform().pivot = {0.5f, 0};
}

void AgreementPanels(GameObject* canvas, Vec2 size, KeyBoard* kb) {
    GameObject* panel = Panel("xieyiobj", canvas, {0, 0, size.x * 0.7f, size.y * 0.7f, Corner::Center}, Color::white());
    panel->transform().pivot = {0.5f, 0.5f};
    Label("title", panel, {0, -40, size.x * 0.7f, 140, Corner::TopLeft}, "用户协议与隐私政策", 80);
    const char* names[] = {"chakanxieyi", "chakanyinsi", "tongyi", "tuichu"};
    const char* labels[] = {"用户协议", "隐私政策", "同意", "退出"};
    const float w = size.x * 0.7f / 4;
    for (int i = 0; i < 4; ++i)
        ControlWith(names[i], panel, {i * w + 20, 40, w - 40, 150}, labels[i], 60, [kb] { kb->XieYiDialogBtn(); });

    GameObject* view = Panel("ScrollViewxieyi", canvas, {0, 0, size.x * 0.8f, size.y * 0.8f, Corner::Center}, Color::white());
    view->transform().pivot = {0.5f, 0.5f};
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    GameObject* content = Node("Contentxieyi", view, {0, 0, size.x * 0.8f, size.y * 0.8f, Corner::TopLeft});
    auto* text = Label("Textxieyi", content, {40, -40, size.x * 0.8f - 80, size.y * 0.8f - 80, Corner::TopLeft}, "", 44);
    // Makes the text start at the top left of its box, where reading begins, since the content is
    // itself anchored at the view's top left corner.
    text->alignment = engine::TextAnchor::UpperLeft;
    scroll->content = content;
    ControlWith("out", view, {-20, -20, 200, 110, Corner::TopRight}, "返回", 56, [kb] { kb->XieYiDialogBtn(); });
}

}  // namespace

void BuildAppScene(engine::World& world) {
    // Decides the canvas resolution, the size of the falling-notes layout and which board starts
    // visible. Both device layouts are built either way. The two sizes below repeat the W and H
    // constants of PhoneKeyboard and TabletKeyboard and have to stay equal to them.
    const bool tablet = InterfaceSound::IsPad2();
    const Vec2 size = tablet ? Vec2{2400, 1800} : Vec2{3000, 1600};

    GameObject* camera = world.CreateObject("Main Camera");
    // The components come before the canvas because the layout functions read chord names and
    // presets from kb and store boards in it, and BuildFallingNotes works on the components of
    // this camera object.
    KeyBoard* kb = camera->AddComponent<KeyBoard>();
    camera->AddComponent<Pubuliu>();
    camera->AddComponent<BanTanPubuliu>();

    GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>()->referenceResolution = size;

    // The falling-notes layout is designed at 3200 x 2400 on a tablet (the layout step sizes it so).
    kb->keyboardPubuliu = FallingNotesKeyboard(canvas, tablet ? Vec2{3200, 2400} : size, kb);
    // Has to follow the creation of the board, whose bar panel, menu and keys it wires up by name.
    BuildFallingNotes(kb->keyboardPubuliu, camera);
    kb->iphonekeyboard = PhoneKeyboard(canvas, kb);
    kb->ipadkeyboard = TabletKeyboard(canvas, kb);
    // Only the keyboard of the device is shown until a layout is applied.
    kb->keyboardPubuliu->SetActive(false);
    (tablet ? kb->iphonekeyboard : kb->ipadkeyboard)->SetActive(false);

    // Created before BuildPlayAlongScene, which puts the recordings list into it. It starts
    // hidden, and KeyBoard keeps the pointer to it.
    GameObject* recording = Panel("luzhi", canvas, {0, 0, size.x * 0.7f, size.y * 0.7f, Corner::Center}, kPanel);
    recording->transform().pivot = {0.5f, 0.5f};
    recording->SetActive(false);
    kb->luzhiObj = recording;

    // The parent that BuildLibraryScene fills later, so it has to exist by then. It comes after
    // the keyboards and before the start and agreement panels, so it covers the former and lies
    // under the latter.
    GameObject* library = Panel("UI", canvas, {0, 0, size.x, size.y, Corner::Center}, Color::white());
    library->transform().pivot = {0.5f, 0.5f};

    StartPanel(canvas, size, kb);
    AgreementPanels(canvas, size, kb);
    BuildPlayAlongScene(canvas, kb);
    BuildSettingsScene(canvas, kb);
    BuildLibraryScene(canvas, kb);
    BuildAccompanimentScene(canvas, kb);
    BuildScoreLayer(world);
}

}  // namespace scenes
