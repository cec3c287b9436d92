/*
 * Exercises the engine parts used to draw many small score objects: moving and removing them in
 * bulk, merging meshes, building line geometry, and placing sprites and text from templates. The
 * tree tests use Counter to see whether an object is still stepped or has been destroyed, and
 * Remover to take things out in the middle of a frame walk. The geometry tests call the mesh
 * builders directly and compare vertices, indices and bounds with values worked out by hand.
 * Resource roots and templates are static, so the sprite test clears them before loading its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <stb_image_write.h>

#include "engine/LineRenderer.h"
#include "engine/Mesh.h"
#include "engine/Ref.h"
#include "engine/ScreenLayer.h"
#include "engine/SpriteRenderer.h"
#include "engine/Templates.h"
#include "engine/World.h"
#include "engine/WorldText.h"
#include "tests/support/AppHarness.h"

using namespace engine;
using testing_support::AppHarness;

namespace {

// Counts its frame steps and its destructions.
class Counter : public Component {
public:
    explicit Counter(int* updates, int* destroyed = nullptr) : updates_(updates), destroyed_(destroyed) {}
    void Update() override { ++*updates_; }
    void OnDestroy() override {
        if (destroyed_) ++*destroyed_;
    }

private:
    int* updates_;
    // May be null, in which case destructions are not counted.
    int* destroyed_;
};

// In frame steps, takes another object out of the scene, or a component off its object, at once.
class Remover : public Component {
public:
    GameObject* victim = nullptr;
    Component* victimComponent = nullptr;
    void Update() override {
        // Runs in each frame, also while victim is null, so the tests rely on DestroyImmediate
        // accepting null.
        GameObject::DestroyImmediate(victim);
        // The exchange clears the member as it passes the old value on, so the removal happens
        // once. The owner is still found, because the object expression is evaluated before the
        // argument.
        if (victimComponent) victimComponent->gameObject()->RemoveComponent(std::exchange(victimComponent, nullptr));
    }
};

GameObject* At(World& w, const std::string& name, GameObject* parent, Vec2 position, Vec2 scale = {1, 1}) {
    GameObject* o = w.CreateObject(name, parent);
    o->transform().anchoredPosition = position;
    o->transform().localScale = {scale.x, scale.y, 1};
    return o;
}

}  // namespace

// Both parents are scaled differently, so keeping the world place means rewriting local values. A
// line's world scale is (2 * 1, 2 * 3) = (2, 6); under `to`, with scale (0.5, -1), its local scale
// has to become (4, -6).
TEST(ScoreLayerKit, ReparentingKeepsWorldPlaceOneAtATimeOrARunInOnePass) {
    AppHarness app;
    World& w = app.world();
    GameObject* layer = At(w, "layer", nullptr, {0, 0});
    GameObject* from = At(w, "from", layer, {100, 50}, {2, 2});
    GameObject* to = At(w, "to", layer, {-20, 10}, {0.5f, -1});  // a negative scale mirrors
    std::vector<GameObject*> lines;
    for (int i = 0; i < 6; ++i) lines.push_back(At(w, "l" + std::to_string(i), from, {float(i), 3}, {1, 3}));
    std::vector<Vec2> before;
    for (GameObject* l : lines) before.push_back(l->WorldPosition());

    lines[0]->SetParent(to, true);
    // l0 has already left, so child 0 is now l1 and a run of three ends with l3.
    from->MoveChildren(0, 3, to, true);  // l1, l2, l3 in order after l0; l4, l5 stay

    ASSERT_EQ(to->childCount(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(to->GetChild(std::size_t(i)), lines[std::size_t(i)]);
    EXPECT_EQ(from->childCount(), 2u);
    EXPECT_EQ(from->GetChild(0), lines[4]);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]->WorldPosition(), before[i]) << i;
        EXPECT_EQ(lines[i]->WorldScale(), (Vec2{2, 6})) << i;
    }
    // Only l4 and l5 remain, so two children starting at index 1 run past the end.
    EXPECT_THROW(from->MoveChildren(1, 2, to, true), std::out_of_range);
    // Child 1 of the layer is `to`, and lines[0] now sits below it, so the move would close a loop
    // in the tree.
    EXPECT_THROW(layer->MoveChildren(1, 1, lines[0], true), std::logic_error);  // `to` under its own child
}

// Counter is the only component here that counts its steps. Wherever its object is moved, the
// total must rise by exactly one per frame: a walk that wrongly skips the subtree leaves it
// behind, and a double visit overshoots.
TEST(ScoreLayerKit, FrameWalksSkipDataOnlySubtreesButFindWhatMovesIntoThem) {
    AppHarness app;
    World& w = app.world();
    GameObject* layer = w.CreateObject("layer");
    layer->AddComponent<ScreenLayer>();
    GameObject* glyphs = w.CreateObject("glyphs", layer);
    for (int i = 0; i < 3; ++i) w.CreateObject("g", glyphs)->AddComponent<SpriteRenderer>();
    GameObject* other = w.CreateObject("other");
    int updates = 0;
    GameObject* busy = w.CreateObject("busy", other);
    busy->AddComponent<Counter>(&updates);

    app.StepFrames(1);
    EXPECT_EQ(updates, 1);
    other->MoveChildren(0, 1, glyphs, true);  // now under a subtree of data only
    app.StepFrames(1);
    EXPECT_EQ(updates, 2);
    // The object leaves before its former parent is moved, so glyphs holds nothing but sprites
    // when it goes under `other`. Moving the object back then puts it two levels deep, and the
    // walk has to pass through both.
    busy->SetParent(nullptr);
    glyphs->SetParent(other);
    app.StepFrames(1);
    EXPECT_EQ(updates, 3);
    busy->SetParent(glyphs);
    app.StepFrames(1);
    EXPECT_EQ(updates, 4);
}

TEST(ScoreLayerKit, DestroyImmediateTakesObjectsOutNowAndRefsNoticeWithoutReadingThem) {
    AppHarness app;
    World& w = app.world();
    // A step that removes an object whose own step comes later in the same walk.
    auto* remover = w.CreateObject("first")->AddComponent<Remover>();
    GameObject* root = w.CreateObject("Vector ParentLine");
    GameObject* line = w.CreateObject("line", root);
    int updates = 0, destroyed = 0;
    line->AddComponent<Counter>(&updates, &destroyed);
    GameObject* later = w.CreateObject("later");
    Ref rootRef = root, lineRef = line, laterRef = later;
    app.StepFrames(1);
    ASSERT_EQ(updates, 1);

    remover->victim = root;
    app.StepFrames(1);
    // Reset before the next frame, because the object is gone and the remover would otherwise
    // destroy it again.
    remover->victim = nullptr;
    EXPECT_EQ(destroyed, 1);
    // Still 1: the line was removed before its turn in this walk, although only its parent was
    // named as the victim.
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(lineRef);
    EXPECT_EQ(GameObject::Find("Vector ParentLine"), nullptr);

    GameObject::Destroy(later);
    EXPECT_EQ(laterRef.get(), later);  // still in the scene until the frame ends
    app.StepFrames(1);
    EXPECT_FALSE(laterRef);

    // Removed now, freed at the end of the frame: the parent's list changes at once.
    GameObject* parent = w.CreateObject("parent");
    GameObject* child = w.CreateObject("child", parent);
    child->AddComponent<Counter>(&updates, &destroyed);
    // Queued for the frame's end first and then removed at once, so the object is on both paths;
    // OnDestroy must still run just once.
    GameObject::Destroy(child);
    GameObject::DestroyImmediate(child);
    EXPECT_EQ(parent->childCount(), 0u);
    EXPECT_EQ(destroyed, 2);
    app.StepFrames(1);  // the pending Destroy of the removed child is not run again
    EXPECT_EQ(destroyed, 2);

    // A component taken off during the walk, before its own step: not stepped, freed after the frame.
    GameObject* holder = w.CreateObject("holder");
    remover->victimComponent = holder->AddComponent<Counter>(&updates, &destroyed);
    app.StepFrames(1);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(holder->GetComponent<Counter>(), nullptr);
    // A further frame runs after the component has been freed, to check that the walk no longer
    // reaches it.
    app.StepFrames(1);
}

TEST(ScoreLayerKit, CombinedMeshesTakeEachPartsPlaceAndPass65535Vertices) {
    auto a = std::make_shared<Mesh>();
    a->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    a->indices = {0, 1, 2};
    // Scale is applied before offset: (1, 0, 0) becomes (2 + 10, 20) = (12, 20), and (0, 1, 0)
    // becomes (10, -1 + 20) = (10, 19).
    Affine moved;
    moved.scale = {2, -1};
    moved.offset = {10, 20, 0};

    std::vector<CombineInstance> parts{{a, Affine{}}, {a, moved}};
    Mesh merged;
    merged.CombineMeshes(parts);
    EXPECT_EQ(merged.vertices, (std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 20, 0}, {12, 20, 0}, {10, 19, 0}}));
    // The second part's indices are raised by the 3 vertices before it. Their order stays as it
    // was, even though the part is mirrored.
    EXPECT_EQ(merged.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(merged.Bounds(), (Rect{0, 0, 12, 20}));
    EXPECT_EQ(moved.Then(moved.Inverse()).Apply({3, 4, 5}), (Vec3{3, 4, 5}));

    // 700 curves of 101 points: 141,400 vertices, indices past 16 bits.
    auto curve = std::make_shared<Mesh>();
    BuildLineMesh(*curve, CubicBezier({0, 0}, {0, 20}, {50, 0}, {50, 20}, 101), 4, LineType::Continuous);
    std::vector<CombineInstance> curves(700, {curve, Affine{}});
    // Merging into a used mesh replaces its contents; the six earlier vertices are not in the
    // count below.
    merged.CombineMeshes(curves);
    ASSERT_EQ(merged.vertices.size(), 141'400u);
    EXPECT_EQ(merged.indices.back(), 141'399u);
    // 101 points make 100 segments of two triangles each, which is 600 indices per curve.
    EXPECT_EQ(merged.indices.size(), 700u * 600u);
}

TEST(ScoreLayerKit, LinesAreQuadsPerPairOrShareVerticesAtJoins) {
    Mesh m;
    // Discrete: pairs; a zero-length pair draws nothing; an odd last point is ignored.
    BuildLineMesh(m, std::vector<Vec2>{{5, 0}, {5, 10}, {3, 3}, {3, 3}, {0, 0}, {4, 0}, {9, 9}}, 2, LineType::Discrete);
    // Two of the three pairs have a length, and each gives a quad of 4 vertices and 6 indices.
    EXPECT_EQ(m.vertices.size(), 8u);
    EXPECT_EQ(m.indices.size(), 12u);
    EXPECT_EQ(m.Bounds(), (Rect{0, -1, 6, 11}));  // 1 px either side of x 5 and of y 0

    // Continuous: two vertices per point, mitred at the right-angle join.
    BuildLineMesh(m, std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}}, 2, LineType::Continuous);
    ASSERT_EQ(m.vertices.size(), 6u);
    EXPECT_EQ(m.indices.size(), 12u);
    // Vertices 2 and 3 belong to the corner at (10, 0). With a half width of 1, the edges left of
    // both segments meet at (9, 1), and those on the right at (11, -1).
    EXPECT_NEAR(m.vertices[2].x, 9, 1e-5);
    EXPECT_NEAR(m.vertices[2].y, 1, 1e-5);
    EXPECT_NEAR(m.vertices[3].x, 11, 1e-5);
    EXPECT_NEAR(m.vertices[3].y, -1, 1e-5);

    // Each end point is followed by its own control point. Of 101 points, index 50 is t = 0.5,
    // where x = (3 * 40 + 40) / 8 = 20 and y = (3 * 20 + 3 * 20) / 8 = 15.
    const auto bezier = CubicBezier({0, 0}, {0, 20}, {40, 0}, {40, 20}, 101);
    ASSERT_EQ(bezier.size(), 101u);
    EXPECT_EQ(bezier.front(), (Vec2{0, 0}));
    EXPECT_EQ(bezier.back(), (Vec2{40, 0}));
    EXPECT_NEAR(bezier[50].x, 20, 1e-4);
    EXPECT_NEAR(bezier[50].y, 15, 1e-4);  // 3/4 of the controls' lift at the middle
}

TEST(ScoreLayerKit, ALineDrawsIntoItsOwnObjectInTheKitsLayer) {
    AppHarness app;
    // No layer exists until the first line is created; Create makes one and puts the line under
    // it.
    EXPECT_EQ(LineKit::Camera(), nullptr);
    // The points are placeholders, but their number sets the resolution: MakeCurve fills the 101
    // points, and Draw gives each two vertices, 202 in all.
    auto* line = LineRenderer::Create("Curve", std::vector<Vec2>(101), Color::black(), 4, LineType::Continuous);
    GameObject* layer = LineKit::Camera();
    ASSERT_NE(layer, nullptr);  // set up by the kit
    EXPECT_EQ(line->gameObject()->name(), "Vector Curve");
    EXPECT_EQ(line->gameObject()->parent(), layer);
    line->MakeCurve({0, 0}, {0, 20}, {40, 0}, {40, 20});
    line->Draw();
    const auto& mesh = line->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
    EXPECT_EQ(mesh->vertices.size(), 202u);
    EXPECT_EQ(line->gameObject()->GetComponent<MeshRenderer>()->color, Color::black());
}

TEST(ScoreLayerKit, SpritesSitByPivotAndPixelsPerUnitAndMirrorOnNegativeScale) {
    AppHarness app;
    const auto root = app.dataFolder() / "assets";
    std::filesystem::create_directories(root / "Sprite");
    const std::vector<unsigned char> pixels(8 * 4 * 4, 255);
    ASSERT_NE(stbi_write_png((root / "Sprite" / "Sprite_Dot.png").c_str(), 8, 4, 4, pixels.data(), 32), 0);
    // The text file beside the image supplies the pivot, as fractions of the size, and the scale:
    // 8 x 4 pixels at 2 per unit make 4 x 2 units.
    std::ofstream(root / "Sprite" / "Sprite_Dot.sprite.txt") << "pivot 0.25 0.5\npixelsPerUnit 2\n";
    Resources::ClearRoots();
    Resources::AddRoot(root.string());
    Templates::Clear();

    const GameObject* tmpl = Templates::Load("Sprite/Sprite_Dot");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(tmpl->name(), "Sprite_Dot");
    EXPECT_EQ(Templates::Load("Sprite/Sprite_Dot"), tmpl);  // loaded once
    EXPECT_EQ(Templates::Load("Sprite/Sprite_None"), nullptr);

    GameObject* copy = GameObject::Instantiate(tmpl);
    copy->transform().anchoredPosition = {100, 50};
    copy->transform().localScale = {3, -1, 0};  // 4 x 2 units: 12 wide, 2 high mirrored
    const auto quad = copy->GetComponent<SpriteRenderer>()->WorldQuad();
    // The origin is the corner before mirroring: 100 - 0.25 * 12 = 97 and 50 - 0.5 * -2 = 51. The
    // size keeps its sign, and Bounds turns it into a rectangle from y 49 to 51.
    EXPECT_EQ(quad.origin, (Vec2{97, 51}));
    EXPECT_EQ(quad.size, (Vec2{12, -2}));
    EXPECT_EQ(quad.Bounds(), (Rect{97, 49, 12, 2}));

    auto text = std::make_unique<GameObject>("font");
    text->transform().localScale = {0.1f, 0.1f, 1};
    text->AddComponent<WorldText>()->fontSize = 300;
    // The template is built outside the world, and its ownership moves into Templates.
    Templates::Add("font", std::move(text));
    GameObject* label = GameObject::Instantiate(Templates::Load("font"), At(app.world(), "p", nullptr, {}, {2, 2}));
    // The font size passes through both scales: 300 * 0.1 * 2 = 60.
    EXPECT_FLOAT_EQ(label->GetComponent<WorldText>()->PixelSize(), 60);
    Templates::Clear();
}
