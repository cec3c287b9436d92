// The catalogue at scale: title search as a substring search, first pages that cost the same at
// any size, reads that never wait for a writer, and writes that survive a killed server.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <regex>
#include <thread>

#include "tests/contentserver/RawHttp.h"
#include "tests/contentserver/ServerClient.h"
#include "tools/contentserver/Database.h"
#include "tools/contentserver/Seed.h"

namespace {

using namespace server_client;
using raw_http::Clock;
using raw_http::MsSince;

const std::string kRecommended = "/plugin.php?id=velto_down&a=0&b=0&yy=0&paixu=tj&app=yes&android=53";

std::string Search(const std::string& key) { return "/plugin.php?id=velto_down&key=" + Encode(key) + "&app=yes"; }

// Every sid of a list, page by page.
std::vector<std::string> AllSids(Client& c, const std::string& list) {
    std::vector<std::string> sids;
    for (int page = 1; page < 100; ++page) {
        const auto rows = Records(c.Get(list + (page > 1 ? "&page=" + std::to_string(page) : "")));
        if (rows.empty()) break;
        for (const auto& r : rows) sids.push_back(r.at("sid"));
    }
    return sids;
}

TEST(ContentServerCatalogue, SearchFindsEveryTitleHoldingTheKey) {
    LocalServer s;
    Client c(s);
    contentserver::Database db((s.root() / "velto.db").string());
    // Keys of one, two, three and more characters, in either case, with the characters LIKE and
    // the index syntax treat specially.
    for (const std::string key : {"乐", "欢乐", "绿袖子", "MIDI", "midi", "练习 0", "4-4", "6/8", "e", "（", "\"", "a\" OR \"b"}) {
        std::string pattern = "%";
        for (char ch : key) pattern += (ch == '%' || ch == '_' || ch == '\\' ? "\\" : "") + std::string(1, ch);
        std::vector<std::string> expected;
        for (const auto& r : db.Query("SELECT sid FROM scores WHERE title LIKE ? ESCAPE '\\' ORDER BY sid", {pattern + "%"}))
            expected.push_back(r.Text(0));
        EXPECT_EQ(AllSids(c, Search(key)), expected) << key;
    }
}

double FirstPageMs(Client& c, const std::string& list) {
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        const auto start = Clock::now();
        const std::string reply = c.Get(list);
        times.push_back(MsSince(start));
        EXPECT_NE(reply.find("\"sid\""), std::string::npos) << list;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

TEST(ContentServerCatalogue, FirstPagesCostTheSameAtAHundredThousandScores) {
    const fs::path big = fs::temp_directory_path() / ("velto-seed-big-" + std::to_string(getpid()));
    contentserver::Seed::Options o;
    o.source = VELTO_SOURCE_DIR;
    o.styles = fs::path(VELTO_BINARY_DIR) / "assets/style";
    o.out = big;
    o.iterations = 1000;
    o.generated = 100000;
    contentserver::Seed(o).Run();
    LocalServer small, large(nullptr, nullptr, big);
    Client a(small), b(large);
    // Lists, and searches for keys with few matches, of each length.
    for (const std::string& list : {kRecommended, std::string("/plugin.php?id=velto_down&lid=6&app=yes&android=53"),
                                   Search("奇异恩典"), Search("奇异"), Search("恩")}) {
        const double at100 = FirstPageMs(a, list), at100k = FirstPageMs(b, list);
        EXPECT_LE(at100k, 3 * at100 + 1) << list << ": " << at100 << " ms at the seed's size";
    }
    fs::remove_all(big);
}

TEST(ContentServerCatalogue, ReadsAndCountsNeverWaitForAWriter) {
    LocalServer s;
    Client c(s);
    contentserver::Database writer((s.root() / "velto.db").string());
    writer.Exec("BEGIN IMMEDIATE");
    writer.Query("INSERT INTO comments (sid, uid, author, message, dateline) VALUES (2, 1, 'demo', '写着的评论', '2024-01-01')");
    std::thread commit([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        writer.Exec("COMMIT");
    });
    for (const std::string& request : {kRecommended, kPlugin + "&mod=view&sid=2", kPlugin + "&mod=down&sid=1&did=1007&android=53",
                                      Search("欢乐")}) {
        const auto start = Clock::now();
        EXPECT_NE(c.Get(request), "<no reply>");
        EXPECT_LT(MsSince(start), 500) << request;
    }
    commit.join();
}

// What the server acknowledged is in its file after a kill -9 right after the reply.
TEST(ContentServerCatalogue, AcknowledgedWritesSurviveAKilledServer) {
    const fs::path root = fs::temp_directory_path() / ("velto-killed-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::copy(testing_support::SeedTemplate(), root, fs::copy_options::recursive);
    const fs::path portFile = root / "port", log = root / "log";
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(log.c_str(), "w", stderr)) _exit(126);
        execl(VELTO_CONTENTSERVER, VELTO_CONTENTSERVER, "--root", root.c_str(), "--port-file", portFile.c_str(), nullptr);
        _exit(127);
    }
    int port = 0;
    for (int i = 0; i < 200 && !port; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream(portFile) >> port;
    }
    ASSERT_GT(port, 0);
    httplib::Client http("127.0.0.1", port);
    const auto post = [&](const std::string& path, const std::string& body, const std::string& cookie = "") {
        auto r = http.Post(path.c_str(), cookie.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", cookie}}, body, kForm.c_str());
        return r ? std::pair{r->body, r->get_header_value("Set-Cookie")} : std::pair{std::string("<no reply>"), std::string()};
    };
    const std::string phone = "13722223333";
    const auto hash = [&] { return http.Get((kPlugin + "&getformhash=yes").c_str())->body; };
    ASSERT_EQ(post(kSms + "&act=sendseccode&clienttype=web&app=yes", Form({{"formhash", hash()}, {"phone", phone}})).first,
              "验证码已发送，请查收短信。");
    std::smatch code;
    const std::string logged = ReadFile(log);
    ASSERT_TRUE(std::regex_search(logged, code, std::regex("SMS to " + phone + ": code ([0-9]{6})")));
    ASSERT_EQ(post(kSms + "&act=aloneregister&inajax=1&velto=yes&app=yes",
                   Form({{"formhash", hash()}, {"tormelax_sms_alone_submit", "true"}, {"alone_phone_reg", phone},
                         {"alone_seccode", code[1]}, {"alone_username", "存活者"}, {"alone_password1", "survive1"},
                         {"alone_password2", "survive1"}}))
                  .first,
              "success");
    const auto login = post(kSms + "&act=phonemimalogin&loginsubmit=yes&app=yes", Form({{"phone_login", phone}, {"phone_password", "survive1"}}));
    const std::string cookie = login.second.substr(0, login.second.find(';'));
    ASSERT_EQ(post(kPlugin + "&mod=view&sid=2", Form({{"message", "杀不掉的评论"}}), cookie).first, "评论成功！");
    ASSERT_EQ(http.Get((kPlugin + "&mod=favorites&sid=3").c_str(), httplib::Headers{{"Cookie", cookie}})->body, "收藏成功！");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    contentserver::Database db((root / "velto.db").string());
    const auto uid = db.QueryOne("SELECT uid FROM users WHERE phone = ?", {phone});
    ASSERT_TRUE(uid);
    EXPECT_TRUE(db.QueryOne("SELECT 1 FROM comments WHERE uid = ? AND message = '杀不掉的评论'", {uid->Int(0)}));
    EXPECT_TRUE(db.QueryOne("SELECT 1 FROM favorites WHERE uid = ? AND sid = 3", {uid->Int(0)}));
    fs::remove_all(root);
}

}  // namespace
