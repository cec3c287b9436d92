/*
 * Keeps the wanted page, its visibility and its margins in static fields and hands them to the
 * platform through InterfaceSound. LoadUrl and SetMargin only change those fields; Update decides
 * the visibility, pushes the state and then works out the margins for the next frame. Awake must
 * run before Start, because Start requests the home page whose address Awake builds. The two
 * rotation methods ask for the new orientation at once and queue the rest of the switch for later
 * on the main thread.
 */
#include "library/WebView.h"

#include "core/IConstantInterface.h"
#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/WebAddress.h"
#include "engine/Application.h"
#include "engine/UI.h"

namespace {
bool Shown(const engine::GameObject* o) { return o && o->activeInHierarchy(); }
}  // namespace

void WebView::Awake() {
    lastRequestedUrl.reset();
    // The fields are static and outlive the component, so values left by an earlier instance are
    // cleared here.
    loadRequest = visibility = shuping = false;
    leftMargin = topMargin = rightMargin = bottomMargin = 0;
    guanggaoUrl = IConstantInterface::BaseUrl() + "source/plugin/velto_down/guanggao/index.html";
    RegisterMessage("OpenURL", [this](const std::string& uri) { OpenURL(uri); });
}

void WebView::Start() {
    ActivateWebView();
    // The home page is requested early but stays hidden until Update finds that the view should be
    // visible.
    HideWeb();
}

void WebView::ActivateWebView() {
    LoadUrl(guanggaoUrl);
    Landscape();
}

void WebView::LoadUrl(const std::string& url) {
    if (!IsWebAddress(url)) {
        engine::Debug::LogWarning("web view: not loading \"" + url + "\" (only http and https addresses)");
        return;
    }
    if (guanggaoUrl == "null") guanggaoUrl = url;
    lastRequestedUrl = url;
    loadRequest = true;
}

void WebView::ShowPage(const std::string& url) {
    LoadUrl(url);
    // LoadUrl does not report a refusal, so the address is tested again before it goes to the
    // system browser.
    if (!InterfaceSound::HasWebView() && IsWebAddress(url)) InterfaceSound::OpenUrl(url);
}

void WebView::SetMargin(int left, int top, int right, int bottom) {
    leftMargin = left;
    topMargin = top;
    rightMargin = right;
    bottomMargin = bottom;
}

void WebView::Landscape() { SetMargin((2 * engine::Screen::width) / 3, 120, 0, 0); }
void WebView::Portrait() { SetMargin(0, 0, 0, 80); }

bool WebView::ViewVisible() const {
    // tanchuan alone is enough: in it the view stays visible even while the account panel or the
    // picture pager is open.
    return (Shown(ui) && Shown(musicUI) && !Shown(login) && !Shown(showImg)) || Shown(tanchuan);
}

void WebView::Update() {
    if (guanggaoUrl != "null") {
        const bool visible = ViewVisible();
        if (visible) ShowWeb();
        else HideWeb();
        if (webBtn && webBtn->activeSelf() != visible) webBtn->SetActive(visible);
        UpdatePlatform();
    }
    // The margins of the next push.
    if (engine::Screen::width < engine::Screen::height) {
        shuping = true;
        Portrait();
    } else {
        // A square screen counts as landscape. The push above used the previous margins, so a
        // rotation reaches the platform one frame later.
        shuping = false;
        Landscape();
    }
}

void WebView::UpdatePlatform() {
    InterfaceSound::UpdateWebView(lastRequestedUrl.value_or(""), loadRequest, visibility, leftMargin, topMargin, rightMargin,
                                  bottomMargin);
    // Without this the page would be requested again every frame. Of two LoadUrl calls between
    // pushes, only the later address goes out.
    loadRequest = false;
}

WebView::ToolbarButton WebView::ToolbarPlace(int screenWidth, int screenHeight, int index) {
    // Multiplying before dividing spreads the remainder: a width of 1082 gives x 0, 270, 541 and
    // 811, each button 270 wide.
    return {(index * screenWidth) / 4, screenHeight - 80, screenWidth / 4, 80};
}

void WebView::OnGUI() {
    if (!toolbar) return;
    // The toolbar belongs to the portrait web view; a tall window alone does not bring it up.
    const bool show = shuping && Shown(tanchuan);
    if (toolbar->activeSelf() != show) toolbar->SetActive(show);
    if (!show) return;
    // The toolbar's canvas measures the screen in pixels; its one child covers the screen.
    const engine::Vec2 screen{static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)};
    if (auto* canvas = toolbar->GetComponent<engine::Canvas>()) canvas->referenceResolution = screen;
    if (toolbar->childCount() == 0) return;
    engine::GameObject* area = toolbar->GetChild(0);
    area->transform().sizeDelta = screen;
    for (int i = 0; i < 4 && i < static_cast<int>(area->childCount()); ++i) {
        const ToolbarButton b = ToolbarPlace(engine::Screen::width, engine::Screen::height, i);
        auto& t = area->GetChild(static_cast<std::size_t>(i))->transform();
        t.anchorMin = t.anchorMax = t.pivot = {0, 1};
        // y is measured downward in ToolbarButton but upward here, so a button 1840 pixels down
        // gets -1840.
        t.anchoredPosition = {static_cast<float>(b.x), -static_cast<float>(b.y)};
        t.sizeDelta = {static_cast<float>(b.w), static_cast<float>(b.h)};
    }
}

void WebView::ReLoad() { InterfaceSound::ReLoad(); }
void WebView::GoBack() { InterfaceSound::GoBack(); }
void WebView::MakeTransparentWebViewBackground() { InterfaceSound::MakeTransparentWebViewBackground(); }
void WebView::StartWeb() { InterfaceSound::StarWeb(); }

void WebView::HengPing(bool re) {
    engine::Screen::orientation = engine::ScreenOrientation::LandscapeLeft;
    // The queued step uses this object, which must still exist when it runs. tanchuan is hidden
    // only then, so a view shown in it stays visible during the turn.
    Loom::QueueOnMainThread(
        [this, re] {
            Landscape();
            if (re) ReLoad();
            shuping = false;
            if (tanchuan) tanchuan->SetActive(false);
        },
        0.6f);
}

void WebView::QuanPing() {
    if (tanchuan) tanchuan->SetActive(true);
    engine::Screen::orientation = engine::ScreenOrientation::Portrait;
    Loom::QueueOnMainThread(
        [this] {
            Portrait();
            ShowWeb();
            ReLoad();
            shuping = true;
        },
        0.5f);
}

void WebView::OpenURL(const std::string& uri) {
    if (!IsWebAddress(uri)) {
        engine::Debug::LogWarning("web view: not opening \"" + uri + "\" (only http and https addresses)");
        return;
    }
    InterfaceSound::OpenUrl(uri);
}
