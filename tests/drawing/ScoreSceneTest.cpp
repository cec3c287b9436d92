/*
 * Checks how a recorded drawing turns into scene objects: glyphs and labels under `NoteData`, jump
 * marks under `Finger`, lines under heads below one root. Most tests pass a made-up `Strip` to
 * `DrawNumberedStrip`; the grouping test hands its own `ScoreDrawing` to `ShowDrawing`. Old glyphs
 * go, and lines merge, only when a frame is stepped, so what a check may expect depends on whether
 * `StepFrames` has run. The nodes in `ScenePublicVar` and the templates are shared state, which
 * the refusal cases spoil and put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/ScenePublicVar.h"
#include "drawing/kit/DrawError.h"
#include "drawing/kit/LineGrouping.h"
#include "drawing/kit/ScoreGlyphs.h"
#include "drawing/kit/ScoreScene.h"
#include "drawing/strip/NumberedStrip.h"
#include "engine/LineRenderer.h"
#include "engine/Mesh.h"
#include "engine/ScreenLayer.h"
#include "engine/SpriteRenderer.h"
#include "engine/Templates.h"
#include "engine/WorldText.h"
#include "scenes/ScoreLayerScene.h"
#include "tests/drawing/DrawingTestSupport.h"
#include "tests/support/AppHarness.h"

using namespace drawing;
using namespace drawing_test;
using engine::GameObject;
using E = Overture::OveEnum;

namespace {

// The line recorded as `ParentLine` becomes an object of this name; the scene puts `Vector ` in
// front.
const std::string kRoot = "Vector ParentLine";

// A two-measure strip in movable do with a note, a written sharp, a rest, a tie, repeat marks and a volta.
Strip RichStrip() {
    Strip s(2);
    Overture::Meas& m = s.measures[0];
    m.numerator = 3, m.denominator = 4, m.key = 1;
    m.measLeftBarline = E::BarlineType::Barline_RepeatLeft;
    m.repeat = {E::RepeatType::Repeat_Segno, E::RepeatType::Repeat_Fine};
    // Gives the only mark under `Finger`, found there as `RepeatJump1`.
    m.RepeatJump = 1;
    Overture::Note n;
    // `noteMid` includes the written sharp: 73 is a semitone above 72.
    n.isNote = true, n.noteInLine = 1, n.noteMid = 73, n.noteX = 80, n.noteY = 845;
    n.noteType = E::NoteType::Note_Half, n.noteAccidental = E::AccidentalType::Accidental_Sharp;
    // `isNote` is left at its default here; that flag is what tells a rest from a note.
    Overture::Note rest;
    rest.noteX = 120, rest.noteY = 845, rest.noteAccidental = E::AccidentalType::UnShow;
    // Two containers of one entry each, so `noteData[0][0]` is the note; the non-finite case below
    // relies on that.
    m.measBdatData[0].noteData = {{n}, {rest}};
    Overture::Tie tie;
    // Starts at the note's own x, 80.
    tie.xbegin = 80, tie.xEnd = 150;
    m.measBdatData[0].tieData = {tie};
    return s;
}

// Every shown triangle under the line root, in world coordinates, sorted.
std::vector<std::array<float, 6>> WorldTriangles() {
    // Lets the picture be compared before and after the merge whichever object holds a triangle.
    // The line root must exist, as the walk reads the result of `Find` without a check.
    std::vector<std::array<float, 6>> out;
    std::vector<const GameObject*> stack{GameObject::Find(kRoot)};
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        // Skips the object and everything below it, since its children are pushed only at the end
        // of the loop body. Lines switched off by the merge therefore don't count a second time
        // beside the merged mesh.
        if (!o->activeSelf()) continue;
        if (const auto* filter = o->GetComponent<engine::MeshFilter>()) {
            const engine::Affine place = engine::Affine::LocalToWorld(*o);
            const auto& m = *filter->sharedMesh;
            // Written as `i + 2 < size` so that an empty index list ends the loop at once; `size -
            // 2` would wrap round in unsigned arithmetic.
            for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                std::array<float, 6> t{};
                for (int k = 0; k < 3; ++k) {
                    const engine::Vec3 v = place.Apply(m.vertices[m.indices[i + std::size_t(k)]]);
                    // Corner k fills places 2k and 2k + 1, so the third goes to 4 and 5. The z is
                    // dropped.
                    t[std::size_t(2 * k)] = v.x, t[std::size_t(2 * k + 1)] = v.y;
                }
                out.push_back(t);
            }
        }
        for (const auto& child : o->children()) stack.push_back(child.get());
    }
    // Merging may change the order in which triangles are met; sorting makes equal pictures equal
    // vectors.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(ScoreScene, GlyphsLabelsAndLinesLandUnderTheirParentsWhereTheDrawingPutThem) {
    Mode mode(E::JwpNote::ShouDiaoJianPu);
    Scene scene;
    Strip s = RichStrip();
    // The same score is recorded as data and then drawn, and the recording serves as the expected
    // result for the scene.
    const ScoreDrawing recorded = RecordNumberedStrip(s.score);
    DrawNumberedStrip(s.score);

    // Every glyph the strip asks for has a template.
    EXPECT_TRUE(scene.ErrorsWith("Load ").empty()) << scene.ErrorsWith("Load ").front();
    const auto glyphs = recorded.glyphs();
    std::size_t underNoteData = 0;
    for (const auto& g : glyphs) underNoteData += g.parentNode == "NoteData";
    // Fatal, because the loop below takes children by index. Labels count here as well, as they
    // hang under `NoteData` among the glyphs.
    ASSERT_EQ(scene.NoteData()->childCount(), underNoteData + recorded.labels().size());
    ASSERT_EQ(scene.Finger()->childCount(), 1u);

    // Steps forward only for items that land under `NoteData`, so children are matched to items in
    // drawing order.
    std::size_t next = 0;
    for (const auto& item : recorded.items()) {
        // A glyph meant for another node fails this test and is no label either, so it passes
        // through without moving `next`. Lines do the same.
        if (const auto* g = std::get_if<ScoreGlyph>(&item); g && g->parentNode == "NoteData") {
            const GameObject* copy = scene.NoteData()->GetChild(next++);
            EXPECT_EQ(copy->name(), g->name);
            EXPECT_EQ(copy->WorldPosition(), g->position) << g->name;
            EXPECT_EQ(copy->WorldScale(), (engine::Vec2{g->scale.x, g->scale.y})) << g->name;
            const auto* sprite = copy->GetComponent<engine::SpriteRenderer>();
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->color, engine::Color::black());
            EXPECT_EQ(sprite->sprite->name, "Sprite/Sprite_" + g->content);
        } else if (const auto* l = std::get_if<ScoreLabel>(&item)) {
            const GameObject* copy = scene.NoteData()->GetChild(next++);
            EXPECT_EQ(copy->name(), "Text");
            EXPECT_EQ(copy->WorldPosition(), l->position);
            const auto* text = copy->GetComponent<engine::WorldText>();
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text, l->text);
            EXPECT_EQ(text->fontSize, 300);
            EXPECT_EQ(text->anchor, engine::TextAnchor::MiddleCenter);
            EXPECT_EQ(text->color, engine::Color::black());
        }
    }
    EXPECT_EQ(scene.Finger()->GetChild(0)->name(), "RepeatJump1");

    // Every line hangs under the root (grouped under its heads), each with its mesh.
    const GameObject* root = GameObject::Find(kRoot);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 1u);  // fewer than 2000 lines: one head
    EXPECT_EQ(root->GetChild(0)->name(), "line0");
    // The root and `line0` are themselves recorded lines, hence two fewer.
    EXPECT_EQ(root->GetChild(0)->childCount(), recorded.lines().size() - 2);  // less the root and the head
    const auto* curve = root->GetChild(0)->FindChild("Vector Curve");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetComponent<engine::MeshFilter>()->sharedMesh->vertices.size(), 202u);

    // An empty copy name keeps the engine's name for a copy.
    ScoreGlyphs::MakeString("Dot", 1, 2, {1, 1, 0}, "", "NoteData");
    EXPECT_EQ(scene.NoteData()->children().back()->name(), "Sprite_Dot(Clone)");
}

TEST(ScoreScene, ASecondDrawingReplacesTheFirstAndEmptiesTheFallingNotesPanel) {
    Mode mode(E::JwpNote::ShouDiaoJianPu);
    Scene scene;
    Strip first = RichStrip();
    DrawNumberedStrip(first.score);
    // Lets the first drawing settle, so that the second replaces one whose lines are already
    // merged.
    scene.app.StepFrames(1);  // the lines merge
    const GameObject* firstRoot = GameObject::Find(kRoot);
    const std::size_t firstCount = scene.NoteData()->childCount();
    EXPECT_EQ(ScenePublicVar::waterfall->childCount(), 0u);

    const auto* layer = GameObject::Find("ScoreLayer")->GetComponent<engine::ScreenLayer>();
    // Copied by value, as `layer` goes on pointing at the live component whose count the second
    // drawing raises.
    const auto revision = layer->revision;
    Strip second(1);
    second.measures[0].key = 2;
    second.measures[0].clef[1] = E::ClefType::Clef_Bass;
    DrawNumberedStrip(second.score);
    // Already finds the new root, although no frame has run since the second drawing.
    const GameObject* secondRoot = GameObject::Find(kRoot);
    ASSERT_NE(secondRoot, nullptr);
    EXPECT_EQ(layer->revision, revision + 1);  // a renderer knows to draw it anew
    EXPECT_NE(secondRoot, firstRoot);
    // Both drawings are present for now: all of the first one's children plus three new ones.
    EXPECT_EQ(scene.NoteData()->childCount(), firstCount + 3);  // the old ones go at the end of the frame
    scene.app.StepFrames(1);
    // Fatal, since child 2 is read next. Only the second drawing's three remain, and `Finger` is
    // empty because this strip has no jump mark.
    ASSERT_EQ(scene.NoteData()->childCount(), 3u);  // brace, measure number, key label
    EXPECT_EQ(scene.NoteData()->GetChild(2)->GetComponent<engine::WorldText>()->text, "1=D");
    EXPECT_EQ(scene.Finger()->childCount(), 0u);
    EXPECT_EQ(GameObject::Find(kRoot)->GetChild(0)->childCount(), 1u);  // the closing bar line under the bar line
}

TEST(ScoreScene, AMissingGlyphIsLoggedOncePerNamePerDrawing) {
    Mode mode(E::JwpNote::ShouDiaoJianPu);
    Scene scene;
    Strip s(3);
    // All three measures carry 3/128, yet one drawing logs the missing name once.
    for (auto& m : s.measures) m.numerator = 3, m.denominator = 128;  // no template for "128"
    DrawNumberedStrip(s.score);
    EXPECT_EQ(scene.ErrorsWith("Load "), std::vector<std::string>{"Load Sprite/Sprite_128 error!"});
    DrawNumberedStrip(s.score);
    // The log keeps growing, so the second drawing's single entry makes two: what was already
    // reported is remembered only within one drawing.
    EXPECT_EQ(scene.ErrorsWith("Load ").size(), 2u);
    EXPECT_EQ(scene.NoteData()->children().back()->name(), "Time");  // the drawing went on
}

TEST(ScoreScene, WhatCannotBeDrawnIsRefusedBeforeThePreviousDrawingIsTouched) {
    Mode mode(E::JwpNote::ShouDiaoJianPu);
    Scene scene;
    Strip good = RichStrip();
    DrawNumberedStrip(good.score);
    // Settles the good drawing first, so that `root` and `glyphs` describe a stable state for the
    // cases to be held against.
    scene.app.StepFrames(1);
    const GameObject* root = GameObject::Find(kRoot);
    const std::size_t glyphs = scene.NoteData()->childCount();

    struct Case {
        std::string what;
        // A plain function pointer, so the lambdas can't capture; they change the strip they are
        // given or global state.
        void (*spoil)(Strip&);
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no measures", [](Strip& s) { s.measures.clear(); }, "no measures"},
        {"a non-finite note", [](Strip& s) {
             s.measures[0].measBdatData[0].noteData[0][0].noteY = NAN;
         }, "finite"},
        {"no NoteData", [](Strip&) { ScenePublicVar::NoteData = nullptr; }, "\"NoteData\""},
        {"no Finger", [](Strip&) { ScenePublicVar::Finger = nullptr; }, "\"Finger\""},
        {"no text template", [](Strip&) { engine::Templates::Add("font", nullptr); }, "\"font\""},
    };
    // Kept because two cases set the global pointers to null; they are needed to restore them and
    // to count the children afterwards.
    GameObject* noteData = ScenePublicVar::NoteData;
    GameObject* finger = ScenePublicVar::Finger;
    for (const Case& c : cases) {
        // A fresh strip for each case, so that cleared measures or a NAN don't carry over into the
        // next.
        Strip s = RichStrip();
        c.spoil(s);
        ExpectDrawError([&] { DrawNumberedStrip(s.score); }, c.message, c.what);
        ScenePublicVar::NoteData = noteData;
        ScenePublicVar::Finger = finger;
        // Puts back the `font` template that the last case removes.
        scenes::AddScoreTemplates();
        // Removal waits for the end of a frame, so only after one would it show that a refused
        // drawing had marked the old one for removal.
        scene.app.StepFrames(1);
        EXPECT_EQ(GameObject::Find(kRoot), root) << c.what;
        EXPECT_EQ(noteData->childCount(), glyphs) << c.what;
    }

    // Without a falling-notes panel there is nothing of it to clear.
    ScenePublicVar::waterfall = nullptr;
    DrawNumberedStrip(good.score);
    // The counterpart of the cases above: a drawing that succeeds does change the root, so an
    // unchanged root really means a refusal.
    EXPECT_NE(GameObject::Find(kRoot), root);
}

TEST(ScoreScene, LinesAreGroupedInRunsOf2000UnderHeadsAndMergeToTheSamePicture) {
    struct Case {
        // Lines drawn besides the root; a head is one of them.
        int lines;
        std::vector<std::size_t> underHeads;
    };
    // Root and heads come out of the total. 1999 lines and the root make 2000, less the root and
    // one head 1998. For 5000 it is 5001 less four, 4997, which is 2001 + 2000 + 996. The line
    // that opens a new run may have none under it, as with 2000.
    const std::vector<Case> cases = {{1999, {1998}}, {2000, {1998, 0}}, {5000, {2001, 2000, 996}}};
    for (const Case& c : cases) {
        Scene scene;
        ScoreDrawing d;
        // The root itself, under the name that `kRoot` looks for.
        d.Line({0, 100}, {0, 0}, 5, "ParentLine");
        for (int i = 0; i < c.lines; ++i) {
            // Lays the lines on a grid of 500 columns 3 apart and rows 10 apart: i = 501 goes to x
            // 3, y 10. No two share a place, so a lost or misplaced line changes the triangles.
            const float x = static_cast<float>(i % 500) * 3, y = static_cast<float>(i / 500) * 10;
            // Every seventh is a curve, so the merge has to join meshes of different shapes.
            if (i % 7 == 0) {
                d.Arc({x, y}, {x, y + 4}, {x + 2, y}, {x + 2, y + 4}, 11, 1);
            } else {
                d.Line({x, y}, {x + 1, y + 5}, 1);
            }
        }
        ShowDrawing(d);
        GameObject* root = GameObject::Find(kRoot);
        ASSERT_NE(root, nullptr);
        // Fatal, as the heads are fetched by index below.
        ASSERT_EQ(root->childCount(), c.underHeads.size()) << c.lines;
        for (std::size_t i = 0; i < c.underHeads.size(); ++i) {
            GameObject* head = root->GetChild(i);
            EXPECT_EQ(head->name(), "line" + std::to_string(i)) << c.lines;
            EXPECT_EQ(head->childCount(), c.underHeads[i]) << c.lines << " head " << i;
            EXPECT_NE(head->GetComponent<cb>(), nullptr);
        }

        // The root moves before the merge: the merged meshes must still draw where the lines do.
        root->transform().anchoredPosition = {37, 11};
        const auto before = WorldTriangles();
        scene.app.StepFrames(1);
        // Exact equality after sorting: nothing lost, doubled or moved, though the lines now draw
        // through other meshes.
        EXPECT_EQ(WorldTriangles(), before) << c.lines;
        for (std::size_t i = 0; i < c.underHeads.size(); ++i) {
            GameObject* head = root->GetChild(i);
            EXPECT_TRUE(head->activeSelf());
            EXPECT_EQ(head->GetComponent<cb>(), nullptr);
            // The lines stay in the tree but are switched off, and the head, still active, draws
            // for them.
            for (const auto& line : head->children()) EXPECT_FALSE(line->activeSelf());
        }
    }
}
