#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "engine/Texture.h"

namespace engine {

// One download of the web loader: made on the main thread, filled by the loader's thread, read on
// the main thread once done() says so. No cookies are sent or kept.
struct WebRequest {
    std::string url;
    std::size_t maxBytes = 16u << 20;  // a longer body fails the load
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 60000;
    int textureMaxSide = 0;  // > 0: the body is decoded as a picture of at most this side, on the loader's thread
};

class WebLoad {
public:
    explicit WebLoad(WebRequest request) : request_(std::move(request)) {}

    const WebRequest& request() const { return request_; }
    // The load has ended (in success or failure); the fields below may be read from then on.
    bool done() const { return done_.load(std::memory_order_acquire); }
    // "" on success; otherwise why it failed.
    const std::string& error() const { return error_; }
    long status() const { return status_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // The decoded picture, when the request asked for one and it succeeded.
    const std::shared_ptr<Texture>& texture() const { return texture_; }

    // The caller no longer wants it: the loader stops it soon and it ends with an error.
    void Abort() { aborted_.store(true, std::memory_order_release); }
    bool aborted() const { return aborted_.load(std::memory_order_acquire); }

    // Loader side: the result, published once.
    void Finish(long status, std::vector<std::uint8_t> bytes, std::shared_ptr<Texture> texture, std::string error);

private:
    WebRequest request_;
    long status_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<Texture> texture_;
    std::string error_;
    std::atomic<bool> aborted_{false};
    std::atomic<bool> done_{false};
    std::once_flag finished_;
};

// The engine's web loader, which the host provides: downloads that run off the main thread and
// that a step routine awaits (co_await engine::AwaitLoad{load}).
class WebLoader {
public:
    virtual ~WebLoader() = default;
    virtual std::shared_ptr<WebLoad> Start(WebRequest request) = 0;

    static void Install(WebLoader* loader);
    static WebLoader* Current();
    // Starts a load through the installed loader; without one the load has already failed.
    static std::shared_ptr<WebLoad> Get(WebRequest request);
};

// co_await AwaitLoad{load}: resume on the first frame after the load has ended.
struct AwaitLoad : Until {
    explicit AwaitLoad(std::shared_ptr<WebLoad> load) : Until{[load] { return !load || load->done(); }} {}
};

// Aborts a load when it goes out of scope unfinished (a routine that was stopped abandons it).
class LoadGuard {
public:
    explicit LoadGuard(std::shared_ptr<WebLoad> load) : load_(std::move(load)) {}
    ~LoadGuard() {
        if (load_ && !load_->done()) load_->Abort();
    }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;
    const std::shared_ptr<WebLoad>& get() const { return load_; }
    WebLoad* operator->() const { return load_.get(); }

private:
    std::shared_ptr<WebLoad> load_;
};

}  // namespace engine
