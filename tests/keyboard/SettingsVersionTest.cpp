/*
 * Runs the keyboard's version check against a local HTTP server and compares the logged dialogs
 * with what each reply calls for. The server answers on its own threads while the test thread
 * steps frames, since an answer reaches the keyboard through the main thread's queue. Beside good
 * and malformed replies, the cases cover a time-out, a stop that drops the queued answer, and a
 * device with no network.
 */
#include <httplib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace {

using keyboard_test::KeyboardApp;
using Lines = std::vector<std::string>;

// The content server's version check on 127.0.0.1: answers with a set reply after a set delay.
class VersionServer {
public:
    VersionServer() {
        server_.Get("/plugin.php", [this](const httplib::Request& req, httplib::Response& res) {
            // The delay is slept before the lock is taken, so Reply() is not held up by a request
            // that is still waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
            std::lock_guard lock(m_);
            query = req.get_param_value("id") + "&" + req.get_param_value("app") + "&" + req.get_param_value("checkbanben");
            res.set_content(reply, "text/plain");
        });
        // Binding first makes the port known before the listener starts. The wait below matters
        // for teardown: stop() does nothing on a server that is not yet running, and join() would
        // then hang.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~VersionServer() {
        // stop() makes listen_after_bind() return, which lets join() finish; destroying a thread
        // that is still joinable would end the process.
        server_.stop();
        thread_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void Reply(const std::string& r) {
        std::lock_guard lock(m_);
        reply = r;
    }

    std::atomic<int> delayMs{0};
    std::mutex m_;
    std::string reply;
    std::string query;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

struct VersionApp : KeyboardApp {
    VersionApp() {
        StartMode("duzouboard");
        Settings::Override("homeurl", server.Base());
        // The replies are measured against 53: "banben54" counts as newer, "banben53" and "banben
        // 12 " as current.
        ScenePublicVar::banbenhao = 53;
    }
    ~VersionApp() { Settings::ClearOverrides(); }
    // Presses "updata" and steps frames until the answer came back (at most 5 s).
    Lines Check() {
        app.ClearLog();
        kb->SetcenterNamed("updata");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (kb->versionCheckRunning && std::chrono::steady_clock::now() < end) {
            // Waiting alone would not deliver the answer, because it sits in the main thread's
            // queue until frames run.
            app.StepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(kb->versionCheckRunning);
        return app.log("dialogMessage");
    }
    // Built after the KeyboardApp base but before the constructor body, so Base() already has a
    // port there.
    VersionServer server;
};

TEST(SettingsVersion, AnswersFromTheServer) {
    VersionApp t;
    const Lines newer = {"dialogMessage 有新版本，3秒后跳转更新页面！"};
    const Lines current = {"dialogMessage 您已经是最新版本！"};
    // An answer needs "banben" and a whole number, with spaces allowed around it. No digits, a
    // trailing letter or a number too big for 32 bits show no dialog at all.
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"banben54", newer}, {"banben53", current}, {"banben 12 ", current}, {"noweb", {}}, {"", {}},
        {"banbenabc", {}},   {"banben54x", {}},     {"banben99999999999999", {}},
    };
    for (const auto& [reply, expected] : cases) {
        t.server.Reply(reply);
        EXPECT_EQ(t.Check(), expected) << reply;
        // A newer version opens the market page 3 s later.
        EXPECT_TRUE(t.app.log("GotoMarket").empty());
        // Also runs the jump's 3 s wait out, so it cannot spill into the next case.
        t.app.Advance(3.1f);
        EXPECT_EQ(t.app.log("GotoMarket"), expected == newer ? Lines{"GotoMarket"} : Lines{}) << reply;
    }
    EXPECT_EQ(t.server.query, "velto_down&yes&android");
}

TEST(SettingsVersion, NeverBlocksTheFrameAndTimesOut) {
    VersionApp t;
    t.server.Reply("banben54");
    t.server.delayMs = 1500;
    // 300 ms against the server's 1500 ms: the client gives up first, well inside the 5 s that
    // Check() waits.
    t.kb->versionTotalTimeoutMs = 300;
    t.app.ClearLog();
    // The press returns and frames go on while the server has not answered.
    t.kb->SetcenterNamed("updata");
    t.app.StepFrames(3);
    EXPECT_TRUE(t.kb->versionCheckRunning);
    // A second press while the first runs asks nothing more.
    t.kb->SetcenterNamed("updata");
    const Lines shown = t.Check();
    EXPECT_TRUE(shown.empty());  // the time-out gives no answer
    EXPECT_TRUE(t.app.log("dialogMessage").empty());
}

TEST(SettingsVersion, AnAnswerDroppedByAStopLeavesTheCheckFreeToRunAgain) {
    VersionApp t;
    t.server.Reply("banben54");
    t.server.delayMs = 100;
    t.app.ClearLog();
    ASSERT_EQ(Loom::Current()->pendingActions(), 0u);
    t.kb->SetcenterNamed("updata");
    // The answer is queued for the main thread, and a stop drops what is queued there.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // No frames are stepped in this loop, so the answer stays queued for StopPlay() to drop.
    while (Loom::Current()->pendingActions() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GT(Loom::Current()->pendingActions(), 0u);
    t.kb->StopPlay();
    t.app.StepFrames(2);
    EXPECT_FALSE(t.kb->versionCheckRunning);
    EXPECT_TRUE(t.app.log("dialogMessage").empty());
    // A running flag left set by the dropped answer would make this press ask nothing.
    EXPECT_EQ(t.Check(), Lines{"dialogMessage 有新版本，3秒后跳转更新页面！"});
}

TEST(SettingsVersion, OfflineAsksNothing) {
    VersionApp t;
    engine::Application::reachabilityHook = [] { return engine::NetworkReachability::NotReachable; };
    t.kb->SetcenterNamed("updata");
    EXPECT_FALSE(t.kb->versionCheckRunning);
    EXPECT_EQ(t.app.log("dialogMessage"), Lines{"dialogMessage 没有网络！"});
    // The hook is static and would otherwise keep later tests offline.
    engine::Application::reachabilityHook = nullptr;
}

}  // namespace
