// The score page's reply formats, stored names, bar ranges, the snapping list and the web view.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "keyboard/KeyBoard.h"
#include "library/LibraryText.h"
#include "library/MusicViewUI.h"
#include "library/Myweb.h"
#include "library/PagedListView.h"
#include "library/PlayAlongPanel.h"
#include "library/ScorePageText.h"
#include "library/WebView.h"
#include "practice/Jianpu.h"
#include "scenes/AppScene.h"
#include "scenes/LibraryKit.h"
#include "tests/support/AppHarness.h"

namespace {

using namespace score_page_text;
using Lines = std::vector<std::string>;

TEST(ScorePageText, APageReplyReadsWholeOrNotAtAll) {
    // The sample holds the parts in their fixed order: picture names that each end in "|", then
    // one record for each comment, and the detail as the last record. The comma between two
    // records may be there or not; both forms occur here.
    const std::string reply =
        "a/1.png|b/2.png|{\"id\":\"7\",\"author\":\"乐乐\",\"message\":\"好听: 真的, 很好\",\"count\":\"10\",\"counts\":\"25\"},"
        "{\"id\":\"8\",\"message\":\"no colon field\",\"dateline\":\"2024-05-02\"}"
        "{\"title\":\"欢乐颂\",\"view\":\"12\",\"video\":\"http://127.0.0.1:8765/v?x=1&btnname=看\",\"pic\":\"c/1.png\","
        "\"downurlsid\":\"1\",\"yuyan\":\"中文\"}";
    std::string why;
    const auto page = ReadPageReply(reply, &why);
    ASSERT_TRUE(page) << why;
    EXPECT_EQ(page->pictures, (Lines{"a/1.png", "b/2.png"}));
    ASSERT_EQ(page->comments.size(), 2u);
    // A comma ends a message (the rest has no ":"); a colon stays; spaces become no-break spaces.
    EXPECT_EQ(page->comments[0].message, "好听:\xC2\xA0真的");
    EXPECT_EQ(page->comments[0].count, 10);
    EXPECT_EQ(page->comments[0].counts, 25);
    EXPECT_EQ(page->comments[1].dateline, "2024-05-02");
    EXPECT_EQ(page->detail.title, "欢乐颂");
    EXPECT_EQ(page->detail.video, "http://127.0.0.1:8765/v?x=1&btnname=看");  // all after the first ":"
    EXPECT_EQ(page->detail.pic, "c/1.png");
    // A key that the record lacks stays without a value, which a caller can tell apart from an
    // empty text.
    EXPECT_FALSE(page->detail.downurlid.has_value());
    EXPECT_TRUE(ReadPageReply("{\"title\":\"x\"}")->pictures.empty());
    // A detail record may lack any key, the title too.
    const auto untitled = ReadPageReply("{\"id\":\"1\"}{\"view\":\"3\"}");
    ASSERT_TRUE(untitled);
    EXPECT_FALSE(untitled->detail.title.has_value());
    EXPECT_EQ(untitled->detail.view, "3");
    EXPECT_EQ(untitled->comments.size(), 1u);

    // In order: nothing, only blanks, a plain message, a record that is not closed, a closed one
    // followed by an open one, a count that is no number, text before the record without its "|",
    // nested braces, and a negative count. One bad part rejects the whole reply, even when the
    // detail record is good.
    const char* broken[] = {"", "  \n", "没有这首曲谱。", "{\"title\":\"x\"", "{\"title\":\"x\"}{\"view\":\"3\"",
                            "{\"count\":\"ten\"}{\"title\":\"x\"}", "x{\"title\":\"x\"}", "{{\"title\":\"x\"}}",
                            "{\"count\":\"-1\"}{\"title\":\"x\"}"};
    for (const char* r : broken) EXPECT_FALSE(ReadPageReply(r).has_value()) << r;
}

TEST(ScorePageText, ADownloadReplyNamesAPlainRelativePathOrIsAMessage) {
    // The path is what stands before the first "|", with blanks around it removed and blanks
    // inside it kept.
    const std::pair<const char*, const char*> named[] = {
        {"data/a.mid|3", "data/a.mid"}, {" data/7.velto \n", "data/7.velto"}, {"a b.stl", "a b.stl"}, {"x/y.piano|1|2", "x/y.piano"}};
    for (const auto& [reply, path] : named) {
        const auto target = ReadDownloadReply(reply);
        ASSERT_TRUE(target) << reply;
        EXPECT_EQ(target->path, path);
    }
    // The first seven would leave the server's folder or name another place, or hold a character
    // that a path may not have. The rest are messages or wrong endings: a type name inside a
    // sentence does not count, a name must stand before the dot, and ".midi" is not ".mid".
    for (const char* reply : {"../a.mid", "a/../b.mid", "/etc/a.mid", "http://other/a.mid", "c:a.mid", "a\\b.mid", "a\x01.mid",
                              "notlogin", "文件 a.mid 没有了", "data/a.mid.txt", ".mid", "data/a.midi"})
        EXPECT_FALSE(ReadDownloadReply(reply).has_value()) << reply;
    // With "&" and "=" escaped, the text stays one value and cannot add a second parameter to the
    // address.
    EXPECT_EQ(library_text::EscapeComponent("1&did=2"), "1%26did%3D2");

    // A file's address may carry a query: its type is then what the path before the query ends in.
    for (const auto& [path, ext] : std::vector<std::pair<std::string, std::string>>{
             {"data/83.stl?t=ab12", ".stl"}, {"get.php?f=1.mid", ".mid"}, {"get.php?f=1.mid&x=.evo", ".evo"},
             {"data/a.txt?f=b", ""}, {"data/a.mid.txt", ""}})
        EXPECT_EQ(score_page_text::ExtensionOf(path), ext) << path;
    EXPECT_EQ(ReadDownloadReply("data/83.stl?t=ab12|0")->path, "data/83.stl?t=ab12");
}

// The path a server names is fetched as sent: only what cannot stand in an address is escaped.
TEST(ScorePageText, PathsAreFetchedAsSent) {
    // A "%" followed by two hex digits is taken as an escape and kept; any other becomes %25, as
    // in "100%.mid", "a%2.mid" and "a%zz.mid". A "#" has to be escaped because it would otherwise
    // start a fragment and cut the path short. Characters outside ASCII are escaped byte by byte,
    // so 乐 becomes three escapes.
    const std::pair<const char*, const char*> cases[] = {
        {"data/a%20b.mid", "data/a%20b.mid"},
        {"data/%E4%B9%90.mid", "data/%E4%B9%90.mid"},
        {"get.php?f=1.mid", "get.php?f=1.mid"},
        {"data/83.stl?t=ab12&u=x%2Fy", "data/83.stl?t=ab12&u=x%2Fy"},
        {"data/乐 曲/1.mid", "data/%E4%B9%90%20%E6%9B%B2/1.mid"},
        {"data/100%.mid", "data/100%25.mid"},
        {"data/a%2.mid", "data/a%252.mid"},
        {"data/a%zz.mid", "data/a%25zz.mid"},
        {"data/a#1.mid", "data/a%231.mid"},
        {"data/\"a\"<b>{c}|d^`.mid", "data/%22a%22%3Cb%3E%7Bc%7D%7Cd%5E%60.mid"},
        {"data/a\tb\x7F.mid", "data/a%09b%7F.mid"},
        {"data/-._~!$'()*+,;:@.mid", "data/-._~!$'()*+,;:@.mid"},
    };
    for (const auto& [path, sent] : cases) EXPECT_EQ(library_text::EscapeForAddress(path), sent) << path;
}

TEST(ScorePageText, DelayToInvokeDoRunsTheActionOnceItsTimeHasCome) {
    testing_support::AppHarness app;
    auto* page = engine::GameObject::Create("page")->AddComponent<MusicViewUI>();
    int runs = 0;
    // The routine counts world time: at 0.45 seconds it still waits, at 0.55 it has passed 0.5 and
    // run. The further second shows that it does not repeat.
    app.world().StartRoutine(page, page->DelayToInvokeDo([&] { ++runs; }, 0.5f));
    app.Advance(0.45f);
    EXPECT_EQ(runs, 0);
    app.Advance(0.1f);
    EXPECT_EQ(runs, 1);
    app.Advance(1);
    EXPECT_EQ(runs, 1);
}

TEST(ScorePageText, StoredStyleNamesStayPlainAndKeepTheirMeter) {
    const std::string longHead(70, 'a');
    // Long names lose characters from the middle so that the meter at the end survives. "3-4 +y"
    // takes 6 of the 64 places, which leaves 58 for the head. With 30 c's, "-" and 60 d's the tail
    // takes 61, so three c's stay. A tail that does not fit itself, such as "-" and 70 d's, is
    // simply cut at 64. When nothing usable is left, the second argument is the name.
    const std::pair<std::string, std::string> cases[] = {
        {"流行 4-4", "流行 4-4"},
        {"../../x", "x"},
        {"a/b\\c", "abc"},
        {"...hidden", "hidden"},
        {"a\tb\x7f", "ab"},
        {"..", "style-9"},
        {"", "style-9"},
        {longHead + " 3-4 +y", std::string(58, 'a') + "3-4 +y"},
        {std::string(80, 'b'), std::string(64, 'b')},
        {std::string(30, 'c') + "-" + std::string(60, 'd'), "ccc-" + std::string(60, 'd')},
        {"c-" + std::string(70, 'd'), "c-" + std::string(62, 'd')},
        {std::string(60, 'e') + "." + std::string(10, 'f') + ".-4", std::string(60, 'e') + "-4"},  // no ".." where they meet
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(StoredFileName(title, "style-9"), name) << title;
    // 64 characters, not bytes.
    std::string chinese;
    // Seventy of these take 210 bytes. A limit in bytes would keep about 21 of them and could
    // split one in the middle.
    for (int i = 0; i < 70; ++i) chinese += "节";
    EXPECT_EQ(Utf16Length(StoredFileName(chinese, "x")), 64u);
    // One unit each for the letter and the Chinese character, and two for the last one, which lies
    // above U+FFFF and needs a surrogate pair: 4 in total.
    EXPECT_EQ(Utf16Length("a节\xF0\x9D\x84\x9E"), 4u);
}

std::string Fixture(const std::string& name) {
    // Binary mode keeps the line endings as they are in the file. A file that cannot be opened
    // gives an empty string here, not an error.
    std::ifstream in(std::string(VELTO_SOURCE_DIR) + "/tests/practice/fixtures/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PlayAlongPanel, BarEntriesChooseTheLoopOrSayWhyNot) {
    testing_support::AppHarness app;
    Jianpu score;
    ASSERT_TRUE(score.LoadJianpu(Fixture("ode_to_joy.txt")));
    ASSERT_EQ(score.xiaojiehao, 16);
    const auto& m = score.midis;
    // Finds the index of the first entry of a bar, counted from 0, and skips entries with a
    // negative midi. It gives -1 when the bar has none.
    const auto firstOfBar = [&](int bar) {
        for (std::size_t i = 0; i < m.size(); ++i)
            if (m[i].midi >= 0 && m[i].xiaojiehao == bar) return static_cast<int>(i);
        return -1;
    };
    using play_along_panel::ChooseRange;
    struct Case {
        bool loop;
        const char *start, *end;
        std::pair<int, int> range;
        const char* message;
    };
    // Entries count bars from 1, the list counts them from 0, and the range ends at the first
    // entry after the last bar. So "3" to "4" runs from bar index 2 to bar index 4, and "16" to
    // "16" ends at index 16, the end marker. Without the loop the entries are ignored, even in the
    // wrong order; two blank entries mean the whole score.
    const Case cases[] = {
        {false, "3", "1", {0, 0}, ""},
        {true, "", "", {firstOfBar(0), firstOfBar(16)}, ""},
        {true, "3", "4", {firstOfBar(2), firstOfBar(4)}, ""},
        {true, " 16 ", "16", {firstOfBar(15), firstOfBar(16)}, ""},
        {true, "", "4", {}, play_along_panel::kSetStart},
        {true, "3", "", {}, play_along_panel::kSetEnd},
        {true, "3", "2", {}, play_along_panel::kWrongOrder},
        {true, "0", "2", {}, play_along_panel::kOutOfRange},
        {true, "1", "17", {}, play_along_panel::kOutOfRange},
        {true, "1.5", "2", {}, play_along_panel::kOutOfRange},
        {true, "一", "2", {}, play_along_panel::kOutOfRange},
        {true, "1", "2x", {}, play_along_panel::kOutOfRange},
    };
    EXPECT_EQ(m[static_cast<std::size_t>(firstOfBar(16))].midi, 0);  // the first end marker
    for (const Case& c : cases) {
        const auto r = ChooseRange(m, score.xiaojiehao, c.loop, c.start, c.end);
        EXPECT_EQ(r.message, c.message) << c.start << "-" << c.end;
        // A case with a message must give no range at all, so the empty range in its row is not
        // compared.
        if (c.message[0] == '\0') EXPECT_EQ(r.indexes, c.range) << c.start << "-" << c.end;
        else EXPECT_FALSE(r.indexes.has_value()) << c.start << "-" << c.end;
    }
    // A list with no entry in the bar asked for starts nothing.
    std::vector<Midi> gap(m.begin(), m.end());
    // Moving the entries of bar index 2 to index 3 leaves the third bar without any, so a start of
    // "3" is within the count of 16 and still finds nothing.
    for (Midi& e : gap)
        if (e.xiaojiehao == 2) e.xiaojiehao = 3;
    EXPECT_EQ(ChooseRange(gap, 16, true, "3", "4").message, play_along_panel::kOutOfRange);
    EXPECT_EQ(ChooseRange({}, 0, true, "", "").message, play_along_panel::kOutOfRange);
}

TEST(OnlineList, OnlyLinesThatNameAScoreMakeRows) {
    // A row needs a name and an address; the picture may be missing. The blank line, the name
    // alone and the bare "|" are dropped, and the "\r" of a Windows line ending does not stay on
    // the row.
    EXPECT_EQ(Myweb::ReadList("欢乐颂|http://h/1.velto|1-1.png\r\n\r\n只有名字\n绿袖子|http://h/3.velto\n|\n"),
              (Lines{"欢乐颂|http://h/1.velto|1-1.png", "绿袖子|http://h/3.velto"}));
    EXPECT_TRUE(Myweb::ReadList("").empty());
}

// A horizontal snapping list of `rows` cells, each as wide as the view.
struct Pages {
    // The app owns the world in which the list and its scroll view live. The two pointers below
    // only refer to them and hold as long as this struct does.
    testing_support::AppHarness app;
    PagedListView* list = nullptr;
    engine::ScrollRect* scroll = nullptr;
    explicit Pages(int rows) {
        engine::GameObject* canvas = app.world().CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>()->referenceResolution = {1000, 500};
        engine::GameObject* root = scenes::library_kit::At("root", canvas, -500, -250, 1000, 500);
        root->transform().anchorMin = root->transform().anchorMax = {0.5f, 0.5f};
        engine::GameObject* cells = nullptr;
        list = scenes::library_kit::List<PagedListView>("pages", root, 0, 0, 1000, 500, false, &cells);
        scenes::library_kit::At("page", cells, 0, 0, 1000, 500);
        scroll = list->gameObject()->GetComponent<engine::ScrollRect>();
        list->Init([](engine::GameObject*, int, bool) {}, 1, 5, 0, nullptr, nullptr);
        list->ShowList(rows);
    }
    // A drag that ends at a normalized position.
    void DragTo(float p) {
        engine::PointerEvent e;
        // The order matters: the press starts the drag, the position is then moved as a finger
        // would, and the release chooses the page to snap to.
        scroll->OnPointerDown(e);
        scroll->SetNormalizedPosition({p, 0});
        scroll->OnPointerUp(e, true);
    }
    float Position() const { return scroll->normalizedPosition().x; }
};

TEST(PagedListView, PagesOfFourRowsAndOneStepADrag) {
    Pages t(4);
    ASSERT_EQ(t.list->pagePositions().size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(t.list->pagePositions()[static_cast<std::size_t>(k)], k / 3.0f);
    // Just past the current page: the next one; far past: still only the next; back a little: the one before.
    const std::pair<float, int> drags[] = {{0.01f, 1}, {0.95f, 2}, {0.6f, 1}, {1.0f / 3, 1}, {0.0f, 0}, {0.0f, 0}};
    for (const auto& [to, page] : drags) {
        t.DragTo(to);
        EXPECT_EQ(t.list->currentPage(), page) << to;
        // The page number changes at the release, while the view needs time to glide there.
        // Without the wait the position would still be near the drag's end.
        t.app.Advance(3);
        EXPECT_NEAR(t.Position(), page / 3.0f, 1e-3) << to;
    }
    // This lifts the limit of one page for each drag: from page 0, 0.9 goes straight to page 3 at
    // 1.0, the nearest one.
    t.list->m_IsMaxRange = true;
    t.DragTo(0.9f);
    EXPECT_EQ(t.list->currentPage(), 3);
    t.list->SetToPageIndex(2);
    // SetToPageIndex counts from 1 and currentPage from 0, so 2 goes in and 1 comes out.
    EXPECT_EQ(t.list->currentPage(), 1);
    // One row: one page, nothing to snap to.
    Pages one(1);
    EXPECT_EQ(one.list->pagePositions(), (std::vector<float>{0}));
    one.DragTo(0.5f);
    EXPECT_EQ(one.list->currentPage(), 0);
}

TEST(WebView, MarginsTheToolbarAndOneLoadAPush) {
    testing_support::AppHarness app;
    // The margins depend on the screen size, so it is set before the scene is built. At 1920 by
    // 1080 the view gets the right 640 pixels below a strip of 120.
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    scenes::BuildAppScene(app.world());
    app.StepFrames(2);
    EXPECT_EQ((std::vector<int>{WebView::leftMargin, WebView::topMargin, WebView::rightMargin, WebView::bottomMargin}),
              (std::vector<int>{1280, 120, 0, 0}));
    EXPECT_FALSE(WebView::visibility);  // no score page open
    WebView* web = engine::GameObject::Find("Main Camera")->GetComponent<WebView>();

    // Two requests in one frame: the second is loaded; an address that is no web address is not.
    app.ClearLog();
    web->LoadUrl("http://127.0.0.1:1/a");
    web->LoadUrl("https://127.0.0.1:1/b");
    web->LoadUrl("javascript:alert(1)");
    app.StepFrames(2);
    // Three requests leave one line: the second replaces the first, and the refused third does not
    // displace it. The flags "1 0" mean that the address is loaded although the view is hidden.
    EXPECT_EQ(app.log("updateWebView"), (Lines{"updateWebView https://127.0.0.1:1/b 1 0 1280 120 0 0"}));

    // Portrait: the view over the screen above the toolbar, whose four buttons share the width.
    engine::Screen::width = 1080;
    engine::Screen::height = 1920;
    app.StepFrames(1);
    EXPECT_TRUE(WebView::shuping);
    EXPECT_EQ((std::vector<int>{WebView::leftMargin, WebView::topMargin, WebView::rightMargin, WebView::bottomMargin}),
              (std::vector<int>{0, 0, 0, 80}));
    EXPECT_FALSE(web->toolbar->activeSelf());  // only with the portrait web view
    web->QuanPing();
    // The toolbar appears only after a delay, so time has to pass before it is checked.
    app.Advance(0.6f);
    ASSERT_TRUE(web->toolbar->activeSelf());
    EXPECT_TRUE(WebView::visibility);
    const char* labels[] = {"后退", "刷新", "主页", "返回"};
    for (int i = 0; i < 4; ++i) {
        const WebView::ToolbarButton b = WebView::ToolbarPlace(1080, 1920, i);
        // Four buttons share 1080 pixels, 270 each. ToolbarPlace counts y downwards, so the row
        // starts at 1920 - 80 = 1840; the scene counts upwards, so the same row has y = 0 below.
        EXPECT_EQ((std::vector<int>{b.x, b.y, b.w, b.h}), (std::vector<int>{270 * i, 1840, 270, 80}));
        const engine::Rect r = engine::ScreenRectOf(*engine::GameObject::Find(labels[i]));
        EXPECT_NEAR(r.x, 270 * i, 0.5) << labels[i];
        EXPECT_NEAR(r.y, 0, 0.5) << labels[i];  // the bottom edge (y up)
        EXPECT_NEAR(r.width, 270, 0.5) << labels[i];
    }
    app.ClearLog();
    app.Tap("刷新");
    app.Tap("返回");
    app.Advance(0.7f);
    // Two taps give two entries: leaving the portrait view loads the page again, just as the
    // refresh button does.
    EXPECT_EQ(app.log("ReLoad"), (Lines{"ReLoad", "ReLoad"}));
    EXPECT_FALSE(web->tanchuan->activeSelf());
}

}  // namespace
