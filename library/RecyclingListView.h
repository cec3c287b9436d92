#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"

// A list on a scroll view that keeps cells only for the rows in view: cells that scroll out are
// hidden and pooled, cells that scroll in come from the pool and go to the screen's callback.
class RecyclingListView : public engine::Component {
public:
    enum class e_Direction { Horizontal = 0, Vertical = 1 };

    // (cell, row index, isUpdate): isUpdate is false when ShowList binds the cell, true when scrolling does.
    using CallBack = std::function<void(engine::GameObject*, int, bool)>;
    using ClickCallBack = std::function<void(engine::GameObject*)>;

    struct CellInfo {
        engine::Vec3 pos;                  // top-left corner in the content
        engine::GameObject* obj = nullptr;  // none while the row is out of view
    };

    e_Direction m_Direction = e_Direction::Horizontal;
    int m_Row = 1;  // cells side by side across the scroll direction
    float m_Spacing = 0;
    engine::GameObject* m_CellTemplate = nullptr;  // none: the content's first child
    bool m_IsClearList = false;
    engine::GameObject* m_PointingFirstArrow = nullptr;
    engine::GameObject* m_PointingEndArrow = nullptr;
    bool moveTop = true;
    int topHeight = 300;
    engine::ScrollRect* parentScrollRect = nullptr;
    engine::GameObject* parentContentObj = nullptr;

    virtual void Init(CallBack callBack, int row, int headerHeight, float spacing, engine::ScrollRect* parentScroll,
                      engine::GameObject* parentContent);
    virtual void Init(CallBack callBack, ClickCallBack onClickCallBack, ClickCallBack onButtonClickCallBack);
    virtual void Init(CallBack callBack, ClickCallBack onClickCallBack = nullptr);
    virtual void UpdateList();
    virtual void ShowList(const std::string&) {}
    virtual void ShowList(int num);
    virtual void ScrollRectListener(engine::Vec2 value);
    virtual engine::GameObject* GetPoolsObj();
    virtual void SetPoolsObj(engine::GameObject* cell);
    virtual void OnClickCell(engine::GameObject*) {}
    virtual void OnClickExpand(engine::GameObject*) {}
    virtual void SetToPageIndex(int) {}
    virtual void OnBeginDrag(const engine::PointerEvent& e);
    virtual void OnEndDrag(const engine::PointerEvent& e);
    virtual void OnDrag(const engine::PointerEvent& e);

    void OnDestroy() override;

    const std::vector<CellInfo>& cellInfos() const { return m_CellInfos; }
    int maxCount() const { return m_MaxCount; }
    engine::GameObject* content() const { return m_Content; }
    engine::Vec2 cellSize() const { return {m_CellObjectWidth, m_CellObjectHeight}; }
    engine::Vec2 planeSize() const { return {m_PlaneWidth, m_PlaneHeight}; }
    std::size_t poolSize() const { return poolsObj.size(); }
    bool forwardingToParent() const { return parentScrollRectOpen; }

protected:
    void Dispose();
    void CheckAnchor(engine::Transform& t) const;
    bool IsOutRange(float pos) const;
    void PlaceCell(engine::GameObject* cell, const CellInfo& info, int index) const;
    void CallBackFor(engine::GameObject* cell, bool isUpdate);
    void UpdateArrows();
    void Nest(const engine::PointerEvent& e, int phase);
    // A cell that still exists under the content.
    bool Alive(const engine::GameObject* cell) const;

    engine::ScrollRect* m_ScrollRect = nullptr;
    engine::GameObject* m_Content = nullptr;
    float m_CellObjectWidth = 0, m_CellObjectHeight = 0;
    float m_PlaneWidth = 0, m_PlaneHeight = 0;
    float m_ContentWidth = 0, m_ContentHeight = 0;
    std::vector<CellInfo> m_CellInfos;
    int m_MaxCount = -1;
    bool m_IsInited = false;
    std::vector<engine::GameObject*> poolsObj;
    CallBack m_FuncCallBackFunc;
    ClickCallBack m_FuncOnClickCallBack;
    ClickCallBack m_FuncOnButtonClickCallBack;
    bool parentScrollRectOpen = true;
    bool parentDragging_ = false;  // the outer view has had a begin for the current gesture
    bool dragHooked_ = false;
};
