// The online numbered-notation list through the scene against the local content server.
#include <gtest/gtest.h>

#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "library/Myweb.h"
#include "practice/Jianpu.h"
#include "tests/library/ScorePageApp.h"

namespace {

using namespace library_testing;

// The page app with the online list at hand and the system browser replaced by a log of addresses.
struct ListApp : PageApp {
    Myweb* list = nullptr;
    Lines opened;  // addresses given to the system browser
    explicit ListApp(PageServer& s) : PageApp(s) {
        list = engine::GameObject::Find("Canvas")->FindChild("Myweb")->GetComponent<Myweb>();
        engine::Application::openUrlHook = [this](const std::string& url) { opened.push_back(url); };
    }
    // The hook is static and captures this object, so it must be cleared before the object goes; a
    // later call would otherwise write to a destroyed log.
    ~ListApp() { engine::Application::openUrlHook = nullptr; }
    GameObject* Panel() const { return list->bofangObj; }
    // A row pressed, and the frames until its score has been read (or not).
    void Press(int row) {
        TapObject(Cell(list->UI_VerticalScrol, row));
        // loading() also ends when a score fails, so a return from here does not mean success.
        // Callers check the panel or the dialogs themselves.
        WaitFor([&] { return !list->loading(); });
        app.StepFrames(1);
    }
};

TEST(OnlineList, OpensFromTheHomePanelAndPlaysItsScores) {
    // The server is declared before the app, so it is destroyed after it and the app never
    // outlives the server it refers to.
    PageServer s;
    ListApp t(s);
    t.OpenLibrary();
    t.app.Tap("onlinelist");
    EXPECT_FALSE(t.store->UI->activeSelf());
    ASSERT_TRUE(t.list->gameObject()->activeSelf());
    // The list arrives over HTTP while frames run, so the test waits for the rows before it looks
    // at any cell.
    ASSERT_TRUE(t.WaitFor([&] { return t.list->musicList.size() == 3; }));
    EXPECT_EQ(PageApp::TextOf(t.Cell(t.list->UI_VerticalScrol, 0)->FindChild("Text")), "欢乐颂");
    EXPECT_EQ(PageApp::TextOf(t.Cell(t.list->UI_VerticalScrol, 2)->FindChild("Text")), "绿袖子: 英国民歌， 6/8 拍");

    // A score read: its panel with the bar count, the list gone; its picture page in the browser.
    t.Press(0);
    ASSERT_TRUE(t.Panel()->activeSelf());
    EXPECT_FALSE(t.list->gameObject()->activeSelf());
    EXPECT_EQ(PageApp::TextOf(t.Panel()->FindChild("shezhixunhua")), "设置循环，当前曲谱小节总数为：16");
    // rfind from position 0 can match only at the start, which makes this a "starts with" check.
    EXPECT_EQ(ScenePublicVar::jp.rfind("Version=1", 0), 0u);
    t.app.Tap("img");
    EXPECT_EQ(t.opened, (Lines{s.Base() + "app/velto/musicimg.html?&img=1-1.png"}));
    // A weak pointer watches the first reader without keeping it alive, so the checks further down
    // see when its last owner lets go.
    const std::weak_ptr<Jianpu> first = t.list->jianpu;
    t.app.Tap("play");
    EXPECT_EQ(t.kb->jianpu, first.lock().get());
    EXPECT_FALSE(t.Panel()->activeSelf());
    t.app.Advance(1.6f);
    EXPECT_TRUE(t.kb->playJianPu);

    // The next score gets a reader of its own; the keyboard keeps the one it plays until the next play.
    t.list->gameObject()->SetActive(true);
    // Opening the first score hid the list, which is why it is shown again before another row can
    // be pressed.
    t.Press(2);
    ASSERT_TRUE(t.Panel()->activeSelf());
    EXPECT_NE(t.list->jianpu, first.lock());
    EXPECT_FALSE(first.expired());
    EXPECT_EQ(PageApp::TextOf(t.Panel()->FindChild("shezhixunhua")), "设置循环，当前曲谱小节总数为：" +
                                                                          std::to_string(t.list->jianpu->xiaojiehao));
    // Empties the log so that the comparison below sees only the dialog from this tap.
    t.app.ClearLog();
    t.app.Tap("img");
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 本曲还没有图片曲谱，您可以先播放曲谱噢！"}));
    t.app.Tap("play");
    // Play is the moment of exchange: the keyboard takes the new reader and the old one is freed,
    // so a pointer to the old one must not be kept past this point.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(t.kb->jianpu, t.list->jianpu.get());

    // Closed: play-along stops and the keys are the player's.
    t.list->gameObject()->SetActive(true);
    t.app.Tap("guanbi");
    EXPECT_FALSE(t.list->gameObject()->activeSelf());
    EXPECT_FALSE(t.kb->playJianPu);
    EXPECT_TRUE(t.kb->beginOK);
}

TEST(OnlineList, AListOrAScoreThatCannotBeFetchedOrReadSaysSo) {
    PageServer s;
    ListApp t(s);
    t.OpenLibrary();
    // Returning false leaves a request to the server's usual answers, so only the list file fails
    // here.
    s.Answer([](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/app/velto/veltomusiclist.txt") return false;
        res.status = 500;
        return true;
    });
    t.app.Tap("onlinelist");
    ASSERT_TRUE(t.WaitFor([&] { return !t.Dialogs().empty(); }));
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage " + std::string(Myweb::kError)}));
    EXPECT_TRUE(t.list->musicList.empty());

    struct Case {
        int status;
        std::string body;
        const char* message;
    };
    // A failed download and a download that cannot be read have separate messages. "kqk" arrives
    // with status 200 but has an odd number of letters, so it cannot be turned back into text.
    const Case cases[] = {{404, "", Myweb::kError}, {200, "kqk", Jianpu::kLoadErrorMessage}};
    for (const Case& c : cases) {
        // This answer takes the place of the one before it, which is why the list file can be
        // fetched again below although it was answered with 500 above.
        s.Answer([&](const httplib::Request& req, httplib::Response& res) {
            if (req.path != "/data/1.velto") return false;
            res.status = c.status;
            res.set_content(c.body, "text/plain");
            return true;
        });
        // The list is already open, so it is fetched again by a direct call instead of a tap on
        // the home panel.
        t.list->StartGetGetMusicList();
        ASSERT_TRUE(t.WaitFor([&] { return t.list->musicList.size() == 3; }));
        t.app.ClearLog();
        t.Press(0);
        EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage " + std::string(c.message)}));
        EXPECT_FALSE(t.Panel()->activeSelf());
        // After a failure the list stays in view so that another row can be chosen; a score that
        // was read would have hidden it.
        EXPECT_TRUE(t.list->gameObject()->activeSelf());
        // Without this the next round's wait for three rows would be met at once by the old rows,
        // before the new fetch had finished.
        t.list->musicList.clear();
    }
}

}  // namespace
