// The engine's web loader over libcurl against a small HTTP server on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/World.h"
#include "host/CurlWebLoader.h"

namespace {

// Serves the loader's test cases from its own thread on a free local port; each path answers in
// one way the loader has to handle.
class Server {
public:
    Server() {
        http_.Get("/text", [](const httplib::Request& req, httplib::Response& res) {
            // Sets a cookie and reports in the body whether one was sent back, so a loader that
            // kept cookies would get "cookie" on a later load.
            res.set_header("Set-Cookie", "session=1");
            res.set_content(req.has_header("Cookie") ? "cookie" : "plain", "text/plain");
        });
        http_.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        http_.Get("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(3000, 'x'), "text/plain"); });
        http_.Get("/file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        http_.Get("/here", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        http_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Announces 1 MiB but holds back its first byte for up to 3 s, so the load is still
            // running when the test aborts it. The wait looks at stop_ every 10 ms to let the
            // server shut down early.
            res.set_content_provider(1 << 20, "text/plain", [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                for (int i = 0; i < 300 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                sink.write("x", 1);
                return !stop_.load();
            });
        });
        http_.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
            std::ifstream in(std::string(VELTO_SOURCE_DIR) + "/assets/Png/piano.png", std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            res.set_content(bytes.str(), "image/png");
        });
        // The port is bound before the thread starts, so Url is right as soon as the constructor
        // returns.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
    }
    ~Server() {
        // The flag goes first to release a waiting /slow handler; the thread is joined last,
        // because destroying a joinable std::thread ends the program.
        stop_ = true;
        http_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server http_;
    std::atomic<bool> stop_{false};
    int port_ = 0;
    std::thread thread_;
};

// Waits about 5 s at least before giving up, and returns the load even if unfinished, so that a
// stuck one fails a check instead of hanging the test.
std::shared_ptr<engine::WebLoad> Wait(std::shared_ptr<engine::WebLoad> load) {
    for (int i = 0; i < 1000 && !load->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return load;
}

TEST(WebLoader, LoadsOnItsOwnThreadsWithinTheRequestsLimits) {
    Server server;
    host::ScopedWebLoader web(2);
    const auto get = [&](const std::string& path, std::size_t maxBytes = 1000, int side = 0) {
        engine::WebRequest r;
        r.url = server.Url(path);
        r.maxBytes = maxBytes;
        r.textureMaxSide = side;
        return Wait(engine::WebLoader::Get(r));
    };
    // No cookies kept between loads; redirects followed within http.
    EXPECT_EQ(get("/text")->error(), "");
    const auto again = get("/here");
    ASSERT_EQ(again->error(), "");
    // "plain" shows two things: the redirect to /text was followed, and the cookie set by the load
    // before was not sent.
    EXPECT_EQ(std::string(again->bytes().begin(), again->bytes().end()), "plain");
    EXPECT_EQ(get("/missing")->error(), "HTTP status 404");
    EXPECT_EQ(get("/big")->error(), "more than 1000 bytes");
    // The limit is inclusive: 3000 bytes pass at 3000.
    EXPECT_EQ(get("/big", 3000)->bytes().size(), 3000u);
    EXPECT_NE(get("/file")->error(), "");
    const auto picture = get("/picture", 100000, 4096);
    ASSERT_EQ(picture->error(), "");
    EXPECT_EQ(picture->texture()->width, 160);
    EXPECT_NE(get("/picture", 100000, 100)->error(), "");  // wider than asked for
    EXPECT_NE(get("/text", 1000, 4096)->error(), "");       // not a picture

    // A load given up ends soon, with an error.
    engine::WebRequest slow;
    slow.url = server.Url("/slow");
    auto load = engine::WebLoader::Get(slow);
    // Gives the load time to get under way before it is aborted.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    load->Abort();
    Wait(load);
    EXPECT_EQ(load->error(), "aborted");
    // Two seconds is less than the 3 s /slow may wait, so a load that merely sat out the server
    // would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(WebLoader, AStepRoutineAwaitsALoadAndWithoutALoaderItHasFailed) {
    Server server;
    engine::World world;
    std::string got;
    // The url is taken by value because the coroutine can outlive the call's temporary string; the
    // captures stay valid as the lambda lives to the end of the test.
    const auto routine = [&](std::string url) -> engine::Routine {
        engine::WebRequest r;
        r.url = std::move(url);
        auto load = engine::WebLoader::Get(r);
        co_await engine::AwaitLoad{load};
        got = load->error().empty() ? std::string(load->bytes().begin(), load->bytes().end()) : "error: " + load->error();
    };
    world.StartRoutine(nullptr, routine(server.Url("/text")));
    world.Step(0.01f);
    EXPECT_EQ(got, "error: no web loader");
    host::ScopedWebLoader web;
    world.StartRoutine(nullptr, routine(server.Url("/text")));
    // Each step gives the waiting routine a chance to resume. got still holds the first routine's
    // error text, so the loop runs until the second one replaces it or 500 tries are used up.
    for (int i = 0; i < 500 && got != "plain"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        world.Step(0.01f);
    }
    EXPECT_EQ(got, "plain");
}

}  // namespace
