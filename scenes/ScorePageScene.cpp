/*
 * Builds the score page with its picture pager, the online list, the two play-along panels and the
 * web view controller, and connects them to the store and the keyboard. BuildScorePage has to run
 * before BuildWebView: it leaves the page in `demo->musicViewUI`, and the web view reads the page,
 * its pager and its "webBtn" from there. The store reaches the page through function fields set on
 * `demo`, and the keyboard hands over opened files through `kb->openKnownFile`. Panels are wired
 * first and hidden afterwards. The callbacks hold raw pointers, so the components must live as
 * long as the controls that call them.
 */
#include "scenes/ScorePageScene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/UI.h"
#include "keyboard/KeyBoard.h"
#include "library/MusicViewUI.h"
#include "library/Myweb.h"
#include "library/PagedListView.h"
#include "library/ShowImg.h"
#include "library/TestScrollDemo.h"
#include "library/WebView.h"
#include "scenes/LibraryKit.h"

namespace scenes {

namespace {

using namespace library_kit;
using engine::Vec2;

const Color kPanel = Color::rgb255(34, 38, 46);
const Color kPager = Color::rgb255(40, 42, 48);

// A node covering a centred area of a canvas; children are placed from its top-left corner.
GameObject* Centered(const std::string& name, GameObject* canvas, float w, float h, Color color) {
    GameObject* o = GameObject::Create(name, canvas);
    auto& t = o->transform();
    t.anchorMin = t.anchorMax = t.pivot = {0.5f, 0.5f};
    t.anchoredPosition = {0, 0};
    t.sizeDelta = {w, h};
    o->AddComponent<engine::Image>()->color = color;
    return o;
}

// The name "jiepaisudu" matters, because BuildScorePage looks the slider up by it. Both listeners
// drop the slider's value, so the KeyBoard methods are called without it.
engine::Slider* TempoSlider(GameObject* parent, float x, float y, float w, float h, KeyBoard* kb) {
    engine::Slider* slider = Slider("jiepaisudu", parent, x, y, w, h, static_cast<float>(KeyBoard::kSlowestSpeed),
                                    static_cast<float>(KeyBoard::kFastestSpeed), 70, "设置速度");
    slider->onValueChanged.AddListener([kb](float) { kb->SetSpeed(); });
    slider->onRelease.AddListener([kb](float) { kb->SetSpeedNot(); });
    return slider;
}

// The play-along panel: bar range, wait and loop modes, tempo, and the buttons given.
struct PanelButton {
    // Becomes the node's name; PlayPanel also compares it with "guanbi" to give the closing button
    // the plain colours instead of the accent ones.
    const char* name;
    const char* label;
    std::function<void()> action;
};
GameObject* PlayPanel(const std::string& name, GameObject* canvas, KeyBoard* kb, const std::vector<PanelButton>& buttons) {
    const float w = 1800, h = 900;
    GameObject* panel = Centered(name, canvas, w, h, kPanel);
    Label("title", panel, 0, 30, w, 110, "曲谱跟弹", 64, Color::white());
    Label("shezhixunhua", panel, 60, 160, w - 120, 90, "", 48, Color::white());
    Field("InputField1", panel, 60, 290, 500, 120, "起始小节")->characterLimit = 6;
    Label("to", panel, 560, 290, 80, 120, "至", 48, Color::white());
    Field("InputField2", panel, 640, 290, 500, 120, "结束小节")->characterLimit = 6;
    // The two mode buttons share one handler, which gets no argument. They cover 1220 to 1460 and
    // 1500 to 1740, ending at the same right margin of 60 as the slider below.
    for (const auto& [button, label, x] : {std::tuple{"gentan", "跟弹", 1220.0f}, std::tuple{"xunhuan", "循环", 1500.0f}})
        Button(button, panel, x, 290, 240, 120, label, [kb] { kb->Setcenter(); });
    TempoSlider(panel, 60, 470, w - 120, 120, kb);
    // Shares the width between the margins among the buttons, with gaps of 40. Three buttons get
    // (1800 - 120 - 80) / 3 = 533.3 each and start at 60, 633.3 and 1206.7, so the last ends at
    // 1740. The list must not be empty: `size() - 1` is unsigned and would wrap round, and the
    // width is divided by the size.
    const float bw = (w - 120 - 40 * static_cast<float>(buttons.size() - 1)) / static_cast<float>(buttons.size());
    float x = 60;
    for (const PanelButton& b : buttons) {
        Button(b.name, panel, x, 680, bw, 160, b.label, b.action, std::string(b.name) == "guanbi" ? kControl : kAccent,
               std::string(b.name) == "guanbi" ? kText : Color::white());
        x += bw + 40;
    }
    panel->SetActive(false);
    return panel;
}

// A sprite of one pixel of a colour.
std::shared_ptr<engine::Sprite> Dot(Color c) {
    auto texture = std::make_shared<engine::Texture>();
    texture->width = texture->height = 1;
    // Adding 0.5 rounds to the nearest byte where the cast alone would cut off, so a channel of
    // 0.5 gives 128 and not 127. Channels must lie between 0 and 1 to fit a byte.
    const auto byte = [](float v) { return static_cast<std::uint8_t>(v * 255 + 0.5f); };
    texture->rgba = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    return engine::Sprite::FromTexture(std::move(texture), "dot");
}

// The picture pager over the page: one page per screen in a snapping list.
GameObject* Pager(GameObject* library, float W, float H) {
    GameObject* root = Box("showImg", library, 0, 0, W, H, kPager);
    auto* pager = root->AddComponent<ShowImg>();
    GameObject* bar = Box("bar", root, 0, 0, W, 150, kBar);
    Label("title", bar, 0, 0, W, 150, "图片曲谱", 60, Color::white());
    Button("HideIt", bar, 30, 15, 280, 120, "返回", [pager] { pager->HideIt(); });
    GameObject* cells = nullptr;
    // List fills in `cells`, the parent for the page node made next, so this call has to come
    // first.
    pager->UI_HorizontalScrol = List<PagedListView>("pages", root, 0, 160, W, H - 170, false, &cells);
    pager->cell = At("page", cells, 0, 0, W, H - 170);
    GameObject* img = At("Img", pager->cell, 0, 0, W, H - 170);
    // Keeps the picture from catching pointer input itself, so it does not stand in the way of
    // dragging the pages.
    img->AddComponent<engine::Image>()->raycastTarget = false;
    pager->img = img;
    // A dot for each page under the pages, the page shown in the accent colour.
    PagedListView* list = pager->UI_HorizontalScrol;
    list->m_IsOpenNavIcon = true;
    list->m_IconSize = 24;
    list->m_IconSpacing = 48;
    list->m_SelectIcon = Dot(kAccent);
    list->m_NormalIcon = Dot(kControl);
    list->m_ObjNavigation = At("m_ObjNavigation", root, W / 2, H - 40, 0, 0);
    return root;
}

// The score page: a scrolling header (cover, details, buttons, the comment field) over its
// comments, in the left two thirds; the right third is where the web view shows.
GameObject* ScorePage(GameObject* library, TestScrollDemo* demo, float W, float H) {
    GameObject* root = Box("musicviewui", library, 0, 0, W, H, kScreen);
    auto* page = root->AddComponent<MusicViewUI>();
    page->UI = library;
    GameObject* bar = Box("bar", root, 0, 0, W, 170, kBar);
    Label("title", bar, 360, 0, 800, 170, "曲谱详情", 70, Color::white(), engine::TextAnchor::MiddleLeft);
    Button("HideThis", bar, 30, 20, 300, 130, "返回", [page] { page->HideThis(); });

    // `L` is the width of the left part, rounded down to a whole number: for a width of 2000 it is
    // 1333.
    const float L = std::floor(W * 2 / 3), top = 190, viewH = H - top - 20, header = 550;
    GameObject* view = Box("ScrollView", root, 0, top, L, viewH, Color::clear());
    GameObject* content = GameObject::Create("Content", view);
    auto& ct = content->transform();
    ct.anchorMin = {0, 1};
    ct.anchorMax = {1, 1};
    ct.pivot = {0, 1};
    // The content is taller than the view by exactly the header's height. For a view of 1290 it is
    // 550 + 1290 = 1840, so scrolling to the end moves the header out and lets the comments list
    // fill the view.
    ct.sizeDelta = {0, header + viewH};
    auto* outer = view->AddComponent<engine::ScrollRect>();
    outer->horizontal = false;
    outer->content = content;
    page->scrollView = view;
    page->scrollContent = content;

    page->zhutu = Box("zhutu", content, 40, 30, 300, 300, kControl, false);
    page->title = Label("title", content, 380, 30, L - 420, 110, "", 64, kText, engine::TextAnchor::MiddleLeft)->gameObject();
    page->chakan = Label("chakan", content, 380, 150, 420, 80, "", 44, kHint, engine::TextAnchor::MiddleLeft)->gameObject();
    page->fenlei = Label("fenlei", content, 820, 150, 560, 80, "", 44, kHint, engine::TextAnchor::MiddleLeft)->gameObject();
    page->xiazi = Label("xiazi", content, L - 300, 150, 260, 80, "", 44, kHint, engine::TextAnchor::MiddleLeft)->gameObject();
    // Four equal buttons with gaps of 20. For L = 2000 each is (2000 - 380 - 40 - 60) / 4 = 380
    // wide; they start at 380, 780, 1180 and 1580 and end at 1960, which is L - 40.
    const float bw = (L - 380 - 40 - 3 * 20) / 4;
    page->qupuBtn = Button("qupuBtn", content, 380, 250, bw, 110, "下载曲谱", [page] { page->Bofang(); }, kAccent, Color::white());
    page->videoBtn = Button("videoBtn", content, 380 + (bw + 20), 250, bw, 110, "视频", [page] { page->OpenVideo(); });
    page->imgBtn = Button("imgBtn", content, 380 + 2 * (bw + 20), 250, bw, 110, "图片曲谱", [page] { page->OpenJianpu(); });
    Button("shoucang", content, 380 + 3 * (bw + 20), 250, bw, 110, "收藏", [page] { page->ShoucanQupu(); });
    engine::InputField* comment = Field("inputFieldpinglun", content, 40, 410, L - 80 - 320, 110, "写下你的评论（5到100字）");
    comment->characterLimit = 200;
    page->inputFieldpinglun = comment->gameObject();
    Button("PingLun", content, L - 40 - 300, 410, 300, 110, "发表评论", [page] { page->PingLun(); }, kAccent, Color::white());

    GameObject* cells = nullptr;
    // The list lies below the header inside the outer scrolling content, so one scroll area is
    // nested in the other. It also sets `cells`, which the comment cell needs as its parent.
    page->UI_VerticalScrol = List("comments", content, 20, header, L - 40, viewH, true, &cells);
    GameObject* cell = Box("comment", cells, 0, 0, L - 40, 220, kRow, false);
    Label("Text1", cell, 30, 15, 700, 70, "", 44, kAccent, engine::TextAnchor::MiddleLeft);
    Label("Text2", cell, L - 40 - 430, 15, 400, 70, "", 40, kHint, engine::TextAnchor::MiddleRight);
    Label("Text3", cell, 30, 95, L - 100, 110, "", 44, kText, engine::TextAnchor::UpperLeft);

    // Where the web view would be: the home page in the browser; the advert under it.
    const float x0 = L + 60, rw = W - L - 120;
    // Gets no action here; BuildWebView finds it by this name among the page's direct children and
    // adds the listener. The hint is its child, so both are shown and hidden together.
    GameObject* web = Button("webBtn", root, x0, 300, rw, 200, "打开曲库主页", nullptr, kAccent, Color::white());
    Label("hint", web, 0, 230, rw, 160, "曲库主页和视频在浏览器中打开", 48, kHint);
    web->SetActive(false);
    page->GuanggaoObj = Box("GuanggaoObj", root, x0, 560, rw, rw / 4, Color::clear());
    page->GuanggaoObj->AddComponent<engine::Button>()->onClick.AddListener([page] { page->OpenGuanggao(); });

    // The store's way into the page. The fields hold functions that capture the page component, so
    // the page must not be destroyed while the store can still call them.
    demo->musicViewUI = root;
    demo->showMusicView = [page](HttpHelper& http, const std::string& sid) { page->ShowMusicView(http, sid); };
    demo->setScorePageUser = [page](const std::string& name) { page->Setuseinfo(name, ""); };
    demo->hideScorePage = [page] { page->HideThis(); };
    return root;
}

// The online numbered-notation list over the keyboard.
Myweb* OnlineList(GameObject* canvas, Vec2 size, KeyBoard* kb) {
    const float W = size.x, H = size.y;
    GameObject* root = Centered("Myweb", canvas, W, H, kScreen);
    auto* list = root->AddComponent<Myweb>();
    GameObject* bar = Box("bar", root, 0, 0, W, 170, kBar);
    Label("title", bar, 40, 0, 600, 170, "在线简谱", 70, Color::white(), engine::TextAnchor::MiddleLeft);
    // The slider runs from W - 1290 to W - 390, which leaves 60 before the closing button at W -
    // 330.
    list->jiepaisudu = TempoSlider(bar, W - 330 - 60 - 900, 25, 900, 120, kb)->gameObject();
    Button("guanbi", bar, W - 330, 20, 300, 130, "关闭", [list] { list->BottonTuch(); });
    GameObject* cells = nullptr;
    list->UI_VerticalScrol = List("scores", root, 40, 200, W - 80, H - 240, true, &cells);
    GameObject* row = Box("entry", cells, 0, 0, W - 80, 150, kRow);
    row->AddComponent<engine::Button>();
    Label("Text", row, 40, 0, W - 160, 150, "", 56, kText, engine::TextAnchor::MiddleLeft);
    const auto press = [list] { list->BottonTuch(); };
    // The panel hangs on the canvas beside the list, not inside it, so hiding the list's root
    // leaves the panel's own state unchanged. Its three buttons and the bar's closing button share
    // one handler without an argument.
    list->bofangObj = PlayPanel("bofangweb", canvas, kb, {{"play", "播放", press}, {"img", "图片曲谱", press}, {"guanbi", "关闭", press}});
    root->SetActive(false);
    return list;
}

}  // namespace

void BuildScorePage(GameObject* canvas, TestScrollDemo* demo, KeyBoard* kb) {
    // `demo` and `kb` are used without a check and must not be null; a null canvas or store screen
    // ends the build before anything is created.
    GameObject* library = demo->UI;
    if (!canvas || !library) return;
    const Vec2 size = library->transform().sizeDelta;
    GameObject* root = ScorePage(library, demo, size.x, size.y);
    auto* page = root->GetComponent<MusicViewUI>();
    page->showImg = Pager(library, size.x, size.y);
    page->bofangObj = PlayPanel("bofangpanel", canvas, kb,
                                {{"play", "播放", [page] { page->BottonTuch(); }},
                                 {"playbanzou", "只放伴奏", [page] { page->BottonTuch(); }},
                                 {"guanbi", "关闭", [page] { page->ClosePanel(); }}});
    // FindChild relies on the slider being a direct child of the panel under exactly this name.
    page->jiepaisudu = page->bofangObj->FindChild("jiepaisudu");
    if (kb->keyboardPubuliu) page->bantanpubuliu = kb->keyboardPubuliu->FindDescendant("bantanpubuliu");
    kb->openKnownFile = [page](const std::vector<std::uint8_t>& bytes, const std::string& name) { return page->OpenGivenFile(bytes, name); };
    // Hidden only after the pager and the play panel are attached; the page is shown later through
    // the store's hooks.
    root->SetActive(false);

    // The online list opens from the home panel, over the keyboard.
    Myweb* list = OnlineList(canvas, size, kb);
    // Without a home panel the online list still exists, but this button to open it is not made.
    if (demo->ui1Content)
        Button("onlinelist", demo->ui1Content, size.x - 30 - kOnlineListButtonWidth, 80, kOnlineListButtonWidth, 140, "在线简谱",
               [demo, list] {
                   // The list's root is a child of the canvas, so it can be shown while the store
                   // is hidden. It is made active before its scores are requested.
                   demo->ObjSetActive(demo->UI, false);
                   list->gameObject()->SetActive(true);
                   list->StartGetGetMusicList();
               },
               kAccent, Color::white());
}

void BuildWebView(GameObject* canvas, TestScrollDemo* demo) {
    GameObject* camera = GameObject::Find("Main Camera");
    // Set by ScorePage, so it is null if BuildScorePage has not run or gave up early, and then
    // nothing is built here. When ScorePage has set it, `demo->UI` was present too, which the next
    // lines rely on.
    GameObject* pageRoot = demo->musicViewUI;
    if (!camera || !pageRoot || !canvas) return;
    const Vec2 size = demo->UI->transform().sizeDelta;
    auto* web = camera->AddComponent<WebView>();
    web->musicUI = pageRoot;
    web->ui = demo->UI;
    web->login = demo->login;
    // Read once, so the pager must already be stored in the page, as BuildScorePage does.
    web->showImg = pageRoot->GetComponent<MusicViewUI>()->showImg;
    web->webBtn = pageRoot->FindChild("webBtn");
    if (auto* button = web->webBtn ? web->webBtn->GetComponent<engine::Button>() : nullptr)
        button->onClick.AddListener([web] { web->WebBtn(); });
    // Completes the link in both directions: the controller knows the page's root, and the page
    // knows the controller.
    pageRoot->GetComponent<MusicViewUI>()->webView = web;

    web->tanchuan = Centered("tanchuan", canvas, size.x, size.y, kScreen);
    web->tanchuan->SetActive(false);
    // Created without a parent and with a canvas of its own, so hiding the page or the store does
    // not hide it; the sorting order of 10 draws it over canvases with a lower order.
    GameObject* toolbar = GameObject::Create("webtoolbar");
    toolbar->AddComponent<engine::Canvas>()->sortingOrder = 10;
    GameObject* area = GameObject::Create("screen", toolbar);
    auto& t = area->transform();
    t.anchorMin = t.anchorMax = t.pivot = {0.5f, 0.5f};
    // The address for the home button is read when it is pressed, not while the toolbar is being
    // built.
    const std::pair<const char*, std::function<void()>> buttons[] = {{"后退", [web] { web->GoBackWeb(); }},
                                                                      {"刷新", [] { WebView::ReLoad(); }},
                                                                      {"主页", [web] { web->ShowPage(WebView::guanggaoUrl); }},
                                                                      {"返回", [web] { web->HengPing(true); }}};
    for (const auto& [label, action] : buttons) {
        GameObject* b = Button(label, area, 0, 0, 100, 80, label, action);
        if (GameObject* text = b->FindChild("Text")) {
            // Anchors at opposite corners with a size of 0 make the label fill its button, so it
            // follows a later change of the button's size; the font stays at 32.
            text->transform().anchorMin = {0, 0};
            text->transform().anchorMax = {1, 1};
            text->transform().sizeDelta = {0, 0};
            text->GetComponent<engine::Text>()->fontSize = 32;
        }
    }
    toolbar->SetActive(false);
    web->toolbar = toolbar;
}

}  // namespace scenes
