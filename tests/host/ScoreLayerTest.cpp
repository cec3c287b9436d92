// The desktop renderer's picture of the screen layer: the coverage rasteriser, the layer's own
// painting, and real scores drawn by the strip and the page readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <unistd.h>

#include "core/ScenePublicVar.h"
#include "drawing/kit/LineGrouping.h"
#include "engine/Application.h"
#include "engine/LineRenderer.h"
#include "engine/Mesh.h"
#include "engine/ScreenLayer.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "engine/WorldText.h"
#include "host/desktop/Coverage.h"
#include "host/desktop/LayerPicture.h"
#include "host/desktop/ScreenRenderer.h"
#include "score/OveData.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"
#include "scenes/ScoreLayerScene.h"
#include "tests/drawing/GlyphBoxes.h"
#include "tests/drawing/PagedScores.h"
#include "tests/score/OveReference.h"
#include "tests/support/AppHarness.h"

using engine::Vec2;
using host::desktop::Coverage;
using host::desktop::ImagePatch;
using host::desktop::LayerPicture;
using host::desktop::PixelBuffer;
using E = Overture::OveEnum;

namespace {

// Two triangles of an axis-aligned rectangle, in pixel coordinates.
std::vector<std::array<Vec2, 3>> Rectangle(float x0, float y0, float x1, float y1) {
    return {{Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}}, {Vec2{x0, y0}, Vec2{x1, y1}, Vec2{x0, y1}}};
}

std::map<std::pair<int, int>, float> Resolve(const std::vector<std::array<Vec2, 3>>& triangles, int w = 12, int h = 12) {
    Coverage c;
    c.Reset(w, h);
    for (const auto& t : triangles) c.AddTriangle(t[0], t[1], t[2]);
    std::map<std::pair<int, int>, float> out;
    c.Resolve([&](int x, int y, float v) { out[{x, y}] = v; });
    return out;
}

}  // namespace

TEST(Coverage, EachPixelGetsTheAreaOfItThatTheTrianglesCover) {
    using Pixels = std::map<std::pair<int, int>, float>;
    auto row = [](int y, int x0, int x1, float v) {
        Pixels p;
        for (int x = x0; x <= x1; ++x) p[{x, y}] = v;
        return p;
    };
    auto join = [](Pixels a, const Pixels& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    auto reversed = [](std::vector<std::array<Vec2, 3>> t) {
        for (auto& tri : t) std::swap(tri[1], tri[2]);
        return t;
    };
    auto both = [](std::vector<std::array<Vec2, 3>> a, const std::vector<std::array<Vec2, 3>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const float nan = std::nanf("");
    const struct {
        const char* what;
        std::vector<std::array<Vec2, 3>> triangles;
        Pixels expected;  // every covered pixel
    } cases[] = {
        {"a 1-px line on a whole coordinate is one sharp row", Rectangle(3, 6.5f, 8, 7.5f),
         join(join(row(7, 4, 7, 1), {{{3, 7}, 0.5f}}), {{{8, 7}, 0.5f}})},
        {"between two rows it is two half rows", Rectangle(2.5f, 6, 5.5f, 7), join(row(6, 3, 5, 0.5f), row(7, 3, 5, 0.5f))},
        {"a 1-px column", Rectangle(3.5f, 1.5f, 4.5f, 3.5f), join(row(2, 4, 4, 1), row(3, 4, 4, 1))},
        {"either winding", reversed(Rectangle(3, 6.5f, 8, 7.5f)), join(join(row(7, 4, 7, 1), {{{3, 7}, 0.5f}}), {{{8, 7}, 0.5f}})},
        {"overlaps add up to full cover, no more", both(Rectangle(1.5f, 1.5f, 3.5f, 2.5f), Rectangle(2.5f, 1.5f, 4.5f, 2.5f)),
         row(2, 2, 4, 1)},
        {"left of the grid it still covers what lies inside", Rectangle(-20, 4.5f, 2.5f, 5.5f), row(5, 0, 2, 1)},
        {"a quarter of a pixel", Rectangle(5, 5, 5.5f, 5.5f), {{{5, 5}, 0.25f}}},
        {"a coordinate that is not a number: nothing", {{Vec2{1, 1}, Vec2{nan, 4}, Vec2{4, 4}}}, {}},
    };
    for (const auto& c : cases) {
        const Pixels got = Resolve(c.triangles);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (const auto& [at, v] : c.expected) {
            ASSERT_TRUE(got.count(at)) << c.what << " (" << at.first << "," << at.second << ")";
            EXPECT_NEAR(got.at(at), v, 1e-4) << c.what << " (" << at.first << "," << at.second << ")";
        }
    }
    // A slanted triangle: its pixels add up to its area, and it leaves the grid empty for the next shape.
    Coverage c;
    c.Reset(12, 12);
    c.AddTriangle({1.2f, 0.7f}, {10.4f, 3.9f}, {4.1f, 9.3f});
    double area = 0;
    c.Resolve([&](int, int, float v) { area += v; });
    EXPECT_NEAR(area, 0.5 * std::fabs((10.4 - 1.2) * (9.3 - 0.7) - (3.9 - 0.7) * (4.1 - 1.2)), 1e-2);  // slivers under 1/512 are left out
    EXPECT_TRUE(c.empty());
    int left = 0;
    c.Resolve([&](int, int, float) { ++left; });
    EXPECT_EQ(left, 0);
    // Coordinates far beyond any picture reach no integer unchecked (the sanitizer build watches).
    for (float far : {3e38f, -3e38f, 1e20f})
        for (const auto& t : {std::array<Vec2, 3>{Vec2{1, 1}, Vec2{far, 2}, Vec2{2, 9}}, std::array<Vec2, 3>{Vec2{far, far}, Vec2{-far, 1}, Vec2{3, 3}}})
            c.AddTriangle(t[0], t[1], t[2]);
    c.Resolve([&](int, int, float v) { EXPECT_TRUE(v > 0 && v <= 1); });
}

namespace {

// A layer of its own in a test world; one unit is one screen pixel.
struct Layer {
    testing_support::AppHarness app;
    engine::GameObject* root;
    Layer() : root(engine::ScreenLayer::FindOrCreate(app.world(), "layer")) {}

    engine::GameObject* Object(const std::string& name, Vec2 at, Vec2 scale = {1, 1}) {
        engine::GameObject* o = app.world().CreateObject(name, root);
        o->transform().anchoredPosition = at;
        o->transform().localScale = {scale.x, scale.y, 1};
        return o;
    }
    void Line(std::vector<Vec2> points, float width, engine::Color color = engine::Color::black()) {
        engine::LineRenderer::Create("Line", std::move(points), color, width, engine::LineType::Discrete)->Draw();
    }
    // A template-like sprite: 4 x 2 texels, white ink in its left half only, pivot at its centre.
    void Sprite(Vec2 at, Vec2 scale, engine::Color tint) {
        auto texture = std::make_shared<engine::Texture>();
        texture->width = 4, texture->height = 2;
        for (int i = 0; i < 8; ++i) texture->rgba.insert(texture->rgba.end(), {255, 255, 255, static_cast<std::uint8_t>(i % 4 < 2 ? 255 : 0)});
        auto* s = Object("glyph", at, scale)->AddComponent<engine::SpriteRenderer>();
        s->sprite = engine::Sprite::FromTexture(texture);
        s->sprite->pixelsPerUnit = 0.25f;  // 16 x 8 pixels
        s->color = tint;
    }
    PixelBuffer Paint(int left, int top, int width, int height) {
        return host::desktop::PaintOnWhite(*LayerPicture::Of(*root), fonts, left, top, width, height);
    }
    host::desktop::FontLibrary fonts;
};

int Luma(const PixelBuffer& p, int x, int y) {
    const engine::Color c = p.At(x, y);
    return static_cast<int>(std::lround((c.r + c.g + c.b) / 3 * 255));
}

}  // namespace

TEST(LayerPicture, PaintsMeshesSpritesAndTextInTreeOrderWhereTheyLie) {
    Layer l;
    // Pixel (c, r) of a picture from left 0, top 39 is centred on layer (c, 39 - r).
    l.Line({{2, 30}, {30, 30}}, 1);                       // row 9
    l.Sprite({20, 20}, {1, 1}, engine::Color::red());     // ink over x 12 to 20, y 16 to 24
    l.Sprite({50, 20}, {-1, 1}, engine::Color::blue());   // mirrored: ink over x 50 to 58
    auto* label = l.Object("label", {80, 20})->AddComponent<engine::WorldText>();
    label->text = "8";
    label->fontSize = 20;
    const PixelBuffer p = l.Paint(0, 39, 100, 40);

    EXPECT_EQ(Luma(p, 10, 9), 0) << "the line's row";
    EXPECT_EQ(Luma(p, 10, 8), 255) << "above it";
    EXPECT_EQ(Luma(p, 10, 10), 255) << "below it";
    const auto red = p.At(16, 19), blue = p.At(54, 19);
    EXPECT_GT(red.r, 0.9f);
    EXPECT_LT(red.g, 0.1f);
    EXPECT_EQ(Luma(p, 24, 19), 255) << "the sprite's clear half";
    EXPECT_GT(blue.b, 0.9f);
    EXPECT_LT(blue.r, 0.1f);
    EXPECT_EQ(Luma(p, 46, 19), 255) << "the mirrored sprite's clear half lies left of its place";
    int ink = 0;  // the label, centred on its place
    for (int y = 10; y < 30; ++y)
        for (int x = 70; x < 90; ++x) ink += Luma(p, x, y) < 128;
    EXPECT_GT(ink, 10);
    for (int y = 0; y < 40; ++y) EXPECT_EQ(Luma(p, 95, y), 255) << "right of everything";

    // Tree order: a line drawn after a sprite lies over it; nothing at all in an empty rectangle.
    l.Line({{10, 20}, {30, 20}}, 1, engine::Color::green());
    const PixelBuffer over = l.Paint(0, 39, 100, 40);
    EXPECT_GT(over.At(16, 19).g, 0.9f);
    ImagePatch patch;
    EXPECT_FALSE(LayerPicture::Of(*l.root)->Paint(l.fonts, 200, 39, 50, 40, patch));
}

namespace {

// A score read by a full-score reader and drawn into the app's score layer, as the package loader
// does, on a 1920 x 1080 screen (the page readers lay out pages 1000 wide whatever the screen).
struct DrawnScore {
    testing_support::AppHarness app;
    engine::GameObject* layer = nullptr;
    std::shared_ptr<const LayerPicture> beforeMerge;

    template <class Reader>
    DrawnScore(std::type_identity<Reader> reader, const std::string& file, E::JwpNote mode)
        : DrawnScore(reader, ovefixtures::ReadBytes(ovefixtures::FixtureDir() / file), mode) {}

    // `read`, when given, sees the reader after its load.
    template <class Reader>
    DrawnScore(std::type_identity<Reader>, const std::vector<std::uint8_t>& bytes, E::JwpNote mode,
               const std::function<void(const Reader&)>& read = {}) {
        engine::Screen::width = 1920;
        engine::Screen::height = 1080;
        Reader reader;  // lays the strip out for the screen
        layer = scenes::BuildScoreLayer(app.world());
        ScenePublicVar::NoteData = engine::GameObject::Find("NoteData");
        ScenePublicVar::Finger = engine::GameObject::Find("Finger");
        const E::JwpNote saved = Overture::OveData::jwp;
        Overture::OveData::jwp = mode;
        EXPECT_TRUE(reader.OveFile2(bytes)) << reader.lastError;
        Overture::OveData::jwp = saved;
        if (read) read(reader);
        beforeMerge = LayerPicture::Of(*layer);
        app.StepFrames(1);  // the lines merge
    }
    // Every line the drawing made (merged or not), with its points and width.
    std::vector<const engine::LineRenderer*> Lines() const {
        std::vector<const engine::LineRenderer*> out;
        for (const auto* l : layer->GetComponentsInChildren<engine::LineRenderer>()) out.push_back(l);
        return out;
    }
};

// Dark pixels, as a screenshot shows them.
std::vector<bool> DarkMask(const PixelBuffer& p) {
    std::vector<bool> dark;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) dark.push_back(Luma(p, x, y) < 128);
    return dark;
}

// The scores of the tests below, one alive at a time (the drawing's scene references are global).
struct ScoreCase {
    const char* what;
    std::function<std::unique_ptr<DrawnScore>()> draw;
};
template <class Reader>
ScoreCase Drawn(const char* what, const char* file, E::JwpNote mode) {
    return {what, [=] { return std::make_unique<DrawnScore>(std::type_identity<Reader>{}, file, mode); }};
}

}  // namespace

TEST(ScoreLayerPicture, TheMergedLinesDrawTheSamePicture) {
    for (const ScoreCase& c : {Drawn<Overture::OveParse3>("key, numbered", "key.ove", E::JwpNote::ShouDiaoJianPu),
                               Drawn<Overture::OveParse>("harmony 2, staff", "harmony 2.ove", E::JwpNote::WuXianPu),
                               Drawn<Overture::OveParse2>("cross-staff, staff pages", "note-cross-staff.ove",
                                                          E::JwpNote::WuXianPu)}) {
        SCOPED_TRACE(c.what);
        const auto score = c.draw();
        const auto after = LayerPicture::Of(*score->layer);
        const engine::GameObject* root = score->layer->FindChild("Vector ParentLine");
        ASSERT_TRUE(root && root->FindChild("line0"));
        EXPECT_GT(root->FindChild("line0")->childCount(), 10u) << "the lines were merged";
        for (const auto& head : root->children()) EXPECT_EQ(head->GetComponent<cb>(), nullptr) << head->name();
        const engine::Rect b = score->beforeMerge->bounds();
        ASSERT_GT(b.width, 100);
        const int left = static_cast<int>(b.x), top = static_cast<int>(b.yMax()) + 1;
        const int width = static_cast<int>(b.width) + 2, height = static_cast<int>(b.height) + 2;
        host::desktop::FontLibrary fonts;
        const PixelBuffer before = host::desktop::PaintOnWhite(*score->beforeMerge, fonts, left, top, width, height);
        const PixelBuffer merged = host::desktop::PaintOnWhite(*after, fonts, left, top, width, height);
        const auto a = DarkMask(before), m = DarkMask(merged);
        EXPECT_EQ(std::count(a.begin(), a.end(), true), std::count(m.begin(), m.end(), true));
        EXPECT_TRUE(a == m);
        EXPECT_GT(std::count(a.begin(), a.end(), true), 1000);
    }
}

namespace {

// The picture the desktop renderer paints of the layer alone, on white, as a PNG read back.
PixelBuffer Screenshot(DrawnScore& score, const std::filesystem::path& png) {
    host::desktop::FontLibrary fonts;
    auto renderer = host::desktop::ScreenRenderer::Offscreen(fonts);
    renderer->background = engine::Color::white();
    renderer->Render(score.app.world());
    PixelBuffer picture;
    EXPECT_TRUE(renderer->ReadPicture(picture));
    EXPECT_TRUE(picture.SavePng(png.string()));
    const auto decoded = engine::Texture::Decode(ovefixtures::ReadBytes(png));
    std::filesystem::remove(png);
    PixelBuffer read;
    if (!decoded) return read;
    read.Resize(decoded->width, decoded->height);
    std::copy(decoded->rgba.begin(), decoded->rgba.end(), read.data());
    return read;
}

// How far a point lies from a segment.
float Distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const float len2 = d.x * d.x + d.y * d.y;
    const float t = len2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0f, 1.0f) : 0;
    const Vec2 q = a + d * t;
    return std::hypot(p.x - q.x, p.y - q.y);
}

}  // namespace

// Offscreen pictures of real scores through the window's drawing path: a dark column from the top
// of the strip to its bottom at every bar line, ink at every digit (or head), and white wherever
// the drawing put nothing.
TEST(ScoreLayerPicture, ScreenshotsShowBarLinesDigitsAndNothingElse) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    for (const ScoreCase& c : {Drawn<Overture::OveParse3>("key, movable do", "key.ove", E::JwpNote::ShouDiaoJianPu),
                               Drawn<Overture::OveParse3>("harmony 2, fixed do", "harmony 2.ove", E::JwpNote::GuDingJianPu),
                               Drawn<Overture::OveParse>("key, staff", "key.ove", E::JwpNote::WuXianPu)}) {
        SCOPED_TRACE(c.what);
        const auto score = c.draw();
        const PixelBuffer p = Screenshot(*score, dir / ("velto-score-" + std::to_string(getpid()) + ".png"));
        ASSERT_EQ(p.width(), 1920);
        ASSERT_EQ(p.height(), 1080);
        const int H = p.height();
        auto dark = [&](float x, float y) {  // the pixel centred on layer (x, y)
            return Luma(p, static_cast<int>(std::lround(x)), H - 1 - static_cast<int>(std::lround(y))) < 128;
        };
        const auto lines = score->Lines();
        // Bar lines: vertical strokes over the whole strip, 869 down to 691.
        std::size_t bars = 0;
        for (const auto* l : lines) {
            if (l->points.size() != 2 || l->points[0].x != l->points[1].x || l->points[0].x > 1900) continue;
            const float top = std::max(l->points[0].y, l->points[1].y), bottom = std::min(l->points[0].y, l->points[1].y);
            if (top < 869 || bottom > 691 || l->lineName == "ParentLine") continue;
            ++bars;
            for (float y = 691; y <= 869; ++y) ASSERT_TRUE(dark(l->points[0].x, y)) << "bar line at x " << l->points[0].x << ", y " << y;
        }
        EXPECT_GE(bars, 10u);
        // A digit or head: ink within 4 pixels of its place.
        std::size_t heads = 0;
        for (const auto* s : score->layer->GetComponentsInChildren<engine::SpriteRenderer>()) {
            const Vec2 at = s->gameObject()->WorldPosition();
            if (s->gameObject()->name() != "NoteHead" || at.x > 1900) continue;
            ++heads;
            bool inked = false;
            for (float dy = -4; dy <= 4 && !inked; ++dy)
                for (float dx = -4; dx <= 4 && !inked; ++dx) inked = dark(at.x + dx, at.y + dy);
            EXPECT_TRUE(inked) << "head at " << at.x << "," << at.y;
        }
        EXPECT_GE(heads, 10u);
        // Every dark pixel lies on a line, a glyph or a label of the drawing.
        std::vector<engine::Rect> boxes;
        for (const auto* s : score->layer->GetComponentsInChildren<engine::SpriteRenderer>()) boxes.push_back(s->WorldQuad().Bounds());
        for (const auto* t : score->layer->GetComponentsInChildren<engine::WorldText>()) {
            const Vec2 at = t->gameObject()->WorldPosition();
            const float size = t->PixelSize(), w = size * static_cast<float>(t->text.size());
            boxes.push_back({at.x - w / 2, at.y - size, w, 2 * size});
        }
        std::size_t strays = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < p.width(); ++x) {
                if (Luma(p, x, y) >= 128) continue;
                const Vec2 at{static_cast<float>(x), static_cast<float>(H - 1 - y)};
                const bool onBox = std::any_of(boxes.begin(), boxes.end(), [&](const engine::Rect& b) {
                    return at.x >= b.x - 1.5f && at.x <= b.xMax() + 1.5f && at.y >= b.y - 1.5f && at.y <= b.yMax() + 1.5f;
                });
                const bool onLine = onBox || std::any_of(lines.begin(), lines.end(), [&](const engine::LineRenderer* l) {
                    for (std::size_t i = 0; i + 1 < l->points.size(); i += l->lineType == engine::LineType::Discrete ? 2 : 1)
                        if (Distance(at, l->points[i], l->points[i + 1]) <= l->width / 2 + 1.5f) return true;
                    return false;
                });
                if (!onLine && strays++ < 5) ADD_FAILURE() << "dark pixel at " << at.x << "," << at.y << " away from the drawing";
            }
        EXPECT_EQ(strays, 0u);
    }
}

// A page as scoreshot paints it: the page whole at its size, 1000 x 1415, every straight line of
// the drawing dark along its length, and ink at every digit or head.
TEST(ScoreLayerPicture, APagePictureShowsItsLinesAndHeads) {
    for (const ScoreCase& c : {Drawn<Overture::OveParse2>("harmony 2, staff pages", "harmony 2.ove", E::JwpNote::WuXianPu),
                               Drawn<Overture::OveParse4>("harmony 2, numbered pages", "harmony 2.ove",
                                                          E::JwpNote::ShouDiaoJianPu),
                               Drawn<Overture::OveParse2>("cross-staff, staff pages", "note-cross-staff.ove",
                                                          E::JwpNote::WuXianPu)}) {
        SCOPED_TRACE(c.what);
        const auto score = c.draw();
        const Overture::Page& page = Overture::OveData::pageData.at(0);
        ASSERT_EQ(std::make_pair(page.pageWidth, page.pageHeight), std::make_pair(1000, 1415));
        host::desktop::FontLibrary fonts;
        const PixelBuffer p = host::desktop::PaintOnWhite(*LayerPicture::Of(*score->layer), fonts, 0, 1414, 1000, 1415);
        ASSERT_EQ(std::make_pair(p.width(), p.height()), std::make_pair(1000, 1415));
        auto dark = [&](Vec2 at) {  // the pixel centred on page (x, y)
            return Luma(p, static_cast<int>(std::lround(at.x)), 1414 - static_cast<int>(std::lround(at.y))) < 128;
        };
        std::size_t straight = 0;
        for (const auto* l : score->Lines()) {
            if (l->lineType != engine::LineType::Discrete || l->points.size() != 2) continue;
            const Vec2 a = l->points[0], b = l->points[1];
            if (a.x != b.x && a.y != b.y) continue;
            ++straight;
            // Inside its ends, whose pixels it covers by half.
            for (float t = 0.1f; t < 0.95f; t += 0.1f) ASSERT_TRUE(dark(a + (b - a) * t)) << "line " << a.x << "," << a.y;
        }
        EXPECT_GE(straight, 10u);
        std::size_t heads = 0;
        for (const auto* s : score->layer->GetComponentsInChildren<engine::SpriteRenderer>()) {
            if (s->gameObject()->name() != "NoteHead") continue;
            const Vec2 at = s->gameObject()->WorldPosition();
            ++heads;
            bool inked = false;
            for (float dy = -4; dy <= 4 && !inked; ++dy)
                for (float dx = -4; dx <= 4 && !inked; ++dx) inked = dark({at.x + dx, at.y + dy});
            EXPECT_TRUE(inked) << "head at " << at.x << "," << at.y;
        }
        EXPECT_GE(heads, 5u);
    }
}

namespace {

// The ink of one glyph of the drawing painted alone: the box of its pixels at least half dark, in
// layer pixels (edges, y up).
struct InkBox {
    float left = NAN, right = NAN, bottom = NAN, top = NAN;
    Vec2 centre() const { return {(left + right) / 2, (bottom + top) / 2}; }
    float width() const { return right - left; }
    float height() const { return top - bottom; }
};

InkBox InkOf(const engine::GameObject& glyph) {
    const auto picture = LayerPicture::Of(glyph);
    const engine::Rect b = picture->bounds();
    const int left = static_cast<int>(std::floor(b.x)) - 2, top = static_cast<int>(std::ceil(b.yMax())) + 2;
    host::desktop::FontLibrary fonts;
    const PixelBuffer p = host::desktop::PaintOnWhite(*picture, fonts, left, top, static_cast<int>(b.width) + 6,
                                                      static_cast<int>(b.height) + 6);
    InkBox box;
    for (int r = 0; r < p.height(); ++r)
        for (int c = 0; c < p.width(); ++c) {
            if (Luma(p, c, r) >= 128) continue;
            const float x = static_cast<float>(left + c), y = static_cast<float>(top - r);
            box.left = std::isnan(box.left) ? x - 0.5f : std::min(box.left, x - 0.5f);
            box.right = std::isnan(box.right) ? x + 0.5f : std::max(box.right, x + 0.5f);
            box.bottom = std::isnan(box.bottom) ? y - 0.5f : std::min(box.bottom, y - 0.5f);
            box.top = std::isnan(box.top) ? y + 0.5f : std::max(box.top, y + 0.5f);
        }
    return box;
}

// The glyph copy named `name` placed at `at`, or nullptr.
const engine::GameObject* GlyphAt(const DrawnScore& score, const std::string& name, Vec2 at) {
    for (const auto* s : score.layer->GetComponentsInChildren<engine::SpriteRenderer>()) {
        const engine::GameObject* o = s->gameObject();
        const Vec2 p = o->WorldPosition();
        if (o->name() == name && std::fabs(p.x - at.x) < 0.01f && std::fabs(p.y - at.y) < 0.01f) return o;
    }
    return nullptr;
}

// Where a clef drawn at (x, staff middle line) at `scale` must show its ink: across its box
// centred on x, and with its glyph's origin on the line its kind names.
void ExpectClefInk(const DrawnScore& score, Overture::OveEnum::ClefType clef, float x, float middle, float scale) {
    const drawing_test::ClefKind& kind = drawing_test::KindOf(clef);
    SCOPED_TRACE(std::string(kind.glyph) + " on line " + std::to_string(kind.line) + " at " + std::to_string(x) +
                 "," + std::to_string(middle) + " scale " + std::to_string(scale));
    const float line = middle + 12.0f * static_cast<float>(kind.line - 3);
    const engine::GameObject* glyph = GlyphAt(score, "Clef", {x, line});
    ASSERT_TRUE(glyph) << "no clef at the line its kind names";
    const drawing_test::GlyphBox& g = drawing_test::BoxOf(kind.glyph);
    const float space = 12 * scale / 3;  // staff size at scale 3
    const InkBox ink = InkOf(*glyph);
    EXPECT_NEAR(ink.left, x - g.width * space / 2, 1.5f);
    EXPECT_NEAR(ink.right, x + g.width * space / 2, 1.5f);
    EXPECT_NEAR(ink.bottom, line - g.origin * space, 1.5f);
    EXPECT_NEAR(ink.top, line + (g.height - g.origin) * space, 1.5f);
}

}  // namespace

// A score of every clef kind, as head clefs, line-start clefs and changes at cue size, on the staff
// strip and the staff pages: each clef's ink stands where the drawing places it, with its origin on
// the line it names. VELTO_SCREENSHOTS names a folder for the score as "every-clef.ove".
TEST(ScorePicture, EveryClefKindStandsOnItsLineOnTheStripAndThePage) {
    const evo::Bytes bytes = drawing_test::EveryClefScore().Build();
    if (const char* folder = std::getenv("VELTO_SCREENSHOTS"))
        std::ofstream(std::filesystem::path(folder) / "every-clef.ove", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::vector<std::tuple<E::ClefType, float, float, float>> expected;  // clef, x, middle line, scale
    {
        const DrawnScore strip(std::type_identity<Overture::OveParse>{}, bytes, E::JwpNote::WuXianPu,
                               std::function<void(const Overture::OveParse&)>([&](const Overture::OveParse& r) {
                                   for (int t = 0; t < 2; ++t) {
                                       const float middle = r.staffCenter - 130.0f * static_cast<float>(t);
                                       expected.emplace_back(r.trakHead.at(std::size_t(t)).clef, 30, middle, 3);
                                       for (const Overture::Meas& m : r.measData)
                                           for (const Overture::Clef& c : m.measBdatData.at(std::size_t(t)).clefData)
                                               expected.emplace_back(c.clefType, c.clefXOffset - 20, middle, 1.5f);
                                   }
                               }));
        ASSERT_EQ(expected.size(), 2u + 12u);
        for (const auto& [clef, x, middle, scale] : expected) ExpectClefInk(strip, clef, x, middle, scale);
    }
    expected.clear();
    const DrawnScore pages(std::type_identity<Overture::OveParse2>{}, bytes, E::JwpNote::WuXianPu,
                           std::function<void(const Overture::OveParse2&)>([&](const Overture::OveParse2& r) {
                               const Overture::Page& page = r.pageData.at(0);
                               for (const Overture::Line& line : page.line)
                                   for (int t = 0; t < 2; ++t) {
                                       const Overture::Staff& staff = line.staff.at(std::size_t(t));
                                       const auto middle = static_cast<float>(staff.centerOffsetY);
                                       expected.emplace_back(staff.clef, line.leftXoffset + page.leftMargin + 30,
                                                             middle, 3);
                                       for (const Overture::Meas& m : line.meas)
                                           for (const Overture::Clef& c : m.measBdatData.at(std::size_t(t)).clefData)
                                               expected.emplace_back(c.clefType, c.clefXOffset - 20, middle, 1.5f);
                                   }
                           }));
    ASSERT_EQ(expected.size(), 8u + 12u);
    for (const auto& [clef, x, middle, scale] : expected) ExpectClefInk(pages, clef, x, middle, scale);
}

namespace {

// Where a note's head (a digit or a staff head) and its accidental must show their ink: each
// centred on the place the drawing gives it, at its size, the accidental left of the head.
struct NoteInk {
    Vec2 head;
    float headHeight;
    const char* accidental;  // nullptr for none
    Vec2 accidentalAt;
    float accidentalScale;
};

const char* AccidentalOf(E::AccidentalType a) {
    switch (static_cast<int>(a) % 8) {  // a cautionary accidental (9 to 13) shows as the plain one
    case 1: return "Sharp";
    case 2: return "Flat";
    case 3: return "Reduction";
    case 4: return "DoubleSharps";
    case 5: return "DoubleFlat";
    default: return nullptr;
    }
}

void ExpectNoteInk(const DrawnScore& score, const NoteInk& n) {
    SCOPED_TRACE("note at " + std::to_string(n.head.x) + "," + std::to_string(n.head.y));
    const engine::GameObject* head = GlyphAt(score, "NoteHead", n.head);
    ASSERT_TRUE(head);
    const InkBox h = InkOf(*head);
    EXPECT_NEAR(h.centre().x, n.head.x, 1);
    EXPECT_NEAR(h.centre().y, n.head.y, 1);
    EXPECT_NEAR(h.height(), n.headHeight, 1.5f);
    if (!n.accidental) return;
    SCOPED_TRACE(n.accidental);
    const engine::GameObject* accidental = GlyphAt(score, "Accidental", n.accidentalAt);
    ASSERT_TRUE(accidental);
    const InkBox a = InkOf(*accidental);
    const drawing_test::GlyphBox& g = drawing_test::BoxOf(n.accidental);
    EXPECT_NEAR(a.centre().x, n.accidentalAt.x, 1);
    EXPECT_NEAR(a.centre().y, n.accidentalAt.y, 1);
    // A thin stroke's end, as a flat's stem, may fall under half cover.
    EXPECT_NEAR(a.width(), g.width * g.space * n.accidentalScale, 2);
    EXPECT_NEAR(a.height(), g.height * g.space * n.accidentalScale, 2);
    // Left of its head: wholly left of its middle (a wide accidental may touch a whole note).
    EXPECT_LT(a.centre().x, h.left);
    EXPECT_LT(a.right, h.centre().x);
}

// Every note of the strip's or the page's measures, with the measure's page offset.
template <class Visit>
void EachNote(const std::vector<Overture::Meas>& measures, float pageOffset, const Visit& visit) {
    for (const Overture::Meas& m : measures)
        for (std::size_t t = 0; t < std::min<std::size_t>(2, m.measBdatData.size()); ++t)
            for (const auto& chord : m.measBdatData[t].noteData)
                for (const Overture::Note& n : chord)
                    if (n.isNote) visit(n, pageOffset);
}
template <class Visit>
void EachNote(const std::vector<Overture::Page>& pages, const Visit& visit) {
    float w = 0;
    for (const Overture::Page& page : pages) {
        for (const Overture::Line& line : page.line) EachNote(line.meas, w, visit);
        w += static_cast<float>(page.pageWidth);
    }
}

}  // namespace

// note-accidental.ove, every accidental plain and cautionary, on each layout: every head or digit
// centred on its note's place at its size, every accidental at its place left of it, at its size.
TEST(ScorePicture, HeadsAndAccidentalsStandWhereTheirNotesPlaceThem) {
    const auto bytes = ovefixtures::ReadBytes(ovefixtures::FixtureDir() / "note-accidental.ove");
    std::vector<NoteInk> notes;
    // Numbered digits 12 px high at scale 1; staff heads a space high.
    const auto numbered = [&notes](float headScale, float accidentalDx) {
        return [&notes, headScale, accidentalDx](const Overture::Note& n, float w) {
            notes.push_back({{n.noteX + w, n.noteY}, 12 * headScale, AccidentalOf(n.noteAccidental),
                             {n.noteX + w + accidentalDx, n.noteY + 10}, 1.8f});
        };
    };
    const auto staff = [&notes](const Overture::Note& n, float w) {
        const char* a = AccidentalOf(n.noteAccidental);
        const bool flat = a && std::string(a) == "Flat";  // raised half a space
        notes.push_back({{n.noteX + w, n.noteY}, 12, a, {n.noteX + w - 15, n.noteY + (flat ? 6.0f : 0.0f)}, 2.5f});
    };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<DrawnScore>()> draw;
    };
    const Case cases[] = {
        {"numbered strip", [&] {
             return std::make_unique<DrawnScore>(
                 std::type_identity<Overture::OveParse3>{}, bytes, E::JwpNote::ShouDiaoJianPu,
                 std::function<void(const Overture::OveParse3&)>(
                     [&](const Overture::OveParse3& r) { EachNote(r.measData, 0, numbered(2, -17)); }));
         }},
        {"staff strip", [&] {
             return std::make_unique<DrawnScore>(
                 std::type_identity<Overture::OveParse>{}, bytes, E::JwpNote::WuXianPu,
                 std::function<void(const Overture::OveParse&)>(
                     [&](const Overture::OveParse& r) { EachNote(r.measData, 0, staff); }));
         }},
        {"numbered pages", [&] {
             return std::make_unique<DrawnScore>(
                 std::type_identity<Overture::OveParse4>{}, bytes, E::JwpNote::ShouDiaoJianPu,
                 std::function<void(const Overture::OveParse4&)>(
                     [&](const Overture::OveParse4& r) { EachNote(r.pageData.vec(), numbered(1.8f, -20)); }));
         }},
        {"staff pages", [&] {
             return std::make_unique<DrawnScore>(
                 std::type_identity<Overture::OveParse2>{}, bytes, E::JwpNote::WuXianPu,
                 std::function<void(const Overture::OveParse2&)>(
                     [&](const Overture::OveParse2& r) { EachNote(r.pageData.vec(), staff); }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notes.clear();
        const auto score = c.draw();
        ASSERT_EQ(notes.size(), 11u);
        EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const NoteInk& n) { return n.accidental; }), 10);
        for (const NoteInk& n : notes) ExpectNoteInk(*score, n);
    }
}
