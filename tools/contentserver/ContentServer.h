#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "tools/contentserver/Database.h"
#include "tools/contentserver/HttpServer.h"
#include "tools/contentserver/Throttle.h"

namespace contentserver {

class Counters;
class Workers;

// The local content server of the online library: lists, search, score pages, comments,
// favourites, downloads and accounts, over plain HTTP on 127.0.0.1 only.
//
// Its folder (made by the seed tool) holds "site/" with the static files and "velto.db" with the
// catalogue, accounts, sessions, SMS codes, form hashes, favourites, comments, counters and the
// download log. SMS codes are only written to the server's log. Members' files (styles) are served
// only at the short-lived paths that a logged-in download request hands out.
class ContentServer {
public:
    struct Options {
        std::string root;                 // the seeded folder
        std::string host = "127.0.0.1";  // only loopback addresses are accepted
        int port = 0;                     // 0: a free port
        int version = 53;                 // the app version the update replies offer
        int iterations = 200000;          // PBKDF2 rounds of new password hashes
        // A name the server is reached by besides its address and "localhost" (a proxy's public
        // name); requests for any other Host are refused.
        std::string publicName;
        // The address of a proxy in front of the server: its X-Forwarded-For names the client
        // that the per-client limits count.
        std::string proxy;
        int threads = 0;        // threads that poll the sockets; 0: one per core
        int hashThreads = 2;    // threads that check and make password hashes
        int requestSeconds = 10;
        std::int64_t sessionIdleSeconds = 30 * 24 * 3600;
        std::int64_t fileTokenSeconds = 300;  // life of a members' file path
        std::int64_t maxFormHashes = 10000;
        std::int64_t maxDownloadLog = 100000;
        Throttle::Limits limits;
        // The server's log; SMS codes appear only here. Default: standard error.
        std::function<void(const std::string&)> log;
        // Seconds since the epoch (tests move it on to expire codes).
        std::function<std::int64_t()> clock;
        // Answers a request before the server does when it returns true (tests inject faults).
        std::function<bool(const HttpRequest&, HttpResponse&)> intercept;
    };

    static constexpr const char* SessionCookie = "velto_session";
    static constexpr int RowsPerPage = 20;
    static constexpr int CommentsPerPage = 10;
    static constexpr std::size_t MaxBody = 64 * 1024;

    explicit ContentServer(Options options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds and starts answering on threads of its own; returns the port. Throws when it cannot bind.
    int Start();
    // Stops answering, writes the pending counts and joins the threads.
    void Stop();
    int port() const { return port_; }
    // "http://127.0.0.1:PORT/": the app's base address for this server.
    std::string BaseUrl() const;

private:
    struct Context;
    void Handle(HttpRequest& req, Responder respond);
    void Plugin(const HttpRequest& req, Responder respond, Context& c);
    HttpResponse Static(const HttpRequest& req);
    std::optional<std::string> BaseFor(const HttpRequest& req) const;
    std::string ForwardedClient(const HttpRequest& req) const;
    void Log(const std::string& line) const;
    std::int64_t Now() const;
    Database& Db();
    void FlushLoop();

    // Members' files: the path handed out, and the file a handed-out path names ("" when none).
    std::string MembersPath(const std::string& file) const;
    std::string MembersFile(const std::string& path) const;

    // Replies of the plug-in requests.
    void Session(Context& c);
    std::string UserInfo(Context& c);
    std::string Login(Context& c);
    std::string Logout(Context& c);
    std::string FormHash();
    bool TakeFormHash(const std::string& hash);
    std::string SendCode(Context& c);
    // "" when the code is right (and used up), else the refusal.
    std::string UseCode(const std::string& phone, const std::string& code);
    std::string Register(Context& c);
    std::string ResetPassword(Context& c);
    std::string ScoreList(Context& c);
    std::string Favourites(Context& c);
    std::string DeleteFavourite(Context& c);
    std::string AddFavourite(Context& c);
    std::string Page(Context& c);
    std::string Comment(Context& c);
    std::string Download(Context& c);
    std::string OnlineList(Context& c);
    // The size of a list of the catalogue, counted once.
    std::int64_t ListTotal(const std::string& key, const std::string& sql, const std::vector<Value>& params);

    Options options_;
    std::string dbPath_;
    std::string fileSecret_;
    std::string noAccountHash_;  // checked for unknown names, so they cost what known ones do
    std::unique_ptr<HttpServer> http_;
    std::unique_ptr<Throttle> throttle_;
    std::unique_ptr<Counters> counters_;
    std::unique_ptr<Workers> workers_;
    std::mutex dbsLock_;
    std::map<std::thread::id, std::unique_ptr<Database>> dbs_;
    std::mutex totalsLock_;
    std::unordered_map<std::string, std::int64_t> totals_;  // list sizes; the catalogue does not change
    std::atomic<bool> stopping_{false};
    std::mutex flushLock_;
    std::condition_variable flushWake_;
    std::thread flusher_;
    int port_ = 0;
};

}  // namespace contentserver
