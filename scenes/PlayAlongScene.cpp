/*
 * Builds the nodes used for playing along and recording, and wires them to the KeyBoard and
 * MyMusic components. The small helpers each make a node and hand it back, so the builder can nest
 * them and then store the results in component fields. The save panel comes first and does not
 * depend on the recording panel, while the recordings list and its delete confirmation need
 * `kb->luzhiObj` and are skipped without it. Button actions capture raw pointers, so the KeyBoard
 * and the panels must outlive the buttons.
 */
#include "scenes/PlayAlongScene.h"

#include <functional>
#include <string>

#include "engine/UI.h"
#include "keyboard/KeyBoard.h"
#include "keyboard/MyMusic.h"
#include "library/RecyclingListView.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

const Color kPanel = Color::rgb255(34, 38, 46);
const Color kRow = Color::rgb255(52, 58, 70);
const Color kControl = Color::rgb255(220, 224, 232);

// A node anchored and pivoted at its parent's top-left corner (or centred with `centre`).
GameObject* Node(const std::string& name, GameObject* parent, float x, float y, float w, float h, bool centre = false) {
    GameObject* o = GameObject::Create(name, parent);
    auto& t = o->transform();
    // y points up from the anchor, so under a top-left anchor a negative y moves the node down:
    // {100, -170} lies 170 below the parent's top. With `centre`, {0, 0} puts the node in the
    // parent's middle.
    const Vec2 a = centre ? Vec2{0.5f, 0.5f} : Vec2{0, 1};
    t.anchorMin = t.anchorMax = t.pivot = a;
    t.anchoredPosition = {x, y};
    t.sizeDelta = {w, h};
    return o;
}

GameObject* Panel(const std::string& name, GameObject* parent, float x, float y, float w, float h, Color color,
                  bool centre = false) {
    GameObject* o = Node(name, parent, x, y, w, h, centre);
    o->AddComponent<engine::Image>()->color = color;
    return o;
}

// Places the text at the parent's top-left corner; callers that want it elsewhere move it through
// the returned component's transform.
engine::Text* Label(const std::string& name, GameObject* parent, float w, float h, const std::string& text, int size,
                    Color color = Color::black()) {
    GameObject* o = Node(name, parent, 0, 0, w, h);
    auto* label = o->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    return label;
}

GameObject* Button(const std::string& name, GameObject* parent, float x, float y, float w, float h,
                   const std::string& text, std::function<void()> onClick) {
    GameObject* o = Panel(name, parent, x, y, w, h, kControl);
    auto* button = o->AddComponent<engine::Button>();
    button->colors = {.highlightedColor = Color::white()};
    if (onClick) button->onClick.AddListener(std::move(onClick));
    Label("Text", o, w, h, text, 50);
    return o;
}

// The count-in and bar label on the black key 61 of a keyboard.
void BarLabel(GameObject* board) {
    if (!board) return;
    GameObject* key = board->FindDescendant("keymidi61");
    // A key that already has a "Text" child is left alone, so a second build does not stack
    // another label on it.
    if (!key || key->FindChild("Text")) return;
    const Vec2 size = key->transform().sizeDelta;
    engine::Text* label = Label("Text", key, size.x, size.y, "", 30, Color::white());
    // The offset stays {0, 0}, so the label's lower-left corner sits on the key's lower-left
    // corner, and stays there if the key's height changes.
    label->gameObject()->transform().anchorMin = {0, 0};
    label->gameObject()->transform().anchorMax = {0, 0};
    label->gameObject()->transform().pivot = {0, 0};
}

}  // namespace

void BuildPlayAlongScene(GameObject* canvas, KeyBoard* kb) {
    for (GameObject* board : {kb->keyboardPubuliu, kb->iphonekeyboard, kb->ipadkeyboard}) BarLabel(board);

    // The save panel of a finished recording.
    GameObject* save = Panel("baocunluzhi", canvas, 0, 0, 1400, 600, kPanel, true);
    Label("title", save, 1400, 120, "保存录音", 60, Color::white())->gameObject()->transform().anchoredPosition = {0, -20};
    GameObject* field = Panel("InputField", save, 100, -170, 1200, 140, Color::white());
    field->AddComponent<engine::InputField>()->characterLimit = 256;
    // Both buttons call the same method and pass nothing about which one was pressed.
    Button("baocun", save, 150, -400, 450, 140, "保存", [kb] { kb->BaoCunBtn(); });
    Button("back", save, 800, -400, 450, 140, "返回", [kb] { kb->BaoCunBtn(); });
    save->SetActive(false);
    kb->baocunluzhiObj = save;

    // The recordings list in the recording panel.
    GameObject* panel = kb->luzhiObj;
    if (!panel) return;
    const Vec2 p = panel->transform().sizeDelta;
    Label("luzhititle", panel, p.x, 120, "我的演奏", 60, Color::white())->gameObject()->transform().anchoredPosition = {40, -20};
    Button("guanbiluzhi", panel, p.x - 240, -20, 200, 110, "关闭", [panel] { panel->SetActive(false); });
    GameObject* view = Panel("luzhilist", panel, 40, -160, p.x - 80, p.y - 200, kPanel);
    GameObject* content = Node("luzhicontent", view, 0, 0, 0, p.y - 200);
    // Node left anchorMin at the top-left corner, so moving anchorMax to the right edge stretches
    // the content across the view; its sizeDelta width of 0 then means "as wide as the view".
    content->transform().anchorMax = {1, 1};
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    scroll->content = content;
    // With a panel 2000 wide the row is 1920: the title covers 30 to 1330, "share" 1360 to 1610
    // and "shanchu" 1630 to 1880, which leaves 40 at the right.
    GameObject* row = Panel("luzhirow", content, 0, 0, p.x - 80, 150, kRow);
    row->AddComponent<engine::Button>();
    Label("title", row, p.x - 700, 150, "", 56, Color::white())->gameObject()->transform().anchoredPosition = {30, 0};
    Button("share", row, p.x - 640, -15, 250, 120, "分享", nullptr);
    Button("shanchu", row, p.x - 370, -15, 250, 120, "删除", nullptr);
    auto* list = view->AddComponent<RecyclingListView>();
    list->m_Direction = RecyclingListView::e_Direction::Vertical;

    auto* music = panel->AddComponent<MyMusic>();
    music->UI_VerticalScrol = list;
    // A child of the canvas, not of the recording panel, so hiding that panel does not hide an
    // open confirmation.
    GameObject* confirm = Panel("shanchuPanel", canvas, 0, 0, 1200, 500, kPanel, true);
    Label("title", confirm, 1200, 140, "删除这个录音？", 60, Color::white())->gameObject()->transform().anchoredPosition = {0, -40};
    Button("shanchu", confirm, 120, -300, 420, 140, "删除", [music] { music->ShanchuBtn(); });
    Button("back", confirm, 660, -300, 420, 140, "返回", [music] { music->ShanchuBtn(); });
    music->shanchuObj = confirm;
    confirm->SetActive(false);
    // Shown so that the list starts; its start hides the panel again.
    panel->SetActive(true);
}

}  // namespace scenes
