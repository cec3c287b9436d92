// The store screen through the real scene against the local content server on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/Loom.h"
#include "core/UI1_HorizontalScroll.h"
#include "core/ScenePublicVar.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "keyboard/KeyBoard.h"
#include "library/RecyclingListView.h"
#include "library/SearchMusic.h"
#include "library/TestScrollDemo.h"
#include "scenes/AppScene.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ContentServerFixture.h"
#include "tests/library/ScorePageApp.h"
#include "tests/library/StoreApp.h"

namespace {

using namespace library_testing;
using testing_support::kDemoPassword;
using testing_support::LocalServer;

// Each title is followed by ";" and a row without a title gives "?", so one string comparison
// checks the titles, their order and their number: two rows give "欢乐颂;奇异恩典;".
std::string Titles(const std::vector<MusicInfo>& rows) {
    std::string out;
    for (const auto& r : rows) out += r.title.value_or("?") + ";";
    return out;
}

// The saved login is written in the prepare callback because that runs before the scene is built;
// written after it, the files would come too late for the start-up that this test looks at. The
// user name lies in usermsg.txt, the password in the secret store under "login:" plus that name.
TEST(Store, StartsWithTheStripTheRecommendedListAndTheSavedLogin) {
    LocalServer server;
    StoreApp t(server.HomeUrl(), [](StoreApp& a) {
        WriteFile(a.Data("usermsg.txt"), "demo");
        a.app.secrets().Save("login:demo", kDemoPassword);
    });
    EXPECT_TRUE(t.store->loadOK);
    ASSERT_EQ(t.store->booksList.size(), 2u);
    EXPECT_EQ(t.store->UI1_HorizontalScroll->maxCount(), 3);
    EXPECT_EQ(t.store->tuiJianList.size(), 20u);
    EXPECT_EQ(t.store->UI1_VerticalScroll->maxCount(), 20);
    EXPECT_TRUE(fs::is_regular_file(t.Data("book.txt")));
    EXPECT_FALSE(t.store->UI->activeSelf());
    // The lists above are filled by the one frame that StoreApp steps, but the login is looked at
    // only after another 0.4 s of app time.
    t.app.Advance(0.4f);
    EXPECT_TRUE(ScenePublicVar::isLogo);
    // This is "demo" with every byte percent-encoded, plain letters included: d is 64, e is 65, m
    // is 6d and o is 6f. A comparison with the bare name would fail.
    EXPECT_EQ(ScenePublicVar::usr, "%64%65%6d%6f");
    EXPECT_EQ(t.store->loginok->FindChild("usrname")->GetComponent<engine::Text>()->text, "demo，欢迎回来！");
    EXPECT_EQ(t.store->loginok->FindChild("pubi")->GetComponent<engine::Text>()->text, "用户组：钢琴会员");
    EXPECT_TRUE(t.Dialogs().empty());

    // The library button shows the screen; covers arrive from the cover thread and are cached.
    t.OpenLibrary();
    EXPECT_TRUE(t.store->UI->activeSelf());
    EXPECT_TRUE(t.store->UI1->activeSelf());
    GameObject* first = t.Cell(t.store->UI1_VerticalScroll, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FindChild("Text1")->GetComponent<engine::Text>()->text, "欢乐颂");
    const fs::path cache = t.Data("img") / library_text::CoverFileName(*t.store->tuiJianList[0].pic);
    // The cover thread works in real time, which Advance does not promise to let pass. WaitFor
    // sleeps 10 ms and steps a frame in turn, for up to 5 s.
    ASSERT_TRUE(t.WaitFor([&] { return fs::exists(cache); }));
    // The cached file and the picture in the cell are two separate results, so each is waited for.
    // Sprite and texture are tested for null first because the condition is polled while the cover
    // may still be on its way.
    ASSERT_TRUE(t.WaitFor([&] {
        auto sprite = first->FindChild("Image")->GetComponent<engine::Image>()->sprite;
        return sprite && sprite->texture && sprite->texture->width == 240;
    }));
    // The home list pages on: page 2 holds the last 10 recommended scores, then it ends.
    t.ScrollToEnd(t.store->UI1_VerticalScroll);
    // Scrolling to the end does not fetch the next page on the spot but queues the fetch; 1.1 s of
    // app time is enough for it to run.
    t.app.Advance(1.1f);
    EXPECT_EQ(t.store->tuiJianList.size(), 26u);
    t.ScrollToEnd(t.store->UI1_VerticalScroll);
    t.app.Advance(1.1f);
    // The second scroll to the end must neither add rows nor move the page number past 2.
    EXPECT_EQ(t.store->tuiJianList.size(), 26u);
    EXPECT_EQ(t.store->tuijianCurrentPage, 2);
}

TEST(Store, ACategoryOf45RowsPagesBy20AndSaysItsEndOnce) {
    // Atomic because the server's threads count while the test thread reads. The handler returns
    // false, which leaves the request to the server's normal answer, so counting does not change
    // what the app receives.
    std::atomic<int> pageRequests{0};
    LocalServer server([&](const httplib::Request& req, httplib::Response&) {
        if (req.target.find("lid=6") != std::string::npos) ++pageRequests;
        return false;
    });
    StoreApp t(server.HomeUrl());
    t.OpenLibrary();
    t.app.Tap("UI1_Books");
    EXPECT_TRUE(t.store->UI2->activeSelf());
    ASSERT_EQ(t.store->UI2_VerticalScroll->maxCount(), 6);
    t.TapObject(t.Cell(t.store->UI2_VerticalScroll, 2));  // "MIDI 曲库"
    t.app.Advance(0.15f);
    EXPECT_TRUE(t.store->UI3->activeSelf());
    EXPECT_EQ(t.store->currentMusicList.size(), 20u);
    EXPECT_EQ(t.store->currentBookMusicCount, 45);
    // 45 rows at 20 a page make two full pages and one of 5, hence 3.
    EXPECT_EQ(t.store->fenleiPageCount, 3);

    // Page 2 brings the list from 20 to 40 rows and page 3 to 45. The second scroll comes while
    // the first one's fetch is still queued; if it queued another, the request count of 3 checked
    // further down would be exceeded.
    for (std::size_t expected : {40u, 45u}) {
        t.ScrollToEnd(t.store->UI3_VerticalScroll);
        t.ScrollToEnd(t.store->UI3_VerticalScroll);  // one fetch pending at a time
        t.app.Advance(1.1f);
        EXPECT_EQ(t.store->currentMusicList.size(), expected);
    }
    // Nothing is said yet although the short page of 5 rows has arrived: the end message belongs
    // to the next time the user reaches the last row.
    EXPECT_TRUE(t.Dialogs().empty());
    // Going to the end, up to the top and back binds the last row twice, yet the message may
    // appear once.
    t.ScrollToEnd(t.store->UI3_VerticalScroll);
    t.ScrollToTop(t.store->UI3_VerticalScroll);
    t.ScrollToEnd(t.store->UI3_VerticalScroll);
    t.app.Advance(2);
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 已经到底了！"}));
    EXPECT_EQ(t.store->fenleiCurrentPage, 3);
    // One request for opening the category and one for each of the two later pages. The repeated
    // scrolls at the end must not have asked the server for a fourth page.
    EXPECT_EQ(pageRequests.load(), 3);

    // Back goes to the grid it came from; from the strip it goes home.
    t.app.Tap("UI3_backBtn");
    EXPECT_TRUE(t.store->UI2->activeSelf());
    t.app.Tap("ShouYe");
    t.TapObject(t.Cell(t.store->UI1_HorizontalScroll, 0));
    EXPECT_TRUE(t.store->UI3->activeSelf());
    // rfind with start position 0 tests for a prefix: it returns 0 only when the titles begin with
    // these two.
    EXPECT_EQ(Titles(t.store->currentMusicList).rfind("欢乐颂;奇异恩典;", 0), 0u);
    // A new list starts its totals afresh: 4 rows, one page.
    EXPECT_EQ(t.store->currentBookMusicCount, 4);
    EXPECT_EQ(t.store->fenleiPageCount, 1);
    t.app.Tap("UI3_backBtn");
    EXPECT_TRUE(t.store->UI1->activeSelf());
    t.app.Tap("UI1_backBtn");
    EXPECT_FALSE(t.store->UI->activeSelf());
    EXPECT_TRUE(t.kb->beginOK);
}

// A stop drops everything queued on Loom, a page fetch too: the next binding of the last row asks again.
TEST(Store, APageFetchThatAStopDroppedIsAskedForAgain) {
    RequestLog requests;
    LocalServer server([&](const httplib::Request& req, httplib::Response&) {
        requests.Add(req.target);
        return false;
    });
    StoreApp t(server.HomeUrl());
    t.OpenLibrary();
    // A stop clears the whole queue. If this one were still outstanding, it could fall into the
    // steps below and drop a fetch that the test counts on.
    t.app.Advance(0.1f);  // the stop of the library button has run
    // Runs the same sequence on either list. `shown` is a reference to the store's own vector, so
    // its size is read after the fetch and not when the lambda is called; `page2` is the part of
    // the request address that marks the second page.
    const auto dropThenAskAgain = [&](RecyclingListView* list, const std::string& page2, std::size_t rows,
                                      const std::vector<MusicInfo>& shown) {
        t.ScrollToEnd(list);
        // Set after the scroll has queued the fetch and before the fetch is due. That the count
        // below is still 0 after 1.1 s shows the fetch was really dropped and not just late.
        Loom::clearAction = true;
        t.app.Advance(1.1f);
        EXPECT_EQ(requests.Count(page2), 0) << page2;
        // The list has to leave its end and come back so that the last row is bound anew. A store
        // that still took the dropped fetch for pending would send nothing here, and the list
        // could not grow any more.
        t.ScrollToTop(list);
        t.ScrollToEnd(list);
        t.app.Advance(1.1f);
        EXPECT_EQ(requests.Count(page2), 1) << page2;
        EXPECT_EQ(shown.size(), rows) << page2;
    };
    // The home list grows from 20 rows to 26 with its second page, and the category below from 20
    // to 40.
    dropThenAskAgain(t.store->UI1_VerticalScroll, "paixu=tj&app=yes&android=53&page=2", 26, t.store->tuiJianList);
    t.app.Tap("UI1_Books");
    t.TapObject(t.Cell(t.store->UI2_VerticalScroll, 2));  // 45 rows
    t.app.Advance(0.15f);
    dropThenAskAgain(t.store->UI3_VerticalScroll, "lid=6&android=53&page=2", 40, t.store->currentMusicList);
}

// The book list through the engine's web loader, over later frames: a failed load only logs.
TEST(Store, TheBookListThroughTheWebLoader) {
    // A line "fenlei" plus a name opens a group, the lines after it are address|cover|title, and a
    // bare "fenlei" closes the list. The first group, New, has one book, which is why the strip
    // ends up with one cell.
    const std::string list = "fenleiNew\nu1|c1.png|T1\nfenleiCategories\nu2|c2.png|T2\nfenlei\n";
    // Only /other/book.txt gets this list. Any other path returns false and goes to the server
    // itself, which knows no /gone/book.txt and answers 404.
    LocalServer server([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/other/book.txt") return false;
        res.set_content(list, "text/plain");
        return true;
    });
    StoreApp t(server.HomeUrl());
    t.OpenLibrary();  // a routine runs on a shown object
    std::vector<std::string> lines;
    // The earlier sink is kept, called from the new one so that it still gets its lines, and put
    // back at the end of the test. The new sink refers to local variables here and must not stay
    // installed after they are gone.
    const auto previous = engine::Debug::sink;
    engine::Debug::sink = [&](engine::LogLevel level, const std::string& text) {
        lines.push_back(text);
        if (previous) previous(level, text);
    };
    // The file's contents before the failed load. They must be unchanged after it, as must the
    // list in memory, whose first group keeps its 3 books.
    const std::string kept = ReadFile(t.Data("book.txt"));
    t.app.world().StartRoutine(t.store, t.store->GetBooks(server.HomeUrl() + "/gone/book.txt"));
    EXPECT_TRUE(t.WaitFor([&] { return !lines.empty(); }));
    EXPECT_EQ(lines, (Lines{"php请求错误: 代码为HTTP status 404"}));
    EXPECT_EQ(ReadFile(t.Data("book.txt")), kept);
    EXPECT_EQ(t.store->booksList.at(0).ItemDataFenLei.size(), 3u);

    // Emptied so that the check after the second load sees that load's line alone.
    lines.clear();
    t.app.world().StartRoutine(t.store, t.store->GetBooks(server.HomeUrl() + "/other/book.txt"));
    EXPECT_TRUE(t.WaitFor([&] { return t.store->booksList.at(0).title == "New"; }));
    // On success the log line is the message with the whole reply body attached.
    EXPECT_EQ(lines, (Lines{"php请求成功" + list}));
    EXPECT_EQ(ReadFile(t.Data("book.txt")), list);
    EXPECT_EQ(t.store->UI1_HorizontalScroll->maxCount(), 1);
    EXPECT_TRUE(t.store->loadOK);
    engine::Debug::sink = previous;

    // A scene may carry the component that bears the book strip's name; the two stay apart.
    auto* carried = t.store->gameObject()->AddComponent<::UI1_HorizontalScroll>();
    // The component and the member share a name but have unrelated types, so the pointers are
    // compared as void*.
    EXPECT_NE(static_cast<void*>(carried), static_cast<void*>(t.store->UI1_HorizontalScroll));
}

TEST(Store, SearchKeepsItsHistory) {
    LocalServer server;
    // The history file has one search per line, newest first. A duplicate already in it is kept on
    // loading: "a" stays there twice.
    StoreApp t(server.HomeUrl(), [](StoreApp& a) { WriteFile(a.Data("sousuo.txt"), "b\na\na\n"); });
    t.OpenLibrary();
    SearchMusic* search = t.store->searchMusic;
    EXPECT_EQ(search->musicNameList, (Lines{"b", "a", "a"}));
    t.app.Tap("UI1_SearchMusic");
    ASSERT_TRUE(t.store->SearchUI->activeSelf());
    t.Type(search->inputSearch, "欢乐");
    t.app.Tap("SearchMusic0");
    EXPECT_FALSE(t.store->SearchUI->activeSelf());
    EXPECT_TRUE(t.store->UI3->activeSelf());
    EXPECT_EQ(Titles(t.store->currentMusicList), "欢乐颂;欢乐颂（我的录音）;");
    // The new search goes in front of the old ones and the file is written as part of the search,
    // without any closing or saving step.
    EXPECT_EQ(ReadFile(t.Data("sousuo.txt")), "欢乐\nb\na\na\n");

    // Typing "a" again moves its first copy to the front; nothing found says so.
    t.app.Tap("UI1_SearchMusic");
    t.Type(search->inputSearch, "a");
    t.app.Tap("SearchMusic0");
    // From 欢乐, b, a, a the first "a" (index 2) is taken out and put in front, which leaves a, 欢乐,
    // b, a. Only one copy is removed, so the older duplicate stays.
    EXPECT_EQ(search->musicNameList, (Lines{"a", "欢乐", "b", "a"}));
    EXPECT_TRUE(t.Dialogs().empty());
    t.app.Tap("UI1_SearchMusic");
    t.Type(search->inputSearch, "没有这首");
    t.app.Tap("SearchMusic0");
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 抱歉，没有找到相关曲谱，换一个关键词再试试！"}));
    // A search without a hit empties the list; the rows of the search before it must not remain on
    // show.
    EXPECT_TRUE(t.store->currentMusicList.empty());
    // An empty search does nothing; a line break never reaches the file.
    t.app.Tap("UI1_SearchMusic");
    t.Type(search->inputSearch, "");
    t.app.Tap("SearchMusic0");
    // The panel is still open after the empty search, so the next text is typed without tapping
    // UI1_SearchMusic again.
    EXPECT_TRUE(t.store->SearchUI->activeSelf());
    t.Type(search->inputSearch, "绿\n袖子");
    t.app.Tap("SearchMusic0");
    EXPECT_EQ(t.store->currentMusicList.size(), 1u);
    // With one search per line, a break kept inside "绿\n袖子" would come back as two entries at the
    // next start. The search without a hit is in the history too.
    EXPECT_EQ(ReadFile(t.Data("sousuo.txt")), "绿袖子\n没有这首\na\n欢乐\nb\na\n");
    // Picking entry 2 and deleting entry 0, through the history's cells.
    t.app.Tap("UI1_SearchMusic");
    // Entry 2 is the "a" behind 绿袖子 and 没有这首. Picking it searches for it, so it moves to the front
    // like a typed one.
    t.TapObject(t.Cell(search->UI_VerticalScrol, 2));
    EXPECT_EQ(search->musicNameList, (Lines{"a", "绿袖子", "没有这首", "欢乐", "b", "a"}));
    EXPECT_FALSE(t.store->SearchUI->activeSelf());
    t.app.Tap("UI1_SearchMusic");
    // Each history cell has its own child "Button" for deleting; tapping the cell itself would
    // search. Entry 0 is the "a" just moved up, and the other "a" at the end survives.
    t.TapObject(t.Cell(search->UI_VerticalScrol, 0)->FindChild("Button"));
    EXPECT_EQ(ReadFile(t.Data("sousuo.txt")), "绿袖子\n没有这首\n欢乐\nb\na\n");

    // At most 50 searches are kept.
    for (int i = 0; i < 60; ++i) {
        t.app.Tap("UI1_SearchMusic");
        t.Type(search->inputSearch, "曲" + std::to_string(i));
        t.app.Tap("SearchMusic0");
    }
    // The 5 entries left and 60 new, distinct ones would make 65; the list stops at 50 with the
    // newest in front.
    EXPECT_EQ(search->musicNameList.size(), 50u);
    EXPECT_EQ(search->musicNameList.front(), "曲59");
}

// Registration with the code from the server's log, login, logout, a new password, favourites
// and a login elsewhere; the password only ever in the secret store.
TEST(Store, AccountFromRegistrationToALoginElsewhere) {
    LocalServer server;
    StoreApp t(server.HomeUrl());
    TestScrollDemo* s = t.store;
    t.OpenLibrary();
    t.app.Tap("ShowLogin");
    ASSERT_TRUE(s->loginmsg->activeInHierarchy());

    // Favourites need a login.
    t.app.Tap("HideLogin");
    t.app.Tap("ShoucanQupu");
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 您没有登录。"}));
    // The refusal also opens the login panel with its form, so the user can log in from there.
    EXPECT_TRUE(s->login->activeSelf());
    EXPECT_TRUE(s->loginmsg->activeSelf());
    t.app.ClearLog();

    t.app.Tap("GoZhuce");
    ASSERT_TRUE(s->registerformPhone->activeInHierarchy());
    EXPECT_FALSE(s->phone->interactable);
    // The phone field is locked until this toggle is on. The 0.15 s of app time give the change
    // time to take effect before it is checked.
    s->toggle->SetIsOn(true);
    t.app.Advance(0.15f);
    EXPECT_TRUE(s->phone->interactable);
    EXPECT_FALSE(s->registerPhoneMengban->activeSelf());
    // "&" and "=" separate fields in a form body, so this password reaches the server whole only
    // if it is encoded; the last characters add non-ASCII text.
    const std::string phone = "13612345678", password = "pa&ss=密码1";
    t.Type(s->phoneusename, "新来的");
    t.Type(s->phone, phone);
    t.app.Tap("OnZhucemaRegister");
    t.app.StepFrames(1);
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 验证码已发送，请查收短信。"}));
    // The code is not shown in the app. The test takes it from the server by phone number, which
    // stands in for reading the SMS.
    t.Type(s->phoneYanzhenma, server.LastCode(phone));
    t.Type(s->phoneregistermima1, password);
    t.Type(s->phoneregistermima2, password);
    t.app.ClearLog();
    t.app.Tap("OnZhucePhone");
    t.app.StepFrames(1);
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 注册成功，欢迎您！"}));
    t.app.Advance(0.4f);
    EXPECT_TRUE(ScenePublicVar::isLogo);
    EXPECT_TRUE(s->loginok->activeSelf());
    // The saved login goes by the phone number, not by the chosen name 新来的, and the secret's key
    // uses the same number. The password is in the secret store alone.
    EXPECT_EQ(ReadFile(t.Data("usermsg.txt")), phone);
    EXPECT_EQ(t.app.secrets().Load("login:" + phone), password);
    EXPECT_TRUE(s->mima->isPassword && s->phoneregistermima1->isPassword);

    // Favourites of the logged-in user, with their delete buttons.
    EXPECT_EQ(s->httpHelper.GetAndGetHtml(server.HomeUrl() + "/plugin.php?id=velto_down&app=yes&mod=favorites&sid=2", ""),
              "收藏成功！");
    t.app.ClearLog();
    t.app.Tap("HideLogin");
    t.app.Tap("ShoucanQupu");
    // The one row is the score favourited just above with sid=2. That request went through the
    // store's own httpHelper, so the server counted it for the logged-in user.
    ASSERT_EQ(Titles(s->currentMusicList), "奇异恩典;");
    GameObject* del = t.Cell(s->UI3_VerticalScroll, 0)->FindChild("Button");
    ASSERT_TRUE(del->activeSelf());
    t.TapObject(del);
    EXPECT_TRUE(s->currentMusicList.empty());
    EXPECT_TRUE(t.Dialogs().empty());

    // Logout keeps the saved login; a new password through an SMS code; login by hand.
    t.app.Tap("ShowLogin");
    t.app.Tap("OutLogin");
    t.app.StepFrames(1);
    EXPECT_FALSE(ScenePublicVar::isLogo);
    EXPECT_TRUE(s->loginmsg->activeSelf());
    // Logging out ends the session but leaves the saved name. This differs from the login
    // elsewhere at the end of the test, which removes both the name and the password.
    EXPECT_EQ(ReadFile(t.Data("usermsg.txt")), phone);
    t.app.Tap("GoGetPasswe");
    t.Type(s->getpasswordphone, phone);
    // Registration has already sent a code to this phone. Moving the server's clock 61 s on gets
    // past the one-minute limit without waiting for it.
    server.clockOffset += 61;  // one code a minute to a phone
    t.app.Tap("OnZhucemaGetpassword");
    t.app.StepFrames(1);
    t.Type(s->getpasswordYanzhenma, server.LastCode(phone));
    t.Type(s->getpasswordmima1, "新密码123456");
    t.Type(s->getpasswordmima2, "新密码123456");
    t.app.ClearLog();
    t.app.Tap("OnGetPasswd");
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 设置成功。"}));
    // Setting the new password also fills it into the login form, which is why OnLogin is tapped
    // below without typing anything.
    EXPECT_EQ(s->mima->text(), "新密码123456");
    t.app.ClearLog();
    t.app.Tap("OnLogin");
    t.app.StepFrames(1);
    // With toggle2 off the login is refused with the agreement text. The same form contents go
    // through once the toggle is on.
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage " + std::string(TestScrollDemo::kAgreement)}));
    s->toggle2->SetIsOn(true);
    t.app.Advance(0.15f);
    t.app.Tap("OnLogin");
    t.app.StepFrames(1);
    t.app.Advance(0.4f);
    EXPECT_TRUE(ScenePublicVar::isLogo);
    EXPECT_EQ(t.app.secrets().Load("login:" + phone), "新密码123456");

    // Another device logs in as the same user: this one hears of it at its next check.
    HttpHelper other;
    // A second HttpHelper has a session of its own, so to the server this is another device. The
    // store notices nothing yet; it finds out when ShowLogin makes it check.
    EXPECT_EQ(other.PostAndGetHtml(server.HomeUrl() + "/plugin.php?id=tormelax_sms:homesms&act=phonemimalogin&loginsubmit=yes&app=yes",
                                   library_text::FormBody({{"phone_login", phone}, {"phone_password", "新密码123456"}}), ""),
              "新来的|success");
    t.app.ClearLog();
    t.app.Tap("ShowLogin");
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 您的账号已在别处登录，如果不是本人操作，请修改密码。"}));
    EXPECT_FALSE(ScenePublicVar::isLogo);
    EXPECT_FALSE(fs::exists(t.Data("usermsg.txt")));
    EXPECT_FALSE(t.app.secrets().Load("login:" + phone).has_value());
    EXPECT_TRUE(s->loginmsg->activeSelf());

    // The password never reached a file of the data folder or a log.
    for (const auto& e : fs::recursive_directory_iterator(t.app.dataFolder()))
        if (e.is_regular_file()) {
            // 新密码 is the start of the second password and "pa&ss" the start of the first, so a
            // partial copy would be found as well.
            EXPECT_EQ(ReadFile(e.path()).find("新密码"), std::string::npos) << e.path();
            EXPECT_EQ(ReadFile(e.path()).find("pa&ss"), std::string::npos) << e.path();
        }
    for (const auto& lines : {t.app.engineLog(), t.app.log(), server.Log()})
        for (const std::string& l : lines) {
            EXPECT_EQ(l.find("新密码"), std::string::npos) << l;
            // A request line would carry the "&" of the first password percent-encoded as %26, so
            // that is the form to look for in the logs.
            EXPECT_EQ(l.find("pa%26ss"), std::string::npos) << l;
        }
}

// A server that says "repeat login" to everything, a fresh session too: one check, one message,
// the login panel; the saved login is forgotten.
TEST(Store, RepeatLoginToEverythingShowsTheLoginPanelOnce) {
    // Counted on the server's threads and read by the test, hence atomic.
    std::atomic<int> checks{0};
    FaultServer server([&](const httplib::Request& req, httplib::Response& res) {
        if (req.target.find("usrinfo=yes") != std::string::npos) ++checks;
        res.set_content("repeat login", "text/plain");
    });
    StoreApp t(server.HomeUrl(), [](StoreApp& a) {
        WriteFile(a.Data("usermsg.txt"), "demo");
        a.app.secrets().Save("login:demo", kDemoPassword);
    });
    t.OpenLibrary();
    t.app.ClearLog();
    // Start-up with a saved login may already have sent checks, so only the difference after the
    // tap counts.
    const int before = checks;
    t.app.Tap("ShowLogin");
    // A full second of app time gives a repeated check or a second message the chance to show
    // itself.
    t.app.Advance(1);
    EXPECT_EQ(checks - before, 1);
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 您的账号已在别处登录，如果不是本人操作，请修改密码。"}));
    EXPECT_TRUE(t.store->login->activeInHierarchy());
    EXPECT_TRUE(t.store->loginmsg->activeSelf());
    EXPECT_FALSE(t.store->loginok->activeSelf());
    EXPECT_FALSE(ScenePublicVar::isLogo);
    EXPECT_FALSE(fs::exists(t.Data("usermsg.txt")));
    EXPECT_FALSE(t.app.secrets().Load("login:demo").has_value());
}

TEST(Store, CheckedLoginsOnly) {
    LocalServer server;
    // A wrong saved password: the server's refusal once, nothing saved, not logged in.
    StoreApp t(server.HomeUrl(), [](StoreApp& a) {
        WriteFile(a.Data("usermsg.txt"), "demo");
        a.app.secrets().Save("login:demo", "wrong-password");
    });
    t.app.Advance(0.4f);
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 用户名或者密码错误，请重新输入。"}));
    EXPECT_FALSE(ScenePublicVar::isLogo);
    // A refused password stays in the secret store as it was; in the test before this one, "repeat
    // login" removes it.
    EXPECT_EQ(t.app.secrets().Load("login:demo"), "wrong-password");

    // Too short, before any request.
    t.app.ClearLog();
    // First a name of one character with a good password, then a good name with a password of
    // five. Both get the same message.
    t.store->usename->SetText("d");
    t.store->mima->SetText(kDemoPassword);
    t.store->OnLogin1(false);
    t.store->usename->SetText("demo");
    t.store->mima->SetText("12345");
    t.store->OnLogin1(false);
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 用户名或者密码输入有误。", "dialogMessage 用户名或者密码输入有误。"}));

    // A registration refused before the server: a "?" in the name, then the phone number.
    t.app.ClearLog();
    // In the first pair the name and the number are both bad, but one message about the name
    // appears: the name is checked first and ends the attempt. The second name passes and its
    // number fails with 10 digits; the call after the loop fails with 12, where the valid number
    // in the account test has 11.
    for (const auto& [name, number] : std::vector<std::pair<std::string, std::string>>{{"a?b", "1"}, {"ab", "1361234567"}}) {
        t.store->phoneusename->SetText(name);
        t.store->phone->SetText(number);
        t.store->OnZhuce1();
    }
    t.store->GetYanZhenMa("136123456789");
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 用户名有特殊字符，请使用数字或者字母作为用户名。", "dialogMessage 手机号码错误。",
                                  "dialogMessage 手机号码错误。"}));

    // The user-info check with the server gone changes nothing.
    ScenePublicVar::isLogo = true;
    // isLogo was set by hand because the login above failed. A check that gets no reply must not
    // count as a logout, so the flag stays and no message is shown.
    server.server().Stop();
    t.app.ClearLog();
    t.store->GetUSRinfo();
    EXPECT_TRUE(ScenePublicVar::isLogo);
    EXPECT_TRUE(t.Dialogs().empty());
}

// A saved login of the older form: the password moves into the secret store, or is dropped.
TEST(Store, LegacySavedLoginMovesItsPassword) {
    LocalServer server;
    for (bool storage : {true, false}) {
        StoreApp t(server.HomeUrl(), [&](StoreApp& a) {
            // The older form keeps name and password in the file, separated by "|". The secret
            // store is switched on or off in the same callback because both must be settled before
            // the scene starts.
            WriteFile(a.Data("usermsg.txt"), std::string("demo|") + kDemoPassword + "\n");
            a.app.secrets().available = storage;
        });
        t.app.Advance(0.4f);
        // The login works in both rounds, with the password read from the old file. The file is
        // cut down to the name even when the secret store cannot take the password.
        EXPECT_TRUE(ScenePublicVar::isLogo) << storage;
        EXPECT_EQ(ReadFile(t.Data("usermsg.txt")), "demo") << storage;
        // Made available again just so that it can be asked: the password is there if the store
        // was available at start-up and missing otherwise.
        t.app.secrets().available = true;
        EXPECT_EQ(t.app.secrets().Load("login:demo").has_value(), storage);
    }
}

TEST(Store, FailedRepliesShowOneMessageAndChangeNoFile) {
    // The name selects the fault in the loop below and marks the round in a failed check.
    struct Fault {
        const char* name;
        std::function<void(const httplib::Request&, httplib::Response&)> answer;
    };
    const std::vector<Fault> faults = {
        {"status 500", [](const httplib::Request&, httplib::Response& res) { res.status = 500; }},
        {"hung", [](const httplib::Request&, httplib::Response& res) {
             // Longer than the 500 ms the client is given below, so the request ends before this
             // reply comes.
             std::this_thread::sleep_for(std::chrono::milliseconds(1500));
             res.set_content("late", "text/plain");
         }},
        {"truncated", [](const httplib::Request&, httplib::Response& res) {
             // Announces 1000 bytes, sends 8 and then returns false, which breaks the reply off.
             // The client must not take the part it got for a whole list.
             res.set_content_provider(1000, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                 sink.write("fenleiA\n", 8);
                 return false;
             });
         }},
        {"5 MB of garbage", [](const httplib::Request&, httplib::Response& res) { res.set_content(Garbage(5 << 20), "text/plain"); }},
        {"9 MB book list", [](const httplib::Request&, httplib::Response& res) {
             // The list has the same form as a good one and is padded with 9 MB of spaces, so it
             // is its size that has to get it refused.
             res.set_content("fenleiA\nu|c.png|T\nfenlei\n" + std::string(9 << 20, ' '), "text/plain");
         }},
        {"empty book list", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); }},
        {"book list with one group line", [](const httplib::Request&, httplib::Response& res) {
             // Lacks the closing "fenlei" line that the good lists have.
             res.set_content("fenleiA\nu|c.png|T\n", "text/plain");
         }},
    };
    std::vector<std::string> names = {"server down"};
    for (const Fault& f : faults) names.push_back(f.name);
    for (const std::string& name : names) {
        // Declared before the StoreApp and so destroyed after it: the server outlives the app that
        // talks to it in each round.
        std::unique_ptr<FaultServer> fault;
        // Stays in use for "server down", which matches no fault. The test relies on nothing
        // listening on this port.
        std::string homeurl = "http://127.0.0.1:9";
        for (const Fault& f : faults)
            if (name == f.name) fault = std::make_unique<FaultServer>(f.answer), homeurl = fault->HomeUrl();
        const std::string book = "fenleiOld\nu|c.png|T\nfenlei\n";
        StoreApp t(homeurl, [&](StoreApp& a) {
            WriteFile(a.Data("book.txt"), book);
            WriteFile(a.Data("sousuo.txt"), "旧的\n");
            WriteFile(a.Data("usermsg.txt"), "demo");
            a.app.secrets().Save("login:demo", kDemoPassword);
        });
        // Set once the app has started, so it limits the Jiazai call below and not the requests of
        // start-up.
        t.store->httpHelper.totalTimeoutMs = 500;
        // Start-up only logs.
        EXPECT_TRUE(t.Dialogs().empty()) << name;
        EXPECT_FALSE(t.store->loadOK) << name;
        t.app.ClearLog();
        // The same failure that start-up only logged is now shown to the user, and once, although
        // several things may be loaded.
        t.store->Jiazai(true);
        EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage " + std::string(TestScrollDemo::kRequestFailed)})) << name;
        EXPECT_FALSE(t.store->loadOK) << name;
        EXPECT_FALSE(ScenePublicVar::isLogo) << name;
        EXPECT_EQ(ReadFile(t.Data("book.txt")), book) << name;
        EXPECT_EQ(ReadFile(t.Data("sousuo.txt")), "旧的\n") << name;
        EXPECT_EQ(ReadFile(t.Data("usermsg.txt")), "demo") << name;
        EXPECT_EQ(t.app.secrets().Load("login:demo"), kDemoPassword) << name;
        // Nothing is left beside the data folder's files but the store's own folders.
        for (const auto& e : fs::recursive_directory_iterator(t.app.dataFolder())) {
            // Paths are relative to the data folder, and the four folders are allowed by name
            // alone. A half-written file, or anything inside img, such as "img/x.png", therefore
            // fails the check.
            const std::string file = fs::relative(e.path(), t.app.dataFolder()).string();
            EXPECT_TRUE(file == "book.txt" || file == "sousuo.txt" || file == "usermsg.txt" || file == "img" ||
                        file == "style" || file == "drum" || file == "mymusic")
                << name << ": " << file;
        }
    }
}

// Covers are cached only when they are pictures of a sensible size; each goes to the cell still bound to it.
TEST(Store, CoversThatAreNoPicturesAreNeitherShownNorCached) {
    LocalServer real;
    const std::string good = ReadFile(real.root() / "site/source/plugin/velto_down/cover/1.png");
    // A PNG header that declares 20000 x 20000 pixels.
    std::string huge = good.substr(0, 33);
    // In a PNG, width and height are two big-endian 4-byte numbers at offset 16, and 0x4e20 is
    // 20000. The length 8 must be given because the literal begins with a zero byte, where a plain
    // C string would end.
    huge.replace(16, 8, std::string("\x00\x00\x4e\x20\x00\x00\x4e\x20", 8));
    // The file itself stays small, about 389 KB, while its declared picture would need 20000 x
    // 20000 x 4 bytes, or 1.6 GB. A check of the file size alone would let it through.
    huge += Garbage(389 * 1024);
    FaultServer covers([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path.find("good") != std::string::npos) res.set_content(good, "image/png");
        else if (req.path.find("html") != std::string::npos) res.set_content("<html><body>not found</body></html>", "text/html");
        else if (req.path.find("cut") != std::string::npos) res.set_content(good.substr(0, good.size() / 2), "image/png");
        else if (req.path.find("huge") != std::string::npos) res.set_content(huge, "image/png");
        else if (req.path.find("missing") != std::string::npos) res.status = 404;
    });
    StoreApp t(real.HomeUrl());
    t.OpenLibrary();
    GameObject* cell = t.Cell(t.store->UI1_VerticalScroll, 0);
    ASSERT_NE(cell, nullptr);
    engine::Image* image = cell->FindChild("Image")->GetComponent<engine::Image>();
    const std::string base = covers.HomeUrl() + "/";
    for (const std::string bad : {"html.png", "cut.png", "huge.png", "missing.png"}) {
        // The bad cover is asked for in row 0 and a good one in row 1 right after it. The good
        // file in the cache, with no cover pending, shows that the bad one has been dealt with and
        // did not hold up the next.
        t.store->DownLoadData(base + bad, "img", cell);
        t.store->DownLoadData(base + "good.png", "img", t.Cell(t.store->UI1_VerticalScroll, 1));
        const fs::path goodCache = t.Data("img") / library_text::CoverFileName(base + "good.png");
        ASSERT_TRUE(t.WaitFor([&] { return fs::exists(goodCache) && t.store->pendingCovers() == 0; })) << bad;
        t.app.StepFrames(2);
        EXPECT_FALSE(fs::exists(t.Data("img") / library_text::CoverFileName(base + bad))) << bad;
        EXPECT_EQ(image->sprite->name, "Png/piano") << bad;  // still the placeholder
        // Without this the next round's wait would find the file of this round and prove nothing.
        fs::remove(goodCache);
    }
    // A cover that arrives for a cell bound meanwhile to another address is cached, not shown.
    t.store->DownLoadData(base + "good.png", "img", cell);
    // Binds the same cell to another address right after the request above, so the good cover
    // arrives for a binding that no longer holds.
    t.store->DownLoadData("", "img", cell);
    const fs::path goodCache = t.Data("img") / library_text::CoverFileName(base + "good.png");
    ASSERT_TRUE(t.WaitFor([&] { return fs::exists(goodCache); }));
    t.app.StepFrames(2);
    EXPECT_EQ(image->sprite->name, "Png/piano");
    // A cached file that is not a picture is fetched again.
    WriteFile(goodCache, "garbage");
    t.store->DownLoadData(base + "good.png", "img", cell);
    // A shown cover's sprite is named after its address, which tells it from the placeholder
    // "Png/piano".
    ASSERT_TRUE(t.WaitFor([&] { return image->sprite && image->sprite->name == base + "good.png"; }));
    // The fetched picture has also replaced the garbage in the cache file.
    EXPECT_EQ(ReadFile(goodCache), good);
}

}  // namespace
