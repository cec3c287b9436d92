/*
 * Runs downloads on a fixed set of threads that share one queue, oldest load first. Start queues a
 * load and wakes one worker; Work takes it out under lock_ but runs it with the lock released, so
 * a slow transfer holds up neither callers nor other workers. The queue and the stop flag are
 * touched only under that lock. Every way through Run ends in one Finish call, and only success
 * passes an empty error text.
 */
#include "host/CurlWebLoader.h"

#include <curl/curl.h>

#include <algorithm>
#include <string>

namespace host {

namespace {

// libcurl's global setup is not thread-safe in every build, so it runs once, before the first
// worker exists.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    std::vector<std::uint8_t>* body;
    std::size_t limit;
    // Lets Run tell this stop from a real write error, since libcurl reports both with the same
    // code.
    bool tooLong = false;
};

std::size_t Append(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    // A reply need not announce its length, so the bytes are also counted as they arrive. With a
    // limit of 100 and 90 held, 10 more fit and 11 end the transfer.
    if (sink->body->size() + n > sink->limit) {
        sink->tooLong = true;
        return 0;  // ends the transfer
    }
    sink->body->insert(sink->body->end(), data, data + n);
    return n;
}

// libcurl calls this even while no data arrives, and any result but 0 stops the transfer. This is
// how an abort reaches a download that is already running.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<engine::WebLoad*>(user)->aborted() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

CurlWebLoader::CurlWebLoader(int workers) {
    GlobalInit();
    // At least one worker, or queued loads would never finish.
    for (int i = 0; i < std::max(1, workers); ++i) workers_.emplace_back([this] { Work(); });
}

CurlWebLoader::~CurlWebLoader() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        // Workers leave without looking at the queue once stopping_ is set, so the waiting loads
        // must be finished here. A download already running is not cut short: the join below waits
        // for it.
        for (auto& load : queue_) load->Finish(0, {}, nullptr, "the loader stopped");
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

std::shared_ptr<engine::WebLoad> CurlWebLoader::Start(engine::WebRequest request) {
    auto load = std::make_shared<engine::WebLoad>(std::move(request));
    {
        std::lock_guard guard(lock_);
        if (stopping_) {
            load->Finish(0, {}, nullptr, "the loader stopped");
            return load;
        }
        queue_.push_back(load);
    }
    wake_.notify_one();
    return load;
}

void CurlWebLoader::Work() {
    for (;;) {
        std::shared_ptr<engine::WebLoad> load;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            load = std::move(queue_.front());
            queue_.pop_front();
        }
        Run(*load);
    }
}

void CurlWebLoader::Run(engine::WebLoad& load) {
    const engine::WebRequest& r = load.request();
    // The load may have been aborted while it waited in the queue.
    if (load.aborted()) {
        load.Finish(0, {}, nullptr, "aborted");
        return;
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        load.Finish(0, {}, nullptr, "cannot create a request");
        return;
    }
    CURL* c = easy.get();
    std::vector<std::uint8_t> body;
    Sink sink{&body, r.maxBytes};
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, r.totalTimeoutMs);
    // Without this, libcurl may use signals for timeouts, which does not work in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &load);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);

    std::string why;
    // The order matters: an abort or an overlong body also makes rc an error, and libcurl's
    // general text would hide the real reason.
    if (load.aborted()) why = "aborted";
    else if (sink.tooLong || rc == CURLE_FILESIZE_EXCEEDED) why = "more than " + std::to_string(r.maxBytes) + " bytes";
    else if (rc != CURLE_OK) why = error[0] ? error : curl_easy_strerror(rc);
    else if (status < 200 || status > 299) why = "HTTP status " + std::to_string(status);
    if (!why.empty()) {
        load.Finish(status, {}, nullptr, why);
        return;
    }
    std::shared_ptr<engine::Texture> texture;
    if (r.textureMaxSide > 0) {
        // Decoding reads the body, so it has to come before the body is moved into Finish.
        texture = engine::Texture::Decode(body, r.textureMaxSide);
        if (!texture) {
            load.Finish(status, {}, nullptr, "not a picture of at most " + std::to_string(r.textureMaxSide) + " pixels a side");
            return;
        }
    }
    load.Finish(status, std::move(body), std::move(texture), "");
}

}  // namespace host
