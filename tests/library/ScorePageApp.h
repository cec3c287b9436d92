#pragma once

// The app's scene against the local content server with the seed's descrambling table, and the
// score page reached through the store.

#include <atomic>
#include <mutex>
#include <set>

#include "library/LibraryText.h"
#include "library/MusicViewUI.h"
#include "tests/library/StoreApp.h"
#include "tests/support/ContentServerFixture.h"

namespace library_testing {

// Counts the requests whose target holds a text, as the server saw them.
class RequestLog {
public:
    void Add(const std::string& target) {
        std::lock_guard guard(lock_);
        targets_.push_back(target);
    }
    int Count(const std::string& part) const {
        std::lock_guard guard(lock_);
        int n = 0;
        for (const auto& t : targets_) n += t.find(part) != std::string::npos;
        return n;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> targets_;
};

// A local server that logs every request and lets a test answer some of them itself.
struct PageServer {
    RequestLog requests;
    // Return true when it answered the request.
    std::function<bool(const httplib::Request&, httplib::Response&)> answer;
    std::mutex answerLock;
    testing_support::LocalServer server{[this](const httplib::Request& req, httplib::Response& res) {
        requests.Add(req.target);
        std::lock_guard guard(answerLock);
        return answer && answer(req, res);
    }};
    void Answer(std::function<bool(const httplib::Request&, httplib::Response&)> f) {
        std::lock_guard guard(answerLock);
        answer = std::move(f);
    }
    std::string Base() const { return server.HomeUrl() + "/"; }
};

struct PageApp : StoreApp {
    MusicViewUI* page = nullptr;
    PageServer& server;

    explicit PageApp(PageServer& s, std::function<void(StoreApp&)> prepare = nullptr)
        : StoreApp(s.server.HomeUrl(),
                   [&](StoreApp& a) {
                       Settings::Override("scramble", s.server.ScrambleTable());
                       if (prepare) prepare(a);
                   }),
          server(s) {
        page = store->musicViewUI->GetComponent<MusicViewUI>();
    }
    // The demo user logged in from the saved login at start.
    static void SavedDemoLogin(StoreApp& a) {
        WriteFile(a.Data("usermsg.txt"), "demo");
        a.app.secrets().Save("login:demo", testing_support::kDemoPassword);
    }

    static std::string TextOf(const GameObject* o) {
        const auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
        return text ? text->text.value() : "?";
    }
    static std::string LabelOf(const GameObject* o) { return TextOf(o ? o->FindChild("Text") : nullptr); }

    // The rows of one list of the server, in order.
    std::vector<MusicInfo> Rows(int lid) {
        ListTotals totals;
        return library_text::ReadMusicList(
            store->httpHelper.GetAndGetHtml(server.Base() + "plugin.php?id=velto_down&lid=" + std::to_string(lid) + "&app=yes", ""),
            server.Base(), totals);
    }
    std::string Sid(int lid, std::size_t row = 0) { return Rows(lid).at(row).sid.value_or(""); }

    // Opens the page of a score as the store does, and lets a frame pass.
    void Open(const std::string& sid) {
        page->ShowMusicView(store->httpHelper, sid);
        app.StepFrames(1);
    }
    // The download button, and the frame of the hand-off.
    void Download() {
        page->Bofang();
        app.StepFrames(1);
    }
};

}  // namespace library_testing
