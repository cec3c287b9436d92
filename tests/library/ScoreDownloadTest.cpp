// Downloads from the score page and their hand-off by type, against the local content server.
#include <gtest/gtest.h>

#include <map>

#include "core/ScenePublicVar.h"
#include "keyboard/ChooseStyle.h"
#include "library/ScoreScramble.h"
#include "practice/Jianpu.h"
#include "practice/Pubuliu.h"
#include "tests/library/ScorePageApp.h"

namespace {

using namespace library_testing;

// Shown when the file itself could not be fetched whole; kLoadError is for one that arrived but
// could not be read as a score.
const char* const kFileError = "dialogMessage 发生错误，重新打开试试！";
const char* const kLoadError = "dialogMessage 加载出错！文件有问题！";

// Files under a folder with their sizes, but for the cover cache.
std::map<std::string, std::uintmax_t> Files(const fs::path& root) {
    // Sorted by path, so two snapshots compare with ==. Only names and sizes are kept: a file
    // rewritten at the same length would not show as a change.
    std::map<std::string, std::uintmax_t> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string file = fs::relative(e.path(), root).string();
        if (e.is_regular_file() && file.rfind("img/", 0) != 0) out[file] = e.file_size();
    }
    return out;
}

// The keyboard pauses its tick for 1.5 s after a hand-off, then takes it up again.
void ExpectTickBackAfterOneAndAHalfSeconds(PageApp& t) {
    // The checks bracket the delay: still paused at 1.4 s, running again at 1.55 s. Call this
    // right after the hand-off, as time advanced before it would shift the window.
    EXPECT_TRUE(t.kb->isMusicUI);
    t.app.Advance(1.4f);
    EXPECT_TRUE(t.kb->isMusicUI);
    t.app.Advance(0.15f);
    EXPECT_FALSE(t.kb->isMusicUI);
}

TEST(ScoreDownload, ScoresOpenThePlayAlongPanel) {
    // The server has to be declared before the app, here and in the other tests: PageApp keeps a
    // reference to it, and locals are destroyed in reverse order.
    PageServer s;
    PageApp t(s);
    struct Case {
        const char* kind;
        std::string sid;
        int qupuleixing;
        bool lane;
        bool loopLabel;  // the label offers a loop over the bars
    };
    // The order counts. After the loop jp is expected to hold the text of the recording, the last
    // case, while evo must still hold the bytes from the second.
    const Case cases[] = {{"velto", "1", 0, false, true}, {"evo", t.Sid(5), 1, true, true}, {"music", t.Sid(9, 0), 2, false, false}};
    t.OpenLibrary();
    for (const Case& c : cases) {
        // The hand-off of the previous round hid the store, so it is shown again before the next
        // score is opened.
        t.store->UI->SetActive(true);
        t.Open(c.sid);
        t.app.Tap("qupuBtn");
        ASSERT_NE(t.page->jianpu, nullptr) << c.kind;
        const std::string label = PageApp::TextOf(t.page->bofangObj->FindChild("shezhixunhua"));
        if (c.loopLabel) {
            EXPECT_GE(t.page->jianpu->xiaojiehao, 1) << c.kind;
            EXPECT_EQ(label, "设置循环，当前曲谱小节总数为：" + std::to_string(t.page->jianpu->xiaojiehao)) << c.kind;
        } else {
            EXPECT_EQ(label, "此曲不能设置循环播放！") << c.kind;
        }
        EXPECT_TRUE(t.page->bofangObj->activeSelf()) << c.kind;
        EXPECT_FALSE(t.store->UI->activeSelf()) << c.kind;
        EXPECT_EQ(t.page->bantanpubuliu->activeSelf(), c.lane) << c.kind;
        EXPECT_EQ(ScenePublicVar::qupuleixing, c.qupuleixing) << c.kind;
        EXPECT_FALSE(t.kb->beginOK) << c.kind;
        ExpectTickBackAfterOneAndAHalfSeconds(t);
        EXPECT_TRUE(t.Dialogs().empty()) << c.kind;

        // Accompaniment only, then the whole score: play-along starts on the keyboard.
        t.app.Tap("playbanzou");
        EXPECT_TRUE(t.kb->onlybanzou) << c.kind;
        EXPECT_FALSE(t.page->bofangObj->activeSelf()) << c.kind;
        // The keyboard must point at the page's own score object, not at a copy, so the page has
        // to keep that object alive while it plays.
        EXPECT_EQ(t.kb->jianpu, t.page->jianpu.get()) << c.kind;
        t.app.Advance(1.6f);
        EXPECT_TRUE(t.kb->playJianPu && t.kb->beginOK) << c.kind;
        // Stops the play and lets a frame pass, so that the next round does not open its score
        // over a running one.
        t.kb->StopPlay();
        t.app.StepFrames(1);
    }
    EXPECT_EQ(ScenePublicVar::jp.find(".Title"), std::string::npos);  // a recording's text last
    EXPECT_EQ(ScenePublicVar::evo.size(), fs::file_size(s.server.root() / "site/data" / (t.Sid(5) + ".evo")));
}

TEST(ScoreDownload, AMidiFileSwitchesToFallingNotesAndItsNotesComeHalfASecondLater) {
    PageServer s;
    PageApp t(s);
    t.OpenLibrary();
    const std::string sid = t.Sid(6);
    t.Open(sid);
    ASSERT_FALSE(t.kb->pubuliu);
    t.Download();
    EXPECT_TRUE(t.kb->pubuliu);
    // The falling-notes view is reached through a static pointer of KeyBoard, not through the
    // page.
    Pubuliu* view = KeyBoard::pubuliuClass;
    EXPECT_FALSE(view->midiEvents.has_value());
    // The steps add up from the hand-off: no notes at 0.45 s, notes at 0.55 s, the store hidden
    // and the play menu up by 1.15 s, and the tick back by 1.65 s.
    t.app.Advance(0.45f);
    EXPECT_FALSE(view->midiEvents.has_value());
    t.app.Advance(0.1f);
    ASSERT_TRUE(view->midiEvents.has_value());
    EXPECT_FALSE(view->midiEvents->empty());
    t.app.Advance(0.6f);
    EXPECT_FALSE(t.store->UI->activeSelf());
    EXPECT_TRUE(view->playmidiObj->activeSelf());  // its play menu
    t.app.Advance(0.5f);
    EXPECT_FALSE(t.kb->isMusicUI);

    // In the falling-notes layout the next one shows at once.
    t.kb->testScrollDemo->UI->SetActive(true);
    t.Open(t.Sid(6, 1));
    t.Download();
    EXPECT_TRUE(view->midiEvents.has_value());
    EXPECT_TRUE(t.Dialogs().empty());
}

TEST(ScoreDownload, StylesNeedALoginAndGoToTheChooserDrumSetsToTheirFolder) {
    PageServer s;
    {
        // Logged out: the login panel, and no request for the file.
        PageApp t(s);
        t.OpenLibrary();
        t.Open(t.Sid(7));
        // Counted just before the download and compared after it, so requests made while the
        // library opened do not matter.
        const int files = s.requests.Count("/data/");
        t.Download();
        EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 您没有登录。"}));
        EXPECT_TRUE(t.store->login->activeSelf());
        EXPECT_FALSE(t.page->gameObject()->activeSelf());
        EXPECT_EQ(s.requests.Count("/data/"), files);
        EXPECT_TRUE(fs::is_empty(ScenePublicVar::stylePath));
    }
    // The braces above ended the logged-out app. This second one starts with a saved login against
    // the same server, whose request log runs on.
    PageApp t(s, PageApp::SavedDemoLogin);
    // Gives the saved login time to go through before a style is asked for.
    t.app.Advance(0.4f);
    t.OpenLibrary();
    const MusicInfo style = t.Rows(7).at(0);
    t.Open(*style.sid);
    t.Download();
    const fs::path stored = fs::path(ScenePublicVar::stylePath) / (*style.title + ".stl");
    ASSERT_TRUE(fs::exists(stored));
    const std::string name = "%64%65%6d%6f";
    // A stored style begins with a header of 16 bytes: the length of the name as four bytes,
    // highest first, then the user name in UrlEncode's form. "demo" becomes 12 characters, hence
    // 0x0c. The server's bytes follow unchanged. The explicit length 4 keeps the leading NULs,
    // which would otherwise end the string at once.
    EXPECT_EQ(ReadFile(stored), std::string("\0\0\0\x0c", 4) + name + ReadFile(s.server.root() / "site/data" / (*style.sid + ".stl")));
    EXPECT_FALSE(t.store->UI->activeSelf());
    // The message comes one second after the hand-off: none at 0.95 s, there at 1.05 s.
    t.app.Advance(0.95f);
    EXPECT_TRUE(t.Dialogs().empty());
    t.app.Advance(0.1f);
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 节奏类型保存成功，请长按变奏一、变奏二、变奏三、变奏四选择！"}));
    EXPECT_TRUE(t.kb->beginOK);
    auto* chooser = t.kb->shoosestyles->GetComponent<ChooseStyle>();
    chooser->GetStylesPath(4);
    // The chooser must list the stored file and nothing else, which shows that the download wrote
    // to the folder the chooser reads.
    EXPECT_EQ(chooser->paths, (Lines{stored.string()}));

    t.app.ClearLog();
    // Storing the style hid the store; it has to be visible again for the drum set.
    t.store->UI->SetActive(true);
    const MusicInfo drum = t.Rows(8).at(0);
    t.Open(*drum.sid);
    t.Download();
    const fs::path fill = fs::path(ScenePublicVar::drumPath) / (*drum.title + ".drum");
    // Unlike a style, a drum set is stored without a header, byte for byte as the server sent it.
    EXPECT_EQ(ReadFile(fill), ReadFile(s.server.root() / "site/data" / (*drum.sid + ".drum")));
    t.app.Advance(1.05f);
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 节奏类型保存成功，请长按“插入1”、“插入2”选择！"}));
}

TEST(ScoreDownload, AFileOfNoKnownUseIsRefusedAfterOneAndAHalfSeconds) {
    PageServer s;
    PageApp t(s);
    t.OpenLibrary();
    t.Open(t.Sid(9, 1));  // 钢琴视频课, a ".piano"
    t.Download();
    // The file is fetched once before it is refused.
    EXPECT_EQ(s.requests.Count(".piano"), 1);
    t.app.Advance(1.4f);
    EXPECT_TRUE(t.Dialogs().empty());
    t.app.Advance(0.15f);
    EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage 加载出错，更新app试试！"}));
    EXPECT_FALSE(t.kb->isMusicUI);
}

TEST(ScoreDownload, RepliesThatNameNoPlainPathAreMessages) {
    PageServer s;
    PageApp t(s);
    t.OpenLibrary();
    t.Open("1");
    const int files = s.requests.Count("/data/");
    // Each fails in its own way: a step up, a leading slash, a full address, a backslash, a
    // sentence that merely mentions a file, and a name where .mid is not the last ending. The
    // whole reply then becomes the message, even the part after the bar.
    for (const std::string reply : {"../a.mid", "/etc/a.mid", "http://other/a.mid", "data\\a.mid", "文件 a.mid 已经删除了",
                                    "data/a.mid.txt|2"}) {
        s.Answer([&](const httplib::Request& req, httplib::Response& res) {
            // Only the download request is answered here; returning false leaves every other
            // request to the server's normal handling.
            if (req.target.find("mod=down") == std::string::npos) return false;
            res.set_content(reply, "text/plain");
            return true;
        });
        t.app.ClearLog();
        EXPECT_FALSE(t.page->OpenMusic(s.Base() + "plugin.php?id=velto_down&app=yes&mod=down&sid=1&did=1007")) << reply;
        t.app.StepFrames(2);
        EXPECT_EQ(t.Dialogs(), (Lines{"dialogMessage " + reply + " \r\n更新APP试试。"})) << reply;
    }
    // The count has not moved, so none of the replies led to a fetch from the data folder.
    EXPECT_EQ(s.requests.Count("/data/"), files);
    EXPECT_FALSE(t.kb->isMusicUI);
}

// The path of the download reply is fetched as the server sent it, query and escapes included.
TEST(ScoreDownload, ThePathOfAReplyIsFetchedAsSent) {
    PageServer s;
    PageApp t(s, PageApp::SavedDemoLogin);
    t.app.Advance(0.4f);
    t.OpenLibrary();
    t.Open("1");
    // One real drum set answers every fetch, even the .stl one, so what is stored as a style or a
    // drum set is decided by the path and not by the content.
    const std::string drum = ReadFile(s.server.root() / "site/data" / (t.Sid(8) + ".drum"));
    // The part from the bar on is cut off and the query stays, and the type may come from the
    // query, as in get.php?f=1.drum. Escapes already there are kept, so %20 does not become %2520.
    // Blanks, # and non-ASCII bytes are escaped in capital hex, and a % that starts no escape
    // becomes %25.
    const std::pair<std::string, std::string> cases[] = {
        {"data/a%20b.drum|1", "/data/a%20b.drum"},
        {"get.php?f=1.drum", "/get.php?f=1.drum"},
        {"data/83.stl?t=TOKEN|0", "/data/83.stl?t=TOKEN"},
        {"data/乐 曲#1.drum", "/data/%E4%B9%90%20%E6%9B%B2%231.drum"},
        {"data/100%.drum", "/data/100%25.drum"},
    };
    for (const auto& c : cases) {
        const std::string& reply = c.first;
        const std::string& target = c.second;
        std::string fetched;
        s.Answer([&](const httplib::Request& req, httplib::Response& res) {
            // Three kinds of request: the download gets the prepared reply, other plugin.php
            // requests go on to the server, and anything else is taken as the file fetch and its
            // target noted.
            if (req.target.find("mod=down") != std::string::npos) res.set_content(reply, "text/plain");
            else if (req.target.find("plugin.php") == std::string::npos) fetched = req.target, res.set_content(drum, "application/octet-stream");
            else return false;
            return true;
        });
        t.app.ClearLog();
        EXPECT_TRUE(t.page->OpenMusic(s.Base() + "plugin.php?id=velto_down&app=yes&mod=down&sid=1&did=1")) << reply;
        EXPECT_EQ(fetched, target) << reply;
        t.app.StepFrames(1);
        // Long enough for both the one-second message and the tick's return, so that no round runs
        // into the next.
        t.app.Advance(1.6f);
        EXPECT_EQ(t.Dialogs().size(), 1u) << reply;  // the stored style's or drum set's message
    }
    // The style behind a query was stored as a style.
    EXPECT_EQ(ReadFile(fs::path(ScenePublicVar::stylePath) / "欢乐颂.stl").substr(16), drum);
}

TEST(ScoreDownload, AFileThatDoesNotArriveWholeStoresAndOpensNothing) {
    PageServer s;
    PageApp t(s);
    t.OpenLibrary();
    // 33u << 20 is 34,603,008 bytes. The string is built once, outside the table, because the last
    // case's handler refers to it and must find it alive.
    const std::string big(33u << 20, 'x');
    struct Case {
        const char* name;
        std::function<void(httplib::Response&)> answer;
    };
    const Case cases[] = {
        {"404", [](httplib::Response& res) { res.status = 404; }},
        {"500", [](httplib::Response& res) { res.status = 500; }},
        {"cut short", [](httplib::Response& res) {
             // Announces 100000 bytes, sends four and then returns false, on which httplib drops
             // the connection. The client sees a body shorter than promised.
             res.set_content_provider(100000, "audio/midi", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                 sink.write("MThd", 4);
                 return false;
             });
         }},
        {"33 MB", [&](httplib::Response& res) { res.set_content(big, "audio/midi"); }},
    };
    // Taken once before all cases, so the comparison at the end also catches a partial file left
    // by any of them.
    const auto before = Files(t.app.dataFolder());
    for (const Case& c : cases) {
        s.Answer([&](const httplib::Request& req, httplib::Response& res) {
            // Lists and score pages still come from the server, so each case gets as far as the
            // file before it fails.
            if (req.path.rfind("/data/", 0) != 0) return false;
            c.answer(res);
            return true;
        });
        t.app.ClearLog();
        t.Open(t.Sid(6));
        t.Download();
        t.app.StepFrames(2);
        EXPECT_EQ(t.Dialogs(), (Lines{kFileError})) << c.name;
        EXPECT_FALSE(t.kb->isMusicUI) << c.name;
        EXPECT_FALSE(t.kb->pubuliu) << c.name;
        // The score page stays open, and the falling-notes layout was not switched on for a file
        // that never came.
        EXPECT_TRUE(t.page->gameObject()->activeSelf()) << c.name;
    }
    EXPECT_EQ(Files(t.app.dataFolder()), before);
}

// A recording that reads only in part, downloaded or opened from the recordings: the message, then
// what was read plays, its keys still sounding go off and play ends.
TEST(ScoreDownload, ARecordingReadInPartPlaysWhatWasReadAndEnds) {
    PageServer s;
    // The third note entry has x where the others have a number, so reading ends there. Notes 60
    // and 62 are then sounding with no release read for them, and play has to release both itself.
    const std::string partial = "0||70||4||0||1||1.C|2.Dm||60,1,100,150,100,0|62,1,120,0,100,0|62,0,x,0,0,0";
    s.Answer([&](const httplib::Request& req, httplib::Response& res) {
        if (!req.path.ends_with(".music")) return false;
        res.set_content(partial, "text/plain");
        return true;
    });
    PageApp t(s);
    const auto playsToItsEnd = [&](const char* how) {
        t.app.Advance(1.6f);
        // An ASSERT inside a lambda leaves only the lambda; the test goes on with the code after
        // the call.
        ASSERT_TRUE(t.kb->playJianPu) << how;
        t.app.ClearLog();
        Lines offs;
        // The limit of 300 ticks makes a play that never ends fail the test instead of hanging it.
        // Single steps let each note-off be labelled with the tick it came on, and clearing the
        // log each time keeps a line from being collected twice.
        for (int i = 0; i < 300 && t.kb->playJianPu; ++i) {
            t.app.Ticks(1);
            for (const std::string& line : t.app.log("SendMidi 128 ")) offs.push_back(std::to_string(t.kb->tickGo) + ": " + line);
            t.app.ClearLog();
        }
        EXPECT_EQ(offs, (Lines{"153: SendMidi 128 60 0", "153: SendMidi 128 62 0"})) << how;
        EXPECT_FALSE(t.kb->playJianPu) << how;
    };
    t.OpenLibrary();
    t.Open(t.Sid(9, 0));
    t.Download();
    EXPECT_EQ(t.Dialogs(), (Lines{kLoadError}));
    ASSERT_TRUE(t.page->bofangObj->activeSelf());
    EXPECT_EQ(PageApp::TextOf(t.page->bofangObj->FindChild("shezhixunhua")), "此曲不能设置循环播放！");
    // The pause after the hand-off has to run out before play is tapped.
    t.app.Advance(1.6f);
    t.app.Tap("play");
    playsToItsEnd("downloaded");

    t.app.ClearLog();
    // The same partial text placed among the recordings must give the same message and the same
    // note-offs at tick 153, this time without the score page.
    const fs::path file = fs::path(ScenePublicVar::myMusicPath) / "cut.vt";
    WriteFile(file, partial);
    t.kb->OpenMyMusic(file.string());
    EXPECT_EQ(t.Dialogs(), (Lines{kLoadError}));
    playsToItsEnd("from the recordings");
}

TEST(ScoreDownload, StyleTitlesCannotLeaveTheStyleFolder) {
    PageServer s;
    PageApp t(s, PageApp::SavedDemoLogin);
    t.app.Advance(0.4f);
    t.OpenLibrary();
    const std::string sid = t.Sid(7);
    t.Open(sid);
    // Read while the server still answers the view itself, so that the made-up views below carry a
    // valid download id and differ only in the title.
    const std::string did = t.page->downurlid;
    const auto before = Files(t.app.dataFolder());
    // Slashes and the dots of a step up are dropped, so "../../x" leaves x and "a/b" leaves ab.
    // Nothing is left of "..", so the name is built from the sid instead.
    const std::pair<std::string, std::string> titles[] = {{"../../x", "x.stl"}, {"a/b", "ab.stl"}, {"..", "style-" + sid + ".stl"}};
    for (const auto& entry : titles) {
        const std::string& title = entry.first;
        const std::string& file = entry.second;
        s.Answer([&](const httplib::Request& req, httplib::Response& res) {
            if (req.target.find("mod=view") == std::string::npos) return false;
            res.set_content("{\"title\":\"" + title + "\",\"downurlid\":\"" + did + "\",\"downurlsid\":\"" + sid + "\"}", "text/plain");
            return true;
        });
        t.app.ClearLog();
        t.store->UI->SetActive(true);
        t.Open(sid);
        t.Download();
        EXPECT_TRUE(fs::exists(fs::path(ScenePublicVar::stylePath) / file)) << title;
    }
    auto after = Files(t.app.dataFolder());
    // With the three expected files taken out, the snapshots must match, so a file written
    // anywhere else under the data folder, covers aside, would show up here.
    for (const auto& [title, file] : titles) after.erase("style/" + file);
    EXPECT_EQ(after, before);
}

TEST(ScoreDownload, BadScrambledTextsGiveTheLoadErrorAndPlayNothing) {
    PageServer s;
    PageApp t(s);
    t.OpenLibrary();
    const std::string table = s.server.ScrambleTable();
    struct Case {
        const char* name;
        std::string body;
        std::string setting;
    };
    // The first two break the digits and the table is sound. The third descrambles properly, but
    // into text that is no score. The last is a real score with an empty table setting.
    const Case cases[] = {{"an odd count of digits", "kqk", table},
                          {"a letter that is no hex digit", "kg", table},
                          {"no score inside", score_scramble::Scramble("这不是曲谱", table), table},
                          {"no table", ReadFile(s.server.root() / "site/data/1.velto"), ""}};
    for (const Case& c : cases) {
        Settings::Override("scramble", c.setting);
        s.Answer([&](const httplib::Request& req, httplib::Response& res) {
            // With an empty setting the handler steps aside and the server sends its own 1.velto.
            if (req.path != "/data/1.velto" || c.setting.empty()) return false;
            res.set_content(c.body, "text/plain");
            return true;
        });
        t.app.ClearLog();
        t.store->UI->SetActive(true);
        t.Open("1");
        t.Download();
        EXPECT_EQ(t.Dialogs(), (Lines{kLoadError})) << c.name;
        EXPECT_FALSE(t.page->bofangObj->activeSelf()) << c.name;
        // Neither the page nor the keyboard may hold a score, so nothing half read is left that a
        // later tap could play.
        EXPECT_EQ(t.page->jianpu, nullptr) << c.name;
        EXPECT_EQ(t.kb->jianpu, nullptr) << c.name;
        EXPECT_FALSE(t.kb->beginOK) << c.name;  // the library is still shown
        // The keyboard's tick must come back even though no score was opened; otherwise the
        // keyboard would stay paused after a bad file.
        t.app.Advance(1.6f);
        EXPECT_FALSE(t.kb->isMusicUI) << c.name;
        EXPECT_FALSE(t.kb->playJianPu) << c.name;
    }
}

}  // namespace
