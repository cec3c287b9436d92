// The server under abuse from one address (every client of the loopback server is 127.0.0.1): each
// case runs while a normal request is timed and the process's memory is sampled.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "tests/contentserver/RawHttp.h"
#include "tests/support/ContentServerFixture.h"

namespace {

using namespace raw_http;
using testing_support::LocalServer;

const std::string kProbe = "/source/plugin/velto_down/fenlei/book.txt";
// The address sanitizer keeps freed memory in quarantine (256 MB) before it reuses it.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kAllocatorSlackMB = 320;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kAllocatorSlackMB = 320;
#else
constexpr std::size_t kAllocatorSlackMB = 0;
#endif
#else
constexpr std::size_t kAllocatorSlackMB = 0;
#endif
// The time a request has to arrive whole (10 s unless set; shorter here to keep the test short).
constexpr int kRequestSeconds = 3;

std::size_t ResidentMB() {
    std::ifstream in("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) >> 20;
}

// The median time of a normal request on a fresh connection; 10 s when it gets no reply.
double ProbeMs(int port) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        Socket s(port);
        const bool answered = s.Send(Get(kProbe)) && ReadReplies(s, 1, 3000).size() == 1;
        times.push_back(answered ? MsSince(start) : 10000);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

// A biggest file of the site, with its size.
std::pair<std::string, std::size_t> BigFile(const LocalServer& s) {
    std::pair<std::string, std::size_t> best;
    for (const auto& e : std::filesystem::recursive_directory_iterator(s.root() / "site/data"))
        if (e.is_regular_file() && e.path().extension() != ".stl" && e.file_size() > best.second)
            best = {"/" + std::filesystem::relative(e.path(), s.root() / "site").string(), e.file_size()};
    return best;
}

struct Abuse {
    const char* name;
    // Starts the abuse; it runs until `stop`; returns what went wrong, "" when nothing did.
    std::function<std::string(LocalServer&, const std::atomic<bool>& stop)> run;
    std::size_t memoryMB;  // bound on the growth of the process's memory while it runs
    double extraMs;        // bound on what it adds to a normal request's time
};

std::string ChunkedPosts(LocalServer& s, const std::atomic<bool>& stop, int count) {
    std::vector<std::thread> posts;
    std::atomic<int> refused{0};
    for (int i = 0; i < count; ++i)
        posts.emplace_back([&] {
            Socket c(s.port());
            c.Send("POST /plugin.php?id=velto_down&app=yes&mod=view&sid=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n");
            const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
            // 512 MB unless the server refuses first: it closes the connection once a body
            // passes the limit.
            int sent = 0;
            while (sent < 8192 && !stop && c.Send(chunk)) ++sent;
            if (sent < 128) ++refused;
        });
    for (auto& t : posts) t.join();
    return refused == count ? "" : std::to_string(count - refused) + " of the bodies were read past 8 MB";
}

const Abuse kAbuses[] = {
    {"one chunked body of 512 MB", [](LocalServer& s, const std::atomic<bool>& stop) { return ChunkedPosts(s, stop, 1); }, 32, 100},
    {"four chunked bodies of 512 MB", [](LocalServer& s, const std::atomic<bool>& stop) { return ChunkedPosts(s, stop, 4); }, 48, 100},
    {"a range of 1500 parts",
     [](LocalServer& s, const std::atomic<bool>&) -> std::string {
         const auto [path, size] = BigFile(s);
         std::string ranges = "bytes=0-";
         for (int i = 1; i < 1500; ++i) ranges += ",0-";
         Socket c(s.port());
         c.Send(Get(path, "Range: " + ranges + "\r\nConnection: close\r\n"));
         const std::size_t bytes = CountBytes(c, 4 * size, 5000);
         return bytes <= size + 1024 ? "" : std::to_string(bytes) + " bytes for a file of " + std::to_string(size);
     },
     32, 100},
    {"200 connections sending a header line every second, or a body byte",
     [](LocalServer& s, const std::atomic<bool>& stop) -> std::string {
         std::vector<std::unique_ptr<Socket>> slow;
         for (int i = 0; i < 200; ++i) {
             slow.push_back(std::make_unique<Socket>(s.port()));
             slow.back()->Send(i % 2 ? "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                     : "POST /plugin.php?id=velto_down&app=yes&mod=view&sid=1 HTTP/1.1\r\n"
                                       "Host: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n");
         }
         const auto start = Clock::now();
         while (!stop)
             for (std::size_t i = 0; i < slow.size(); ++i) {
                 if (!slow[i]->closed) slow[i]->Send(i % 2 ? "X-Slow: 1\r\n" : "a");
                 slow[i]->Read(0);
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
             }
         // Every one is cut off once its request time is over.
         int open = 0;
         for (auto& c : slow) open += !c->ClosedWithin(std::max(0, (kRequestSeconds + 2) * 1000 - static_cast<int>(MsSince(start))));
         return open == 0 ? "" : std::to_string(open) + " slow connections still open after the request time";
     },
     32, 100},
    {"pipelined requests on kept connections",
     [](LocalServer& s, const std::atomic<bool>& stop) -> std::string {
         const std::vector<std::string> paths = {kProbe, "/app/update.html", "/plugin.php?id=velto_down&app=yes&updata=yes",
                                                 "/app/velto/video.html", "/plugin.php?id=velto_down&app=yes&checkbanben=android"};
         while (!stop) {
             Socket c(s.port());
             std::string all;
             for (int round = 0; round < 3; ++round)
                 for (const auto& p : paths) all += Get(p);
             c.Send(all);
             const auto replies = ReadReplies(c, 15, 5000);
             if (replies.size() != 15) return std::to_string(replies.size()) + " of 15 pipelined requests answered";
             if (replies[4].body != "banben53" || replies[14].body != "banben53" ||
                 replies[3].body.find("视频教学") == std::string::npos)
                 return "pipelined replies out of order";
         }
         return "";
     },
     32, 100},
};

TEST(ContentServerAbuse, StaysBoundedAndAnswersOthersPromptly) {
    LocalServer s(nullptr, [](contentserver::ContentServer::Options& o) { o.requestSeconds = kRequestSeconds; });
    const double idle = ProbeMs(s.port());
    for (const Abuse& abuse : kAbuses) {
        SCOPED_TRACE(abuse.name);
        const std::size_t before = ResidentMB();
        std::atomic<bool> stop{false};
        std::atomic<std::size_t> peak{before};
        std::thread sampler([&] {
            while (!stop) {
                peak = std::max(peak.load(), ResidentMB());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        std::string failure;
        std::thread attack([&] { failure = abuse.run(s, stop); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double busy = ProbeMs(s.port());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        stop = true;
        attack.join();
        sampler.join();
        EXPECT_EQ(failure, "");
        EXPECT_LE(busy, idle + abuse.extraMs) << "idle " << idle << " ms";
        EXPECT_LE(peak - before, abuse.memoryMB + kAllocatorSlackMB) << "MB more than the " << before << " MB before";
    }
}

// Requests after the first on a kept connection wait for nothing (no Nagle delay against the
// client's delayed acknowledgement), and bursts of connections find room in the listen queue.
TEST(ContentServerAbuse, KeptConnectionsAnswerAtOnceAndTheListenQueueIsDeep) {
    LocalServer s;
    Socket c(s.port());
    const auto start = Clock::now();
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(c.Send(Get("/plugin.php?id=velto_down&app=yes&checkbanben=android")));
        const auto replies = ReadReplies(c, 1, 2000);
        ASSERT_EQ(replies.size(), 1u) << "request " << i << " on one connection";
        ASSERT_EQ(replies[0].body, "banben53");
    }
    EXPECT_LT(MsSince(start), 800) << "40 requests on one kept connection";

    FILE* ss = popen(("ss -ltnH 'sport = :" + std::to_string(s.port()) + "'").c_str(), "r");
    ASSERT_NE(ss, nullptr);
    char state[32] = {}, line[256] = {};
    unsigned queued = 0, backlog = 0;
    ASSERT_NE(fgets(line, sizeof line, ss), nullptr);
    pclose(ss);
    ASSERT_EQ(std::sscanf(line, "%31s %u %u", state, &queued, &backlog), 3) << line;
    EXPECT_GE(backlog, 512u) << line;
}

}  // namespace
