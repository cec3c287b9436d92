/*
 * Shows a long list through a small set of reused cells. Init measures the template and the view
 * and hooks the scroll events, ShowList gives each row a position and binds cells to the rows in
 * view, and ScrollRectListener then moves cells between rows through poolsObj as the content
 * moves. m_CellInfos ties row indices to cells. The position arithmetic relies on the upper-left
 * pivots set in Init, so y falls down the list and x grows to the right. Drags may also be
 * forwarded to an outer scroll view, which Nest decides. Init must run before ShowList.
 */
#include "library/RecyclingListView.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/Application.h"

using engine::GameObject;
using engine::PointerEvent;
using engine::Vec2;

namespace {

enum Phase { Begin, Drag, End };

// Top edge of a rectangle relative to its anchors (the y of its upper-right offset).
float TopOffset(const GameObject& o) {
    // With y = -50, height 200 and pivot y 0.5 the result is -50 + 100 = 50. It rises as the
    // rectangle moves up, so Nest can use it as a scroll distance.
    const auto& t = o.transform();
    return t.anchoredPosition->y + t.sizeDelta->y * (1 - t.pivot->y);
}

}  // namespace

void RecyclingListView::Init(CallBack callBack, int row, int headerHeight, float spacing,
                             engine::ScrollRect* parentScroll, GameObject* parentContent) {
    // These are stored before the shared Init runs, because that one reads m_Row and m_Spacing to
    // work out the cell width.
    m_Row = row;
    m_Spacing = spacing;
    parentContentObj = parentContent;
    parentScrollRect = parentScroll;
    topHeight = headerHeight;
    Init(std::move(callBack), nullptr);
}

void RecyclingListView::Init(CallBack callBack, ClickCallBack onClickCallBack, ClickCallBack onButtonClickCallBack) {
    if (onButtonClickCallBack) m_FuncOnButtonClickCallBack = std::move(onButtonClickCallBack);
    Init(std::move(callBack), std::move(onClickCallBack));
}

void RecyclingListView::Init(CallBack callBack, ClickCallBack onClickCallBack) {
    // Clears the rows, the pool and the stored cell callback of an earlier Init, so it has to come
    // before the new callback is stored.
    Dispose();
    m_FuncCallBackFunc = std::move(callBack);
    if (onClickCallBack) m_FuncOnClickCallBack = std::move(onClickCallBack);

    m_ScrollRect = gameObject()->GetComponent<engine::ScrollRect>();
    m_Content = m_ScrollRect ? m_ScrollRect->content : nullptr;
    if (!m_Content) {
        engine::Debug::LogError("RecyclingListView on " + gameObject()->name() + ": no scroll view content");
        return;
    }
    if (!m_CellTemplate && m_Content->childCount() > 0) m_CellTemplate = m_Content->GetChild(0);
    if (!m_CellTemplate) {
        engine::Debug::LogError("RecyclingListView on " + gameObject()->name() + ": no cell template");
        return;
    }

    const int row = std::max(1, m_Row);
    // Only a vertical list fits its cells to the content width. With pivot x 0, width 620, spacing
    // 10 and 3 cells a line, each cell gets (620 - 20) / 3 = 200. The template is resized before
    // it is measured below, so positions and clones use the new width.
    if (row >= 2 && m_Direction == e_Direction::Vertical) {
        const float right = m_Content->Size().x * (1 - m_Content->transform().pivot->x);
        engine::Transform& cell = m_CellTemplate->transform();
        cell.sizeDelta = {(right - m_Spacing * static_cast<float>(row - 1)) / row, cell.sizeDelta->y};
    }

    // The template is the first cell to be reused when it lies in the content.
    if (m_CellTemplate->parent() == m_Content) SetPoolsObj(m_CellTemplate);
    else m_CellTemplate->SetActive(false);

    engine::Transform& cell = m_CellTemplate->transform();
    // With the pivot in the upper-left corner, a cell's position is that corner, which is what
    // CellInfo::pos holds. Size is read after the pivot and anchors are settled.
    cell.pivot = {0, 1};
    CheckAnchor(cell);
    cell.anchoredPosition = {0, 0};
    m_CellObjectWidth = m_CellTemplate->Size().x;
    m_CellObjectHeight = m_CellTemplate->Size().y;

    // The visible window is the size of this object itself, not of the content. IsOutRange and
    // UpdateArrows measure against it.
    m_PlaneWidth = gameObject()->Size().x;
    m_PlaneHeight = gameObject()->Size().y;
    m_Content->transform().pivot = {0, 1};
    CheckAnchor(m_Content->transform());
    m_ContentWidth = m_Content->Size().x;
    m_ContentHeight = m_Content->Size().y;

    // Cleared first so that a repeated Init does not leave two listeners doing the same work. The
    // drag listeners below are not cleared here, hence their dragHooked_ guard.
    m_ScrollRect->onValueChanged.RemoveAllListeners();
    m_ScrollRect->onValueChanged.AddListener([this](Vec2 value) { ScrollRectListener(value); });
    if (m_PointingFirstArrow || m_PointingEndArrow) {
        m_ScrollRect->onValueChanged.AddListener([this](Vec2) { UpdateArrows(); });
        UpdateArrows();
    }
    if (!dragHooked_) {
        dragHooked_ = true;
        m_ScrollRect->onBeginDrag.AddListener([this](const PointerEvent& e) { OnBeginDrag(e); });
        m_ScrollRect->onDragging.AddListener([this](const PointerEvent& e) { OnDrag(e); });
        m_ScrollRect->onEndDrag.AddListener([this](const PointerEvent& e) { OnEndDrag(e); });
    }
}

// Accepts a fixed upper-left anchor, or one stretched across the scroll direction from the
// starting edge. Other anchors are replaced by the stretched form, since offsets along the list
// must count from its start.
void RecyclingListView::CheckAnchor(engine::Transform& t) const {
    const auto is = [&](Vec2 min, Vec2 max) { return t.anchorMin == min && t.anchorMax == max; };
    if (m_Direction == e_Direction::Vertical) {
        if (!(is({0, 1}, {0, 1}) || is({0, 1}, {1, 1}))) {
            t.anchorMin = {0, 1};
            t.anchorMax = {1, 1};
        }
    } else if (!(is({0, 1}, {0, 1}) || is({0, 0}, {0, 1}))) {
        t.anchorMin = {0, 0};
        t.anchorMax = {0, 1};
    }
}

void RecyclingListView::Dispose() {
    poolsObj.clear();
    if (m_Content) {
        for (std::size_t i = 1; i < m_Content->childCount(); ++i) GameObject::Destroy(m_Content->GetChild(i));
        m_CellTemplate = m_Content->childCount() > 0 ? m_Content->GetChild(0) : nullptr;
    }
    m_CellInfos.clear();
    // -1 differs from any count ShowList can store, so even a first ShowList(0) is seen as a
    // change.
    m_MaxCount = -1;
    m_IsInited = false;
    m_FuncCallBackFunc = nullptr;
    m_FuncOnClickCallBack = nullptr;
    m_FuncOnButtonClickCallBack = nullptr;
}

void RecyclingListView::OnDestroy() {
    // The cells go with the content; only the links to the scroll view are dropped here.
    if (m_ScrollRect && gameObject()->GetComponent<engine::ScrollRect>() == m_ScrollRect) {
        m_ScrollRect->onValueChanged.RemoveAllListeners();
        m_ScrollRect->onBeginDrag.RemoveAllListeners();
        m_ScrollRect->onDragging.RemoveAllListeners();
        m_ScrollRect->onEndDrag.RemoveAllListeners();
    }
    m_ScrollRect = nullptr;
    m_Content = nullptr;
    m_CellTemplate = nullptr;
    poolsObj.clear();
    m_CellInfos.clear();
    m_FuncCallBackFunc = nullptr;
}

bool RecyclingListView::Alive(const GameObject* cell) const {
    if (!cell || !m_Content) return false;
    // Searches by address and reads the cell only once it is found among the children, so a stale
    // pointer is never followed. The cost grows with the number of children.
    for (const auto& child : m_Content->children())
        if (child.get() == cell) return !cell->destroyed();
    return false;
}

// Tests a row's start edge after adding the scroll offset; a cell exactly on a limit still counts
// as in view. With cell height 100, view height 400 and content y 250, a row at 0 gives 250 > 100
// and is out, one at -200 gives 50 and is in, and one at -700 gives -450 < -400 and is out.
bool RecyclingListView::IsOutRange(float pos) const {
    const Vec2 a = m_Content->transform().anchoredPosition;
    if (m_Direction == e_Direction::Vertical) return pos + a.y > m_CellObjectHeight || pos + a.y < -m_PlaneHeight;
    return pos + a.x < -m_CellObjectWidth || pos + a.x > m_PlaneWidth;
}

void RecyclingListView::PlaceCell(GameObject* cell, const CellInfo& info, int index) const {
    cell->SetLocalPosition({info.pos.x, info.pos.y});
    // The name carries the row index to CallBackFor, so it must be set before the callback runs
    // and must stay numeric.
    cell->SetName(std::to_string(index));
    cell->SetActive(true);
}

void RecyclingListView::CallBackFor(GameObject* cell, bool isUpdate) {
    if (!m_FuncCallBackFunc) return;
    // Stays 0 when the name does not begin with a number.
    int index = 0;
    const std::string& name = cell->name();
    std::from_chars(name.data(), name.data() + name.size(), index);
    m_FuncCallBackFunc(cell, index, isUpdate);
}

void RecyclingListView::ShowList(int num) {
    if (!m_Content) return;
    num = std::max(0, num);
    const int row = std::max(1, m_Row);
    // A partly filled last line takes full space: 7 cells at 3 a line make 3 lines. With height
    // 100 and spacing 10 that is 330, which is raised to the view height if the view is 400.
    const float lines = std::ceil(static_cast<float>(num) / static_cast<float>(row));
    engine::Transform& content = m_Content->transform();
    if (m_Direction == e_Direction::Vertical) {
        const float height = (m_Spacing + m_CellObjectHeight) * lines;
        m_ContentHeight = std::max(height, m_PlaneHeight);
        content.sizeDelta = {content.sizeDelta->x, m_ContentHeight};
        // The scroll position is settled before the range tests below, which read it. A vertical
        // list returns to the top on every call while moveTop is set; a horizontal one returns to
        // its start only when the count changes.
        if (moveTop) content.anchoredPosition = {content.anchoredPosition->x, 0};
    } else {
        const float width = (m_Spacing + m_CellObjectWidth) * lines;
        m_ContentWidth = std::max(width, m_PlaneWidth);
        content.sizeDelta = {m_ContentWidth, content.sizeDelta->y};
        if (num != m_MaxCount) content.anchoredPosition = {0, content.anchoredPosition->y};
    }

    int keep = 0;
    if (m_IsInited) {
        // Rows below keep retain their stored position and, if in view, their cell. Going from 10
        // rows to 6 keeps 0 to 5 and pools the cells of 6 to 9; m_IsClearList keeps none.
        keep = num > m_MaxCount ? m_MaxCount : num;
        if (m_IsClearList) keep = 0;
        for (int i = keep; i < m_MaxCount && i < static_cast<int>(m_CellInfos.size()); ++i) {
            if (Alive(m_CellInfos[i].obj)) SetPoolsObj(m_CellInfos[i].obj);
            m_CellInfos[i].obj = nullptr;
        }
    }

    // Kept rows that are now out of view give their cells back first, so the rows coming into view reuse them.
    for (int i = 0; i < keep && i < static_cast<int>(m_CellInfos.size()); ++i) {
        CellInfo& info = m_CellInfos[i];
        const float along = m_Direction == e_Direction::Vertical ? info.pos.y : info.pos.x;
        if (info.obj && IsOutRange(along)) {
            if (Alive(info.obj)) SetPoolsObj(info.obj);
            info.obj = nullptr;
        }
    }

    // The member is empty from here until the new rows are stored, so a callback run by this loop
    // sees no rows in cellInfos() and the previous maxCount().
    std::vector<CellInfo> old = std::move(m_CellInfos);
    std::vector<CellInfo> infos(static_cast<std::size_t>(num));
    for (int i = 0; i < num; ++i) {
        CellInfo info;
        if (i < keep && i < static_cast<int>(old.size())) {
            // The position is taken over as it was, so a changed m_Row or m_Spacing reaches a kept
            // row only after another Init or with m_IsClearList.
            info = old[i];
            const float along = m_Direction == e_Direction::Vertical ? info.pos.y : info.pos.x;
            if (!IsOutRange(along)) {
                // A row that still has its cell keeps it, and others draw from the pool. Either
                // way the callback runs again, so ShowList also refreshes rows that did not move.
                GameObject* cell = Alive(info.obj) ? info.obj : GetPoolsObj();
                info.obj = cell;
                infos[i] = info;
                if (cell) {
                    PlaceCell(cell, info, i);
                    CallBackFor(cell, false);
                }
            } else {
                if (Alive(info.obj)) SetPoolsObj(info.obj);
                info.obj = nullptr;
                infos[i] = info;
            }
            continue;
        }
        // Cell 7 with 3 a line has alongIndex 2 and acrossIndex 1. For cells of 200 by 100 and
        // spacing 10, a vertical list puts it at (210, -220) and a horizontal one at (420, -110).
        const int alongIndex = i / row;
        const int acrossIndex = i % row;
        if (m_Direction == e_Direction::Vertical)
            info.pos = {acrossIndex * (m_CellObjectWidth + m_Spacing), -alongIndex * (m_CellObjectHeight + m_Spacing), 0};
        else
            info.pos = {alongIndex * (m_CellObjectWidth + m_Spacing), -acrossIndex * (m_CellObjectHeight + m_Spacing), 0};
        const float along = m_Direction == e_Direction::Vertical ? info.pos.y : info.pos.x;
        if (!IsOutRange(along)) {
            GameObject* cell = GetPoolsObj();
            info.obj = cell;
            infos[i] = info;
            if (cell) {
                PlaceCell(cell, info, i);
                CallBackFor(cell, false);
            }
        } else {
            infos[i] = info;
        }
    }
    m_CellInfos = std::move(infos);
    m_MaxCount = num;
    m_IsInited = true;
    UpdateArrows();
    // A shorter list may leave the content scrolled past its end: bring it back over the view.
    if (m_ScrollRect) m_ScrollRect->ClampContent();
}

// Rebinds the cells in view without moving anything or changing the count, and passes isUpdate as
// true just as scrolling does. A changed number of rows needs ShowList.
void RecyclingListView::UpdateList() {
    for (std::size_t i = 0; i < m_CellInfos.size(); ++i) {
        const CellInfo& info = m_CellInfos[i];
        const float along = m_Direction == e_Direction::Vertical ? info.pos.y : info.pos.x;
        if (Alive(info.obj) && !IsOutRange(along)) CallBackFor(info.obj, true);
    }
}

void RecyclingListView::ScrollRectListener(Vec2) {
    if (!m_Content) return;
    // Rows that left give their cells back before the rows that came in take theirs, whichever way
    // the list moved, so a screenful of cells is enough.
    for (CellInfo& info : m_CellInfos) {
        // A cell destroyed elsewhere is forgotten rather than pooled, and the second pass gives
        // its row another one if it is in view.
        if (info.obj && !Alive(info.obj)) info.obj = nullptr;
        const float along = m_Direction == e_Direction::Vertical ? info.pos.y : info.pos.x;
        if (info.obj && IsOutRange(along)) {
            SetPoolsObj(info.obj);
            info.obj = nullptr;
        }
    }
    for (std::size_t i = 0; i < m_CellInfos.size(); ++i) {
        CellInfo& info = m_CellInfos[i];
        const float along = m_Direction == e_Direction::Vertical ? info.pos.y : info.pos.x;
        if (!info.obj && !IsOutRange(along)) {
            GameObject* cell = GetPoolsObj();
            // The row stays without a cell, and the next scroll event tries again.
            if (!cell) continue;
            info.obj = cell;
            PlaceCell(cell, info, static_cast<int>(i));
            CallBackFor(cell, true);
        }
    }
}

// Hands out the most recently pooled cell, or a clone of the template when the pool is empty or
// that cell is gone. A reused cell still shows its former row, so the callback has to set
// everything that varies between rows. Null means that nothing could be cloned.
GameObject* RecyclingListView::GetPoolsObj() {
    GameObject* cell = nullptr;
    if (!poolsObj.empty()) {
        cell = poolsObj.back();
        poolsObj.pop_back();
        if (!Alive(cell)) cell = nullptr;
    }
    if (!cell) {
        if (!m_CellTemplate || !m_Content) return nullptr;
        // Alive looks only among the content's children, so it can judge the template only when
        // the template is one of them.
        if (m_CellTemplate->parent() == m_Content && !Alive(m_CellTemplate)) return nullptr;
        cell = GameObject::Instantiate(m_CellTemplate, m_Content);
    }
    cell->transform().localScale = {1, 1, 1};
    cell->SetActive(true);
    return cell;
}

void RecyclingListView::SetPoolsObj(GameObject* cell) {
    if (!cell) return;
    // A cell listed twice would later be handed to two rows at once.
    if (std::find(poolsObj.begin(), poolsObj.end(), cell) == poolsObj.end()) poolsObj.push_back(cell);
    cell->SetActive(false);
}

void RecyclingListView::UpdateArrows() {
    if (!m_Content || !m_ScrollRect) return;
    const bool vertical = m_Direction == e_Direction::Vertical;
    const float excess = vertical ? m_Content->Size().y - m_PlaneHeight : m_Content->Size().x - m_PlaneWidth;
    bool first = false, end = false;
    // Less than 10 units of overflow hides both arrows. Beyond that, a position of 0.5 shows both,
    // 0.95 only the end arrow and 0.05 only the first one.
    if (excess >= 10) {
        const Vec2 n = m_ScrollRect->normalizedPosition();
        const float p = vertical ? n.y : n.x;
        first = p < 0.9f;
        end = p > 0.1f;
    }
    if (m_PointingFirstArrow) m_PointingFirstArrow->SetActive(first);
    if (m_PointingEndArrow) m_PointingEndArrow->SetActive(end);
}

void RecyclingListView::Nest(const PointerEvent& e, int phase) {
    if (parentContentObj && m_Content) {
        // Forwarding stops once the outer content has moved up by topHeight, less one unit, and
        // resumes when this list is within 5 of its top. The second test wins if both hold, and
        // between them the last state stays. With topHeight 300, an outer offset of 299 closes it
        // while the list is at 40, and reopens it at 3.
        if (TopOffset(*parentContentObj) >= static_cast<float>(topHeight) - 1) parentScrollRectOpen = false;
        if (TopOffset(*m_Content) <= 5) parentScrollRectOpen = true;
    }
    if (!parentScrollRect) return;
    // The outer view gets a begin of its own whenever forwarding starts, so it never moves from a stale press.
    if (phase == Begin) {
        if (parentScrollRectOpen) {
            parentScrollRect->OnPointerDown(e);
            parentDragging_ = true;
        }
    } else if (phase == Drag) {
        if (parentScrollRectOpen) {
            // Forwarding can open in the middle of a drag, when the outer view has had no press
            // yet.
            if (!parentDragging_) parentScrollRect->OnPointerDown(e);
            parentDragging_ = true;
            parentScrollRect->OnDrag(e);
        } else if (parentDragging_) {
            // Forwarding closed during the gesture, so the outer view is released now instead of
            // being held until the finger lifts.
            parentScrollRect->OnPointerUp(e, false);
            parentDragging_ = false;
        }
    } else if (parentDragging_) {
        parentScrollRect->OnPointerUp(e, false);
        parentDragging_ = false;
    }
}

void RecyclingListView::OnBeginDrag(const PointerEvent& e) { Nest(e, Begin); }
void RecyclingListView::OnDrag(const PointerEvent& e) { Nest(e, Drag); }
void RecyclingListView::OnEndDrag(const PointerEvent& e) { Nest(e, End); }
