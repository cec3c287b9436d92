/*
 * Checks engine behaviour by building small object trees in an AppHarness and comparing event
 * traces, raycast hits, rectangles and values with exact expectations. Each test makes its own
 * harness, and the helpers below build the canvas and boxes that the pointer and layout tests
 * share. Work that the engine defers, such as Start, queued messages and destruction, shows up
 * after a StepFrames call, so the order of setup, step and check is part of what is tested.
 * Coordinates run from the lower-left corner with y pointing up.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "tests/support/AppHarness.h"

using namespace engine;
using testing_support::AppHarness;

namespace {

// Writes every handler call into a shared trace.
class Tracer : public Component {
public:
    // The trace is borrowed, not owned. It must live longer than the component, because OnDisable
    // and OnDestroy also write to it.
    explicit Tracer(std::vector<std::string>* trace, std::string tag = "t") : trace_(trace), tag_(std::move(tag)) {}
    void Awake() override { trace_->push_back(tag_ + ".Awake"); }
    void OnEnable() override { trace_->push_back(tag_ + ".OnEnable"); }
    void Start() override { trace_->push_back(tag_ + ".Start"); }
    void Update() override { trace_->push_back(tag_ + ".Update"); }
    void OnGUI() override { trace_->push_back(tag_ + ".OnGUI"); }
    void OnDisable() override { trace_->push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { trace_->push_back(tag_ + ".OnDestroy"); }

private:
    std::vector<std::string>* trace_;
    std::string tag_;
};

// Builds a root whose reference size is 1500 x 800 units; the boxes in these tests are laid out in
// that space.
GameObject* MakeCanvas(World& world) {
    GameObject* root = world.CreateObject("Canvas");
    root->AddComponent<Canvas>()->referenceResolution = {1500, 800};
    return root;
}

// A filled rectangle at (x, y) of size (w, h) in canvas units, anchored at the canvas's lower-left corner.
GameObject* MakeBox(World& world, GameObject* parent, const std::string& name, Rect r) {
    // Offsets count from the lower-left corner of the given parent, so they add up in nested
    // boxes. For example, y 500 inside a page at y -400 inside a view at y 100 gives a world y of
    // 200.
    GameObject* o = world.CreateObject(name, parent);
    o->transform().anchorMin = o->transform().anchorMax = {0, 0};
    o->transform().pivot = {0, 0};
    o->transform().anchoredPosition = {r.x, r.y};
    // The two anchors coincide, so the anchored span is zero and sizeDelta is the size itself.
    o->transform().sizeDelta = {r.width, r.height};
    // The Image is what makes the box a raycast target; a test can switch that off through
    // raycastTarget.
    o->AddComponent<Image>();
    return o;
}

// The names of every raycast target under a screen point, topmost first.
std::vector<std::string> HitNames(World& w, Vec2 p) {
    std::vector<std::string> out;
    for (const auto& hit : w.eventSystem().RaycastAll(p)) out.push_back(hit.gameObject->name());
    return out;
}

}  // namespace

TEST(Engine, GlobalLookupSeesOnlyShownObjectsAndChildLookupSeesHidden) {
    AppHarness app;
    World& w = app.world();
    GameObject* panel = w.CreateObject("panel");
    GameObject* key = w.CreateObject("key", panel);
    panel->SetActive(false);

    EXPECT_EQ(GameObject::Find("panel"), nullptr);
    EXPECT_EQ(GameObject::Find("key"), nullptr);  // shown itself, but under a hidden parent
    // The lookup through the parent ignores the active state, so code holding the panel can still
    // reach its hidden parts.
    EXPECT_EQ(panel->FindChild("key"), key);

    panel->SetActive(true);
    EXPECT_EQ(GameObject::Find("panel"), panel);
    EXPECT_EQ(GameObject::Find("key"), key);
    EXPECT_EQ(GameObject::Find("panel/key"), key);
}

TEST(Engine, HandlersRunInOrderAndStartPrecedesTheFirstFrameStep) {
    std::vector<std::string> trace;  // outlives the world, whose teardown still traces
    AppHarness app;
    GameObject* o = app.world().CreateObject("o");
    o->AddComponent<Tracer>(&trace);
    // On a shown object, AddComponent runs Awake and OnEnable at once, before a frame is stepped.
    // Start waits for the first step.
    EXPECT_EQ(trace, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));

    app.StepFrames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"t.Awake", "t.OnEnable", "t.Start", "t.Update", "t.OnGUI", "t.Update",
                                               "t.OnGUI"}));

    trace.clear();
    o->SetActive(false);
    app.StepFrames(1);
    // The object is already hidden, so destroying it adds OnDestroy but no second OnDisable. The
    // hidden frame before it adds no Update or OnGUI either.
    GameObject::Destroy(o);
    app.StepFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"t.OnDisable", "t.OnDestroy"}));
}

TEST(Engine, HiddenComponentWakesWhenFirstShown) {
    std::vector<std::string> trace;  // outlives the world, whose teardown still traces
    AppHarness app;
    GameObject* o = app.world().CreateObject("o");
    o->SetActive(false);
    // Adding a component to a hidden object runs none of its handlers, not even Awake. They are
    // held back until SetActive(true).
    o->AddComponent<Tracer>(&trace);
    app.StepFrames(1);
    EXPECT_TRUE(trace.empty());
    o->SetActive(true);
    app.StepFrames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"t.Awake", "t.OnEnable", "t.Start", "t.Update", "t.OnGUI"}));
}

TEST(Engine, FrameRunsMessagesUpdatesRoutinesAndDelayedCallsInOrder) {
    std::vector<std::string> trace;
    AppHarness app;
    World& w = app.world();
    GameObject* o = w.CreateObject("receiver");
    auto* t = o->AddComponent<Tracer>(&trace);
    t->RegisterMessage("Ping", [&](const std::string& text) { trace.push_back("Ping " + text); });
    // This step gets Start and the first Update out of the way, so that the trace cleared below
    // holds just the five frames under test.
    app.StepFrames(1, 0.125f);  // times in exact binary fractions
    trace.clear();

    // The trace is passed as a parameter, not captured. The lambda object is a temporary that dies
    // at the end of this statement, while the coroutine runs on for several frames; parameters are
    // kept in the coroutine's own frame, but captures would dangle.
    w.StartRoutine(t, [](std::vector<std::string>* tr) -> Routine {
        tr->push_back("routine begins");
        co_await NextFrame{};
        tr->push_back("routine next frame");
        co_await Seconds{0.5f};
        tr->push_back("routine after 0.5 s");
    }(&trace));
    // At 0.125 s a frame, 0.25 s is two frames. The call runs after that frame's Update and before
    // its OnGUI.
    t->Invoke([&] { trace.push_back("invoke 0.25 s"); }, 0.25f);
    std::thread sender([&] { w.SendMessage("receiver", "Ping", "from another thread"); });
    // Joining before the step guarantees that the message is queued in time for frame 1. Its
    // handler runs during the step, not inside SendMessage, which is why "routine begins" comes
    // first in the trace.
    sender.join();

    // The routine resumes from NextFrame in frame 1 and only then starts its 0.5 s wait, which is
    // four frames: 1 + 4 = 5.
    app.StepFrames(5, 0.125f);  // the invoke is due in frame 2, the routine's wait ends in frame 5

    const std::vector<std::string> expected = {
        "routine begins",
        "Ping from another thread", "t.Update", "routine next frame", "t.OnGUI",  // frame 1
        "t.Update", "invoke 0.25 s", "t.OnGUI",                                   // frame 2
        "t.Update", "t.OnGUI",                                                    // frame 3
        "t.Update", "t.OnGUI",                                                    // frame 4
        "t.Update", "routine after 0.5 s", "t.OnGUI"};                            // frame 5
    EXPECT_EQ(trace, expected);
}

TEST(Engine, MessageToHiddenOrUnknownObjectIsLoggedNotDelivered) {
    AppHarness app;
    int calls = 0;
    GameObject* o = app.world().CreateObject("receiver");
    o->AddComponent<Component>()->RegisterMessage("Ping", [&](const std::string&) { ++calls; });
    o->SetActive(false);
    app.world().SendMessage("receiver", "Ping", "");
    app.world().SendMessage("nobody", "Ping", "");
    app.StepFrames(1);
    EXPECT_EQ(calls, 0);
    // One entry for the hidden receiver and one for the unknown name.
    EXPECT_EQ(app.engineLog().size(), 2u);
}

TEST(Engine, FailingHandlerIsLoggedAndOthersRun) {
    AppHarness app;
    int after = 0;
    GameObject* o = app.world().CreateObject("receiver");
    o->AddComponent<Component>()->RegisterMessage("Boom", [](const std::string&) { throw std::runtime_error("bad"); });
    app.world().CreateObject("other")->AddComponent<Component>()->RegisterMessage("Ok", [&](const std::string&) { ++after; });
    app.world().SendMessage("receiver", "Boom", "");
    // Queued after the failing message, so it is delivered only if the exception from "Boom" does
    // not end the delivery loop.
    app.world().SendMessage("other", "Ok", "");
    app.StepFrames(1);
    EXPECT_EQ(after, 1);
    // ASSERT rather than EXPECT, because the next check indexes the log and must not run on an
    // empty one.
    ASSERT_EQ(app.engineLog().size(), 1u);
    EXPECT_NE(app.engineLog()[0].find("bad"), std::string::npos);
}

TEST(Engine, RaycastReturnsEveryTargetTopmostFirst) {
    AppHarness app;
    World& w = app.world();
    GameObject* canvas = MakeCanvas(w);
    GameObject* back = MakeBox(w, canvas, "back", {0, 0, 1500, 800});
    MakeBox(w, back, "middle", {100, 100, 500, 500});
    MakeBox(w, canvas, "front", {200, 200, 100, 100});
    MakeBox(w, canvas, "elsewhere", {1000, 0, 100, 100});
    GameObject* ignored = MakeBox(w, canvas, "no target", {0, 0, 1500, 800});
    // This box covers the whole canvas and is created last, so as a target it would head the hit
    // lists below. Later siblings lie above earlier ones, and children above their parent.
    ignored->GetComponent<Image>()->raycastTarget = false;

    auto names = [&](Vec2 p) { return HitNames(w, p); };
    // The screen is 1500 x 800 pixels, the canvas 1500 x 800 units: one unit a pixel.
    EXPECT_EQ(names({250, 250}), (std::vector<std::string>{"front", "middle", "back"}));
    EXPECT_EQ(names({150, 150}), (std::vector<std::string>{"middle", "back"}));
    // Many points in one walk: each gets what it gets alone.
    const std::vector<Vec2> points = {{250, 250}, {1050, 50}, {150, 150}, {1400, 700}};
    // The four points cover different cases: three boxes deep, "elsewhere" over "back", two deep,
    // and "back" alone.
    const auto batch = w.eventSystem().RaycastAll(points);
    ASSERT_EQ(batch.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::vector<std::string> got;
        for (const auto& hit : batch[i]) got.push_back(hit.gameObject->name());
        EXPECT_EQ(got, names(points[i])) << i;
    }
    w.Find("front")->SetActive(false);
    EXPECT_EQ(names({250, 250}), (std::vector<std::string>{"middle", "back"}));
}

TEST(Engine, RaycastNeverHitsWhatAClippingAncestorHides) {
    AppHarness app;
    World& w = app.world();
    GameObject* canvas = MakeCanvas(w);
    MakeBox(w, canvas, "back", {0, 0, 1500, 800});
    // A list scrolled so that a row stands above its view, under a button beside it; and a masked
    // panel whose child reaches out of it.
    GameObject* view = MakeBox(w, canvas, "view", {100, 100, 400, 300});
    view->AddComponent<ScrollRect>();
    GameObject* content = MakeBox(w, view, "content", {0, 0, 400, 600});
    // In world units the row spans y 350 to 450, while the view ends at y 400, so its upper half
    // is clipped.
    MakeBox(w, content, "row", {0, 250, 400, 100});
    GameObject* masked = MakeBox(w, canvas, "masked", {800, 100, 200, 200});
    masked->AddComponent<RectMask2D>();
    GameObject* inner = MakeBox(w, masked, "inner", {100, 0, 300, 200});
    inner->AddComponent<ScrollRect>();
    // Spans x 700 to 1300 in world units, past both of its clipping ancestors: "inner" covers x
    // 900 to 1200 and "masked" x 800 to 1000. A hit has to lie inside both, which leaves x 900 to
    // 1000.
    MakeBox(w, inner, "deep", {-200, 50, 600, 50});

    auto names = [&](Vec2 p) { return HitNames(w, p); };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names({300, 375}), (Names{"row", "content", "view", "back"}));
    EXPECT_EQ(names({300, 425}), (Names{"back"})) << "the row's part above the view";
    // Inside the content, which reaches up to y 700, but far above the view.
    EXPECT_EQ(names({300, 650}), (Names{"back"}));
    EXPECT_EQ(names({950, 175}), (Names{"deep", "inner", "masked", "back"}));
    // The point lies within "deep" itself (x 700 to 1300), but "inner" clips it at x 900.
    EXPECT_EQ(names({850, 175}), (Names{"masked", "back"})) << "inside the mask, left of the inner view";
    EXPECT_EQ(names({1100, 175}), (Names{"back"})) << "right of the mask";
}

TEST(Engine, TheWheelScrollsTheNearestViewUnderThePointerThatCanMove) {
    AppHarness app;
    World& w = app.world();
    GameObject* canvas = MakeCanvas(w);
    // An outer view holding a list; the list moves first, the outer view once the list is at its end.
    GameObject* outer = MakeBox(w, canvas, "outer", {100, 100, 600, 600});
    auto* outerScroll = outer->AddComponent<ScrollRect>();
    outerScroll->horizontal = false;
    GameObject* page = MakeBox(w, outer, "page", {0, -400, 600, 1000});
    outerScroll->content = page;
    GameObject* list = MakeBox(w, page, "list", {0, 500, 600, 300});
    auto* listScroll = list->AddComponent<ScrollRect>();
    listScroll->horizontal = false;
    // The rows are 450 high in a list 300 high and start 150 below its lower edge, so their tops
    // meet. They can travel up by 150 before a gap would open below them.
    GameObject* rows = MakeBox(w, list, "rows", {0, -150, 600, 450});
    listScroll->content = rows;
    MakeBox(w, rows, "row", {0, 0, 600, 100});
    int listMoves = 0;
    listScroll->onValueChanged.AddListener([&](Vec2) { ++listMoves; });

    const auto wheel = [&](Vec2 at, Vec2 notches) {
        app.world().input().SetMouse(at, false);
        app.world().input().AddMouseScroll(notches);
        app.StepFrames(1);
    };
    const auto rowsInList = [&] { return rows->WorldPosition().y - list->WorldPosition().y; };
    // One unit a pixel here: a notch is kWheelStep units. Towards the user shows what lies below.
    const Vec2 overList{300, 350};
    wheel(overList, {0, -1});
    EXPECT_FLOAT_EQ(rowsInList(), -150 + EventSystem::kWheelStep);
    wheel(overList, {0, -1});
    // The second notch is cut short at 0, and the page stays where it was. The expected values
    // hold for a kWheelStep of at least 75 and less than 150: one notch must not reach the end,
    // two must.
    EXPECT_FLOAT_EQ(rowsInList(), 0) << "as far as the rows still cover the list";
    EXPECT_FLOAT_EQ(page->WorldPosition().y, -300);
    wheel(overList, {0, -1});
    EXPECT_FLOAT_EQ(rowsInList(), 0);
    EXPECT_FLOAT_EQ(page->WorldPosition().y, -300 + EventSystem::kWheelStep) << "the list at its end: the outer view";
    EXPECT_EQ(listMoves, 2);
    // Three notches the other way exceed the 150 units of travel, so the rows stop at their
    // starting offset. The whole scroll raises onValueChanged once.
    wheel(overList, {0, 3});
    EXPECT_FLOAT_EQ(rowsInList(), -150);
    EXPECT_EQ(listMoves, 3);
    // Away from any view nothing moves, and a notch is counted in one frame only.
    const Vec2 before = page->WorldPosition();
    wheel({1200, 50}, {0, -1});
    // A second frame without new wheel input; a notch left over from the frame before would show
    // up here.
    app.StepFrames(1);
    EXPECT_EQ(page->WorldPosition(), before);
    EXPECT_FLOAT_EQ(rowsInList(), -150);
}

TEST(Engine, TypingReplacesASelectedTextAndABackspaceClearsIt) {
    AppHarness app;
    World& w = app.world();
    GameObject* canvas = MakeCanvas(w);
    auto* field = MakeBox(w, canvas, "field", {0, 0, 300, 100})->AddComponent<InputField>();
    field->SetText("rec1");
    field->SelectAll();
    EXPECT_FALSE(field->allSelected()) << "shown only while focused";
    // Focus comes from the event system's selection. The SelectAll made before it is kept and
    // takes effect now.
    w.eventSystem().SetSelectedGameObject(field->gameObject());
    EXPECT_TRUE(field->allSelected());
    // Replaces the selected "rec1" and ends the selection, so the next call appends: "pub", then
    // "pubkeys".
    field->TypeText("pub");
    field->TypeText("keys");
    EXPECT_EQ(field->text(), "pubkeys");
    field->SelectAll();
    field->Backspace();
    EXPECT_EQ(field->text(), "");
    field->TypeText("乐曲");
    // Removes one whole character, not one byte; each of these two takes three bytes in UTF-8.
    field->Backspace();
    EXPECT_EQ(field->text(), "乐");
}

TEST(Engine, CanvasKeepsAspectWhenScaledToTheScreen) {
    AppHarness app;
    Screen::width = 3000;
    Screen::height = 2000;  // wider canvas than screen shape: bars above and below
    GameObject* canvas = MakeCanvas(app.world());
    GameObject* box = MakeBox(app.world(), canvas, "box", {0, 0, 1500, 800});
    // The smaller ratio wins: 3000 / 1500 = 2 against 2000 / 800 = 2.5. The height becomes 800 * 2
    // = 1600, and the remaining 400 pixels are split into 200 below and 200 above.
    const Rect r = ScreenRectOf(*box);
    EXPECT_FLOAT_EQ(r.width, 3000);
    EXPECT_FLOAT_EQ(r.height, 1600);
    EXPECT_FLOAT_EQ(r.y, 200);
}

TEST(Engine, SelectionIsSetBeforeThePointerDownHandlerRuns) {
    AppHarness app;
    World& w = app.world();
    GameObject* canvas = MakeCanvas(w);
    GameObject* key = MakeBox(w, canvas, "chord3", {0, 0, 100, 100});
    auto* button = key->AddComponent<Button>();
    std::string selectedAtDown;
    int clicks = 0;
    button->onPointerDownHook.AddListener([&](GameObject*) {
        // Read inside the handler, since a check after the tap could not tell whether the
        // selection came before or after it.
        GameObject* s = w.eventSystem().currentSelectedGameObject();
        selectedAtDown = s ? s->name() : "none";
    });
    button->onClick.AddListener([&] { ++clicks; });
    app.Tap("chord3");
    EXPECT_EQ(selectedAtDown, "chord3");
    EXPECT_EQ(clicks, 1);

    // Click listeners can be replaced.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([&] { clicks += 10; });
    app.Tap("chord3");
    // 1 from the first tap plus 10 from the new listener; a listener that survived removal would
    // make it 12.
    EXPECT_EQ(clicks, 11);
}

TEST(Engine, SliderSetFromCodeWithoutNotification) {
    AppHarness app;
    GameObject* o = app.world().CreateObject("slider");
    auto* slider = o->AddComponent<Slider>();
    slider->minValue = 40;
    slider->maxValue = 200;
    slider->wholeNumbers = true;
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    // The value is still rounded to a whole number (70.4 to 70); only the notification is left
    // out.
    slider->SetValueWithoutNotify(70.4f);
    EXPECT_EQ(slider->value(), 70);
    EXPECT_TRUE(seen.empty());
    slider->SetValue(250);
    EXPECT_EQ(slider->value(), 200);
    // One notification, carrying the clamped value 200 and not the requested 250.
    EXPECT_EQ(seen, (std::vector<float>{200}));
}

TEST(Engine, InstantiateCopiesTreeAndDestroyHappensAtFrameEnd) {
    AppHarness app;
    World& w = app.world();
    GameObject* canvas = MakeCanvas(w);
    GameObject* tmpl = MakeBox(w, canvas, "template", {10, 20, 30, 40});
    tmpl->GetComponent<Image>()->color = Color::green();
    GameObject* label = w.CreateObject("Text", tmpl);
    label->AddComponent<Text>()->text = "C";
    label->SetActive(false);

    GameObject* copy = GameObject::Instantiate(tmpl, canvas);
    EXPECT_EQ(copy->name(), "template(Clone)");
    EXPECT_EQ(copy->GetComponent<Image>()->color, Color::green());
    ASSERT_NE(copy->FindChild("Text"), nullptr);
    // The copy keeps the hidden state of its children, so code that fills in a template has to
    // show them itself.
    EXPECT_FALSE(copy->FindChild("Text")->activeSelf());
    EXPECT_EQ(copy->FindChild("Text")->GetComponent<Text>()->text, "C");
    EXPECT_EQ(copy->WorldRect(), tmpl->WorldRect());

    GameObject::Destroy(copy);
    EXPECT_EQ(canvas->childCount(), 2u);  // still there until the frame ends
    app.StepFrames(1);
    EXPECT_EQ(canvas->childCount(), 1u);

    // Many siblings go in one frame; the others keep their order, a root goes too.
    for (int i = 0; i < 2000; ++i) w.CreateObject(std::to_string(i), canvas);
    // Child 0 is the template, so the object named i sits at index i + 1. The indices stay valid
    // throughout the loop because destruction waits for the end of the frame.
    for (int i = 0; i < 2000; i += 2) GameObject::Destroy(canvas->GetChild(static_cast<std::size_t>(i) + 1));
    GameObject* root = w.CreateObject("root");
    GameObject::Destroy(root);
    app.StepFrames(1);
    // The template plus the 1000 odd-numbered objects. The survivors close ranks in order: index 1
    // holds "1" and index 1000 holds "1999".
    ASSERT_EQ(canvas->childCount(), 1001u);
    for (std::size_t i = 1; i <= 1000; ++i) EXPECT_EQ(canvas->GetChild(i)->name(), std::to_string(2 * i - 1));
    EXPECT_EQ(w.Find("root"), nullptr);
}

TEST(Engine, LayoutFollowsAnchorsPivotAndScale) {
    AppHarness app;
    World& w = app.world();
    GameObject* canvas = MakeCanvas(w);
    GameObject* strip = w.CreateObject("strip", canvas);
    strip->transform().anchorMin = {0, 0};
    strip->transform().anchorMax = {1, 0};  // stretched across the bottom
    strip->transform().pivot = {0.5f, 0};
    strip->transform().sizeDelta = {0, 300};
    // With stretched anchors, sizeDelta is added to the anchored span: the width is 1500 + 0 and
    // the height 0 + 300.
    EXPECT_EQ(strip->WorldRect(), (Rect{0, 0, 1500, 300}));

    GameObject* key = w.CreateObject("key", strip);
    key->transform().anchorMin = key->transform().anchorMax = {0, 1};
    key->transform().pivot = {0, 1};
    key->transform().sizeDelta = {50, 200};
    key->transform().anchoredPosition = {100, 0};
    // The key hangs from the strip's top-left corner at (0, 300). Its own top-left is at (100,
    // 300), and a height of 200 puts the lower edge at y 100.
    EXPECT_EQ(key->WorldRect(), (Rect{100, 100, 50, 200}));

    strip->transform().localScale = {2, 1, 1};  // zoom around the strip's pivot (x 750)
    // The left edge moves to 750 + (100 - 750) * 2 = -550, and the width doubles to 100. The y
    // scale is 1, so the vertical values stay.
    EXPECT_EQ(key->WorldRect(), (Rect{-550, 100, 100, 200}));

    // World coordinates have to be converted through the scaled parent: world x 0 is x 375 in the
    // strip's own units, since 750 + (375 - 750) * 2 = 0.
    key->SetWorldPosition({0, 300});
    EXPECT_EQ(key->WorldPosition(), (Vec2{0, 300}));
}
