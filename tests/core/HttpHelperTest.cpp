#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/HttpHelper.h"
#include "engine/Application.h"
#include "tests/support/AppHarness.h"

namespace {

const std::string kForm = "application/x-www-form-urlencoded";

// A small server on 127.0.0.1 at a free port, answering in its own thread.
class TestServer {
public:
    TestServer() {
        server_.Get("/login", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_header("Set-Cookie", "session=abc123; Path=/");
            res.set_content("ok", "text/plain");
        });
        server_.Post("/login", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            res.set_header("Set-Cookie", "user=" + req.body.substr(req.body.find('=') + 1) + "; Path=/");
            res.set_content("posted", "text/plain");
        });
        // Echoes what the client sent.
        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            res.set_content("cookie=" + req.get_header_value("Cookie") + "\nua=" + req.get_header_value("User-Agent") +
                                "\ntype=" + req.get_header_value("Content-Type") +
                                "\nreferer=" + req.get_header_value("Referer") +
                                "\nlength=" + req.get_header_value("Content-Length") + "\nbody=" + req.body,
                            "text/plain");
        };
        server_.Get("/echo", echo);
        server_.Post("/echo", echo);
        server_.Get("/error", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.status = 500;
            res.set_content("server error page", "text/plain");
        });
        server_.Post("/error", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.status = 503;
        });
        // Promises 100 bytes, sends 5 and drops the connection.
        server_.Get("/drop", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("hello", 5);
                return false;
            });
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            res.set_content("late", "text/plain");
        });
        server_.Get("/utf8", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content("\xEF\xBB\xBF中文\xFFok", "text/plain; charset=utf-8");
        });
        server_.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_redirect("/echo");
        });
        server_.Get("/redirect-login", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_header("Set-Cookie", "session=abc123; Path=/");
            res.set_redirect("/echo");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Atomic because the server's threads count while the test's thread reads.
    std::atomic<int> requests{0};

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class HttpHelperTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Application::reachabilityHook = nullptr; }
    void GoOffline() {
        engine::Application::reachabilityHook = [] { return engine::NetworkReachability::NotReachable; };
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string Field(const std::string& reply, const std::string& name) {
        const auto start = reply.find(name + "=");
        if (start == std::string::npos) return "<missing>";
        const auto from = start + name.size() + 1;
        return reply.substr(from, reply.find('\n', from) - from);
    }

    testing_support::AppHarness app;
    TestServer server;
};

}  // namespace

TEST_F(HttpHelperTest, CookiesTravelWithinOneClientAndNeverToAnother) {
    HttpHelper store;
    HttpHelper other;
    EXPECT_EQ(store.GetAndGetHtml(server.Url("/login"), kForm), "ok");
    EXPECT_EQ(Field(store.GetAndGetHtml(server.Url("/echo"), kForm), "cookie"), "session=abc123");
    // The second client has its own container, so the server sees no cookie from it although the
    // first is logged in.
    EXPECT_EQ(Field(other.GetAndGetHtml(server.Url("/echo"), kForm), "cookie"), "");

    // A post's reply cookies join the container; the next request sends both.
    EXPECT_EQ(store.PostAndGetHtml(server.Url("/login"), "name=li", kForm), "posted");
    const std::string cookies = Field(store.PostAndGetHtml(server.Url("/echo"), "x=1", kForm), "cookie");
    EXPECT_NE(cookies.find("session=abc123"), std::string::npos) << cookies;
    EXPECT_NE(cookies.find("user=li"), std::string::npos) << cookies;
    EXPECT_EQ(store.CC()->Cookies().size(), 2u);
    EXPECT_TRUE(other.CC()->Cookies().empty());

    // Failures keep what was gathered.
    EXPECT_EQ(store.GetAndGetHtml(server.Url("/error"), kForm), "noweb");
    EXPECT_EQ(store.CC()->Cookies().size(), 2u);

    // A client given another's container acts as the same session.
    HttpHelper lent(store.CC());
    EXPECT_EQ(Field(lent.GetAndGetHtml(server.Url("/echo"), kForm), "cookie").find("session=abc123"), 0u);
}

TEST_F(HttpHelperTest, FixedHeadersGoWithGetsAndPosts) {
    HttpHelper http;
    const std::string get = http.GetAndGetHtml(server.Url("/echo"), kForm);
    EXPECT_EQ(Field(get, "ua"), "Mozilla/4.0 (tarnewoldisk)");
    EXPECT_EQ(Field(get, "type"), kForm);
    EXPECT_EQ(Field(get, "referer"), "");

    const std::string post = http.PostAndGetHtml(server.Url("/echo"), "a=1&b=2", kForm, "http://ref.example/");
    EXPECT_EQ(Field(post, "ua"), "Mozilla/4.0 (tarnewoldisk)");
    EXPECT_EQ(Field(post, "type"), kForm);
    EXPECT_EQ(Field(post, "referer"), "http://ref.example/");
    // The body "a=1&b=2" is 7 bytes long.
    EXPECT_EQ(Field(post, "length"), "7");
    EXPECT_EQ(Field(post, "body"), "a=1&b=2");
    // request and response describe the last exchange, here the post and not the get before it.
    EXPECT_EQ(http.request().method, "POST");
    EXPECT_EQ(http.response().status, 200);
}

// Files and pictures: neither cookies nor the User-Agent, and only a 2xx body of the size allowed.
TEST_F(HttpHelperTest, PlainGetsSendNoCookieAndNoUserAgent) {
    const auto reply = HttpHelper::PlainGet(server.Url("/redirect-login"), 0, 1000, 2000);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(Field(*reply, "ua"), "");
    EXPECT_EQ(Field(*reply, "cookie"), "");  // not even the one the redirect set
    EXPECT_FALSE(HttpHelper::PlainGet(server.Url("/error"), 0, 1000, 2000).has_value());
    EXPECT_FALSE(HttpHelper::PlainGet(server.Url("/utf8"), 4, 1000, 2000).has_value());
    EXPECT_EQ(HttpHelper::PlainGet(server.Url("/utf8"), 64, 1000, 2000), "\xEF\xBB\xBF中文\xFFok");
}

TEST_F(HttpHelperTest, BytesAndFilesOfGetsAndPosts) {
    HttpHelper http;
    http.totalTimeoutMs = 200;
    const std::string raw = "\xEF\xBB\xBF中文\xFFok";
    EXPECT_EQ(http.GetAndGetByte(server.Url("/utf8"), kForm), std::vector<std::uint8_t>(raw.begin(), raw.end()));
    EXPECT_FALSE(http.GetAndGetByte(server.Url("/error"), kForm).has_value());
    const auto posted = http.PostAndGetByte(server.Url("/echo"), "a=1", kForm);
    EXPECT_EQ(Field(std::string(posted.begin(), posted.end()), "body"), "a=1");
    EXPECT_THROW(http.PostAndGetByte(server.Url("/error"), "a=1", kForm), HttpError);

    // Files: the whole body or the file as it was; a failed request leaves nothing behind.
    const std::filesystem::path folder = app.dataFolder() / "downloads";
    const std::string file = (folder / "page.bin").string();
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    };
    EXPECT_EQ(http.GetAndGetFile(server.Url("/utf8"), kForm, "", true, file), "");
    EXPECT_EQ(Read(file), raw);
    for (const char* failing : {"/drop", "/error", "/slow"}) {
        EXPECT_NE(http.GetAndGetFile(server.Url(failing), kForm, "", true, file), "") << failing;
        EXPECT_NE(http.GetAndGetFile(server.Url(failing), kForm, "", true, (folder / "new.bin").string()), "") << failing;
        EXPECT_EQ(Read(file), raw) << failing;
        EXPECT_EQ(files(), std::vector<std::string>{"page.bin"}) << failing;
    }
    EXPECT_EQ(http.PostAndGetBitmap(server.Url("/echo"), "b=2", kForm, "", true, file), "");
    EXPECT_EQ(Field(Read(file), "body"), "b=2");
    EXPECT_THROW(http.PostAndGetBitmap(server.Url("/error"), "b=2", kForm, "", true, (folder / "new.bin").string()), HttpError);
    EXPECT_EQ(files(), std::vector<std::string>{"page.bin"});
    EXPECT_NE(http.GetAndGetFile(server.Url("/utf8"), kForm, "", true, (folder / "page.bin" / "x").string()), "");
}

// The second stream form of a post is a get that carries the client's cookies and settings only.
TEST_F(HttpHelperTest, PostAndGetStream2IsAGetWithoutBodyOrReferer) {
    HttpHelper http;
    http.GetAndGetHtml(server.Url("/login"), kForm);
    const std::string reply = http.PostAndGetStream2(server.Url("/echo"), "a=1", kForm, "http://ref.example/");
    EXPECT_EQ(http.request().method, "GET");
    EXPECT_EQ(Field(reply, "body"), "");
    EXPECT_EQ(Field(reply, "referer"), "");
    EXPECT_EQ(Field(reply, "cookie"), "session=abc123");
    EXPECT_EQ(Field(reply, "ua"), HttpHelper::UserAgent);
    EXPECT_EQ(Field(reply, "type"), kForm);
    EXPECT_EQ(Field(http.PostAndGetStream2(server.Url("/redirect"), "", kForm), "ua"), HttpHelper::UserAgent);
    EXPECT_EQ(http.PostAndGetStream2(server.Url("/redirect"), "", kForm, "", false), "");
    EXPECT_EQ(http.response().status, 302);
    EXPECT_THROW(http.PostAndGetStream2(server.Url("/error"), "", kForm), HttpError);
}

TEST_F(HttpHelperTest, FormDataGoesAsAsciiWithQuestionMarks) {
    HttpHelper http;
    // Two CJK characters, an accented letter, a four-byte emoji and a stray invalid byte: one '?' each.
    const std::string reply = http.PostAndGetHtml(server.Url("/echo"), "name=李四&city=Zürich&e=\xF0\x9F\x8E\xB9&b=\xFF",
                                                  kForm);
    // The replacement goes by character, not by byte: "ü" takes two bytes in UTF-8 but becomes one
    // '?'.
    EXPECT_EQ(Field(reply, "body"), "name=??&city=Z?rich&e=?&b=?");
    // The length is that of the converted text, 27 bytes. Counting the UTF-8 input instead would
    // announce more than is sent.
    EXPECT_EQ(Field(reply, "length"), "27");

    EXPECT_EQ(HttpHelper::ToAscii("plain ascii ~"), "plain ascii ~");
    EXPECT_EQ(HttpHelper::ToAscii("\xE4\xB8"), "??");  // a cut-off sequence: each byte on its own
}

TEST_F(HttpHelperTest, OfflineGivesEmptyTextWithoutARequest) {
    GoOffline();
    HttpHelper http;
    EXPECT_EQ(http.GetAndGetHtml(server.Url("/echo"), kForm), "");
    EXPECT_EQ(http.PostAndGetHtml(server.Url("/echo"), "a=1", kForm), "");
    // The same address makes a post throw when online, as FailedPostsThrow shows, so the offline
    // check has to come before any attempt to connect.
    EXPECT_EQ(http.PostAndGetHtml("http://127.0.0.1:1/unreachable", "a=1", kForm), "");  // no throw either
    EXPECT_EQ(server.requests, 0);
    // Gets and posts stay silent when offline; the dialog belongs to TestInternet alone.
    EXPECT_TRUE(app.log().empty());
}

TEST_F(HttpHelperTest, TestInternetShowsTheDialogOnlyWhenOffline) {
    EXPECT_TRUE(HttpHelper::TestInternet());
    EXPECT_TRUE(app.log().empty());
    GoOffline();
    EXPECT_FALSE(HttpHelper::TestInternet());
    EXPECT_EQ(app.log(), (std::vector<std::string>{
                             "dialogMessage 没有网络！\n如果已经连接网络，请在系统设置里面找到“维拓琴坊”，准许访问网络。"}));
    EXPECT_EQ(server.requests, 0);
}

TEST_F(HttpHelperTest, FailedGetsGiveNoweb) {
    HttpHelper http;
    // Keeps the time-out case short and well below the 800 ms the slow page takes.
    http.totalTimeoutMs = 200;
    struct Case {
        std::string what, url;
    };
    const Case cases[] = {
        {"error status", server.Url("/error")},
        {"dropped connection", server.Url("/drop")},
        {"time-out", server.Url("/slow")},
        {"nothing listening", "http://127.0.0.1:1/"},
        {"not http", "file:///etc/hostname"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(http.GetAndGetHtml(c.url, kForm), "noweb") << c.what;
        // The stream form fails on the same cases but reports it with an empty optional in place
        // of the text "noweb".
        EXPECT_FALSE(http.GetAndGetStream(c.url, kForm).has_value()) << c.what;
    }
}

TEST_F(HttpHelperTest, FailedPostsThrow) {
    HttpHelper http;
    try {
        http.PostAndGetHtml(server.Url("/error"), "a=1", kForm);
        FAIL() << "no error";
    } catch (const HttpError& e) {
        // The error carries the status the server sent, while the connection that fails below
        // gives the same exception type without any reply.
        EXPECT_EQ(e.status(), 503);
    }
    EXPECT_THROW(http.PostAndGetHtml("http://127.0.0.1:1/", "a=1", kForm), HttpError);
}

TEST_F(HttpHelperTest, RepliesAreReadAsUtf8AndRedirectsFollowWhenAllowed) {
    HttpHelper http;
    // The byte order mark is gone and the invalid byte has become U+FFFD, whose UTF-8 form is EF
    // BF BD.
    EXPECT_EQ(http.GetAndGetHtml(server.Url("/utf8"), kForm), "中文\xEF\xBF\xBDok");

    // The reply is the echo of the second request, so this shows that the fixed agent header is
    // sent again after a redirect.
    EXPECT_EQ(Field(http.GetAndGetHtml(server.Url("/redirect"), kForm), "ua"), "Mozilla/4.0 (tarnewoldisk)");
    EXPECT_EQ(http.response().url, server.Url("/echo"));
    // With following switched off the 302 itself is the result. It counts as a reply and not as a
    // failure, hence the empty text and not "noweb".
    EXPECT_EQ(http.GetAndGetHtml(server.Url("/redirect"), kForm, "", false), "");
    EXPECT_EQ(http.response().status, 302);
}
