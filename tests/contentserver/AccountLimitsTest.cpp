// Accounts that resist guessing: password checks that hold up no other request and take as long
// for unknown names, limits on failed logins and SMS codes, sessions and tables that do not grow
// without end.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/contentserver/RawHttp.h"
#include "tests/contentserver/ServerClient.h"
#include "tools/contentserver/Database.h"

namespace {

using namespace server_client;
using raw_http::Clock;
using raw_http::MsSince;
using Options = contentserver::ContentServer::Options;

const std::string kLogin = kSms + "&act=phonemimalogin&loginsubmit=yes&app=yes";
const std::string kWrong = "用户名或者密码错误，请重新输入。";

double MedianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ListMs(Client& c) {
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        const auto start = Clock::now();
        c.Get("/plugin.php?id=velto_down&a=0&b=0&yy=0&paixu=tj&app=yes&android=53");
        times.push_back(MsSince(start));
    }
    return MedianMs(times);
}

// Costly hashes (about 10 ms a check), as real ones are.
void CostlyHashes(Options& o) {
    o.iterations = 40000;
    o.limits.freeFailures = 1000000;
    o.limits.lockFailures = 1000000;
}

TEST(ContentServerAccounts, WrongLoginsHoldUpNoListAndTakeAsLongForUnknownNames) {
    LocalServer s(nullptr, CostlyHashes);
    // A known account hashed at the server's cost.
    Client c(s);
    c.SendCode("13755556666");
    ASSERT_EQ(c.Register("计时用户", "13755556666", s.LastCode("13755556666"), "right-password"), "success");
    Client lists(s);
    const double idle = ListMs(lists);

    std::atomic<bool> stop{false};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 8; ++i)
        guessers.emplace_back([&, i] {
            Client g(s);
            for (int k = 0; !stop; ++k) g.Login(k % 2 ? "13755556666" : "nobody" + std::to_string(i) + "x" + std::to_string(k), "wrong-password");
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double busy = ListMs(lists);
    stop = true;
    for (auto& t : guessers) t.join();
    // At most twice the idle time, with slack for a loaded machine (the old server, whose checks
    // held its one lock, took 30 ms here).
    EXPECT_LE(busy, 2 * idle + 5) << "idle " << idle << " ms";

    // The known account and an unknown name answer a wrong password in about the same time.
    std::vector<double> known, unknown;
    for (int i = 0; i < 9; ++i)
        for (const auto& [who, times] : {std::pair{"13755556666", &known}, std::pair{"13755550000", &unknown}}) {
            const auto start = Clock::now();
            EXPECT_EQ(c.Login(who, "wrong-password"), kWrong);
            times->push_back(MsSince(start));
        }
    const double k = MedianMs(known), u = MedianMs(unknown);
    EXPECT_GT(u, 0.6 * k) << "known " << k << " ms, unknown " << u << " ms";
    EXPECT_LT(u, 1.6 * k) << "known " << k << " ms, unknown " << u << " ms";
}

TEST(ContentServerAccounts, FailedLoginsAndCodesAreLimited) {
    LocalServer s(nullptr, [](Options& o) {
        o.proxy = "127.0.0.1";
        o.limits.clientFailures = 12;
        o.limits.clientCodesPerHour = 8;
        o.limits.serverCodesPerHour = 12;
    });
    Client c(s);
    const std::string right = testing_support::kDemoPassword;
    // The delays grow after three failures; ten lock the account, even against the right password.
    struct Step {
        std::int64_t clock;
        const char* password;
        const char* reply;  // the start of the reply
    };
    const Step steps[] = {
        {0, "wrong1", "用户名或者密码错误"}, {0, "wrong2", "用户名或者密码错误"}, {0, "wrong3", "用户名或者密码错误"},
        {0, "wrong4", "用户名或者密码错误"}, {0, "wrong5", "登录太频繁，请1秒后再试"},   {1, "wrong5", "用户名或者密码错误"},
        {1, "demo1234", "登录太频繁，请2秒后再试"}, {3, "wrong6", "用户名或者密码错误"},  {7, "wrong7", "用户名或者密码错误"},
        {15, "wrong8", "用户名或者密码错误"},      {31, "wrong9", "用户名或者密码错误"}, {63, "wrong10", "用户名或者密码错误"},
        {63, "demo1234", "密码错误次数过多，账号已锁定，请15分钟后再试"},
        {500, "demo1234", "密码错误次数过多，账号已锁定，请8分钟后再试"},
        {63 + 900, "demo1234", "demo|success"},
    };
    for (const Step& step : steps) {
        s.clockOffset = step.clock;
        const std::string reply = c.Login("demo", step.password);
        EXPECT_EQ(reply.rfind(step.reply, 0), 0u) << "at " << step.clock << " s with " << step.password << ": " << reply;
    }
    // The same account by its phone number counts the same failures.
    for (int i = 0; i < 5; ++i) c.Login(i % 2 ? "乐乐" : "13900000000", "wrong");
    EXPECT_EQ(c.Login("13900000000", right).rfind("登录太频繁", 0), 0u);

    // Codes: one a minute and five an hour to a phone.
    s.clockOffset = 10000;
    const std::string phone = "13712345678";
    EXPECT_EQ(c.SendCode(phone), "验证码已发送，请查收短信。");
    EXPECT_EQ(c.SendCode(phone), "验证码发送太频繁，请60秒后再试。");
    for (int i = 1; i < 5; ++i) {
        s.clockOffset = 10000 + 61 * i;
        EXPECT_EQ(c.SendCode(phone), "验证码已发送，请查收短信。") << i;
    }
    s.clockOffset = 10000 + 61 * 5;
    EXPECT_EQ(c.SendCode(phone), "该手机号获取验证码次数过多，请一小时后再试。");
    s.clockOffset = 10000 + 3600 + 1;
    EXPECT_EQ(c.SendCode(phone), "验证码已发送，请查收短信。");

    // Behind the proxy each forwarded client has its own limits, and the server one for all.
    Client a(s), b(s);
    a.forwardedFor = "198.51.100.7";
    b.forwardedFor = "198.51.100.8, 203.0.113.9";
    s.clockOffset = 20000;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a.SendCode("1380000100" + std::to_string(i)), "验证码已发送，请查收短信。") << i;
    EXPECT_EQ(a.SendCode("13800001009"), "获取验证码次数过多，请一小时后再试。");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.SendCode("1380000200" + std::to_string(i)), "验证码已发送，请查收短信。") << i;
    EXPECT_EQ(b.SendCode("13800002009"), "验证码发送繁忙，请稍后再试。");
    for (int i = 0; i < 12; ++i) EXPECT_EQ(a.Login("someone" + std::to_string(i), "wrong"), kWrong);
    EXPECT_EQ(a.Login("demo", right).rfind("登录失败次数过多", 0), 0u);
    EXPECT_EQ(b.Login("demo", right), "demo|success");
}

TEST(ContentServerAccounts, SessionsExpireAndTablesStayBounded) {
    LocalServer s(nullptr, [](Options& o) {
        o.maxFormHashes = 50;
        o.maxDownloadLog = 20;
    });
    Client c(s);
    ASSERT_EQ(c.Login("demo", testing_support::kDemoPassword), "demo|success");
    // Used within 30 days a session lives on; idle for longer it ends.
    for (int day : {20, 40, 60}) {
        s.clockOffset = day * 24 * 3600;
        EXPECT_EQ(c.Get(kPlugin + "&usrinfo=yes"), "钢琴会员|demo") << day;
    }
    s.clockOffset = 91 * 24 * 3600;
    EXPECT_EQ(c.Get(kPlugin + "&usrinfo=yes"), "notlogin");

    for (int i = 0; i < 200; ++i) c.Hash();
    const std::string newest = c.Hash();
    contentserver::Database db((s.root() / "velto.db").string());
    const std::int64_t down = db.QueryOne("SELECT down FROM scores WHERE sid = 1")->Int(0);
    for (int i = 0; i < 50; ++i) c.Get(kPlugin + "&mod=down&sid=1&did=1007&android=53");
    s.server().Stop();
    EXPECT_LE(db.QueryOne("SELECT COUNT(*) FROM form_hashes")->Int(0), 50);
    EXPECT_TRUE(db.QueryOne("SELECT 1 FROM form_hashes WHERE hash = ?", {newest}));
    EXPECT_LE(db.QueryOne("SELECT COUNT(*) FROM downloads")->Int(0), 20);
    EXPECT_EQ(db.QueryOne("SELECT down FROM scores WHERE sid = 1")->Int(0), down + 50);
}

}  // namespace
