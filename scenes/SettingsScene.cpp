/*
 * Fills each keyboard's settings panel and its style, drum and voice choosers, and adds one
 * Bluetooth device panel on the canvas. The containers are looked up by name under each keyboard,
 * and one that is missing is skipped while the rest are still built. Most settings controls end in
 * the same `KeyBoard::Setcenter` call, whether they are created here or already stand on the
 * keyboard. Each chooser is a component on its own panel, and its buttons capture that component,
 * so the two must live equally long.
 */
#include "scenes/SettingsScene.h"

#include <functional>
#include <string>
#include <vector>

#include "core/ScenePublicVar.h"
#include "engine/UI.h"
#include "keyboard/Ble.h"
#include "keyboard/ChooseDrum.h"
#include "keyboard/ChooseStyle.h"
#include "keyboard/ChooseYinse.h"
#include "keyboard/KeyBoard.h"
#include "library/RecyclingListView.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

const Color kPanel = Color::rgb255(34, 38, 46);
const Color kControl = Color::rgb255(220, 224, 232);
const Color kRow = Color::rgb255(240, 242, 246);

// A child placed by its top-left corner from the parent's top-left corner (y grows downwards).
GameObject* TopLeft(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
    GameObject* o = GameObject::Create(name, parent);
    auto& t = o->transform();
    t.anchorMin = t.anchorMax = t.pivot = {0, 1};
    // Flips the sign, since the engine's y points up: a y of 150 becomes -150, which is 150 below
    // the parent's top edge.
    t.anchoredPosition = {x, -y};
    t.sizeDelta = {w, h};
    return o;
}

engine::Text* Label(const std::string& name, GameObject* parent, float x, float y, float w, float h,
                    const std::string& text, int size, Color color = Color::black()) {
    auto* label = TopLeft(name, parent, x, y, w, h)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    return label;
}

GameObject* Button(const std::string& name, GameObject* parent, float x, float y, float w, float h,
                   const std::string& text, std::function<void()> onClick, Color color = kControl) {
    GameObject* o = TopLeft(name, parent, x, y, w, h);
    o->AddComponent<engine::Image>()->color = color;
    auto* button = o->AddComponent<engine::Button>();
    button->colors = {.highlightedColor = Color::white()};
    if (onClick) button->onClick.AddListener(std::move(onClick));
    // The label fills the button and its font follows the height, with the fraction cut off: a
    // height of 110 gives 35.2 and so a size of 35.
    Label("Text", o, 0, 0, w, h, text, static_cast<int>(h * 0.32f));
    return o;
}

void Bind(GameObject* board, const std::string& name, std::function<void()> onClick) {
    // Searches the whole subtree and does nothing if the node or its Button is missing, so
    // keyboards may lack some controls. The listener is added to those already there, so binding
    // one control twice would run its action twice per press.
    GameObject* o = board->FindDescendant(name);
    auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
    if (button) button->onClick.AddListener(std::move(onClick));
}

// A vertical recycling list with a row template: a label "Text", the row's button and, with a
// delete button, a child "Button".
RecyclingListView* List(GameObject* parent, float x, float y, float w, float h, float rowHeight, bool withDelete) {
    GameObject* view = TopLeft("list", parent, x, y, w, h);
    view->AddComponent<engine::Image>()->color = Color::rgb255(60, 66, 80);
    GameObject* content = GameObject::Create("Content", view);
    auto& ct = content->transform();
    // Stretches the content along the view's top edge, so a width of 0 means "as wide as the
    // view"; the height starts out equal to the view's.
    ct.anchorMin = {0, 1};
    ct.anchorMax = {1, 1};
    ct.pivot = {0, 1};
    ct.sizeDelta = {0, h};
    // A row takes half the list's width. In a list 1000 wide with a delete button, the label
    // covers 20 to 300 and the button 310 to 470 of the 500; without one the label runs on to 480.
    GameObject* row = TopLeft("row", content, 0, 0, w / 2, rowHeight);
    row->AddComponent<engine::Image>()->color = kRow;
    row->AddComponent<engine::Button>();
    Label("Text", row, 20, 0, w / 2 - (withDelete ? 220 : 40), rowHeight, "", static_cast<int>(rowHeight * 0.35f));
    if (withDelete) {
        // Offsets of 15% above and below centre the button in the row: at a row height of 160 it
        // starts at 24 and is 112 high.
        GameObject* del = TopLeft("Button", row, w / 2 - 190, rowHeight * 0.15f, 160, rowHeight * 0.7f);
        del->AddComponent<engine::Image>()->color = Color::rgb255(255, 160, 160);
        del->AddComponent<engine::Button>();
        Label("Text", del, 0, 0, 160, rowHeight * 0.7f, "删除", static_cast<int>(rowHeight * 0.3f));
    }
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    scroll->content = content;
    auto* list = view->AddComponent<RecyclingListView>();
    list->m_Direction = RecyclingListView::e_Direction::Vertical;
    list->moveTop = false;
    return list;
}

// `n` must be a valid index into the instruments; the cast would turn a negative number into a
// huge one.
std::string Voice(int n) { return ScenePublicVar::ShownName(ScenePublicVar::instruments[static_cast<std::size_t>(n)]); }

void SettingsPanel(GameObject* board, KeyBoard* kb) {
    GameObject* panel = board->FindChild("allcontor");
    if (!panel) return;
    const Vec2 size = panel->transform().sizeDelta;
    const auto center = [kb] { kb->Setcenter(); };
    struct Item {
        const char* name;
        std::string label;
    };
    // All of these share one handler that gets no argument, so the node name is what tells them
    // apart. The order here is the order in the grid, row by row. The four preset labels show the
    // voices set when the panel is built.
    const std::vector<Item> items = {
        {"back", "返回"}, {"sethexian", "和弦设置"}, {"showsetlidu", "力度设置"}, {"setyinse", "音色"},
        {"zhuyintaban", "主音延音"}, {"bantataban", "伴弹延音"}, {"badu", "中音区"}, {"yidiao", "移调：0"},
        {"guzu1", "鼓组一"}, {"guzu2", "鼓组二"}, {"yuzhi0", Voice(kb->yuzhiyinseKeytype[0])},
        {"yuzhi1", Voice(kb->yuzhiyinseKeytype[1])}, {"yuzhi2", Voice(kb->yuzhiyinseBantan[0])},
        {"yuzhi3", Voice(kb->yuzhiyinseBantan[1])}, {"bantajianpan", "伴弹键盘"}, {"zhujianpan", "主键盘"},
        {"bianhuan", "变换"}, {"yincananniu", "隐藏按钮"}, {"fangda", "放大"}, {"suoxiao", "缩小"},
        {"xuanzhuan", "旋转屏幕"}, {"daojishi", "倒计时"}, {"jingyin", "停止"}, {"pubuliugame", "瀑布流"},
        {"zhuanyemoshi", "专业模式"}, {"jiaochen", "曲谱教程"}, {"record", "录制"}, {"playluzih", "我的录音"},
        {"blemidi", "蓝牙MIDI"}, {"updata", "检查更新"}, {"shezhijiaochen", "使用教程"}, {"tuichu", "退出"},
    };
    constexpr int kColumns = 6;
    // Rounds up, so a last row that is not full still gets its space: 32 items give (32 + 5) / 6 =
    // 6 rows, the last with two buttons.
    const int rows = (static_cast<int>(items.size()) + kColumns - 1) / kColumns;
    const float top = 150;
    const float w = (size.x - 40) / kColumns;
    const float h = (size.y - top - 20) / static_cast<float>(rows);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Column and row come from the remainder and the quotient of the index. On a panel 1840 by
        // 1070 a cell is 300 by 150, so item 13 falls in column 1, row 2, at (320, 450). The 8
        // taken off each side leaves a gap of 16 between neighbours.
        const float x = 20 + static_cast<float>(i % kColumns) * w;
        const float y = top + static_cast<float>(i / kColumns) * h;
        Button(items[i].name, panel, x + 8, y + 8, w - 16, h - 16, items[i].label, center);
    }
}

void StyleChooser(GameObject* board) {
    GameObject* panel = board->FindChild("shoosestyles");
    if (!panel) return;
    const Vec2 size = panel->transform().sizeDelta;
    auto* chooser = panel->AddComponent<ChooseStyle>();
    Label("danqianchord", panel, 40, 30, size.x - 320, 100, "设置变奏", 56, Color::white());
    Label("tishi", panel, 40, 130, size.x - 80, 80, "", 40, Color::rgb255(255, 220, 120));
    Button("closestyles", panel, size.x - 260, 30, 220, 100, "关闭", [chooser] { chooser->Hideit(); });
    // Starts below the hint line and ends 40 above the panel's lower edge, since 230 + (size.y -
    // 270) = size.y - 40.
    chooser->UI_VerticalScrol = List(panel, 40, 230, size.x - 80, size.y - 270, 160, true);
}

void DrumChooser(GameObject* board) {
    GameObject* panel = board->FindChild("shoosesdrum");
    if (!panel) return;
    const Vec2 size = panel->transform().sizeDelta;
    auto* chooser = panel->AddComponent<ChooseDrum>();
    Label("title", panel, 40, 30, size.x - 320, 100, "鼓类型", 56, Color::white());
    Button("closedrum", panel, size.x - 260, 30, 220, 100, "关闭", [chooser] { chooser->Hideit(); });
    // There is no hint line here, so the list starts at 160 and still ends 40 above the lower
    // edge.
    chooser->UI_VerticalScrol = List(panel, 40, 160, size.x - 80, size.y - 200, 160, true);
}

void VoiceChooser(GameObject* board) {
    GameObject* panel = board->FindChild("shoosesyinse");
    if (!panel) return;
    const Vec2 size = panel->transform().sizeDelta;
    auto* chooser = panel->AddComponent<ChooseYinse>();
    // These three arrays run in parallel: entry i gives a button's node name, its label and the
    // chooser field that receives it. A change to one needs the same change in the others, and in
    // the count of 6 used for the width and the loop.
    const char* names[] = {"jianpan", "bantan", "yuzhijianpan1", "yuzhijianpan2", "yuzhibantan1", "yuzhibantan2"};
    const char* labels[] = {"键盘音色", "伴弹音色", "预设键盘一", "预设键盘二", "预设伴弹一", "预设伴弹二"};
    GameObject** targets[] = {&chooser->jianpan, &chooser->bantan, &chooser->yushejianpan1, &chooser->yushejianpan2,
                              &chooser->yushebantan1, &chooser->yushebantan2};
    // Six buttons share the width left of the closing button. On a panel 2120 wide each slot is
    // 300, the last button ends at 1824 and the closing button starts at 1860.
    const float w = (size.x - 320) / 6;
    for (int i = 0; i < 6; ++i)
        *targets[i] = Button(names[i], panel, 40 + i * w, 30, w - 16, 110, labels[i], [chooser] { chooser->ButtonDinji(); });
    Button("closeyinse", panel, size.x - 260, 30, 220, 110, "关闭", [chooser] { chooser->Hideit(); });
    chooser->UI_VerticalScrol = List(panel, 40, 170, size.x - 80, size.y - 210, 130, false);
}

// Controls outside the settings panel that share its handler, and the settings button.
void BindSharedControls(GameObject* board, KeyBoard* kb) {
    // These controls already stand on the keyboard and are only given a listener. None of the
    // names occurs in the settings grid, whose buttons already call this handler; a shared name
    // could bind the wrong node or run the handler twice.
    for (const char* name : {"biandiao", "taban", "yuzhi00", "yuzhi11", "tongbu", "jiepai", "qiehuang", "gentan", "xunhuan"})
        Bind(board, name, [kb] { kb->Setcenter(); });
    Bind(board, "opensetcenter", [kb] { kb->OpenSetcenter(); });
}

void DevicePanel(GameObject* canvas, KeyBoard* kb) {
    // Sized from the canvas's reference resolution, so the canvas node must carry a Canvas
    // component. At 2000 by 1000 the panel is 1200 by 700, the list runs from 160 to 570 and the
    // message line from 590 to 670.
    const Vec2 size = canvas->GetComponent<engine::Canvas>()->referenceResolution;
    const float w = size.x * 0.6f, h = size.y * 0.7f;
    GameObject* panel = GameObject::Create("Ble", canvas);
    auto& t = panel->transform();
    t.anchorMin = t.anchorMax = t.pivot = {0.5f, 0.5f};
    t.sizeDelta = {w, h};
    panel->AddComponent<engine::Image>()->color = kPanel;
    auto* ble = panel->AddComponent<Ble>();
    Label("title", panel, 40, 30, w - 600, 100, "蓝牙MIDI设备", 56, Color::white());
    Button("reloadble", panel, w - 540, 30, 240, 100, "重新搜索", [ble] { ble->ReloadBle(); });
    Button("closeble", panel, w - 280, 30, 240, 100, "关闭", [ble] { ble->Hide(); });
    ble->blemsg = Label("blemsg", panel, 40, h - 110, w - 80, 80, "", 40, Color::white())->gameObject();
    RecyclingListView* list = List(panel, 40, 160, w - 80, h - 290, 130, false);
    list->m_Row = 1;
    ble->UI_VerticalScrol = list;
    kb->bleMidi = ble;
}

}  // namespace

void BuildSettingsScene(GameObject* canvas, KeyBoard* kb) {
    // Each keyboard gets its own panels and chooser components, but their settings buttons all act
    // on the one KeyBoard. The device panel is built once after the loop, because `kb->bleMidi`
    // holds a single one.
    for (GameObject* board : {kb->iphonekeyboard, kb->ipadkeyboard, kb->keyboardPubuliu}) {
        if (!board) continue;
        SettingsPanel(board, kb);
        StyleChooser(board);
        DrumChooser(board);
        VoiceChooser(board);
        BindSharedControls(board, kb);
    }
    DevicePanel(canvas, kb);
}

}  // namespace scenes
