/*
 * Routes web requests to one process-wide loader; without one, the caller still gets a load,
 * already finished with an error.
 */
#include "engine/WebLoader.h"

namespace engine {

namespace {
std::atomic<WebLoader*> g_loader{nullptr};
}

void WebLoad::Finish(long status, std::vector<std::uint8_t> bytes, std::shared_ptr<Texture> texture, std::string error) {
    // The first call wins; later results are dropped.
    std::call_once(finished_, [&] {
        status_ = status;
        bytes_ = std::move(bytes);
        texture_ = std::move(texture);
        error_ = std::move(error);
        // Stored last with release order, so a thread that reads it with acquire sees the results.
        done_.store(true, std::memory_order_release);
    });
}

void WebLoader::Install(WebLoader* loader) { g_loader.store(loader); }
WebLoader* WebLoader::Current() { return g_loader.load(); }

std::shared_ptr<WebLoad> WebLoader::Get(WebRequest request) {
    if (WebLoader* loader = Current()) return loader->Start(std::move(request));
    auto load = std::make_shared<WebLoad>(std::move(request));
    load->Finish(0, {}, nullptr, "no web loader");
    return load;
}

}  // namespace engine
