#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/Application.h"
#include "engine/LineRenderer.h"
#include "engine/ScreenLayer.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "host/desktop/Bitmap.h"
#include "host/desktop/MessageBox.h"
#include "host/desktop/ScreenRenderer.h"
#include "tests/host/Boxes.h"
#include "tests/support/AppHarness.h"

using namespace engine;
using host::desktop::Bitmap;
using host::desktop::PixelBuffer;
using host::desktop::PixelRect;
using host::desktop::Rgba8;

namespace {

std::uint32_t Argb(int r, int g, int b, int a = 255) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b);
}
int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }

// A canvas of 200 x 100 units on a 200 x 100 screen (one unit, one pixel; y up).
struct Scene {
    testing_support::AppHarness app;
    GameObject* canvas = nullptr;

    Scene() {
        engine::Screen::width = 200;
        engine::Screen::height = 100;
        canvas = app.world().CreateObject("Canvas");
        canvas->AddComponent<Canvas>()->referenceResolution = {200, 100};
    }
    GameObject* Box(GameObject* parent, const std::string& name, Rect r, Color color) {
        return host_test::Box(app.world(), parent ? parent : canvas, name, r, color);
    }
};

// A pixel of the picture, x from the left and y from the bottom (canvas units).
Color At(const PixelBuffer& p, int x, int y) { return p.At(x, p.height() - 1 - y); }

bool Same(Color a, Color b) {
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    return byte(a.r) == byte(b.r) && byte(a.g) == byte(b.g) && byte(a.b) == byte(b.b);
}

}  // namespace

TEST(Bitmap, BlendsEveryAlphaAsTheExactlyRoundedMix) {
    for (int a = 1; a < 255; ++a)
        for (int s = 0; s < 256; s += 17)
            for (int d = 0; d < 256; d += 15) {
                Bitmap b;
                b.Resize(1, 1);
                b.argb[0] = Argb(d, d, d);
                b.Fill({0, 0, 1, 1}, {static_cast<std::uint8_t>(s), 0, 0, static_cast<std::uint8_t>(a)}, b.bounds());
                const int expected = static_cast<int>(std::floor((s * a + d * (255 - a)) / 255.0 + 0.5));
                ASSERT_EQ(Red(b.argb[0]), expected) << "alpha " << a << " over " << d << " of " << s;
                ASSERT_EQ(b.argb[0] >> 24, 255u) << "the picture stays opaque";
            }
}

TEST(Bitmap, DrawsATextureRegionScaledMirroredTintedAndClipped) {
    // 2 x 2 texels: red, green / blue, half-covering white.
    Bitmap t;
    t.Resize(2, 2);
    t.argb = {Argb(255, 0, 0), Argb(0, 255, 0), Argb(0, 0, 255), Argb(255, 255, 255, 128)};
    const std::uint32_t grey = Argb(100, 100, 100);
    struct Case {
        const char* what;
        bool flipX, flipY;
        Rgba8 tint;
        PixelRect clip;
        // Expected pixels at (1,1), (4,1), (1,4), (4,4): the four quadrants of the 4 x 4 target at (1,1).
        std::uint32_t q[4];
    };
    const PixelRect all{0, 0, 6, 6};
    const std::uint32_t halfWhite = Argb(178, 178, 178);  // 255 at alpha 128 over 100
    const Case cases[] = {
        {"scaled", false, false, {255, 255, 255, 255}, all, {Argb(255, 0, 0), Argb(0, 255, 0), Argb(0, 0, 255), halfWhite}},
        {"mirrored sideways", true, false, {255, 255, 255, 255}, all,
         {Argb(0, 255, 0), Argb(255, 0, 0), halfWhite, Argb(0, 0, 255)}},
        {"mirrored upside down", false, true, {255, 255, 255, 255}, all,
         {Argb(0, 0, 255), halfWhite, Argb(255, 0, 0), Argb(0, 255, 0)}},
        {"tinted", false, false, {255, 0, 255, 255}, all, {Argb(255, 0, 0), Argb(0, 0, 0), Argb(0, 0, 255), Argb(178, 50, 178)}},
        {"half transparent", false, false, {255, 255, 255, 128}, all,
         {Argb(178, 50, 50), Argb(50, 178, 50), Argb(50, 50, 178), Argb(139, 139, 139)}},
        {"clipped to the left half", false, false, {255, 255, 255, 255}, {0, 0, 3, 6}, {Argb(255, 0, 0), grey, Argb(0, 0, 255), grey}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap b;
        b.Resize(6, 6);
        b.Fill(b.bounds(), {100, 100, 100, 255}, b.bounds());
        b.Draw(t, false, {0, 0, 2, 2}, {1, 1, 5, 5}, c.tint, c.flipX, c.flipY, c.clip);
        const std::uint32_t got[4] = {b.argb[1 * 6 + 1], b.argb[1 * 6 + 4], b.argb[4 * 6 + 1], b.argb[4 * 6 + 4]};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.q[i]) << "quadrant " << i;
        EXPECT_EQ(b.argb[0], grey) << "outside the target";
    }
}

// Every kind of change that shows is painted, and shows what a renderer that starts afresh
// paints; a frame in which nothing changed builds no draw list at all.
TEST(ScreenRenderer, PaintsEveryChangeThatShowsAndNothingElse) {
    Scene s;
    World& w = s.app.world();
    GameObject* box = s.Box(nullptr, "box", {20, 20, 60, 40}, Color::red());
    GameObject* other = s.Box(nullptr, "other", {50, 30, 60, 40}, Color::green());
    GameObject* label = w.CreateObject("label", s.canvas);
    auto* text = label->AddComponent<Text>();
    text->text = "A";
    Button* button = s.Box(nullptr, "button", {120, 60, 30, 30}, Color::white())->AddComponent<Button>();
    button->colors = {.normalColor = Color::white(), .pressedColor = Color::blue(), .selectedColor = Color::green()};
    auto* slider = s.Box(nullptr, "slider", {120, 10, 60, 10}, Color::white())->AddComponent<Slider>();
    GameObject* toggleObject = s.Box(nullptr, "toggle", {160, 60, 30, 30}, Color::white());
    auto* toggle = toggleObject->AddComponent<Toggle>();
    s.Box(toggleObject, "Checkmark", {5, 5, 20, 20}, Color::black());
    auto* field = s.Box(nullptr, "field", {10, 70, 100, 25}, Color::white())->AddComponent<InputField>();
    GameObject* second = w.CreateObject("second canvas");
    second->AddComponent<Canvas>()->referenceResolution = {200, 100};
    s.Box(second, "over", {0, 0, 10, 10}, Color::blue());
    auto sprite = engine::Sprite::FromTexture(std::make_shared<engine::Texture>(engine::Texture{1, 1, {0, 0, 0, 255}}));
    GameObject* layer = engine::ScreenLayer::FindOrCreate(w, "score");
    engine::LineRenderer::Create("Line", {{5, 50}, {195, 50}}, Color::black(), 1, engine::LineType::Discrete)->Draw();

    host::desktop::MessageBox dialogs;
    host::desktop::FontLibrary fonts;
    auto renderer = host::desktop::ScreenRenderer::Offscreen(fonts, &dialogs);
    renderer->Render(w);
    renderer->Render(w);
    EXPECT_EQ(renderer->pictures(), 1) << "an unchanged frame is not painted";
    EXPECT_EQ(renderer->lists(), 1) << "nor is its list built";

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"colour", [&] { box->GetComponent<Image>()->color = Color::blue(); }},
        {"place", [&] { box->transform().anchoredPosition = {30, 20}; }},
        {"size", [&] { box->transform().sizeDelta = {60, 50}; }},
        {"scale", [&] { box->transform().localScale = {0.5f, 1, 1}; }},
        {"pivot", [&] { box->transform().pivot = {0.5f, 0}; }},
        {"anchors", [&] { box->transform().anchorMin = box->transform().anchorMax = {0.1f, 0}; }},
        {"text", [&] { text->text = "B"; }},
        {"font size", [&] { text->fontSize = 40; }},
        {"bold", [&] { text->bold = true; }},
        {"alignment", [&] { text->alignment = TextAnchor::LowerLeft; }},
        {"sprite", [&] { box->GetComponent<Image>()->sprite = sprite; }},
        {"kept aspect", [&] { box->GetComponent<Image>()->preserveAspect = true; }},
        {"hidden", [&] { box->SetActive(false); }},
        {"shown", [&] { box->SetActive(true); }},
        {"in front", [&] { box->SetAsLastSibling(); }},
        {"moved under another", [&] { other->SetParent(box); }},
        {"component disabled", [&] { other->GetComponent<Image>()->SetEnabled(false); }},
        {"component enabled", [&] { other->GetComponent<Image>()->SetEnabled(true); }},
        {"component removed", [&] { other->RemoveComponent(other->GetComponent<Image>()); }},
        {"component added", [&] { other->AddComponent<Image>()->color = Color::black(); }},
        {"object made", [&] { s.Box(nullptr, "new", {0, 0, 10, 10}, Color::black()); }},
        {"destroyed", [&] { GameObject::Destroy(other); }},
        {"destroyed at once", [&] { GameObject::DestroyImmediate(GameObject::Find("new")); }},
        {"pressed", [&] { button->pressed = true; }},
        {"selected", [&] {
             button->pressed = false;
             w.eventSystem().SetSelectedGameObject(button->gameObject());
         }},
        {"not interactable", [&] { button->interactable = false; }},
        {"control colours", [&] {
             engine::ColorBlock colors = button->colors;
             colors.disabledColor = Color::red();
             button->colors = colors;
         }},
        {"slider value", [&] { slider->SetValueWithoutNotify(0.5f); }},
        {"slider direction", [&] { slider->direction = Slider::Direction::RightToLeft; }},
        {"toggle on", [&] { toggle->SetIsOnWithoutNotify(true); }},
        {"toggle off", [&] { toggle->SetIsOn(false); }},
        {"renamed", [&] { toggleObject->FindChild("Checkmark")->SetName("mark"); }},
        {"field text", [&] { field->SetTextWithoutNotify("abc"); }},
        {"password", [&] { field->isPassword = true; }},
        {"canvas order", [&] { second->GetComponent<Canvas>()->sortingOrder = -1; }},
        {"canvas units", [&] { s.canvas->GetComponent<Canvas>()->referenceResolution = {400, 200}; }},
        {"score drawn anew", [&] {
             engine::LineRenderer::Create("Line", {{100, 5}, {100, 95}}, Color::black(), 3, engine::LineType::Discrete)->Draw();
             layer->GetComponent<engine::ScreenLayer>()->MarkChanged();
         }},
        {"score hidden", [&] { layer->SetActive(false); }},
        {"dialog", [&] { dialogs.Show("hello"); }},
        {"OK pressed", [&] { dialogs.PointerDown(host::desktop::MessageBox::LayoutFor(200, 100).ok.center(), 200, 100); }},
        {"dialog gone", [&] { dialogs.Dismiss(); }},
        {"screen size", [&] { engine::Screen::width = 300; }},
    };
    long pictures = renderer->pictures();
    for (const auto& [what, change] : changes) {
        change();
        renderer->Render(w);
        EXPECT_EQ(renderer->pictures(), ++pictures) << what;
        PixelBuffer painted, afresh;
        ASSERT_TRUE(renderer->ReadPicture(painted));
        auto fresh = host::desktop::ScreenRenderer::Offscreen(fonts, &dialogs);
        fresh->Render(w);
        ASSERT_TRUE(fresh->ReadPicture(afresh));
        EXPECT_EQ(painted.rgba(), afresh.rgba()) << what;
        const long lists = renderer->lists();
        renderer->Render(w);
        EXPECT_EQ(renderer->pictures(), pictures) << what << ", then nothing";
        EXPECT_EQ(renderer->lists(), lists) << what << ", then nothing";
    }
    renderer->Invalidate();
    renderer->Render(w);
    EXPECT_EQ(renderer->pictures(), ++pictures) << "invalidated";

    PixelBuffer picture;
    ASSERT_TRUE(renderer->ReadPicture(picture));
    EXPECT_EQ(picture.width(), 300);
}

TEST(ScreenRenderer, AnObjectThatClipsShowsItsChildrenOnlyInsideItself) {
    Scene s;
    s.Box(nullptr, "background", {0, 0, 200, 100}, Color::white());
    // Two views side by side, each with a child twice its height: the scroll view cuts it, the panel does not.
    GameObject* view = s.Box(nullptr, "view", {10, 30, 80, 40}, Color::blue());
    view->AddComponent<ScrollRect>();
    s.Box(view, "content", {10, -20, 60, 80}, Color::red());
    GameObject* panel = s.Box(nullptr, "panel", {110, 30, 80, 40}, Color::blue());
    s.Box(panel, "content", {10, -20, 60, 80}, Color::red());
    // Inside the clipped content, a clipping child cuts its own child to both rectangles.
    GameObject* inner = s.Box(view->FindChild("content"), "inner", {0, 30, 40, 10}, Color::green());
    inner->AddComponent<ScrollRect>();
    s.Box(inner, "wide", {-30, 0, 100, 10}, Color::black());

    host::desktop::FontLibrary fonts;
    auto renderer = host::desktop::ScreenRenderer::Offscreen(fonts);
    renderer->Render(s.app.world());
    PixelBuffer p;
    ASSERT_TRUE(renderer->ReadPicture(p));
    EXPECT_TRUE(Same(At(p, 40, 50), Color::red()));
    EXPECT_TRUE(Same(At(p, 40, 20), Color::white())) << "below the scroll view";
    EXPECT_TRUE(Same(At(p, 40, 80), Color::white())) << "above the scroll view";
    EXPECT_TRUE(Same(At(p, 140, 20), Color::red())) << "below the panel, which does not clip";
    EXPECT_TRUE(Same(At(p, 140, 80), Color::red()));
    EXPECT_TRUE(Same(At(p, 30, 44), Color::black())) << "inside both";
    EXPECT_TRUE(Same(At(p, 15, 44), Color::blue())) << "left of the inner view, inside the outer one";
}

TEST(ScreenRenderer, WhatAnOpaquePanelCoversWholeIsLeftOutAndNothingElse) {
    struct Case {
        const char* what;
        Rect top;
        Color topColor;
        Color at50, at5;  // the picture at (50, 50) and at (5, 50)
        bool bottomChangeShows;
    };
    const Color half = Color::rgb255(127, 0, 128);  // blue at alpha 0.5 over red
    const Case cases[] = {
        {"opaque over all", {0, 0, 200, 100}, Color::blue(), Color::blue(), Color::blue(), false},
        {"half transparent over all", {0, 0, 200, 100}, {0, 0, 1, 0.5f}, half, half, true},
        {"opaque over a part", {20, 0, 180, 100}, Color::blue(), Color::blue(), Color::red(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        GameObject* bottom = s.Box(nullptr, "bottom", {0, 0, 200, 100}, Color::red());
        s.Box(nullptr, "top", c.top, c.topColor);
        host::desktop::FontLibrary fonts;
        auto renderer = host::desktop::ScreenRenderer::Offscreen(fonts);
        renderer->Render(s.app.world());
        PixelBuffer p;
        ASSERT_TRUE(renderer->ReadPicture(p));
        EXPECT_TRUE(Same(At(p, 50, 50), c.at50));
        EXPECT_TRUE(Same(At(p, 5, 50), c.at5));
        bottom->GetComponent<Image>()->color = Color::green();
        renderer->Render(s.app.world());
        EXPECT_EQ(renderer->pictures(), c.bottomChangeShows ? 2 : 1) << "a change under the panel";
    }
}

TEST(ScreenRenderer, ASliderShowsItsFillAndThumbAndAFocusedFieldItsCaretOrSelection) {
    Scene s;
    s.Box(nullptr, "background", {0, 0, 200, 100}, Color::white());
    // A slider at a quarter, with a label over it as the app's sliders have.
    GameObject* track = s.Box(nullptr, "slider", {0, 10, 200, 20}, Color::rgb255(90, 98, 116));
    auto* slider = track->AddComponent<Slider>();
    slider->SetValueWithoutNotify(0.25f);
    s.Box(track, "Text", {0, 0, 0, 0}, Color::clear());
    // An empty field and a field with a text, side by side.
    auto* empty = s.Box(nullptr, "empty", {0, 60, 90, 30}, Color::white())->AddComponent<InputField>();
    auto* named = s.Box(nullptr, "named", {110, 60, 90, 30}, Color::white())->AddComponent<InputField>();
    named->SetText("rec1");

    host::desktop::FontLibrary fonts;
    auto renderer = host::desktop::ScreenRenderer::Offscreen(fonts);
    PixelBuffer p;
    const auto draw = [&] {
        renderer->Render(s.app.world());
        ASSERT_TRUE(renderer->ReadPicture(p));
    };
    const auto darkIn = [&](int x0, int x1, int y) {
        for (int x = x0; x < x1; ++x)
            if (At(p, x, y).r < 60 / 255.0f) return true;
        return false;
    };
    draw();
    EXPECT_TRUE(Same(At(p, 20, 20), Color::rgb255(70, 130, 220))) << "filled up to the value";
    EXPECT_TRUE(Same(At(p, 150, 20), Color::rgb255(90, 98, 116))) << "the track beyond it";
    EXPECT_TRUE(Same(At(p, 50, 20), Color::rgb255(30, 34, 42))) << "the thumb at the value";
    EXPECT_TRUE(Same(At(p, 47, 20), Color::rgb255(245, 246, 250))) << "its rim";
    EXPECT_FALSE(darkIn(0, 30, 75)) << "no caret without focus";

    s.app.world().eventSystem().SetSelectedGameObject(empty->gameObject());
    draw();
    EXPECT_TRUE(darkIn(0, 30, 75)) << "a caret at the start of the focused empty field";

    named->SelectAll();
    s.app.world().eventSystem().SetSelectedGameObject(named->gameObject());
    draw();
    EXPECT_FALSE(darkIn(0, 30, 75));
    bool highlighted = false;
    for (int x = 110; x < 200; ++x) highlighted = highlighted || Same(At(p, x, 75), Color::rgb255(160, 200, 255));
    EXPECT_TRUE(highlighted) << "the selected text";
}
