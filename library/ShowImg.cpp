#include "library/ShowImg.h"

#include "core/IConstantInterface.h"
#include "core/InterfaceSound.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/WebLoader.h"
#include "engine/World.h"
#include "library/LibraryText.h"
#include "library/PagedListView.h"

using engine::GameObject;

void ShowImg::Start() {
    // One page per screen: a cell fills the pager's view, its picture upright and whole inside it.
    if (UI_HorizontalScrol && cell) {
        const engine::Vec2 view = UI_HorizontalScrol->gameObject()->Size();
        cell->transform().sizeDelta = view;
        cell->transform().anchoredPosition = {0, 0};
        if (img) {
            auto& t = img->transform();
            t.anchorMin = {0, 0};
            t.anchorMax = {1, 1};
            t.sizeDelta = {0, 0};
            t.anchoredPosition = {0, 0};
        }
    }
    if (UI_HorizontalScrol)
        UI_HorizontalScrol->Init([this](GameObject* c, int index, bool isUpdate) { UI_HorizontalScroll_NormalCallBack(c, index, isUpdate); },
                                 1, 5, 5, nullptr, nullptr);
    HideIt();
}

void ShowImg::HideIt() {
    // Hiding stops the page loads' routines; their loads are let go.
    DropLoads();
    gameObject()->SetActive(false);
    hide = true;
}

void ShowImg::ShowImage(const std::vector<std::string>& names) {
    hide = false;
    imgSprite.clear();
    DropLoads();
    running_ = failed_ = 0;
    waiting_ = static_cast<int>(names.size());
    ended_ = names.empty();
    imgurl = names;
    if (UI_HorizontalScrol) {
        UI_HorizontalScrol->ShowList(ended_ ? 0 : 1);
        UI_HorizontalScrol->SetToPageIndex(1);
    }
    engine::World* world = engine::World::Current();
    if (!world || !gameObject()->activeInHierarchy()) return;
    const std::string base = IConstantInterface::BaseUrl();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A name that is no plain relative path is a page that cannot come.
        const std::string url = library_text::IsPlainRelativePath(names[i]) ? base + library_text::EscapeForAddress(names[i]) : "";
        world->StartRoutine(this, OnGetMessage(url, static_cast<int>(i), opening_));
    }
}

engine::Routine ShowImg::OnGetMessage(std::string url, int i, int opening) {
    if (hide) co_return;
    co_await engine::Until{[this, opening] { return opening != opening_ || running_ < kMaxLoads; }};
    if (opening != opening_) co_return;
    --waiting_;
    if (url.empty()) {
        ++failed_;
        engine::Debug::LogWarning("php请求错误: 代码为not a plain relative path (" + imgurl[static_cast<std::size_t>(i)] + ")");
        if (running_ == 0 && waiting_ == 0) Ended(opening);
        co_return;
    }
    ++running_;
    engine::WebRequest request;
    request.url = url;
    request.maxBytes = kMaxPageBytes;
    request.textureMaxSide = kMaxPageSide;
    engine::LoadGuard load(engine::WebLoader::Get(request));
    loads_.push_back(load.get());
    co_await engine::AwaitLoad{load.get()};
    // A load of an earlier opening is dropped.
    if (opening != opening_) co_return;
    --running_;
    if (!load->error().empty()) {
        ++failed_;
        engine::Debug::LogWarning("php请求错误: 代码为" + load->error() + " (" + url + ")");
    } else {
        imgSprite[i] = engine::Sprite::FromTexture(load->texture(), url);
    }
    if (running_ == 0 && waiting_ == 0) Ended(opening);
}

void ShowImg::DropLoads() {
    ++opening_;
    for (const auto& weak : loads_)
        if (auto load = weak.lock()) load->Abort();
    loads_.clear();
}

void ShowImg::Ended(int opening) {
    if (opening != opening_ || ended_) return;
    ended_ = true;
    if (failed_ > 0) InterfaceSound::DialogMessage(kError, "确定");
    if (UI_HorizontalScrol) UI_HorizontalScrol->ShowList(static_cast<int>(imgurl.size()));
}

void ShowImg::UI_HorizontalScroll_NormalCallBack(GameObject* c, int index, bool) {
    if (hide || !c) return;
    GameObject* picture = c->FindChild("Img");
    auto* image = picture ? picture->GetComponent<engine::Image>() : nullptr;
    if (!image) return;
    image->preserveAspect = true;
    image->color = engine::Color::white();
    // Until every load has ended the one cell shows the loading picture; then each page, or the
    // placeholder for a page that did not come.
    if (!ended_) {
        image->sprite = engine::Resources::LoadSprite("Png/jiazaizhong");
        return;
    }
    auto it = imgSprite.find(index);
    image->sprite = it != imgSprite.end() ? it->second : engine::Resources::LoadSprite("Png/piano");
}
