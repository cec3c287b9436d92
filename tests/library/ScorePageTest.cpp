// The score page through the real scene against the local content server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "host/desktop/DesktopHost.h"
#include "library/PagedListView.h"
#include "library/ShowImg.h"
#include "library/WebView.h"
#include "tests/library/ScorePageApp.h"

namespace {

using namespace library_testing;

// These two UTF-8 bytes are U+00A0. The page turns ordinary spaces in a message into this
// character, so the expected texts are put together from it; a typed plain space would look the
// same and fail the comparison.
const std::string kNbsp = "\xC2\xA0";

TEST(ScorePage, OpensFromTheStoreWithItsDetailsAndThreePagesOfComments) {
    // The server is declared before the app here and in the tests below, so the app is destroyed
    // first and its last requests still have a server to reach.
    PageServer s;
    PageApp t(s);
    t.OpenLibrary();
    t.TapObject(t.Cell(t.store->UI1_VerticalScroll, 0));  // 欢乐颂
    MusicViewUI* p = t.page;
    ASSERT_TRUE(p->gameObject()->activeInHierarchy());
    EXPECT_EQ(p->sid, "1");
    EXPECT_EQ(PageApp::TextOf(p->title), "欢乐颂");
    // rfind with position 0 looks only at the start of the text, so this is a prefix test. The
    // view count behind the prefix is left open.
    EXPECT_EQ(PageApp::TextOf(p->chakan).rfind("查看：", 0), 0u);
    EXPECT_EQ(PageApp::TextOf(p->fenlei), "分类：简谱");
    EXPECT_EQ(PageApp::TextOf(p->xiazi), "");
    EXPECT_EQ(p->downurlsid, "1");
    EXPECT_EQ(p->downurlid, "1007");
    EXPECT_TRUE(p->qupuBtn->activeSelf());
    EXPECT_TRUE(p->videoBtn->activeSelf());
    EXPECT_EQ(PageApp::LabelOf(p->videoBtn), "视频教学");
    EXPECT_EQ(p->videoUrl, s.Base() + "app/velto/video.html?sid=1");
    EXPECT_TRUE(p->imgBtn->activeSelf());
    EXPECT_EQ(p->imgUrl, (Lines{"source/plugin/velto_down/pic/1-1.png", "source/plugin/velto_down/pic/1-2.png"}));

    // Ten comments, then the next pages as the last one comes into view: 25 in pages 1 to 3.
    ASSERT_EQ(p->pinglun.size(), 10u);
    EXPECT_EQ(p->pinglun[0].author, "demo");
    EXPECT_EQ(p->pinglun[0].message, "第" + kNbsp + "1" + kNbsp + "条评论:" + kNbsp + "这首曲子很好听，" + kNbsp + "适合初学者练习。");
    GameObject* first = t.Cell(p->UI_VerticalScrol, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PageApp::TextOf(first->FindChild("Text1")), "demo");
    EXPECT_EQ(PageApp::TextOf(first->FindChild("Text2")), "2024-05-01");
    // Starting from ten comments, the first scroll brings page 2 (20) and the second page 3 with
    // the last five (25). The third pass expects 25 again: being at the end must not ask for a
    // further page once the total is reached.
    for (std::size_t loaded : {20u, 25u, 25u}) {
        t.ScrollToEnd(p->UI_VerticalScrol);
        t.app.StepFrames(1);
        EXPECT_EQ(p->pinglun.size(), loaded);
    }
    EXPECT_EQ(p->pinglun.back().message.rfind("第" + kNbsp + "25", 0), 0u);
    // Three scrolls to the end still give one request for each page, so reaching the end does not
    // repeat a load. The zero for page 4 shows that the total stops the loading, not an empty
    // reply.
    EXPECT_EQ(s.requests.Count("mod=view&sid=1&page=2"), 1);
    EXPECT_EQ(s.requests.Count("mod=view&sid=1&page=3"), 1);
    EXPECT_EQ(s.requests.Count("&page=4"), 0);

    // The web view gets the start page beside the page, and webBtn stands for it; the login panel
    // over the page hides both.
    t.app.StepFrames(1);
    const std::string start = s.Base() + "source/plugin/velto_down/guanggao/index.html";
    // The first flag is 1 when an address is to be loaded and the second follows the visibility.
    // Hiding the view under the login panel therefore gives "0 0" below: the same address, no new
    // load.
    EXPECT_EQ(t.app.log("updateWebView " + start + " 1 1").size(), 1u);
    EXPECT_TRUE(WebView::visibility);
    EXPECT_TRUE(t.page->gameObject()->FindChild("webBtn")->activeSelf());
    t.store->ShowLogin();
    t.app.StepFrames(1);
    EXPECT_FALSE(WebView::visibility);
    EXPECT_FALSE(t.page->gameObject()->FindChild("webBtn")->activeSelf());
    EXPECT_EQ(t.app.log("updateWebView " + start + " 0 0").size(), 1u);
}

TEST(ScorePage, ACoverComesFromTheCacheTheSecondTime) {
    PageServer s;
    PageApp t(s);
    t.OpenLibrary();
    // A score far down its list, whose cover no list row has asked for.
    const MusicInfo row = t.Rows(6).at(19);
    const std::string cover = row.pic.value_or("");
    ASSERT_FALSE(cover.empty());
    // The server's request log is searched by path, so scheme and host are cut off. The address
    // must contain "/source/": otherwise find gives npos and substr throws.
    const std::string path = cover.substr(cover.find("/source/"));
    t.Open(*row.sid);
    auto* image = t.page->zhutu->GetComponent<engine::Image>();
    ASSERT_TRUE(image->sprite && image->sprite->texture);
    EXPECT_EQ(image->sprite->texture->width, 240);
    EXPECT_EQ(s.requests.Count(path), 1);
    EXPECT_TRUE(fs::exists(t.Data("img") / library_text::CoverFileName(cover)));

    t.page->HideThis();
    // Without clearing the sprite, the old picture would still be there and the check after the
    // second ShowMusicView would pass even if nothing had been set.
    image->sprite = nullptr;
    t.page->ShowMusicView(t.store->httpHelper, *row.sid);
    ASSERT_TRUE(image->sprite && image->sprite->texture);  // at once, from the cache
    // The count is still the one from the first opening, so the second picture came without a
    // request.
    EXPECT_EQ(s.requests.Count(path), 1);
    // A score without a cover shows the placeholder.
    t.Open(t.Sid(9, 1));  // 钢琴视频课
    EXPECT_EQ(image->sprite->name, "Png/piano");
}

// Covers, picture pages and the score's file: fetched as the server named them, with neither the
// store's cookies nor its User-Agent, while the page's own requests carry both.
TEST(ScorePage, FilesAndPicturesGoAsNamedWithoutTheStoresCookiesOrUserAgent) {
    PageServer s;
    struct Seen {
        std::string target, cookie, agent;
    };
    std::vector<Seen> seen;
    // The handler below runs on the server's threads while the test runs on its own, so both sides
    // take this lock before touching the list.
    std::mutex seenLock;
    const std::string png = ReadFile(s.server.root() / "site/source/plugin/velto_down/pic/1-1.png");
    const std::string drum = ReadFile(s.server.root() / "site/data/100.drum");
    // A handler returns true when it has written the reply and false to leave the request to the
    // server's usual content. Each request is recorded before that choice, so the declined ones
    // are in the list as well.
    s.Answer([&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(seenLock);
            seen.push_back({req.target, req.get_header_value("Cookie"), req.get_header_value("User-Agent")});
        }
        // The picture names carry escapes on purpose. %41 is an escaped "A": a client that decoded
        // and encoded the name again would send x=A, and the exact target expected at the end
        // would be missing. The names before the record are split at "|".
        if (req.target.find("mod=view") != std::string::npos)
            res.set_content("pic%201.png|get.php?p=2&x=%41|{\"title\":\"T\",\"pic\":\"cover/c%20d.png?v=2\","
                            "\"downurlid\":\"1\",\"downurlsid\":\"1\"}",
                            "text/plain");
        else if (req.target.find("mod=down") != std::string::npos) res.set_content("data/a%20b.drum?t=x|1", "text/plain");
        else if (req.target == "/data/a%20b.drum?t=x") res.set_content(drum, "application/octet-stream");
        else if (req.target == "/pic%201.png" || req.target.rfind("/get.php", 0) == 0 || req.target.rfind("/cover/", 0) == 0)
            res.set_content(png, "image/png");
        else return false;
        return true;
    });
    PageApp t(s, PageApp::SavedDemoLogin);
    // The saved login is completed over the following frames. The requests can carry a login
    // cookie only after that, so the library is opened once isLogo is set.
    t.app.Advance(0.4f);
    ASSERT_TRUE(ScenePublicVar::isLogo);
    t.OpenLibrary();
    t.Open("1");
    t.app.Tap("imgBtn");
    ShowImg* pager = t.page->showImg->GetComponent<ShowImg>();
    ASSERT_TRUE(t.WaitFor([&] { return pager->allEnded(); }));
    EXPECT_EQ(pager->imgSprite.size(), 2u);
    t.app.Tap("HideIt");
    t.Download();
    t.app.Advance(1.1f);
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 节奏类型保存成功，请长按“插入1”、“插入2”选择！"}));
    // Covers load in the background. Waiting for a first cover request and then for an empty queue
    // keeps the list from being read while fetches are still under way.
    ASSERT_TRUE(t.WaitFor([&] { return s.requests.Count("/velto_down/cover/") > 0 && t.store->pendingCovers() == 0; }));

    std::lock_guard lock(seenLock);
    std::set<std::string> fetched;
    for (const Seen& r : seen) {
        // The store's and the page's own requests: the login goes along.
        if (r.target.find("plugin.php") != std::string::npos || r.target.find("fenlei/book.txt") != std::string::npos) {
            EXPECT_EQ(r.agent, HttpHelper::UserAgent) << r.target;
            // The agent is checked on each of these requests, the cookie only on the download.
            if (r.target.find("mod=down") != std::string::npos) {
                EXPECT_NE(r.cookie, "");
            }
            continue;
        }
        // A set drops repeats, so the count of 1 below means that the target was fetched at all,
        // not that it was fetched once.
        fetched.insert(r.target);
        EXPECT_EQ(r.agent, "") << r.target;
        EXPECT_EQ(r.cookie, "") << r.target;
    }
    for (const char* target : {"/pic%201.png", "/get.php?p=2&x=%41", "/cover/c%20d.png?v=2", "/data/a%20b.drum?t=x"})
        EXPECT_EQ(fetched.count(target), 1u) << target;
    // The store's covers are among them.
    EXPECT_GT(fetched.size(), 6u);
}

TEST(ScorePage, CommentsAndFavouritesOfTheLoggedInUser) {
    PageServer s;
    PageApp t(s, PageApp::SavedDemoLogin);
    t.app.Advance(0.4f);
    ASSERT_TRUE(ScenePublicVar::isLogo);
    t.OpenLibrary();
    t.Open("1");
    auto* field = t.page->inputFieldpinglun->GetComponent<engine::InputField>();

    // Lengths in UTF-16 units: 4 are too few, 101 too many, none does nothing.
    t.app.ClearLog();
    // The first text is 12 bytes long in UTF-8 but 4 UTF-16 units, so a limit counted in bytes
    // would let it through. The empty text gives no dialog, which is why three inputs leave two
    // messages.
    for (const std::string& text : {std::string("四个字啊"), std::string(101, 'a'), std::string()}) {
        field->SetText(text);
        t.page->PingLun();
    }
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 内容要大于5个字符。", "dialogMessage 请小于100字"}));
    // Subtracting the requests with a page number leaves the plain view request that opened the
    // score. A refused text that was sent anyway, or that loaded the page again, would make this
    // more than one.
    EXPECT_EQ(s.requests.Count("mod=view&sid=1") - s.requests.Count("&page="), 1);

    // A posted comment is the 26th; the page loads again and shows it at the end.
    t.app.ClearLog();
    field->SetText("我也在练 这首曲子");
    t.app.Tap("PingLun");
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 评论成功！"}));
    EXPECT_EQ(field->text(), "");
    // Success empties the field and the list at once, while the reload comes a moment later. The
    // test therefore checks the empty list first and only then lets 0.6 seconds pass.
    EXPECT_TRUE(t.page->pinglun.empty());
    t.app.Advance(0.6f);
    ASSERT_EQ(t.page->pinglun.size(), 10u);
    // With 26 comments the pages hold 10, 10 and 6, so two scrolls are enough; the third must
    // change nothing.
    for (int i = 0; i < 3; ++i) {
        t.ScrollToEnd(t.page->UI_VerticalScrol);
        t.app.StepFrames(1);
    }
    ASSERT_EQ(t.page->pinglun.size(), 26u);
    EXPECT_EQ(t.page->pinglun.back().message, "我也在练" + kNbsp + "这首曲子");
    EXPECT_EQ(t.page->pinglun.back().author, "demo");

    // A favourite is in the store's favourites.
    t.app.ClearLog();
    t.app.Tap("shoucang");
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 收藏成功！"}));
    t.app.Tap("HideThis");
    t.store->ShoucanQupu();
    ASSERT_EQ(t.store->currentMusicList.size(), 1u);
    EXPECT_EQ(t.store->currentMusicList[0].title, "欢乐颂");
}

TEST(ScorePage, AVideoAndTheHomePageOpenInTheBrowserEachTimeTheyAreAsked) {
    PageServer s;
    PageApp t(s);
    host::desktop::DesktopHost desktop(t.app.world(), {});
    std::vector<std::vector<std::string>> spawned;
    // Replacing spawn records the command line and reports success, so no browser is started
    // during the test.
    desktop.spawn = [&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    };
    engine::Application::openUrlHook = [&](const std::string& url) { desktop.OpenInBrowser(url); };
    // The hook is global and refers to locals of this test. The destructor clears it on each way
    // out, also when an ASSERT returns early. Because unhook is declared after desktop and
    // spawned, it runs before they are destroyed.
    struct Unhook {
        ~Unhook() { engine::Application::openUrlHook = nullptr; }
    } unhook;

    t.OpenLibrary();
    t.Open("1");
    t.app.StepFrames(3);
    EXPECT_TRUE(spawned.empty());  // the start page beside the score opens nothing by itself
    const std::string video = s.Base() + "app/velto/video.html?sid=1";
    // Two taps on the same button must give two launches: the same address as last time is not
    // taken for a repeat and dropped.
    t.app.Tap("videoBtn");
    t.app.Tap("videoBtn");
    t.app.Tap("webBtn");
    const std::string home = s.Base() + "source/plugin/velto_down/guanggao/index.html";
    EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{"xdg-open", video}, {"xdg-open", video}, {"xdg-open", home}}));

    // The advert: its picture over the following frames, its link in the browser; the activity may
    // ask for a web address by name, and nothing else opens.
    t.page->Guanggao();
    auto* advert = t.page->GuanggaoObj->GetComponent<engine::Image>();
    ASSERT_TRUE(t.WaitFor([&] { return advert->sprite != nullptr; }));
    EXPECT_EQ(advert->sprite->texture->width, 600);
    t.page->OpenGuanggao();
    t.app.world().SendMessage("Main Camera", "OpenURL", "https://127.0.0.1:1/x");
    t.app.world().SendMessage("Main Camera", "OpenURL", "file:///etc/passwd");
    t.app.StepFrames(1);
    // Three launches from the buttons, one from the advert and one for the https address make
    // five. The file address adds none.
    EXPECT_EQ(spawned.size(), 5u);
    EXPECT_EQ(spawned[3], (std::vector<std::string>{"xdg-open", home}));
    EXPECT_EQ(spawned[4], (std::vector<std::string>{"xdg-open", "https://127.0.0.1:1/x"}));
    // Cutting the list back to the first three lets the last check of the test show that neither a
    // missing nor a refused video opened anything.
    spawned.resize(3);

    // A score without a video says so; an address that is no web address is never loaded.
    t.app.ClearLog();
    t.Open("2");
    EXPECT_FALSE(t.page->videoBtn->activeSelf());
    t.page->OpenVideo();
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 当前乐曲没有视频。"}));
    s.Answer([](const httplib::Request& req, httplib::Response& res) {
        if (req.target.find("mod=view") == std::string::npos) return false;
        res.set_content(R"({"title":"x","video":"file:///etc/passwd&btnname=看"})", "text/plain");
        return true;
    });
    t.Open("2");
    EXPECT_FALSE(t.page->videoBtn->activeSelf());
    EXPECT_EQ(t.page->videoUrl, "");
    EXPECT_EQ(spawned.size(), 3u);
}

TEST(ScorePage, APictureScoreOfThreePagesAndOneThatFails) {
    PageServer s;
    PageApp t(s);
    t.OpenLibrary();
    t.Open("2");  // 奇异恩典: three pages
    ASSERT_EQ(t.page->imgUrl.size(), 3u);
    ShowImg* pager = t.page->showImg->GetComponent<ShowImg>();
    // static_cast does no check at run time, so this relies on the scene having built the pager's
    // list as a PagedListView.
    auto* pages = static_cast<PagedListView*>(pager->UI_HorizontalScrol);
    const auto pageImage = [&](int row) {
        GameObject* cell = t.Cell(pages, row);
        return cell ? cell->FindChild("Img")->GetComponent<engine::Image>() : nullptr;
    };
    // The same pager is opened twice. The second pass can fail only if the pictures are asked for
    // again, so this also shows that pictures from the first opening are not reused.
    for (bool failing : {false, true}) {
        if (failing)
            s.Answer([](const httplib::Request& req, httplib::Response& res) {
                if (req.path.find("pic/2-2.png") == std::string::npos) return false;
                res.status = 404;
                return true;
            });
        t.app.ClearLog();
        t.app.Tap("imgBtn");
        ASSERT_TRUE(t.page->showImg->activeInHierarchy());
        EXPECT_EQ(pages->maxCount(), 1);  // the loading picture until every page has ended
        EXPECT_EQ(pageImage(0)->sprite->name, "Png/jiazaizhong");
        t.app.StepFrames(1);
        EXPECT_FALSE(WebView::visibility);  // the pager covers the web view
        ASSERT_TRUE(t.WaitFor([&] { return pager->allEnded(); }));
        EXPECT_EQ(pages->maxCount(), 3);
        // With n pages, page i lies at i / (n - 1) of the scroll range: for three pages 0/2, 1/2
        // and 2/2.
        EXPECT_EQ(pages->pagePositions(), (std::vector<float>{0, 0.5f, 1}));
        EXPECT_EQ(pageImage(0)->sprite->texture->height, 594);
        if (failing) {
            EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 发生错误，重新打开试试！"}));
            // Sprites are keyed by page index, counted from 0. A failed page leaves a gap at its
            // own key, and the later ones keep theirs: key 1 is missing while key 2 is filled.
            EXPECT_EQ(pager->imgSprite.count(1), 0u);
            // SetToPageIndex counts from 1, so 2 brings row 1, the failed page, into view. The two
            // seconds let the list come to rest before the cell is read.
            pages->SetToPageIndex(2);
            t.app.Advance(2);
            EXPECT_EQ(pageImage(1)->sprite->name, "Png/piano");
            EXPECT_EQ(pager->imgSprite.at(2)->texture->width, 420);
        } else {
            EXPECT_TRUE(t.Dialogs().empty());
            EXPECT_EQ(pager->imgSprite.size(), 3u);
        }
        t.app.Tap("HideIt");
        EXPECT_FALSE(t.page->showImg->activeSelf());
    }
    t.app.ClearLog();
    t.Open("3");  // no pictures
    EXPECT_FALSE(t.page->imgBtn->activeSelf());
    t.page->OpenJianpu();
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 当前乐曲没有图片曲谱。"}));
}

TEST(ScorePage, ThePagerLoadsFourAtATimeAndDropsAnEarlierOpening) {
    PageServer s;
    std::atomic<int> running{0}, most{0};
    s.Answer([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path.find("/slow/") == std::string::npos) return false;
        const int now = ++running;
        // Raises the recorded peak without a lock. When the exchange fails, m is reloaded with the
        // stored value and the test runs again. With a peak of 2 and now at 3, another thread may
        // store 4 first; then 3 > 4 is false and the loop ends.
        for (int m = most; now > m && !most.compare_exchange_weak(m, now);) {
        }
        // The pause keeps requests open long enough to overlap. If they ended at once, the peak
        // could stay low even without a limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        --running;
        res.set_content(ReadFile(s.server.root() / "site/source/plugin/velto_down/pic/1-1.png"), "image/png");
        return true;
    });
    PageApp t(s);
    t.OpenLibrary();
    t.Open("1");
    ShowImg* pager = t.page->showImg->GetComponent<ShowImg>();
    t.page->showImg->SetActive(true);
    Lines names;
    for (int i = 0; i < 10; ++i) names.push_back("slow/" + std::to_string(i) + ".png");
    pager->ShowImage(names);
    // The second call comes while the ten pictures of the first are still loading. Late results of
    // the first opening must not land in the new list, hence two pages and two sprites below.
    pager->ShowImage({"slow/a.png", "slow/b.png"});
    ASSERT_TRUE(t.WaitFor([&] { return pager->allEnded(); }));
    // The peak covers both openings, so loads left over from the dropped one count towards the
    // limit too.
    EXPECT_LE(most.load(), ShowImg::kMaxLoads);
    EXPECT_EQ(pager->UI_HorizontalScrol->maxCount(), 2);
    EXPECT_EQ(pager->imgSprite.size(), 2u);
    EXPECT_EQ(pager->imgSprite.at(1)->name, s.Base() + "slow/b.png");
}

TEST(ScorePage, RepliesCutShortOrOfGarbageLeaveNoHalfPage) {
    PageServer s;
    PageApp t(s);
    t.OpenLibrary();
    t.Open("1");
    // A real reply serves as the base, so the cut versions differ from a good one only in what is
    // missing.
    const std::string whole = t.store->httpHelper.GetAndGetHtml(s.Base() + "plugin.php?id=velto_down&app=yes&mod=view&sid=2&page=1", "");
    struct Case {
        const char* name;
        std::string reply;
        int status = 200;
    };
    // The first case loses its last 20 bytes, the second its whole last record. The status 500
    // case carries a body that reads well, so only the status can make it fail.
    const Case cases[] = {{"cut", whole.substr(0, whole.size() - 20)},
                          {"cut at a record", whole.substr(0, whole.rfind('{'))},
                          {"garbage", Garbage(3000)},
                          {"a message", "没有这首曲谱。"},
                          {"empty", ""},
                          {"status 500", "{\"title\":\"x\"}", 500}};
    for (const Case& c : cases) {
        // Each call to Answer takes the place of the handler before it, so the loop moves from one
        // broken reply to the next on the same app.
        s.Answer([&](const httplib::Request& req, httplib::Response& res) {
            if (req.target.find("mod=view&sid=2") == std::string::npos) return false;
            res.status = c.status;
            res.set_content(c.reply, "text/plain");
            return true;
        });
        t.app.ClearLog();
        t.Open("2");
        // One dialog, not one for each part that could not be read. The page then closes with its
        // fields emptied, so nothing of score 1, opened before the loop, is left over.
        EXPECT_EQ(t.Dialogs().size(), 1u) << c.name;
        EXPECT_FALSE(t.page->gameObject()->activeSelf()) << c.name;
        EXPECT_EQ(PageApp::TextOf(t.page->title), "") << c.name;
        EXPECT_EQ(t.page->downurlsid, "") << c.name;
        EXPECT_TRUE(t.page->pinglun.empty()) << c.name;
        EXPECT_FALSE(t.page->qupuBtn->activeSelf()) << c.name;
    }
    // A score whose reply names no download shows no download button of the score before.
    s.Answer([](const httplib::Request& req, httplib::Response& res) {
        if (req.target.find("mod=view&sid=2") == std::string::npos) return false;
        res.set_content(R"({"title":"只有标题"})", "text/plain");
        return true;
    });
    // Opening score 1 first puts the download button on show; only then does its absence for score
    // 2 prove that it was reset.
    t.Open("1");
    EXPECT_TRUE(t.page->qupuBtn->activeSelf());
    t.Open("2");
    EXPECT_EQ(PageApp::TextOf(t.page->title), "只有标题");
    EXPECT_FALSE(t.page->qupuBtn->activeSelf());
    EXPECT_EQ(t.page->downurlsid, "");

    // A detail record without a title: the page shows the keys it has.
    s.Answer([](const httplib::Request& req, httplib::Response& res) {
        if (req.target.find("mod=view&sid=2") == std::string::npos) return false;
        // The last record is the detail and the one before it a comment. Its counts of 1 says that
        // there is a single comment in total, so one is what the list holds.
        res.set_content(R"({"author":"a","message":"好","count":"10","counts":"1"}{"view":"12","cate":"民歌","downurlid":"5","downurlsid":"2"})",
                        "text/plain");
        return true;
    });
    t.app.ClearLog();
    t.Open("2");
    EXPECT_TRUE(t.Dialogs().empty());
    EXPECT_TRUE(t.page->gameObject()->activeSelf());
    EXPECT_EQ(PageApp::TextOf(t.page->title), "");
    EXPECT_EQ(PageApp::TextOf(t.page->chakan), "查看：12");
    EXPECT_EQ(PageApp::TextOf(t.page->fenlei), "分类：民歌");
    EXPECT_TRUE(t.page->qupuBtn->activeSelf());
    EXPECT_EQ(t.page->pinglun.size(), 1u);
}

}  // namespace
