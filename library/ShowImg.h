#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "engine/WebLoader.h"

class PagedListView;

// The picture-score pager: the pages of a score that comes as pictures, loaded with the engine's
// web loader (a few at a time, decoded off the main thread) and shown one page per screen.
class ShowImg : public engine::Component {
public:
    static constexpr const char* kError = "发生错误，重新打开试试！";
    static constexpr int kMaxLoads = 4;
    static constexpr std::size_t kMaxPageBytes = 16u << 20;
    static constexpr int kMaxPageSide = 4096;

    engine::GameObject* cell = nullptr;  // the list's cell template
    engine::GameObject* img = nullptr;   // its picture, "Img"
    PagedListView* UI_HorizontalScrol = nullptr;
    std::vector<std::string> imgurl;
    bool hide = true;
    // The pages that came, by their place in imgurl.
    std::map<int, std::shared_ptr<engine::Sprite>> imgSprite;

    void Start() override;
    void HideIt();
    void ShowImage(const std::vector<std::string>& names);
    void UI_HorizontalScroll_NormalCallBack(engine::GameObject* cell, int index, bool isUpdate);
    engine::Routine OnGetMessage(std::string url, int i, int opening);

    // Loads still running or waiting for a turn; the opening's state.
    int loading() const { return running_ + waiting_; }
    bool allEnded() const { return ended_; }

private:
    void Ended(int opening);
    // Lets go of the loads still running: a new opening or closing drops them.
    void DropLoads();
    std::vector<std::weak_ptr<engine::WebLoad>> loads_;
    int opening_ = 0;   // each ShowImage starts a new opening; loads of an older one are dropped
    int running_ = 0;   // loads of this opening in flight
    int waiting_ = 0;   // loads of this opening waiting for a turn
    int failed_ = 0;
    bool ended_ = false;
};
