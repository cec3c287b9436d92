#pragma once

// The app's scene against a content server, as the library tests drive it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Settings.h"
#include "engine/UI.h"
#include "keyboard/KeyBoard.h"
#include "library/RecyclingListView.h"
#include "library/TestScrollDemo.h"
#include "scenes/AppScene.h"
#include "tests/support/AppHarness.h"

namespace library_testing {

namespace fs = std::filesystem;
using engine::GameObject;
using Lines = std::vector<std::string>;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The app's scene against a server at `homeurl`; `prepare` may fill the data folder before it starts.
struct StoreApp {
    testing_support::AppHarness app;
    KeyBoard* kb = nullptr;
    TestScrollDemo* store = nullptr;

    explicit StoreApp(const std::string& homeurl, std::function<void(StoreApp&)> prepare = nullptr) {
        Settings::Override("homeurl", homeurl);
        if (prepare) prepare(*this);
        scenes::BuildAppScene(app.world());
        app.StepFrames(1);
        kb = KeyBoard::keyBoard;
        store = kb->testScrollDemo;
    }
    fs::path Data(const std::string& name) const { return app.dataFolder() / name; }

    // The keyboard's online-library button, as the user reaches it.
    void OpenLibrary() {
        app.Tap("duzouboard");
        app.Advance(0.2f);
        app.Tap("opensetcenter");
        app.Tap("jiaochen");
        app.StepFrames(2);
    }
    void TapObject(GameObject* o) {
        ASSERT_NE(o, nullptr);
        const engine::Vec2 p = engine::ScreenRectOf(*o).center();
        app.SetTouches({{0, p, engine::TouchPhase::Began}});
        app.StepFrames(1);
        app.SetTouches({{0, p, engine::TouchPhase::Ended}});
        app.StepFrames(1);
    }
    // The shown cell of a list for a row.
    GameObject* Cell(RecyclingListView* list, int row) {
        const auto& infos = list->cellInfos();
        if (row < 0 || row >= static_cast<int>(infos.size())) return nullptr;
        GameObject* cell = infos[static_cast<std::size_t>(row)].obj;
        return cell && cell->activeSelf() ? cell : nullptr;
    }
    // Scrolls a list to its end (rows coming into view are bound as scrolled).
    void ScrollToEnd(RecyclingListView* list) {
        list->gameObject()->GetComponent<engine::ScrollRect>()->SetNormalizedPosition({0, 0});
        app.StepFrames(1);
    }
    void ScrollToTop(RecyclingListView* list) {
        list->gameObject()->GetComponent<engine::ScrollRect>()->SetNormalizedPosition({0, 1});
        app.StepFrames(1);
    }
    Lines Dialogs() const { return app.log("dialogMessage"); }
    void Type(engine::InputField* field, const std::string& text) { field->SetText(text); }
    // Steps frames (real time passing too) until the condition holds.
    bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
        for (int i = 0; i < ms / 10; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            app.StepFrames(1);
        }
        return done();
    }
};

// A server that fails in one way for every request.
class FaultServer {
public:
    explicit FaultServer(std::function<void(const httplib::Request&, httplib::Response&)> answer) {
        http_.Get(R"(/(.*))", answer);
        http_.Post(R"(/(.*))", answer);
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
    }
    ~FaultServer() {
        http_.stop();
        thread_.join();
    }
    std::string HomeUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
};

inline std::string Garbage(std::size_t size) {
    std::string out(size, '\0');
    std::uint32_t x = 12345;
    for (char& c : out) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    return out;
}

}  // namespace library_testing
