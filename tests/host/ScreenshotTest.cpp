#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/InterfaceSound.h"
#include "engine/Application.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "host/desktop/DesktopApp.h"
#include "keyboard/KeyBoard.h"
#include "practice/Pubuliu.h"
#include "scenes/AppScene.h"
#include "tests/host/Boxes.h"
#include "tests/support/AppHarness.h"

using namespace engine;
using host::desktop::DesktopApp;
namespace fs = std::filesystem;

namespace {

const Color kBackground = Color::rgb255(230, 230, 230);
const Color kButton = Color::rgb255(40, 120, 220);

using host_test::Box;

// A 1500x800 canvas: a light background, a blue button "开始 Play" at (300, 200) of 600x250, and a title.
struct TestScene {
    GameObject* button = nullptr;
    int clicks = 0;

    explicit TestScene(World& w) {
        GameObject* canvas = w.CreateObject("Canvas");
        canvas->AddComponent<Canvas>()->referenceResolution = {1500, 800};
        Box(w, canvas, "background", {0, 0, 1500, 800}, kBackground)->GetComponent<Image>()->raycastTarget = false;
        button = Box(w, canvas, "play", {300, 200, 600, 250}, kButton);
        button->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        GameObject* label = w.CreateObject("Text", button);
        label->transform().anchorMin = {0, 0};
        label->transform().anchorMax = {1, 1};
        label->transform().sizeDelta = {0, 0};
        auto* text = label->AddComponent<Text>();
        text->text = "开始 Play";
        text->fontSize = 90;
        text->color = Color::rgb255(10, 10, 10);
        GameObject* title = w.CreateObject("title", canvas);
        title->transform().anchorMin = title->transform().anchorMax = {0.5f, 1};
        title->transform().pivot = {0.5f, 1};
        title->transform().sizeDelta = {1400, 120};
        auto* t = title->AddComponent<Text>();
        t->text = "维拓 <b>键盘</b> 和弦伴奏";
        t->fontSize = 80;
    }
};

std::shared_ptr<Texture> ReadPng(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    return Texture::Decode(bytes);
}

Color Pixel(const Texture& t, int x, int y) {
    const std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
    return Color::rgb255(t.rgba[o], t.rgba[o + 1], t.rgba[o + 2], t.rgba[o + 3]);
}

bool Near(Color a, Color b, float tolerance = 2.5f / 255) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels darker than the button within [x0, x1) x [y0, y1) (picture pixels, y down).
int DarkPixels(const Texture& t, int x0, int y0, int x1, int y1) {
    int n = 0;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, t.width);
    y1 = std::min(y1, t.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Color c = Pixel(t, x, y);
            if (c.r + c.g + c.b < 0.5f) ++n;
        }
    return n;
}

fs::path Shot(const std::string& name) {
    const fs::path dir = fs::path(VELTO_BINARY_DIR) / "tests" / "host";
    fs::create_directories(dir);
    return dir / name;
}

host::desktop::Options ShotOptions(const fs::path& png, int width, int height) {
    host::desktop::Options o;
    o.screenshot = png.string();
    o.width = width;
    o.height = height;
    o.frames = 3;
    return o;
}

}  // namespace

TEST(Screenshot, ShowsTheButtonInItsColourWithItsLabelAndTheLetterbox) {
    struct Case {
        int width, height;
        int x0, y0, scale100;  // where the canvas lands (picture pixels) and its scale in percent
    };
    // Same shape as the canvas, then wider (bars left and right), then taller (bars above and below).
    const Case cases[] = {{1500, 800, 0, 0, 100}, {1200, 400, 225, 0, 50}, {600, 800, 0, 240, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        testing_support::AppHarness harness;
        TestScene scene(harness.world());
        const fs::path png = Shot("button-" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png");
        DesktopApp app(ShotOptions(png, c.width, c.height));
        std::string error;
        ASSERT_TRUE(app.Open(&error)) << error;
        app.Attach(harness.world());
        ASSERT_EQ(app.Run(), 0);

        const auto t = ReadPng(png);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->width, c.width);
        ASSERT_EQ(t->height, c.height);
        const float s = c.scale100 / 100.0f;
        // Canvas point (x, y up) to picture pixel.
        auto px = [&](float x) { return c.x0 + static_cast<int>(x * s); };
        auto py = [&](float y) { return c.height - c.y0 - static_cast<int>(y * s) - 1; };
        EXPECT_TRUE(Near(Pixel(*t, px(310), py(210)), kButton));  // inside the button, off the label
        EXPECT_TRUE(Near(Pixel(*t, px(880), py(440)), kButton));
        EXPECT_TRUE(Near(Pixel(*t, px(250), py(150)), kBackground));
        EXPECT_TRUE(Near(Pixel(*t, px(950), py(300)), kBackground));
        // The label drew dark pixels in the middle of the button, and none outside it.
        const int label = DarkPixels(*t, px(330), py(420), px(870), py(230));
        EXPECT_GT(label, static_cast<int>(1500 * s * s));
        EXPECT_EQ(DarkPixels(*t, px(950), py(600), px(1450), py(100)), 0);
        // The title along the top is drawn too.
        EXPECT_GT(DarkPixels(*t, px(100), py(800), px(1400), py(680)), static_cast<int>(1000 * s * s));
        if (c.x0 > 0) {
            EXPECT_TRUE(Near(Pixel(*t, c.x0 / 2, c.height / 2), Color::black()));
        }
        if (c.y0 > 0) {
            EXPECT_TRUE(Near(Pixel(*t, c.width / 2, c.y0 / 2), Color::black()));
        }
    }
}

TEST(Screenshot, ScriptedTapsPressTheButtonAndTintIt) {
    testing_support::AppHarness harness;
    TestScene scene(harness.world());
    // Tapped by name in frame 1 (released in frame 2); by point in frame 3, still held when the picture is taken.
    auto o = ShotOptions(Shot("button-pressed.png"), 1500, 800);
    o.taps.push_back({true, "play", 0, 0, 1});
    o.taps.push_back({false, "", 600, 800 - 325, 3});
    DesktopApp app(o);
    std::string error;
    ASSERT_TRUE(app.Open(&error)) << error;
    app.Attach(harness.world());
    ASSERT_EQ(app.Run(), 0);
    EXPECT_EQ(scene.clicks, 1);

    const auto t = ReadPng(o.screenshot);
    ASSERT_TRUE(t);
    const Color pressed = kButton * scene.button->GetComponent<Button>()->colors->pressedColor;
    EXPECT_TRUE(Near(Pixel(*t, 310, 800 - 211), pressed));
}

TEST(Screenshot, DialogIsDrawnOverTheAppAndItsOkButtonClosesIt) {
    testing_support::AppHarness harness;
    TestScene scene(harness.world());
    const int w = 1500, h = 800;
    const auto layout = host::desktop::MessageBox::LayoutFor(w, h);
    auto o = ShotOptions(Shot("dialog.png"), w, h);
    o.frames = 4;
    // A tap on the app's button while the dialog is up does not reach the button.
    o.taps.push_back({false, "", 600, 800 - 325, 2});
    DesktopApp app(o);
    std::string error;
    ASSERT_TRUE(app.Open(&error)) << error;
    app.Attach(harness.world());
    InterfaceSound::DialogMessage("加载出错！");
    ASSERT_EQ(app.Run(), 0);
    EXPECT_EQ(scene.clicks, 0);
    EXPECT_TRUE(app.host()->dialogs().visible());
    const auto t = ReadPng(o.screenshot);
    ASSERT_TRUE(t);
    const engine::Vec2 ok = layout.ok.center();
    // The box is white, its OK button blue with a white label; the text is dark inside the box.
    EXPECT_TRUE(Near(Pixel(*t, static_cast<int>(layout.box.x + 5), h - static_cast<int>(layout.box.yMax() - 5)),
                     Color::white()));
    EXPECT_TRUE(Near(Pixel(*t, static_cast<int>(layout.ok.x + 3), h - static_cast<int>(ok.y)), Color::rgb255(60, 130, 230)));
    EXPECT_GT(DarkPixels(*t, static_cast<int>(layout.text.x), h - static_cast<int>(layout.text.yMax()),
                         static_cast<int>(layout.text.xMax()), h - static_cast<int>(layout.text.y)),
              200);

    // OK pressed and released on the button closes it.
    auto& dialogs = app.host()->dialogs();
    dialogs.PointerDown(ok, w, h);
    dialogs.PointerUp({ok.x + 500, ok.y}, w, h);  // let go elsewhere: stays
    EXPECT_TRUE(dialogs.visible());
    dialogs.PointerDown(ok, w, h);
    dialogs.PointerUp(ok, w, h);
    EXPECT_FALSE(dialogs.visible());
}

// A falling bar is drawn only inside the falling-notes board: not over the chord keys or the
// controls above it, however far up it reaches.
TEST(Screenshot, FallingNotesAreDrawnOnlyInsideTheirBoard) {
    testing_support::AppHarness harness;
    scenes::BuildAppScene(harness.world());
    auto o = ShotOptions(Shot("falling-notes-board.png"), 1500, 800);
    o.frames = 1;
    DesktopApp app(o);
    std::string error;
    ASSERT_TRUE(app.Open(&error)) << error;
    app.Attach(harness.world());
    harness.StepFrames(1);
    harness.Tap("chakanqupu");
    app.host()->dialogs().Dismiss();
    Midi note;
    note.midi = 60;
    note.noteON = true;
    note.starTime = 0;
    note.endTime = 3000;  // a bar far taller than the board
    KeyBoard::pubuliuClass->CreatePubuliu({note}, nullptr);
    const Vec2 key = harness.CenterOf("keymidi60");
    ASSERT_EQ(app.Run(), 0);

    const auto t = ReadPng(o.screenshot);
    ASSERT_TRUE(t);
    const Color bar{174 / 255.0f, 212 / 255.0f, 1, 1};
    const int x = static_cast<int>(key.x);
    // Canvas units are half a pixel here; the picture's y runs down.
    const auto row = [](float canvasY) { return 800 - static_cast<int>(canvasY / 2) - 1; };
    EXPECT_TRUE(Near(Pixel(*t, x, row(1000)), bar));        // in the board
    EXPECT_FALSE(Near(Pixel(*t, x, row(1254)), bar));       // just under the chord keys
    EXPECT_FALSE(Near(Pixel(*t, x, row(1420)), bar));       // between the chord keys and the top bar
}
