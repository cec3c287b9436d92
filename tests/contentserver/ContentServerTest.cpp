/*
 * Runs a content server on a local port and checks its replies as the app would receive them. A
 * test starts a fresh LocalServer, sends requests through a Client or a raw socket, and compares
 * the text with exact strings or with the maps that Records builds. Where a reply can't show the
 * effect, the test looks at the server's folder, log or velto.db instead. Time limits are tested
 * by setting clockOffset, in seconds, rather than by waiting. The last test starts no server: it
 * runs the seed twice and compares the two results.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "library/ScoreScramble.h"
#include "tests/contentserver/RawHttp.h"
#include "tests/contentserver/ServerClient.h"
#include "tests/support/ContentServerFixture.h"
#include "tools/contentserver/Database.h"

namespace {

namespace fs = std::filesystem;
using namespace server_client;
using testing_support::LocalServer;

TEST(ContentServer, ListsPageByTwentyAndEndWithEndpage) {
    LocalServer s;
    Client c(s);
    const std::string list = "/plugin.php?id=velto_down&lid=6&app=yes&android=53";
    std::vector<std::string> sids;
    for (int page = 1; page <= 3; ++page) {
        // Page 1 is asked for without a page parameter, so the default page is covered too.
        const auto rows = Records(c.Get(list + (page > 1 ? "&page=" + std::to_string(page) : "")));
        // 45 scores at 20 a page give 20, 20 and 5 rows.
        ASSERT_EQ(rows.size(), page < 3 ? 20u : 5u) << page;
        for (const auto& r : rows) {
            EXPECT_EQ(r.at("counts"), "45");
            EXPECT_EQ(r.at("eacha"), "20");
            sids.push_back(r.at("sid"));
        }
    }
    // The set drops repeats, so a score listed on two pages would leave fewer than 45 ids even
    // though the row counts above were right.
    EXPECT_EQ(std::set<std::string>(sids.begin(), sids.end()).size(), 45u);
    // Page 4 would start after row 60, past the last of the 45. A page that is not a number gets
    // the same reply.
    EXPECT_EQ(c.Get(list + "&page=4"), "endpage");
    EXPECT_EQ(c.Get(list + "&page=x"), "endpage");
    EXPECT_EQ(Records(c.Get("/plugin.php?id=velto_down&a=0&b=0&yy=0&paixu=tj&app=yes&android=53")).size(), 20u);
    // A search is a list too; its words are data, never SQL or a pattern.
    EXPECT_EQ(Records(c.Get("/plugin.php?id=velto_down&key=" + Encode("欢乐") + "&app=yes")).size(), 2u);
    // As a LIKE wildcard "%" would match every title; taken as plain text it matches none, and a
    // search without matches answers "null". An empty key does the same instead of listing
    // everything.
    EXPECT_EQ(c.Get("/plugin.php?id=velto_down&key=" + Encode("%") + "&app=yes"), "null");
    EXPECT_EQ(c.Get("/plugin.php?id=velto_down&key=" + Encode("' OR 1=1 --") + "&app=yes"), "null");
    EXPECT_EQ(c.Get("/plugin.php?id=velto_down&key=&app=yes"), "null");
}

TEST(ContentServer, ReplyValuesHoldNoDelimiters) {
    LocalServer s;
    Client c(s);
    // Every list: no , : { } " inside a value.
    for (int lid = 1; lid <= 9; ++lid)
        for (int page = 1; page <= 3; ++page) {
            // Pages past the end of a short list do no harm here: a reply without "{" gives no
            // records, so the inner loops don't run.
            const std::string reply = c.Get("/plugin.php?id=velto_down&lid=" + std::to_string(lid) + "&app=yes&page=" + std::to_string(page));
            for (const auto& r : Records(reply))
                for (const auto& [k, v] : r) {
                    // The format has no escaping, so a comma or brace inside a title would split
                    // the record in the wrong place. The full-width forms "：" and "，" pass,
                    // because their UTF-8 bytes contain no ASCII characters.
                    EXPECT_EQ(v.find_first_of(",:{}\""), std::string::npos) << k << "=" << v;
                }
        }
    const auto search = Records(c.Get("/plugin.php?id=velto_down&key=" + Encode("绿袖子") + "&app=yes"));
    ASSERT_EQ(search.size(), 1u);
    EXPECT_EQ(search[0].at("title"), "绿袖子： 英国民歌， 6/8 拍");

    // The page reply: picture pages, comments (10 a page of 25), the detail record last; a ":"
    // only inside addresses.
    const std::string page = c.Get(kPlugin + "&mod=view&sid=1");
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(page.rfind("source/plugin/velto_down/pic/1-1.png|source/plugin/velto_down/pic/1-2.png|{", 0), 0u);
    auto records = Records(page);
    // Ten comments of the first page plus the detail record.
    ASSERT_EQ(records.size(), 11u);
    EXPECT_EQ(records[0].at("count"), "10");
    EXPECT_EQ(records[0].at("counts"), "25");
    const auto detail = records.back();
    EXPECT_EQ(detail.at("title"), "欢乐颂");
    EXPECT_EQ(detail.at("downurlsid"), "1");
    EXPECT_EQ(detail.at("video"), "http://127.0.0.1:" + std::to_string(s.port()) + "/app/velto/video.html?sid=1&btnname=视频教学");
    for (const auto& r : records)
        for (const auto& [k, v] : r) {
            // "|" is refused here as well, since in this reply it separates the picture pages from
            // each other and from the records. The colon has its own check below because two
            // fields may hold one.
            EXPECT_EQ(v.find_first_of(",{}\"|"), std::string::npos) << k;
            if (k != "message" && k != "video") {
                EXPECT_EQ(v.find(':'), std::string::npos) << k << "=" << v;
            }
        }
    // A page's values end at their first ":" in the app, but for the video address and messages.
    const auto greensleeves = Records(c.Get(kPlugin + "&mod=view&sid=3")).back();
    EXPECT_EQ(greensleeves.at("title"), "绿袖子： 英国民歌， 6/8 拍");
    EXPECT_EQ(greensleeves.at("cate"), "简谱");
    // 25 comments at 10 a page leave 5 on page 3, and the detail record makes 6. Page 4 has no
    // comments but still carries the detail record.
    EXPECT_EQ(Records(c.Get(kPlugin + "&mod=view&sid=1&page=3")).size(), 6u);
    EXPECT_EQ(Records(c.Get(kPlugin + "&mod=view&sid=1&page=4")).size(), 1u);
    // The detail record was read on the first request for score 1. Three more requests for that
    // score have followed, this one included, yet the count is up by one: asking for page 3 or 4
    // is not a view.
    EXPECT_EQ(Records(c.Get(kPlugin + "&mod=view&sid=1")).back().at("view"),
              std::to_string(std::stoi(detail.at("view")) + 1));
}

TEST(ContentServer, DownloadsServeTheRepositoryFiles) {
    LocalServer s;
    Client c(s);
    // A numbered-notation score: a path, then the score id; the file descrambles to the fixture.
    const std::string reply = c.Get(kPlugin + "&mod=down&sid=1&did=1007&android=53");
    ASSERT_EQ(reply, "data/1.velto|1");
    const std::string scrambled = c.Get("/data/1.velto");
    // The served file is scrambled, so it is compared only after Descramble has undone it with
    // this server's own table.
    EXPECT_EQ(score_scramble::Descramble(scrambled, s.ScrambleTable()), ReadFile(fs::path(VELTO_SOURCE_DIR) / "tests/practice/fixtures/ode_to_joy.txt"));
    // Score 1 exists but has no file with id 9, which gives a message in place of a path.
    EXPECT_EQ(c.Get(kPlugin + "&mod=down&sid=1&did=9"), "没有找到这个文件。");
    EXPECT_NE(Records(c.Get(kPlugin + "&mod=view&sid=1")).back().at("down"), "0");

    // Styles are for members: "notlogin" until the client logs in.
    const auto styles = Records(c.Get("/plugin.php?id=velto_down&lid=7&app=yes"));
    ASSERT_FALSE(styles.empty());
    const std::string sid = styles[0].at("sid");
    const auto detail = Records(c.Get(kPlugin + "&mod=view&sid=" + sid)).back();
    // The file id comes from the detail record, so the request is built from replies as the app
    // would build it.
    const std::string down = kPlugin + "&mod=down&sid=" + sid + "&did=" + detail.at("downurlid");
    EXPECT_EQ(c.Get(down), "notlogin");
    EXPECT_EQ(c.Login("demo", testing_support::kDemoPassword), "demo|success");
    const std::string path = c.Get(down);
    // The reply has the form path|sid, so its last sid.size() + 1 characters must be the bar and
    // the id.
    EXPECT_EQ(path.substr(path.size() - sid.size() - 1), "|" + sid);
    EXPECT_EQ(c.Get("/" + path.substr(0, path.find('|'))),
              ReadFile(fs::path(VELTO_BINARY_DIR) / "assets/style/default1 4-4 +y.mid"));
    s.server().Stop();  // writes the download log
    contentserver::Database db((s.root() / "velto.db").string());
    // Only one download counts for user 1: the request answered with "notlogin" and the earlier
    // one for score 1 were made without a session.
    EXPECT_EQ(db.QueryOne("SELECT COUNT(*) FROM downloads WHERE uid = 1")->Int(0), 1);
}

// A members' file is served only at the short-lived path a logged-in download request hands out.
TEST(ContentServer, MembersFilesOnlyAtTheirHandedOutPath) {
    LocalServer s;
    // The stranger never logs in, so whatever it is served does not depend on a session.
    Client c(s), stranger(s);
    const std::string sid = Records(c.Get("/plugin.php?id=velto_down&lid=7&app=yes"))[0].at("sid");
    const std::string did = Records(c.Get(kPlugin + "&mod=view&sid=" + sid)).back().at("downurlid");
    const std::string plain = "/data/" + sid + ".stl";
    // The leading slash has to go: joining an fs::path with an absolute path would discard the
    // root and site parts.
    const std::string bytes = ReadFile(s.root() / "site" / plain.substr(1));
    // ReadFile returns "" for a file it can't open, so without this check a wrong path would go
    // unnoticed until the bodies are compared.
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(c.Login("demo", testing_support::kDemoPassword), "demo|success");
    const std::string reply = c.Get(kPlugin + "&mod=down&sid=" + sid + "&did=" + did);
    const std::string path = "/" + reply.substr(0, reply.find('|'));
    ASSERT_NE(path, plain);
    EXPECT_EQ(path.substr(path.size() - 4), ".stl");  // the app stores a download by its ending
    // These characters would end the path or need encoding in a request, and the app uses the path
    // as it was handed out.
    EXPECT_EQ(path.find_first_of("?&#%"), std::string::npos) << path;
    std::string tampered = path;
    // Changes one character after the first "-" and keeps the length. Choosing between "a" and "b"
    // makes sure the new character differs from the old one.
    tampered[path.find('-') + 3] = tampered[path.find('-') + 3] == 'a' ? 'b' : 'a';
    struct Case {
        const char* what;
        // A reference, so a case uses the client's current cookie and connection.
        Client& who;
        std::string path;
        std::int64_t later;
        int status;
    };
    // Five minutes are 300 seconds, so 301 is just past the limit. The last case uses the same
    // offset with a public file, which shows that the 404 before it comes from the expired path
    // and not from the moved clock.
    const Case cases[] = {{"its plain path", stranger, plain, 0, 404},
                          {"its plain path, logged in", c, plain, 0, 404},
                          {"the handed-out path, without a cookie", stranger, path, 0, 200},
                          {"a changed token", stranger, tampered, 0, 404},
                          {"another file under the token", stranger, path.substr(0, path.rfind('/') + 1) + "1.velto", 0, 404},
                          {"the handed-out path after five minutes", stranger, path, 301, 404},
                          {"a file for everyone at its plain path", stranger, "/data/1.velto", 301, 200}};
    for (const Case& k : cases) {
        // The offset is set anew for each case and does not add up.
        s.clockOffset = k.later;
        // Goes round Client::Get, which returns the body alone, because the status is needed here.
        auto r = k.who.http.Get(k.path.c_str(), k.who.Headers());
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what;
        if (k.status == 200 && k.path == path) {
            EXPECT_EQ(r->body, bytes) << k.what;
        }
    }
}

// Replies name only the server's own names; a request for any other Host is refused.
TEST(ContentServer, AnswersOnlyToItsOwnNames) {
    LocalServer s(nullptr, [](contentserver::ContentServer::Options& o) { o.publicName = "music.example"; });
    const std::string port = std::to_string(s.port());
    // An accepted Host is echoed in the address as it was sent, capitals and port included, and
    // with no Host the loopback address and real port are used. Names match whole and without
    // regard to case: "music.example.evil" only begins with an accepted name and is refused, as is
    // a port with a letter in it.
    const struct {
        std::string host;  // "" sends none (HTTP/1.0)
        int status;
        std::string reply;
    } cases[] = {{"127.0.0.1:" + port, 200, "53|http://127.0.0.1:" + port + "/app/update.html"},
                 {"localhost:" + port, 200, "53|http://localhost:" + port + "/app/update.html"},
                 {"music.example", 200, "53|http://music.example/app/update.html"},
                 {"Music.Example:8080", 200, "53|http://Music.Example:8080/app/update.html"},
                 {"", 200, "53|http://127.0.0.1:" + port + "/app/update.html"},
                 {"evil.example:80", 400, ""},
                 {"127.0.0.1.evil.example", 400, ""},
                 {"music.example.evil", 400, ""},
                 {"127.0.0.1:80x", 400, ""}};
    for (const auto& k : cases) {
        // A raw socket sends the Host line exactly as written, or leaves it out.
        raw_http::Socket c(s.port());
        c.Send(k.host.empty() ? "GET /plugin.php?id=velto_down&app=yes&updata=yes HTTP/1.0\r\n\r\n"
                              : "GET /plugin.php?id=velto_down&app=yes&updata=yes HTTP/1.1\r\nHost: " + k.host + "\r\n\r\n");
        const auto replies = raw_http::ReadReplies(c, 1, 2000);
        ASSERT_EQ(replies.size(), 1u) << k.host;
        EXPECT_EQ(replies[0].status, k.status) << k.host;
        if (k.status == 200) {
            EXPECT_EQ(replies[0].body, k.reply) << k.host;
        }
    }
}

TEST(ContentServer, StaticFilesComeOnlyFromTheSiteFolder) {
    LocalServer s;
    // The link lies inside the site folder but its target does not, so a check of the requested
    // path alone would let the database out.
    fs::create_symlink(s.root() / "velto.db", s.root() / "site/link.db");
    Client c(s);
    EXPECT_NE(c.Get("/source/plugin/velto_down/fenlei/book.txt").find("fenlei"), std::string::npos);
    // %2e is a dot, %2f a slash and %00 a zero byte, so some paths turn into climbing or cut-off
    // ones only after decoding. The others are a link, a hidden name, a folder, and a path that
    // wrongly includes the site folder's own name.
    for (const std::string path : {"/../velto.db", "/%2e%2e/velto.db", "/data/..%2f..%2fvelto.db", "/link.db", "/.hidden",
                                   "/data", "/site/data/1.velto", "/data/1.velto%00.png"}) {
        auto r = c.http.Get(path.c_str());
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        // A SQLite database file begins with the text "SQLite format 3", so its content would show
        // up here whatever the status said.
        EXPECT_EQ(r->body.find("SQLite"), std::string::npos) << path;
    }
    // Request bodies are limited to 64 KB.
    auto big = c.http.Post((kPlugin + "&mod=view&sid=1").c_str(), "message=" + std::string(70 * 1024, 'a'), kForm.c_str());
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
}

TEST(ContentServer, AccountsRegisterWithASingleUseCodeAndKeepHashesOnly) {
    LocalServer s;
    Client c(s);
    const std::string phone = "13711112222";
    // The code goes only to the server's log, six digits.
    const std::string sent = c.SendCode(phone);
    EXPECT_EQ(sent, "验证码已发送，请查收短信。");
    const std::string code = s.LastCode(phone);
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(sent.find(code), std::string::npos);

    // Five wrong tries use the code up.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    // Register fetches a new form hash on each call, so these tries fail because of the code and
    // not because of a used hash.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.Register("新用户", phone, wrong, "pa&ss=word"), "验证码错误。");
    EXPECT_EQ(c.Register("新用户", phone, code, "pa&ss=word"), "验证码已失效，请重新获取。");

    s.clockOffset = 61;  // one code a minute
    c.SendCode(phone);
    const std::string fresh = s.LastCode(phone);
    EXPECT_EQ(c.Register("新用户", phone, fresh, "pa&ss=word"), "success");
    // The phone number is now taken, and that is what the reply names even though the code has
    // been used as well.
    EXPECT_EQ(c.Register("另一个", phone, fresh, "pa&ss=word"), "该手机号已经注册。");
    // The password exactly as typed: "&", "=" and non-ASCII survive the form.
    EXPECT_EQ(c.Login(phone, "pa&ss=word"), "新用户|success");
    // A login works by phone or by name. The password here is the part before "=", which would be
    // accepted if the form had been cut there when registering.
    EXPECT_EQ(c.Login("新用户", "pa&ss"), "用户名或者密码错误，请重新输入。");

    // A code expires after ten minutes; a form hash serves once.
    c.SendCode("13711113333");
    // The code was sent at offset 61, so 662 is 601 seconds later, one past the ten minutes.
    s.clockOffset = 662;
    EXPECT_EQ(c.Register("迟到的", "13711113333", s.LastCode("13711113333"), "secret99"), "验证码已失效，请重新获取。");
    // Fetched by hand because SendCode takes a new hash each time, and here the same one must be
    // sent twice.
    const std::string hash = c.Hash();
    EXPECT_EQ(c.Post(kSms + "&act=sendseccode&clienttype=web&app=yes", Form({{"formhash", hash}, {"phone", phone}})),
              "验证码已发送，请查收短信。");
    // This is also a second code within a minute, but the reply is about the expired page, so the
    // hash is what stops it.
    EXPECT_EQ(c.Post(kSms + "&act=sendseccode&clienttype=web&app=yes", Form({{"formhash", hash}, {"phone", phone}})),
              "页面已过期，请重新获取验证码。");

    contentserver::Database db((s.root() / "velto.db").string());
    const std::string stored = db.QueryOne("SELECT hash FROM users WHERE phone = ?", {phone})->Text(0);
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_EQ(stored.find("pa&ss"), std::string::npos);
    // The shorter text also finds the full password, since that begins with it.
    for (const std::string& line : s.Log()) {
        EXPECT_EQ(line.find("pa&ss"), std::string::npos) << line;
    }
}

TEST(ContentServer, OneLiveSessionPerAccount) {
    LocalServer s;
    Client first(s), second(s);
    // Posts directly rather than through Login, because the Set-Cookie header itself is examined.
    // The phone number belongs to the same account as the name "demo".
    auto r = first.http.Post((kSms + "&act=phonemimalogin&loginsubmit=yes&app=yes").c_str(),
                             Form({{"phone_login", "13800000000"}, {"phone_password", testing_support::kDemoPassword}}),
                             kForm.c_str());
    ASSERT_TRUE(r);
    const std::string cookie = r->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_EQ(cookie.find(testing_support::kDemoPassword), std::string::npos);
    // Client::Post would have stored the cookie; after a direct post it must be done here, or the
    // next request goes out without a session.
    first.Keep(r);
    EXPECT_EQ(first.Get(kPlugin + "&usrinfo=yes"), "钢琴会员|demo");

    EXPECT_EQ(second.Login("demo", testing_support::kDemoPassword), "demo|success");
    EXPECT_NE(first.cookie, second.cookie);
    // The second login ended the first session. The older client is told so with "repeat login",
    // and gets "notlogin" only after logging out itself.
    EXPECT_EQ(first.Get(kPlugin + "&usrinfo=yes"), "repeat login");
    EXPECT_EQ(second.Get(kPlugin + "&usrinfo=yes"), "钢琴会员|demo");
    first.Get(kPlugin + "&logout=yes");
    EXPECT_EQ(first.Get(kPlugin + "&usrinfo=yes"), "notlogin");

    // Favourites and comments belong to the session's user.
    EXPECT_EQ(second.Get(kPlugin + "&mod=favorites&sid=2"), "收藏成功！");
    EXPECT_EQ(second.Get(kPlugin + "&mod=favorites&sid=2"), "您已经收藏过这首曲谱了。");
    const auto favourites = Records(second.Get("/plugin.php?id=velto_down:velto_down_user&p=favorites&app=yes"));
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites[0].at("sid"), "2");
    EXPECT_EQ(first.Get("/plugin.php?id=velto_down:velto_down_user&p=favorites&app=yes"), "notlogin");
    // The sid parameter takes the id of the favourite entry here, not the id of the score.
    EXPECT_EQ(second.Get("/plugin.php?id=velto_down:velto_down_user&p=favoritesdel&app=yes&sid=" + favourites[0].at("id")), "删除成功。");
    EXPECT_EQ(second.Get("/plugin.php?id=velto_down:velto_down_user&p=favorites&app=yes"), "null");
    EXPECT_EQ(first.Post(kPlugin + "&mod=view&sid=2", Form({{"message", "很好听的曲子"}})), "请先登录，再发表评论。");
    EXPECT_EQ(second.Post(kPlugin + "&mod=view&sid=2", Form({{"message", "短"}})), "评论要在5到100个字之间。");
    EXPECT_EQ(second.Post(kPlugin + "&mod=view&sid=2", Form({{"message", "很好听: 谢谢, 分享"}})), "评论成功！");
    // The new comment comes first. Its comma has become a full-width one, while the colon stays,
    // as messages may hold it.
    EXPECT_EQ(Records(second.Get(kPlugin + "&mod=view&sid=2"))[0].at("message"), "很好听: 谢谢， 分享");
}

TEST(ContentServer, SmallRepliesAndTheOnlineList) {
    LocalServer s;
    Client c(s);
    const std::string base = "http://127.0.0.1:" + std::to_string(s.port()) + "/";
    EXPECT_EQ(c.Get(kPlugin + "&updata=yes"), "53|" + base + "app/update.html");
    EXPECT_EQ(c.Get("/plugin.php?id=velto_down&app=yes&checkbanben=android"), "banben53");
    EXPECT_EQ(c.Get(kPlugin + "&showzhuxiao=yes"), "1");
    EXPECT_EQ(c.Get(kPlugin + "&usrinfo=yes"), "notlogin");
    EXPECT_EQ(c.Hash().size(), 16u);
    const std::string list = c.Get("/app/velto/veltomusiclist.txt");
    EXPECT_EQ(list.rfind("欢乐颂|" + base + "data/1.velto|1-1.png\n", 0), 0u) << list;
    // Lines are separated, not ended: a last line feed would read as an empty last row.
    EXPECT_NE(list.back(), '\n');
    // The leading line feed ties the match to the start of a row. In this list the title keeps its
    // ASCII colon, unlike in the records, but its comma is full-width here too.
    EXPECT_NE(list.find("\n绿袖子: 英国民歌， 6/8 拍|" + base + "data/3.velto"), std::string::npos) << list;
    auto r = c.http.Get("/plugin.php?id=nothing");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
}

// The seed makes the same data from the same repository, every time.
TEST(ContentServer, SeedIsDeterministic) {
    // The process id keeps test runs that share the temporary folder apart.
    const fs::path a = fs::temp_directory_path() / ("velto-seed-a-" + std::to_string(getpid()));
    const fs::path b = fs::temp_directory_path() / ("velto-seed-b-" + std::to_string(getpid()));
    // Both runs get the same options except for the output folder, so any difference comes from
    // the seed itself.
    for (const fs::path& out : {a, b}) {
        contentserver::Seed::Options o;
        o.source = VELTO_SOURCE_DIR;
        o.styles = fs::path(VELTO_BINARY_DIR) / "assets/style";
        o.out = out;
        o.iterations = 1000;
        contentserver::Seed(o).Run();
    }
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(a / "site")) {
        if (!e.is_regular_file()) continue;
        ++files;
        // The path relative to one site folder is looked up in the other. A file absent there
        // reads as "" and so differs from any file with content.
        EXPECT_EQ(ReadFile(e.path()), ReadFile(b / "site" / fs::relative(e.path(), a / "site"))) << e.path();
    }
    // Without a lower bound, an empty site folder would pass the loop above.
    EXPECT_GT(files, 150u);
    contentserver::Database da((a / "velto.db").string()), db((b / "velto.db").string());
    // The users table includes the password hashes, so these must come out the same in both runs
    // too.
    for (const char* table : {"users", "scores", "lists", "list_scores", "comments"}) {
        const std::string q = std::string("SELECT * FROM ") + table + " ORDER BY 1";
        const auto ra = da.Query(q), rb = db.Query(q);
        // Must stop the test on a mismatch, because the loop below uses the index of one result on
        // the other.
        ASSERT_EQ(ra.size(), rb.size()) << table;
        for (std::size_t i = 0; i < ra.size(); ++i) {
            EXPECT_EQ(ra[i].values, rb[i].values) << table << " row " << i;
        }
    }
    // The paging checks on score 1 count on exactly these 25 comments.
    EXPECT_EQ(da.QueryOne("SELECT COUNT(*) FROM comments WHERE sid = 1")->Int(0), 25);
    fs::remove_all(a);
    fs::remove_all(b);
}

}  // namespace
