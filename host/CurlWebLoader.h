#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/WebLoader.h"

namespace host {

// The engine's web loader over libcurl: a few worker threads, each running one download at a
// time. No cookies; http and https only (redirects too); the request's size and time limits; only
// a 2xx reply succeeds. A picture asked for is decoded on the worker.
class CurlWebLoader : public engine::WebLoader {
public:
    explicit CurlWebLoader(int workers = 4);
    ~CurlWebLoader() override;
    CurlWebLoader(const CurlWebLoader&) = delete;
    CurlWebLoader& operator=(const CurlWebLoader&) = delete;

    std::shared_ptr<engine::WebLoad> Start(engine::WebRequest request) override;

    // Runs one load on the calling thread (the workers' step).
    static void Run(engine::WebLoad& load);

private:
    void Work();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<engine::WebLoad>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// Installs a loader for as long as it lives (the app's and the tests').
class ScopedWebLoader {
public:
    explicit ScopedWebLoader(int workers = 4) : loader_(workers) { engine::WebLoader::Install(&loader_); }
    ~ScopedWebLoader() {
        if (engine::WebLoader::Current() == &loader_) engine::WebLoader::Install(nullptr);
    }
    CurlWebLoader& loader() { return loader_; }

private:
    CurlWebLoader loader_;
};

}  // namespace host
