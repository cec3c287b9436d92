#pragma once

// A local content server for tests: a copy of the folder seeded from the repository at build
// time for each server, answering on 127.0.0.1 at a free port in-process.
// Header-only: only the test programs that use it link the server library. Tests answer some
// requests themselves in cpp-httplib's terms.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include <httplib.h>
#include <unistd.h>

#include "tools/contentserver/ContentServer.h"
#include "tools/contentserver/Seed.h"

namespace testing_support {

namespace fs = std::filesystem;

// The demo users' password in the seeded data (the seed tool's default).
inline constexpr const char* kDemoPassword = "demo1234";

// The folder seeded at build time (VELTO_TEST_SEED), with few PBKDF2 rounds: tests log in often.
inline fs::path SeedTemplate() { return VELTO_TEST_SEED; }

// Returns true when it answered the request itself.
using Answer = std::function<bool(const httplib::Request&, httplib::Response&)>;

class LocalServer {
public:
    // A server over a fresh copy of the seeded folder; `answer` sees every request first, and
    // `configure` may change the options.
    // `seed` is the folder copied (the one seeded at build time unless given).
    explicit LocalServer(Answer answer = nullptr, std::function<void(contentserver::ContentServer::Options&)> configure = nullptr,
                         const fs::path& seed = SeedTemplate()) {
        static std::atomic<int> counter{0};
        root_ = fs::temp_directory_path() / ("velto-server-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy(seed, root_, fs::copy_options::recursive);
        contentserver::ContentServer::Options o;
        o.root = root_.string();
        o.iterations = 1000;
        o.log = [this](const std::string& line) {
            std::lock_guard lock(lock_);
            log_.push_back(line);
        };
        o.clock = [this] { return 1'700'000'000 + clockOffset.load(); };
        if (answer) o.intercept = [answer](const contentserver::HttpRequest& req, contentserver::HttpResponse& out) {
            return Intercept(answer, req, out);
        };
        if (configure) configure(o);
        server_ = std::make_unique<contentserver::ContentServer>(o);
        server_->Start();
    }
    ~LocalServer() {
        server_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    contentserver::ContentServer& server() { return *server_; }
    int port() const { return server_->port(); }
    // "http://127.0.0.1:PORT": the app's "homeurl".
    std::string HomeUrl() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }
    const fs::path& root() const { return root_; }
    // The descrambling table the seed wrote for the app ("scramble" in velto.conf), "" when none.
    std::string ScrambleTable() const {
        std::ifstream in(root_ / "velto.conf");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("scramble = ", 0) == 0) return line.substr(11);
        return "";
    }

    std::vector<std::string> Log() const {
        std::lock_guard lock(lock_);
        return log_;
    }
    // The last SMS code the server sent to `phone` (only its log has it), "" when none.
    std::string LastCode(const std::string& phone) const {
        std::string code;
        const std::regex line("SMS to " + phone + ": code ([0-9]{6})");
        for (const std::string& l : Log()) {
            std::smatch m;
            if (std::regex_search(l, m, line)) code = m[1];
        }
        return code;
    }

    // Seconds added to the server's clock.
    std::atomic<std::int64_t> clockOffset{0};

private:
    static bool Intercept(const Answer& answer, const contentserver::HttpRequest& in, contentserver::HttpResponse& out) {
        httplib::Request req;
        req.method = in.method;
        req.target = in.target;
        req.path = httplib::detail::decode_url(in.path, false);
        req.body = in.body;
        for (const auto& [k, v] : in.headers) req.headers.emplace(k, v);
        if (!in.query.empty()) httplib::detail::parse_query_text(in.query, req.params);
        httplib::Response res;
        if (!answer(req, res)) return false;
        out.status = res.status < 0 ? 200 : res.status;
        out.contentType = res.get_header_value("Content-Type");
        for (const auto& [k, v] : res.headers)
            if (k != "Content-Type") out.headers.emplace_back(k, v);
        out.body = res.body;
        if (res.content_provider_) {
            // A provider that gives up short of its length: the reply is cut there.
            std::string sent;
            bool ok = true, done = false;
            httplib::DataSink sink;
            sink.write = [&](const char* d, std::size_t n) {
                sent.append(d, n);
                return true;
            };
            sink.is_writable = [] { return true; };
            sink.done = [&] { done = true; };
            while (ok && !done && sent.size() < res.content_length_) ok = res.content_provider_(sent.size(), res.content_length_ - sent.size(), sink);
            out.body = sent;
            out.announced = res.content_length_;
        }
        return true;
    }

    fs::path root_;
    mutable std::mutex lock_;
    std::vector<std::string> log_;
    std::unique_ptr<contentserver::ContentServer> server_;
};

}  // namespace testing_support
