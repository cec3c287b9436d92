/*
 * Checks a scrolling list that shows many rows with a few cell objects, taking cells from rows
 * that leave the view and giving them to rows that enter. The fixture builds a small scene, and
 * its recorder logs each callback that binds a cell to a row. A test calls Init, then ShowList
 * with a row count, then moves the content and compares the log, the bound rows and the content's
 * offset. With cells 100 high and a spacing of 5, rows start 105 apart, and most expected numbers
 * follow from that step. The later tests send touches or pointer events to cover drags, including
 * a list nested in another scroll view.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "library/RecyclingListView.h"
#include "tests/support/AppHarness.h"

using engine::GameObject;
using engine::PointerEvent;
using engine::ScrollRect;
using engine::Vec2;

namespace {

using Call = std::tuple<std::string, int, bool>;  // cell name at the call, row index, isUpdate

// A canvas at scale 1 with a scroll view of 400 x 300 whose content holds one cell template of 400 x 100.
class RecyclingListViewTest : public ::testing::Test {
protected:
    RecyclingListViewTest() {
        // The screen has the canvas's reference size, so one pixel is one canvas unit and drag
        // distances can be compared with content offsets directly.
        engine::Screen::width = 1920;
        engine::Screen::height = 1080;
        canvas = app.world().CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>()->referenceResolution = {1920, 1080};
        view = MakeScrollView(canvas, "list", {400, 300}, {100, -100});
        content = view->GetComponent<ScrollRect>()->content;
        cell = app.world().CreateObject("cell", content);
        // Anchored to the content's top-left corner, so a row's position is its distance from
        // there, with y going negative downwards.
        cell->transform().anchorMin = cell->transform().anchorMax = {0, 1};
        cell->transform().sizeDelta = {400, 100};
        cell->AddComponent<engine::Image>();
        // The drag test needs a button on the cell to show that a drag does not count as a click.
        cell->AddComponent<engine::Button>();
        list = view->AddComponent<RecyclingListView>();
        list->m_Direction = RecyclingListView::e_Direction::Vertical;
    }

    // A vertical scroll view anchored at its parent's top-left, with a content object stretched across it.
    GameObject* MakeScrollView(GameObject* parent, const std::string& name, Vec2 size, Vec2 at) {
        GameObject* v = app.world().CreateObject(name, parent);
        v->transform().anchorMin = v->transform().anchorMax = {0, 1};
        // With the pivot at the top left, anchoredPosition places the view's top-left corner and
        // not its centre.
        v->transform().pivot = {0, 1};
        v->transform().sizeDelta = size;
        v->transform().anchoredPosition = at;
        v->AddComponent<engine::Image>();
        GameObject* c = app.world().CreateObject(name + "Content", v);
        // The anchors span the parent's width, so the width of 0 in sizeDelta means "as wide as
        // the view". The height is not stretched, which leaves it free to grow with the list.
        c->transform().anchorMin = {0, 1};
        c->transform().anchorMax = {1, 1};
        c->transform().pivot = {0, 1};
        c->transform().sizeDelta = {0, size.y};
        auto* scroll = v->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        scroll->content = c;
        return v;
    }

    RecyclingListView::CallBack Recorder() {
        // The name is copied at the moment of the call, so the log also proves that a cell is
        // renamed before its callback runs.
        return [this](GameObject* c, int index, bool isUpdate) { calls.emplace_back(c->name(), index, isUpdate); };
    }
    // The second argument is the number of cells that share a line. The two null pointers mean
    // that there is no outer scroll view to pass drags to.
    void Init(int row = 1, float spacing = 5) { list->Init(Recorder(), row, 5, spacing, nullptr, nullptr); }

    // Rows that hold a shown cell, and the number of cell objects in the content.
    std::vector<int> BoundRows() const {
        // A row out of view may have no cell, and a cell may exist but be hidden; both are left
        // out. The result is in row order, so it can be compared with a plain list.
        std::vector<int> rows;
        for (std::size_t i = 0; i < list->cellInfos().size(); ++i)
            if (GameObject* c = list->cellInfos()[i].obj; c && c->activeSelf()) rows.push_back(static_cast<int>(i));
        return rows;
    }
    std::size_t LiveCells() const {
        // Hidden cells waiting for reuse are counted too, so a steady number means that no copies
        // were made. Destroyed children are skipped, as they can stay attached until the frame
        // ends.
        std::size_t n = 0;
        for (const auto& c : content->children()) n += c->destroyed() ? 0 : 1;
        return n;
    }
    // A larger offset moves the content up and shows later rows. The listener is called by hand so
    // that the list rebinds at once, without waiting for a frame or an event.
    void ScrollTo(float offset) {
        content->transform().anchoredPosition = {content->transform().anchoredPosition->x, offset};
        list->ScrollRectListener({});
    }

    // The app owns the world in which the objects below live, so those plain pointers are valid
    // only as long as it is.
    testing_support::AppHarness app;
    GameObject* canvas = nullptr;
    GameObject* view = nullptr;
    GameObject* content = nullptr;
    GameObject* cell = nullptr;
    RecyclingListView* list = nullptr;
    std::vector<Call> calls;
    int clicks = 0;
};

}  // namespace

TEST_F(RecyclingListViewTest, ShowsTheRowsInViewAndNamesTheirCells) {
    Init();
    EXPECT_EQ(list->cellSize(), (Vec2{400, 100}));
    EXPECT_EQ(list->planeSize(), (Vec2{400, 300}));

    list->ShowList(7);
    // 7 rows of 105 make 735: the spacing after the last row is counted as well.
    EXPECT_EQ(content->Size().y, 735);
    // Rows 0 to 2 start at 0, 105 and 210, inside the 300 high view; row 3 would start at 315 and
    // gets no cell.
    EXPECT_EQ(calls, (std::vector<Call>{{"0", 0, false}, {"1", 1, false}, {"2", 2, false}}));
    EXPECT_EQ(BoundRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list->cellInfos()[0].obj, cell);  // the template is the first cell
    const float ys[] = {0, -105, -210, -315, -420, -525, -630};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(list->cellInfos()[i].pos.y, ys[i]) << i;
    for (int i = 0; i < 3; ++i) {
        GameObject* c = list->cellInfos()[i].obj;
        EXPECT_EQ(c->name(), std::to_string(i));
        EXPECT_EQ(c->LocalRect().yMax(), ys[i]) << "top edge of row " << i;
        EXPECT_EQ(c->LocalRect().x, 0);
    }
    EXPECT_EQ(LiveCells(), 3u);

    calls.clear();
    list->ShowList(0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(content->Size().y, 300);  // never shorter than the view
    EXPECT_TRUE(BoundRows().empty());
    // The three cells are put aside for the next list and not destroyed.
    EXPECT_EQ(list->poolSize(), 3u);
}

TEST_F(RecyclingListViewTest, TwoCellsPerLineShareALine) {
    Init(2, 5);
    EXPECT_EQ(list->cellSize().x, 197.5f);  // (400 - 5) / 2
    list->ShowList(5);
    // Five cells at two a line need three lines, and 3 x 105 is 315.
    EXPECT_EQ(content->Size().y, 315);  // three lines
    const auto& infos = list->cellInfos();
    EXPECT_EQ((Vec2{infos[0].pos.x, infos[0].pos.y}), (Vec2{0, 0}));
    // The second column starts after one cell and one gap: 197.5 + 5 = 202.5.
    EXPECT_EQ((Vec2{infos[1].pos.x, infos[1].pos.y}), (Vec2{202.5f, 0}));
    EXPECT_EQ((Vec2{infos[2].pos.x, infos[2].pos.y}), (Vec2{0, -105}));
    EXPECT_EQ((Vec2{infos[4].pos.x, infos[4].pos.y}), (Vec2{0, -210}));
    EXPECT_EQ(BoundRows(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(RecyclingListViewTest, ScrollingReusesCellsAndCallsBackOnlyForRowsComingIntoView) {
    Init();
    list->ShowList(7);
    calls.clear();

    ScrollTo(210);  // rows 0 and 1 leave, rows 3 and 4 arrive, row 2 stays
    // Scrolling reports isUpdate as true, while ShowList reports false. Row 2 keeps its cell, so
    // it gets no call.
    EXPECT_EQ(calls, (std::vector<Call>{{"3", 3, true}, {"4", 4, true}}));
    EXPECT_EQ(BoundRows(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(LiveCells(), 3u);  // no new copies: the released cells were reused
    // A reused cell must also be moved: row 3 belongs at 3 x 105 = 315 below the top.
    EXPECT_EQ(list->cellInfos()[3].obj->LocalRect().yMax(), -315);

    calls.clear();
    // The same offset again brings no new row into view, so nothing is bound twice.
    ScrollTo(210);
    EXPECT_TRUE(calls.empty());

    ScrollTo(0);
    EXPECT_EQ(calls, (std::vector<Call>{{"0", 0, true}, {"1", 1, true}}));
    EXPECT_EQ(BoundRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(LiveCells(), 3u);

    calls.clear();
    // UpdateList calls back for each row in view although none has moved, which refreshes cells
    // after their data changed.
    list->UpdateList();
    EXPECT_EQ(calls, (std::vector<Call>{{"0", 0, true}, {"1", 1, true}, {"2", 2, true}}));
}

TEST_F(RecyclingListViewTest, MoveTopDecidesWhetherALongerListKeepsItsPosition) {
    Init();
    list->ShowList(7);
    ScrollTo(315);  // rows 3 to 5
    calls.clear();

    list->moveTop = false;
    list->ShowList(12);
    EXPECT_EQ(content->transform().anchoredPosition->y, 315);
    // The offset is kept, but the rows in view are bound again, since ShowList may stand for new
    // data under the same row numbers.
    EXPECT_EQ(calls, (std::vector<Call>{{"3", 3, false}, {"4", 4, false}, {"5", 5, false}}));
    EXPECT_EQ(BoundRows(), (std::vector<int>{3, 4, 5}));

    calls.clear();
    list->moveTop = true;
    list->ShowList(12);
    EXPECT_EQ(content->transform().anchoredPosition->y, 0);
    EXPECT_EQ(calls, (std::vector<Call>{{"0", 0, false}, {"1", 1, false}, {"2", 2, false}}));
    EXPECT_EQ(BoundRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(LiveCells(), 3u);  // the jump back reused the cells of the rows that left
}

TEST_F(RecyclingListViewTest, AShorterListDoesNotLeaveTheViewEmpty) {
    Init();
    list->ShowList(20);
    ScrollTo(1500);
    list->moveTop = false;
    calls.clear();
    list->ShowList(4);  // 420 high: the content comes back to show the last rows
    // Four rows are 420 high and the view is 300, so the furthest offset is 120. Row 0 ends at 100
    // and is out of view; row 1 ends at 205 and still shows.
    EXPECT_EQ(content->transform().anchoredPosition->y, 120);
    EXPECT_EQ(BoundRows(), (std::vector<int>{1, 2, 3}));
    // The offset has to be corrected before rows are bound; a callback for a row of the old list
    // would ask for data that the new one does not have.
    for (const Call& c : calls) EXPECT_LT(std::get<1>(c), 4);
}

TEST_F(RecyclingListViewTest, ASecondInitStartsOverWithTheTemplate) {
    Init();
    list->ShowList(7);
    ScrollTo(500);
    list->ShowList(7);
    Init();
    // -1 means that no list has been shown since Init, which differs from a list of 0 rows.
    EXPECT_EQ(list->maxCount(), -1);
    app.StepFrames(1);  // destruction runs at the end of the frame
    EXPECT_EQ(LiveCells(), 1u);
    calls.clear();
    list->ShowList(2);
    EXPECT_EQ(calls, (std::vector<Call>{{"0", 0, false}, {"1", 1, false}}));
    // The template survives a second Init and is the first cell again, so pointers to it stay good
    // while the copies are destroyed.
    EXPECT_EQ(list->cellInfos()[0].obj, cell);
}

TEST_F(RecyclingListViewTest, ADragThatStartsOnACellScrollsTheListWithoutAClick) {
    // As the screens do: each bound cell's click opens its row.
    int clickedRow = -1;
    list->Init(
        [&](GameObject* c, int index, bool) {
            auto& onClick = c->GetComponent<engine::Button>()->onClick;
            // Cells are reused, so the old listener has to go first; otherwise one click would
            // open the cell's earlier row as well as the present one.
            onClick.RemoveAllListeners();
            // The index is captured by value because the parameter is gone when the click comes.
            // The counters are taken by reference and outlive the clicks.
            onClick.AddListener([&, index] {
                ++clicks;
                clickedRow = index;
            });
        },
        1, 5, 5, nullptr, nullptr);
    list->ShowList(20);
    app.StepFrames(1);
    // Cells carry their row number as name, so "1" finds the cell that is bound to row 1.
    const Vec2 start = app.CenterOf("1");
    app.SetTouches({{0, start, engine::TouchPhase::Began}});
    app.StepFrames(1);
    // Each position gets a frame of its own. The first move only reaches the drag threshold; the
    // next two do the scrolling.
    for (float dy : {20.0f, 120.0f, 250.0f}) {
        app.SetTouches({{0, {start.x, start.y + dy}, engine::TouchPhase::Moved}});
        app.StepFrames(1);
    }
    app.SetTouches({{0, {start.x, start.y + 250}, engine::TouchPhase::Ended}});
    app.StepFrames(1);
    // The drag took over after the threshold, at +20: the content moved by the remaining 230.
    EXPECT_EQ(content->transform().anchoredPosition->y, 230);
    EXPECT_EQ(clicks, 0);
    // At offset 230 the view covers 230 to 530: row 2 ends at 310 and row 5 starts at 525, so both
    // show in part and four cells are needed.
    EXPECT_EQ(BoundRows(), (std::vector<int>{2, 3, 4, 5}));

    // This cell was bound during the drag, so the tap shows that its listener opens the row it has
    // now.
    app.Tap("3");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickedRow, 3);
}

// An outer view of 400 x 600 holds a 300 high header and the 600 high list under it.
TEST_F(RecyclingListViewTest, ANestedListDragsTheOuterViewUntilTheHeaderHasGone) {
    GameObject* outer = MakeScrollView(canvas, "outer", {400, 600}, {600, -100});
    auto* outerScroll = outer->GetComponent<ScrollRect>();
    GameObject* outerContent = outerScroll->content;
    // 900 of content in a 600 high view lets the outer view move by 300, exactly the height of the
    // header.
    outerContent->transform().sizeDelta = {outerContent->transform().sizeDelta->x, 900};
    view->SetParent(outerContent);
    view->transform().anchoredPosition = {0, -300};
    view->transform().sizeDelta = {400, 600};
    list->Init(Recorder(), 1, 300, 5, outerScroll, outerContent);
    list->ShowList(30);
    auto* inner = view->GetComponent<ScrollRect>();
    // Pointer y grows upwards, so a rising value drags the content up. The events go straight to
    // the list's scroll view, without touches or frames.
    const auto at = [](float y) { return PointerEvent{0, {700, y}, {700, 100}}; };
    const auto outerOffset = [&] { return outerContent->transform().anchoredPosition->y; };
    const auto innerOffset = [&] { return content->transform().anchoredPosition->y; };

    // Up: the outer view follows (the list rides along) until the header has scrolled away.
    inner->OnPointerDown(at(100));
    inner->OnDrag(at(300));
    EXPECT_EQ(outerOffset(), 200);
    EXPECT_EQ(innerOffset(), 0);
    // This step is 200, but the outer view has only 100 left before its end at 300. The other 100
    // goes to the list, so no movement is lost at the change.
    inner->OnDrag(at(500));
    EXPECT_EQ(outerOffset(), 300);
    EXPECT_EQ(innerOffset(), 100);
    EXPECT_TRUE(list->forwardingToParent());
    // Only the next event ends the forwarding; from here its whole step of 100 goes to the list.
    inner->OnDrag(at(600));
    EXPECT_FALSE(list->forwardingToParent());
    EXPECT_EQ(outerOffset(), 300);
    EXPECT_EQ(innerOffset(), 200);
    inner->OnPointerUp(at(600), true);

    // A new drag while the list is scrolled: the list moves alone.
    inner->OnPointerDown(at(600));
    inner->OnDrag(at(450));
    EXPECT_EQ(outerOffset(), 300);
    EXPECT_EQ(innerOffset(), 50);
    // The list is at 50 and the step is 100, so it stops at 0. The rest is not passed on, and
    // forwarding starts only with the following event.
    inner->OnDrag(at(350));
    EXPECT_EQ(innerOffset(), 0);
    EXPECT_FALSE(list->forwardingToParent());
    // Back at its top, the list hands the drag to the outer view, which starts where the pointer is.
    inner->OnDrag(at(250));
    // The event that hands over moves neither view: the outer one takes this pointer position as
    // its start, so it does not jump by the distance dragged before.
    EXPECT_TRUE(list->forwardingToParent());
    EXPECT_EQ(outerOffset(), 300);
    inner->OnDrag(at(150));
    EXPECT_EQ(outerOffset(), 200);
    EXPECT_EQ(innerOffset(), 0);
    inner->OnPointerUp(at(150), true);
}

TEST_F(RecyclingListViewTest, ArrowsPointToWhereTheListContinues) {
    // Both arrows are set before Init, and the list switches them on and off by itself from then
    // on.
    GameObject* first = app.world().CreateObject("first", canvas);
    GameObject* end = app.world().CreateObject("end", canvas);
    list->m_PointingFirstArrow = first;
    list->m_PointingEndArrow = end;
    Init();
    // Two rows take 210 of the 300 high view, so there is nowhere to scroll and neither arrow
    // shows.
    list->ShowList(2);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(end->activeSelf());

    list->ShowList(20);  // at the top
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(end->activeSelf());
    auto* scroll = view->GetComponent<ScrollRect>();
    // A normalized y of 1 is the top and 0 the bottom. The list learns of the move from the scroll
    // view here, as the test does not call the listener.
    scroll->SetNormalizedPosition({0, 0.5f});
    EXPECT_TRUE(first->activeSelf());
    EXPECT_TRUE(end->activeSelf());
    scroll->SetNormalizedPosition({0, 0});
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(end->activeSelf());
}

TEST_F(RecyclingListViewTest, AHorizontalListRunsAlongX) {
    // The direction is changed before Init, together with the scroll view's axes and the cell's
    // size, so that the list is measured along x.
    list->m_Direction = RecyclingListView::e_Direction::Horizontal;
    auto* scroll = view->GetComponent<ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    cell->transform().sizeDelta = {100, 300};
    Init(1, 5);
    list->ShowList(10);
    EXPECT_EQ(content->Size().x, 1050);
    // The view is 400 wide, so a fourth cell fits in part: it starts at 315.
    EXPECT_EQ(calls, (std::vector<Call>{{"0", 0, false}, {"1", 1, false}, {"2", 2, false}, {"3", 3, false}}));
    EXPECT_EQ(list->cellInfos()[3].pos.x, 315);
    EXPECT_EQ(list->cellInfos()[3].pos.y, 0);

    calls.clear();
    // Along x the offset is negative, since the content moves left to show later rows. At -210 the
    // view covers 210 to 610, which is rows 2 to 5.
    content->transform().anchoredPosition = {-210, content->transform().anchoredPosition->y};
    list->ScrollRectListener({});
    EXPECT_EQ(BoundRows(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(calls, (std::vector<Call>{{"4", 4, true}, {"5", 5, true}}));

    content->transform().anchoredPosition = {-500, content->transform().anchoredPosition->y};
    list->ShowList(12);  // a new count starts again from the left
    EXPECT_EQ(content->transform().anchoredPosition->x, 0);
}
