/*
 * Makes a recycling list come to rest on fixed scroll positions. ShowList computes those positions
 * and prepares the icons; the end of a drag or SetToPageIndex only picks a page, and Update then
 * slides toward it frame by frame. m_CurrentPage is the link between the two, and m_IsDrag keeps
 * Update from pulling against the finger. Positions run from 0 at the first page to 1 at the last
 * in both directions.
 */
#include "library/PagedListView.h"

#include <algorithm>
#include <cmath>

#include "engine/UI.h"
#include "engine/World.h"

using engine::GameObject;

void PagedListView::ShowList(int num) {
    RecyclingListView::ShowList(num);
    // There is one stop for each cell offset: 5 cells with 3 per page give 5 - 3 = 2, so the stops
    // are 0, 0.5 and 1. When all cells fit, only stop 0 remains and the division is never reached.
    const int pages = std::max(0, maxCount() - std::max(1, m_OnePageCount));
    m_PageArray.assign(1, 0.0f);
    for (int k = 1; k <= pages; ++k) m_PageArray.push_back(static_cast<float>(k) / static_cast<float>(pages));
    // A shorter list may have fewer stops than the page selected before, so the index is pulled
    // back into range.
    m_CurrentPage = std::clamp(m_CurrentPage, 0, static_cast<int>(m_PageArray.size()) - 1);

    if (!m_IsOpenNavIcon || maxCount() < 2) return;
    GameObject* parent = m_ObjNavigation ? m_ObjNavigation : gameObject()->FindChild("m_ObjNavigation");
    if (!parent) return;
    const int n = maxCount();
    for (int i = 0; i < n; ++i) {
        const std::string name = "icon" + std::to_string(i);
        // Icons are found again by name, so showing the list repeatedly reuses them instead of
        // stacking new ones.
        GameObject* icon = parent->FindChild(name);
        if (!icon) icon = GameObject::Create(name, parent);
        auto* image = icon->GetComponent<engine::Image>();
        if (!image) image = icon->AddComponent<engine::Image>();
        image->sprite = i == 0 ? m_SelectIcon : m_NormalIcon;
        auto& t = icon->transform();
        t.sizeDelta = {m_IconSize, m_IconSize};
        t.localScale = {1, 1, 1};
        // n / 2 is a whole-number division: with spacing 5, five icons sit at -10 to 10, while
        // four sit at -10, -5, 0 and 5, half a step left of centre.
        t.anchoredPosition = {m_IconSpacing * static_cast<float>(i - n / 2), 0};
        icon->SetActive(true);
    }
    // Icons of a longer list shown before.
    for (int i = n;; ++i) {
        // Stops at the first missing number, which works because icons are created without gaps
        // from 0 up.
        GameObject* icon = parent->FindChild("icon" + std::to_string(i));
        if (!icon) break;
        icon->SetActive(false);
    }
}

float PagedListView::targetPosition() const {
    if (m_PageArray.empty()) return 0;
    return m_PageArray[static_cast<std::size_t>(std::clamp(m_CurrentPage, 0, static_cast<int>(m_PageArray.size()) - 1))];
}

float PagedListView::ScrollPosition() const {
    if (!m_ScrollRect) return 0;
    const engine::Vec2 p = m_ScrollRect->normalizedPosition();
    // The vertical position counts from the bottom, so it is flipped to make 0 the top.
    // SetScrollPosition flips it back, and the two must stay in step.
    return m_Direction == e_Direction::Horizontal ? p.x : 1 - p.y;
}

void PagedListView::SetScrollPosition(float p) {
    if (!m_ScrollRect) return;
    engine::Vec2 n = m_ScrollRect->normalizedPosition();
    if (m_Direction == e_Direction::Horizontal) n.x = p;
    else n.y = 1 - p;
    m_ScrollRect->SetNormalizedPosition(n);
}

// Clamps its argument, so callers may pass one page before the first or after the last. It moves
// nothing itself; it sets the target that Update slides to and repaints the icons.
void PagedListView::SelectPage(int page) {
    m_CurrentPage = std::clamp(page, 0, std::max(0, static_cast<int>(m_PageArray.size()) - 1));
    if (!m_IsOpenNavIcon) return;
    GameObject* parent = m_ObjNavigation ? m_ObjNavigation : gameObject()->FindChild("m_ObjNavigation");
    for (int i = 0; parent && i < maxCount(); ++i)
        if (GameObject* icon = parent->FindChild("icon" + std::to_string(i)))
            if (auto* image = icon->GetComponent<engine::Image>()) image->sprite = i == m_CurrentPage ? m_SelectIcon : m_NormalIcon;
}

void PagedListView::SetToPageIndex(int k) {
    m_IsDrag = false;
    SelectPage(k - 1);
}

void PagedListView::OnBeginDrag(const engine::PointerEvent& e) {
    m_IsDrag = true;
    RecyclingListView::OnBeginDrag(e);
}

void PagedListView::OnEndDrag(const engine::PointerEvent& e) {
    RecyclingListView::OnEndDrag(e);
    m_IsDrag = false;
    if (m_PageArray.size() <= 1) return;
    const float p = ScrollPosition();
    int page = m_CurrentPage;
    if (m_IsMaxRange) {
        // Starts above the largest distance between positions from 0 to 1. With stops 0, 0.5 and
        // 1, a release at 0.7 picks 0.5; a tie stays with the earlier page.
        float best = 2;
        for (std::size_t i = 0; i < m_PageArray.size(); ++i)
            if (std::abs(m_PageArray[i] - p) < best) {
                best = std::abs(m_PageArray[i] - p);
                page = static_cast<int>(i);
            }
    } else if (p > targetPosition()) {
        ++page;
    } else if (p < targetPosition()) {
        --page;
    }
    SelectPage(page);
}

void PagedListView::Update() {
    if (m_IsDrag || !m_ScrollRect || m_PageArray.empty()) return;
    const float now = ScrollPosition();
    const float target = targetPosition();
    if (std::abs(now - target) < 1e-4f) return;
    const engine::World* world = engine::World::Current();
    // Each frame covers a share of the remaining way: 0.02 s at speed 5 is a tenth. The cap at 1
    // keeps a long frame from overshooting the page.
    const float t = std::clamp((world ? world->deltaTime() : 0.0f) * m_SlideSpeed, 0.0f, 1.0f);
    // Close enough to see no difference: land on the page.
    const float next = std::abs(now - target) < 1e-3f ? target : now + (target - now) * t;
    SetScrollPosition(next);
}
