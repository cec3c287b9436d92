#pragma once

#include <optional>
#include <string>

#include "engine/GameObject.h"

// Drives the activity's one web view over the app, from the object "Main Camera": every frame it
// sends the page to load (once per request), whether the view is visible and its margins. In
// landscape the view takes the right third of the screen below a 120-pixel band while the score
// page is open; in portrait it fills the screen above a toolbar of four buttons. Where the
// platform has no embedded web view (the desktop), a page the user asks for opens in the system
// browser instead, and webBtn stands where the view would be.
class WebView : public engine::Component {
public:
    engine::GameObject* musicUI = nullptr;  // the score page
    engine::GameObject* ui = nullptr;       // the library screen's root
    engine::GameObject* login = nullptr;    // the account panel
    engine::GameObject* webBtn = nullptr;   // shown exactly while the web view is visible
    engine::GameObject* showImg = nullptr;  // the picture pager
    engine::GameObject* tanchuan = nullptr; // the full-screen panel of the portrait view
    // A root with a canvas of its own; its child covers the screen and holds "后退", "刷新", "主页"
    // and "返回", placed in screen pixels.
    engine::GameObject* toolbar = nullptr;

    // One web view for the whole app.
    static inline std::optional<std::string> lastRequestedUrl;
    static inline bool loadRequest = false;
    static inline bool visibility = false;
    static inline int leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
    static inline std::string guanggaoUrl;  // the home page; "null" means none yet
    static inline bool shuping = false;     // portrait: the toolbar is drawn

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;

    // Requests a page for the web view (http and https addresses only).
    void LoadUrl(const std::string& url);
    // A page the user asked for: requested for the web view, and opened in the system browser
    // where the platform has no embedded web view.
    void ShowPage(const std::string& url);
    // webBtn: the home page, as the user asked for it.
    void WebBtn() { ShowPage(guanggaoUrl); }

    static void SetMargin(int left, int top, int right, int bottom);
    void ShowWeb() { visibility = true; }
    void HideWeb() { visibility = false; }
    static void UpdatePlatform();
    static void ReLoad();
    static void GoBack();
    void GoBackWeb() { GoBack(); }
    void HengPing(bool re);
    void QuanPing();
    void ActivateWebView();
    void OpenURL(const std::string& uri);
    static void MakeTransparentWebViewBackground();
    static void StartWeb();

    // The toolbar's buttons as the Part lays them out: x of each, y, width and height, in pixels
    // from the top-left corner of a screen of the given size.
    struct ToolbarButton {
        int x, y, w, h;
    };
    static ToolbarButton ToolbarPlace(int screenWidth, int screenHeight, int index);

private:
    bool ViewVisible() const;
    void Landscape();
    void Portrait();
};
