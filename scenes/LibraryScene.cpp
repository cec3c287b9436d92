/*
 * Creates the online library's screens under the canvas child "UI" and ties them to one
 * TestScrollDemo component. Each panel function builds its objects, stores the ones the component
 * needs in its fields, and binds buttons to its methods through Call. BuildLibraryScene creates
 * that component first, since every panel writes to it, and then adds the panels in an order that
 * decides which lies on top. Positions are computed once from the size of "UI", so a later resize
 * does not move anything.
 */
#include "scenes/LibraryScene.h"

#include <functional>
#include <string>

#include "engine/UI.h"
#include "keyboard/KeyBoard.h"
#include "library/RecyclingListView.h"
#include "library/SearchMusic.h"
#include "library/TestScrollDemo.h"
#include "scenes/LibraryKit.h"
#include "scenes/ScorePageScene.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using namespace library_kit;

// The box is a square of side h with the mark inset by a fifth: h = 90 gives a mark of 54 at
// offset 18. The label is a child of the parent, not of the box, so it stays outside the toggle's
// own object.
engine::Toggle* Checkbox(const std::string& name, GameObject* parent, float x, float y, float h, const std::string& text) {
    GameObject* o = Box(name, parent, x, y, h, h, kControl);
    auto* toggle = o->AddComponent<engine::Toggle>();
    Box("Checkmark", o, h * 0.2f, h * 0.2f, h * 0.6f, h * 0.6f, kAccent, false);
    Label("Label", parent, x + h * 1.3f, y, 1000, h, text, static_cast<int>(h * 0.55f), kText, engine::TextAnchor::MiddleLeft);
    return toggle;
}

// A score row: cover "Image", title "Text1", the favourites' delete "Button"; the row is a button.
void ScoreRow(GameObject* content, float w, float h) {
    // The title ends at w - 300 and the delete button starts at w - 250, which keeps 50 units
    // between them whatever the row's width. The row is a template, so no click action is attached
    // here.
    GameObject* row = Box("row", content, 0, 0, w, h, kRow);
    row->AddComponent<engine::Button>();
    Box("Image", row, 20, 10, h - 20, h - 20, kControl, false);
    Label("Text1", row, h + 20, 0, w - h - 320, h, "", static_cast<int>(h * 0.32f), kText, engine::TextAnchor::MiddleLeft);
    GameObject* del = Button("Button", row, w - 250, h * 0.2f, 220, h * 0.6f, "删除", nullptr, Color::rgb255(255, 170, 170));
    // Hidden by default, so a row shows its delete button only where other code activates it.
    del->SetActive(false);
}

// Turns a method without arguments into a click handler. The demo pointer is captured raw, so the
// component has to live as long as the buttons that call it.
template <typename F>
std::function<void()> Call(TestScrollDemo* demo, F f) {
    return [demo, f] { (demo->*f)(); };
}

void TopBar(GameObject* library, TestScrollDemo* demo, float W) {
    GameObject* bar = Box("topbar", library, 0, 0, W, 170, kBar);
    Label("title", bar, 360, 0, 600, 170, "维拓曲库", 70, Color::white(), engine::TextAnchor::MiddleLeft);
    struct Item {
        const char* name;
        const char* label;
        void (TestScrollDemo::*action)();
    };
    // The action pointers are copied into the handlers, so this local table may go away when the
    // function returns.
    const Item items[] = {{"ShouYe", "首页", &TestScrollDemo::ShouYe},
                          {"UI1_Books", "分类", &TestScrollDemo::UI1_Books},
                          {"UI1_SearchMusic", "搜索", &TestScrollDemo::UI1_SearchMusic},
                          {"ShoucanQupu", "收藏", &TestScrollDemo::ShoucanQupu},
                          {"ShowLogin", "账号", &TestScrollDemo::ShowLogin}};
    const float w = 260, gap = 24;
    // The row of buttons is aligned to the right: with W = 2400 it starts at 964 and the last
    // button ends at 2360, 40 from the edge. The 5 is the number of entries in items and has to
    // change with them.
    float x = W - 5 * (w + gap) - 16;
    for (const Item& item : items) {
        Button(item.name, bar, x, 20, w, 130, item.label, Call(demo, item.action));
        x += w + gap;
    }
    // The way back to the keyboard.
    Button("UI1_backBtn", bar, 30, 20, 300, 130, "返回", Call(demo, &TestScrollDemo::UI1_backBtn));
}

void HomePanel(GameObject* library, TestScrollDemo* demo, float W, float H) {
    // The bar takes 170 units and 20 more separate it from the panel; another 20 stay free at the
    // bottom. H = 1440 gives viewH = 1230.
    const float top = 190, viewH = H - top - 20;
    GameObject* ui1 = At("ui1", library, 0, top, W, viewH);
    demo->UI1 = ui1;
    GameObject* view = Box("ScrollView", ui1, 0, 0, W, viewH, Color::clear());
    GameObject* content = GameObject::Create("Content", view);
    auto& ct = content->transform();
    ct.anchorMin = {0, 1};
    ct.anchorMax = {1, 1};
    ct.pivot = {0, 1};
    // The content is exactly 300 units taller than the view, so the outer scroll can move the book
    // strip out of sight and no further. At that point the list below, which is viewH high, fills
    // the view.
    ct.sizeDelta = {0, 300 + viewH};
    auto* outer = view->AddComponent<engine::ScrollRect>();
    outer->horizontal = false;
    outer->content = content;
    demo->ui1ScrollView = outer;
    demo->ui1Content = content;

    // The book strip fills the 300 units above the home list, beside the online list's button.
    GameObject* cells = nullptr;
    // The strip ends at W - 60 - kOnlineListButtonWidth, which leaves the button's width plus 60
    // units free on the right.
    demo->UI1_HorizontalScroll = List("UI1_HorizontalScroll", content, 30, 10, W - 60 - kOnlineListButtonWidth - 30, 280, false, &cells);
    GameObject* book = Box("book", cells, 0, 0, 420, 280, kRow);
    book->AddComponent<engine::Button>();
    Box("Image", book, 10, 10, 400, 260, kControl, false);

    // This call overwrites cells, so the book template has to be added to the strip's content
    // before it.
    demo->UI1_VerticalScroll = List("UI1_VerticalScroll", content, 30, 300, W - 60, viewH, true, &cells);
    ScoreRow(cells, W - 60, 170);
}

void CategoryPanel(GameObject* library, TestScrollDemo* demo, float W, float H) {
    const float top = 190;
    GameObject* ui2 = At("ui2", library, 0, top, W, H - top);
    demo->UI2 = ui2;
    GameObject* cells = nullptr;
    demo->UI2_VerticalScroll = List("UI2_VerticalScroll", ui2, 30, 0, W - 60, H - top - 20, true, &cells);
    // Two cells fit side by side in the list: with W = 2400 each is 1167.5 wide, together 2335 of
    // the 2340 available.
    GameObject* cell = Box("category", cells, 0, 0, (W - 65) / 2, 240, kRow);
    cell->AddComponent<engine::Button>();
    Box("Image", cell, 20, 20, 200, 200, kControl, false);
    Label("Text", cell, 250, 0, (W - 65) / 2 - 270, 240, "", 64, kText, engine::TextAnchor::MiddleLeft);
}

void ScoreListPanel(GameObject* library, TestScrollDemo* demo, float W, float H) {
    const float top = 190;
    GameObject* ui3 = At("ui3", library, 0, top, W, H - top);
    demo->UI3 = ui3;
    GameObject* header = Box("header", ui3, 30, 0, W - 60, 240, kRow, false);
    demo->thisBookIMG = Box("thisBookIMG", header, 20, 20, 200, 200, kControl, false);
    // Positions are relative to the header, which is W - 60 wide, so the button ends 30 units
    // before its right edge. The 55 centres a height of 130 in 240.
    Button("UI3_backBtn", header, W - 60 - 330, 55, 300, 130, "返回", Call(demo, &TestScrollDemo::UI3_backBtn));
    GameObject* cells = nullptr;
    // The list starts 20 units below the 240-high header and ends 20 above the screen's bottom.
    // With H = 1440 it is 970 high.
    demo->UI3_VerticalScroll = List("UI3_VerticalScroll", ui3, 30, 260, W - 60, H - top - 280, true, &cells);
    ScoreRow(cells, W - 60, 170);
}

void SearchPanel(GameObject* library, TestScrollDemo* demo, float W, float H) {
    // The panel begins right under the 170-high bar, so the bar stays reachable. Its opaque
    // background covers the panels built before it and catches touches aimed at them.
    GameObject* panel = Box("SearchUI", library, 0, 170, W, H - 170, kScreen);
    demo->SearchUI = panel;
    auto* search = panel->AddComponent<SearchMusic>();
    // The two components refer to each other: the search uses the demo through web, and the demo
    // reaches the search through searchMusic.
    search->web = demo;
    demo->searchMusic = search;
    search->inputSearch = Field("inputSearch", panel, 60, 40, W - 860, 140, "输入曲名搜索");
    // Search actions belong to SearchMusic, so they use their own lambdas; Call accepts only
    // TestScrollDemo methods.
    Button("SearchMusic0", panel, W - 760, 40, 330, 140, "搜索", [search] { search->SearchMusic0(); }, kAccent, Color::white());
    Button("BackWEB", panel, W - 390, 40, 330, 140, "返回", [search] { search->BackWEB(); });
    Label("historytitle", panel, 60, 210, 800, 90, "搜索历史", 52, kHint, engine::TextAnchor::MiddleLeft);
    GameObject* cells = nullptr;
    search->UI_VerticalScrol = List("history", panel, 60, 310, W - 120, H - 170 - 340, true, &cells);
    GameObject* row = Box("entry", cells, 0, 0, W - 120, 130, kRow);
    row->AddComponent<engine::Button>();
    // The text ends at W - 420 and the delete button starts at W - 370, so a long entry has 50
    // units to spare.
    Label("Text", row, 40, 0, W - 460, 130, "", 52, kText, engine::TextAnchor::MiddleLeft);
    Button("Button", row, W - 120 - 250, 20, 220, 90, "删除", nullptr, Color::rgb255(255, 170, 170));
}

// The account panel: the login form, the logged-in view, registration and a new password.
void AccountPanel(GameObject* library, TestScrollDemo* demo, float W, float H) {
    // The panel is 1000 units high, laid out at 1500 x 1300 inside; the store scales it to the screen.
    const float w = 1500, h = 1300, k = 1000 / h;
    GameObject* outer = Box("login", library, 0, 0, w * k, h * k, Color::white());
    // Moving the pivot to the centre makes the position below refer to the panel's middle. The
    // anchor stays at the library's top left, so half the width and minus half the height centre
    // it.
    outer->transform().pivot = {0.5f, 0.5f};
    outer->transform().anchoredPosition = {W / 2, -H / 2};
    demo->login = outer;
    // Everything inside is placed in 1500 x 1300 units and shrunk by k, about 0.77, to fit the
    // outer panel of roughly 1154 x 1000. The pivot is the top-left corner, so scaling keeps that
    // corner on the outer panel's corner.
    GameObject* login = At("inner", outer, 0, 0, w, h);
    login->transform().localScale = {k, k, 1};
    Box("frame", login, 0, 0, w, 8, kBar, false);
    Button("HideLogin", login, w - 190, 30, 160, 110, "关闭", Call(demo, &TestScrollDemo::HideLogin));

    const float fx = 150, fw = w - 300, fh = 130, step = 160;
    // Each form covers the same full rectangle, so two active forms would be drawn over each
    // other.
    const auto form = [&](const char* name, const char* title) {
        GameObject* f = At(name, login, 0, 0, w, h);
        Label("title", f, 0, 40, w, 120, title, 72);
        return f;
    };

    GameObject* loginmsg = form("loginmsg", "登录");
    demo->loginmsg = loginmsg;
    demo->usename = Field("usename", loginmsg, fx, 220, fw, fh, "手机号或用户名");
    demo->mima = Field("mima", loginmsg, fx, 220 + step, fw, fh, "密码", true);
    // A transparent button over both inputs, from 220 to 510, where the password field ends. It is
    // created after the fields so that it lies above them and sends their touches to
    // OnLoginInput().
    demo->loginMengban = Box("loginMengban", loginmsg, fx, 220, fw, fh + step, Color::clear());
    demo->loginMengban->AddComponent<engine::Button>()->onClick.AddListener(Call(demo, &TestScrollDemo::OnLoginInput));
    demo->toggle2 = Checkbox("toggle2", loginmsg, fx, 560, 90, "我已阅读并同意");
    // The toggle's new value is dropped because OnLoginInputColor() takes no argument.
    demo->toggle2->onValueChanged.AddListener([demo](bool) { demo->OnLoginInputColor(); });
    // The agreement label reaches under this button, so the button has to be created after the
    // checkbox to stay on top.
    Button("XieYi", loginmsg, fx + 640, 560, 560, 90, "用户协议与隐私政策", Call(demo, &TestScrollDemo::XieYi), Color::white(), kAccent);
    Button("OnLogin", loginmsg, fx, 720, fw, 150, "登录", Call(demo, &TestScrollDemo::OnLogin), kAccent, Color::white());
    // The two buttons share the row: each is 580 wide, at 150 and 770, with 40 between them.
    Button("GoZhuce", loginmsg, fx, 930, fw / 2 - 20, 130, "注册新账号", Call(demo, &TestScrollDemo::GoZhuce));
    Button("GoGetPasswe", loginmsg, fx + fw / 2 + 20, 930, fw / 2 - 20, 130, "忘记密码", Call(demo, &TestScrollDemo::GoGetPasswe));

    GameObject* loginok = form("loginok", "我的账号");
    demo->loginok = loginok;
    // These two labels start empty and are not stored in the demo, so code that fills them has to
    // reach them through the hierarchy.
    Label("usrname", loginok, 0, 260, w, 140, "", 70);
    Label("pubi", loginok, 0, 420, w, 110, "", 56, kHint);
    Button("OutLogin", loginok, fx, 640, fw, 150, "退出登录", Call(demo, &TestScrollDemo::OutLogin));
    demo->zhuxiaoBtn = Button("zhuxiaoBtn", loginok, fx, 850, fw, 130, "注销账号", Call(demo, &TestScrollDemo::Zhuxiao),
                              Color::rgb255(255, 200, 200));

    GameObject* reg = form("registerformPhone", "注册");
    demo->registerformPhone = reg;
    // Rows repeat every 148 units and are 118 high, leaving 30 between them. The last row, ry + 6
    // * rstep, starts at 1068 and its buttons end at 1198, inside the form's 1300.
    const float ry = 180, rstep = 148, rh = 118;
    demo->phoneusename = Field("phoneusename", reg, fx, ry, fw, rh, "用户名（字母或数字）");
    demo->phone = Field("phone", reg, fx, ry + rstep, fw, rh, "手机号码");
    // Shortened by 420 to make room for the 400-wide code button and a gap of 20.
    demo->phoneYanzhenma = Field("phoneYanzhenma", reg, fx, ry + 2 * rstep, fw - 420, rh, "短信验证码");
    Button("OnZhucemaRegister", reg, fx + fw - 400, ry + 2 * rstep, 400, rh, "获取验证码",
           Call(demo, &TestScrollDemo::OnZhucemaRegister));
    demo->phoneregistermima1 = Field("phoneregistermima1", reg, fx, ry + 3 * rstep, fw, rh, "密码（6位以上）", true);
    demo->phoneregistermima2 = Field("phoneregistermima2", reg, fx, ry + 4 * rstep, fw, rh, "再次输入密码", true);
    // Name and phone have an overlay each, placed exactly over the field; both lead to
    // OnRegisterInput(). The code and password fields are left uncovered.
    demo->registerNameMengban = Box("registerNameMengban", reg, fx, ry, fw, rh, Color::clear());
    demo->registerPhoneMengban = Box("registerPhoneMengban", reg, fx, ry + rstep, fw, rh, Color::clear());
    for (GameObject* veilObject : {demo->registerNameMengban, demo->registerPhoneMengban})
        veilObject->AddComponent<engine::Button>()->onClick.AddListener(Call(demo, &TestScrollDemo::OnRegisterInput));
    demo->toggle = Checkbox("toggle", reg, fx, ry + 5 * rstep, 84, "我已阅读并同意");
    demo->toggle->onValueChanged.AddListener([demo](bool) { demo->OnRegisterInputColor(); });
    Button("XieYi", reg, fx + 620, ry + 5 * rstep, 560, 84, "用户协议与隐私政策", Call(demo, &TestScrollDemo::XieYi), Color::white(),
           kAccent);
    Button("OnZhucePhone", reg, fx, ry + 6 * rstep, fw / 2 - 20, 130, "注册", Call(demo, &TestScrollDemo::OnZhucePhone), kAccent,
           Color::white());
    Button("Godenglu", reg, fx + fw / 2 + 20, ry + 6 * rstep, fw / 2 - 20, 130, "返回登录", Call(demo, &TestScrollDemo::Godenglu));

    GameObject* reset = form("getpasswordform", "设置新密码");
    demo->getpasswordform = reset;
    // This form has fewer rows and no agreement box or overlays, so its rows start 40 units lower
    // than in registration. The buttons come at 842, after an extra 30.
    demo->getpasswordphone = Field("getpasswordphone", reset, fx, ry + 40, fw, rh, "手机号码");
    demo->getpasswordYanzhenma = Field("getpasswordYanzhenma", reset, fx, ry + 40 + rstep, fw - 420, rh, "短信验证码");
    Button("OnZhucemaGetpassword", reset, fx + fw - 400, ry + 40 + rstep, 400, rh, "获取验证码",
           Call(demo, &TestScrollDemo::OnZhucemaGetpassword));
    demo->getpasswordmima1 = Field("getpasswordmima1", reset, fx, ry + 40 + 2 * rstep, fw, rh, "新密码（6位以上）", true);
    demo->getpasswordmima2 = Field("getpasswordmima2", reset, fx, ry + 40 + 3 * rstep, fw, rh, "再次输入新密码", true);
    Button("OnGetPasswd", reset, fx, ry + 40 + 4 * rstep + 30, fw / 2 - 20, 130, "确定", Call(demo, &TestScrollDemo::OnGetPasswd),
           kAccent, Color::white());
    Button("Godenglu", reset, fx + fw / 2 + 20, ry + 40 + 4 * rstep + 30, fw / 2 - 20, 130, "返回登录",
           Call(demo, &TestScrollDemo::Godenglu));

    // Until the agreement is ticked the name inputs stay behind their overlays.
    demo->Godenglu();
    // Hidden last, once Godenglu() has run on the finished forms. Opening the panel means
    // activating the object kept in demo->login.
    outer->SetActive(false);
}

}  // namespace

// Needs a valid canvas and keyboard, as both are used without a check. When the canvas has no
// child "UI", nothing is built and kb->testScrollDemo keeps its former value.
void BuildLibraryScene(GameObject* canvas, KeyBoard* kb) {
    GameObject* library = canvas->FindChild("UI");
    if (!library) return;
    // sizeDelta is the real size only while the anchors coincide, so "UI" must have a fixed size
    // and not be stretched to its parent.
    const Vec2 size = library->transform().sizeDelta;
    if (auto* image = library->GetComponent<engine::Image>()) image->color = kScreen;
    GameObject* script = GameObject::Create("DemoScript", library);
    auto* demo = script->AddComponent<TestScrollDemo>();
    demo->UI = library;
    kb->testScrollDemo = demo;
    HomePanel(library, demo, size.x, size.y);
    CategoryPanel(library, demo, size.x, size.y);
    ScoreListPanel(library, demo, size.x, size.y);
    // Built after the three content panels and before the search panel, which makes it a later
    // sibling than the former and an earlier one than the latter.
    TopBar(library, demo, size.x);
    SearchPanel(library, demo, size.x, size.y);
    // The score page lies over the store, the account panel over both.
    BuildScorePage(canvas, demo, kb);
    AccountPanel(library, demo, size.x, size.y);
    BuildWebView(canvas, demo);
    // Category and score list overlap the home panel's area, so they are switched off and UI1 is
    // left active as the first view.
    demo->UI2->SetActive(false);
    demo->UI3->SetActive(false);
}

}  // namespace scenes
