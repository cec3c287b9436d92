// The cover cache of the store and its download thread.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/FileWrite.h"
#include "engine/Application.h"
#include "library/TestScrollDemo.h"

namespace fs = std::filesystem;
using engine::GameObject;

// The slot shares ownership of the set, so it can still unregister if it outlives the controller.
// The set has no lock and belongs to the main thread.
CoverSlot::CoverSlot(std::shared_ptr<std::unordered_set<CoverSlot*>> registry) : registry_(std::move(registry)) {
    registry_->insert(this);
}

// Once erased, the address is no longer found by DrainCovers, which can thus reject a dead slot
// without reading it.
CoverSlot::~CoverSlot() { registry_->erase(this); }

namespace {

std::optional<std::vector<std::uint8_t>> ReadCache(const fs::path& path) {
    std::error_code ec;
    // A missing file fails the first test. If the size cannot be read, file_size returns the
    // largest value, which the limit of 8388608 bytes also turns away.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > TestScrollDemo::kMaxReply) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void TestScrollDemo::DownLoadData(const std::string& uri, const std::string& config, GameObject* item) {
    CoverSlot* slot = item ? item->GetComponent<CoverSlot>() : nullptr;
    if (item && !slot) slot = item->AddComponent<CoverSlot>(slots_);
    // Bound before any early return, so a cover still on its way for the previous address no
    // longer matches this cell, even when the new address is empty.
    if (slot) slot->uri = uri;
    if (uri.empty()) {
        ShowPlaceholder(item);
        return;
    }
    if (config != "img") return;
    const fs::path folder = fs::path(engine::Application::persistentDataPath) / "img";
    const fs::path cache = folder / library_text::CoverFileName(uri);
    if (auto bytes = ReadCache(cache)) {
        if (auto texture = engine::Texture::Decode(*bytes, kMaxCoverSide)) {
            SetSprite(item, engine::Sprite::FromTexture(std::move(texture), uri));
            return;
        }
        // A cached file that is not a picture is fetched again.
    }
    // A recycled cell shows the placeholder until its own cover arrives.
    ShowPlaceholder(item);
    {
        std::lock_guard lock(actionsLock_);
        // The job carries the folder as text, so the cover thread need not ask the engine for it.
        // Without an item the slot is null: the cover is still fetched and cached, but shown
        // nowhere.
        actions.push_back({uri, slot, folder.string()});
    }
    actionsWake_.notify_one();
}

void TestScrollDemo::Flush() {
    // Raised before waiting for the lock: if the cover thread holds it at that moment, it can see
    // the flag and drop the queue instead of taking another job. It is lowered under the lock, so
    // covers queued afterwards are kept.
    imgDowningTiaochu = true;
    {
        std::lock_guard lock(actionsLock_);
        actions.clear();
        imgDowningTiaochu = false;
    }
}

std::size_t TestScrollDemo::pendingCovers() {
    std::lock_guard lock(actionsLock_);
    return actions.size();
}

void TestScrollDemo::ThreadDownLoadImg() {
    for (;;) {
        CoverJob job;
        {
            std::unique_lock lock(actionsLock_);
            actionsWake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopCovers_ || !actions.empty(); });
            // Tested before the queue, so shutdown starts no further download. A wait that times
            // out finds the queue empty and simply goes round again.
            if (stopCovers_) return;
            if (actions.empty() || imgDowningTiaochu) {
                actions.clear();
                imgDowningTiaochu = false;
                continue;
            }
            job = std::move(actions.front());
            actions.pop_front();
        }
        // Runs with the lock released, so the main thread can queue, flush and count covers during
        // a slow download.
        FPointDown(job);
    }
}

void TestScrollDemo::FPointDown(const CoverJob& job) {
    // The cover thread touches no scene object and no engine service: it hands everything back.
    CoverResult result{job, {}, nullptr, ""};
    if (auto bytes = DownByte(job.uri, &result.warning)) {
        // Only a picture of a sensible size is kept: a small file may declare a huge one.
        result.texture = engine::Texture::Decode(*bytes, kMaxCoverSide);
        if (result.texture) result.bytes = std::move(*bytes);
        else result.warning = "library: the cover " + job.uri + " is not a picture that can be shown";
    }
    // Failures are handed back too: their warning is logged by the main thread in DrainCovers.
    std::lock_guard lock(actionsLock_);
    handedBack_.push_back(std::move(result));
}

void TestScrollDemo::DrainCovers() {
    std::deque<CoverResult> results;
    {
        std::lock_guard lock(actionsLock_);
        // Swapping keeps the lock short; the file writes and scene changes below do not hold up
        // the cover thread.
        results.swap(handedBack_);
    }
    for (CoverResult& r : results) {
        if (!r.warning.empty()) engine::Debug::LogWarning(r.warning);
        if (!r.texture) continue;
        const fs::path target = fs::path(r.job.imgPATH) / library_text::CoverFileName(r.job.uri);
        // Written before the cell is checked, so a cover whose cell has moved on is still cached
        // for the next time. A failed write is logged and the picture is shown all the same.
        const std::string error =
            WriteFileAtomically(target, std::string_view(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()));
        if (!error.empty()) engine::Debug::LogWarning("library: cover cache: " + error);
        // The set is asked first, because the slot may only be read while it is registered. A cell
        // rebound from cover A to B while A was loading fails the second test and keeps waiting
        // for B.
        if (!slots_->count(r.job.slot) || r.job.slot->uri != r.job.uri) continue;
        GameObject* cell = r.job.slot->gameObject();
        GameObject* image = cell ? cell->FindChild("Image") : nullptr;
        if (auto* view = image ? image->GetComponent<engine::Image>() : nullptr) {
            view->sprite = engine::Sprite::FromTexture(r.texture, r.job.uri);
            view->color = engine::Color::white();
        }
    }
}

// Runs on the cover thread, so it is static and stays away from httpHelper and its session. The
// warning pointer must not be null, as it is written on failure.
std::optional<std::vector<std::uint8_t>> TestScrollDemo::DownByte(const std::string& uri, std::string* warning) {
    const auto body = HttpHelper::PlainGet(uri, kMaxReply, 3000, 15000);
    if (!body) {
        *warning = "library: cover " + uri + " not downloaded";
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(body->begin(), body->end());
}

void TestScrollDemo::StopCoverThread() {
    {
        std::lock_guard lock(actionsLock_);
        // Set under the lock, so the cover thread cannot miss it between testing its condition and
        // going to sleep.
        stopCovers_ = true;
        actions.clear();
    }
    actionsWake_.notify_all();
    // Waits for a download under way to finish. The joinable test allows a second call, or one
    // before the thread was started.
    if (coverThread_.joinable()) coverThread_.join();
}
