#pragma once

#include <memory>
#include <vector>

#include "engine/Texture.h"
#include "library/RecyclingListView.h"

// A recycling list that snaps to pages: after a drag it slides to the page the drag went toward
// (one page at a time, or the nearest page in nearest-page mode), with optional navigation icons.
class PagedListView : public RecyclingListView {
public:
    int m_OnePageCount = 1;  // cells per page
    float m_SlideSpeed = 5;
    bool m_IsMaxRange = false;  // nearest-page mode
    bool m_IsOpenNavIcon = false;
    float m_IconSize = 20;
    float m_IconSpacing = 5;
    std::shared_ptr<engine::Sprite> m_SelectIcon;
    std::shared_ptr<engine::Sprite> m_NormalIcon;
    engine::GameObject* m_ObjNavigation = nullptr;  // none: the child "m_ObjNavigation"

    void ShowList(int num) override;
    void ShowList(const std::string& s) override { RecyclingListView::ShowList(s); }
    // k counts from 1.
    void SetToPageIndex(int k) override;
    void OnBeginDrag(const engine::PointerEvent& e) override;
    void OnEndDrag(const engine::PointerEvent& e) override;
    void Update() override;

    // Normalized scroll positions of the pages, first to last.
    const std::vector<float>& pagePositions() const { return m_PageArray; }
    int currentPage() const { return m_CurrentPage; }
    float targetPosition() const;
    bool dragging() const { return m_IsDrag; }

private:
    void SelectPage(int page);
    float ScrollPosition() const;
    void SetScrollPosition(float p);

    std::vector<float> m_PageArray;
    int m_CurrentPage = 0;
    bool m_IsDrag = false;
};
