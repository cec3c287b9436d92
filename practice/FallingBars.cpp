/*
 * Keeps bars ordered by lower edge and finds those in view by binary search. Add records and hides
 * each bar, and Cull sorts when needed, then switches only the bars that enter or leave the view.
 * shown_ holds positions in the sorted list, so bars are to be added between Clear and the first
 * Cull.
 */
#include "practice/FallingBars.h"

#include <algorithm>

#include "engine/UI.h"

void FallingBars::Clear() {
    bars_.clear();
    shown_.clear();
    longest_ = 0;
    sorted_ = true;
}

void FallingBars::Add(engine::GameObject* bar) {
    if (!bar) return;
    // The pivot may lie anywhere in the bar: y 100, height 40 and pivot 0.5 give a bottom of 80
    // and a top of 120.
    const float bottom = bar->LocalPosition().y - bar->Size().y * bar->transform().pivot->y;
    const float height = bar->Size().y;
    if (!bars_.empty() && bottom < bars_.back().bottom) sorted_ = false;
    bars_.push_back({bottom, bottom + height, bar});
    longest_ = std::max(longest_, height);
    bar->SetActive(false);
}

void FallingBars::Cull(const engine::GameObject& panel) {
    if (!sorted_) {
        std::stable_sort(bars_.begin(), bars_.end(), [](const Bar& a, const Bar& b) { return a.bottom < b.bottom; });
        sorted_ = true;
    }
    const engine::GameObject* view = panel.parent();
    while (view && !engine::ClipsChildren(*view) && view->parent()) view = view->parent();
    if (!view) view = &panel;
    // The view's lower and upper edge in the panel's units.
    const engine::Rect area = view->WorldRect();
    const float y = panel.WorldPosition().y;
    const float s = panel.WorldScale().y;
    // A flat panel has no mapping from world to panel units, so the bars stay as they are.
    if (s == 0) return;
    // A view from 0 to 600, a panel at y -200 and scale 2 give lo 100 and hi 400. A negative scale
    // reverses the two, hence the swap.
    float lo = (area.y - y) / s, hi = (area.yMax() - y) / s;
    if (lo > hi) std::swap(lo, hi);

    // Only bars whose lower edge lies in [lo - longest, hi] can reach over the view.
    const auto byBottom = [](const Bar& b, float v) { return b.bottom < v; };
    const std::size_t first = static_cast<std::size_t>(
        std::lower_bound(bars_.begin(), bars_.end(), lo - longest_, byBottom) - bars_.begin());
    const std::size_t last = static_cast<std::size_t>(
        std::upper_bound(bars_.begin(), bars_.end(), hi, [](float v, const Bar& b) { return v < b.bottom; }) -
        bars_.begin());
    const auto over = [&](std::size_t i) { return i >= first && i < last && bars_[i].top >= lo; };
    std::erase_if(shown_, [&](std::size_t i) {
        if (over(i)) return false;
        bars_[i].object->SetActive(false);
        return true;
    });
    for (std::size_t i = first; i < last; ++i) {
        engine::GameObject* bar = bars_[i].object;
        // Skipping bars already active keeps an index from entering shown_ twice.
        if (!over(i) || bar->activeSelf()) continue;
        bar->SetActive(true);
        shown_.push_back(i);
    }
}
