#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace contentserver {

class Database;

// The local content server of the online library: lists, search, score pages, comments,
// favourites, downloads and accounts, over plain HTTP on 127.0.0.1 only.
//
// Its folder (made by the seed tool) holds "site/" with the static files and "velto.db" with the
// catalogue, accounts, sessions, SMS codes, form hashes, favourites, comments, counters and the
// download log. SMS codes are only written to the server's log.
class ContentServer {
public:
    struct Options {
        std::string root;                 // the seeded folder
        std::string host = "127.0.0.1";  // only loopback addresses are accepted
        int port = 0;                     // 0: a free port
        int version = 53;                 // the app version the update replies offer
        int iterations = 200000;          // PBKDF2 rounds of new password hashes
        // The server's log; SMS codes appear only here. Default: standard error.
        std::function<void(const std::string&)> log;
        // Seconds since the epoch (tests move it on to expire codes).
        std::function<std::int64_t()> clock;
    };

    static constexpr const char* SessionCookie = "velto_session";
    static constexpr int RowsPerPage = 20;
    static constexpr int CommentsPerPage = 10;
    static constexpr std::size_t MaxBody = 64 * 1024;

    explicit ContentServer(Options options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds and starts answering on a thread of its own; returns the port. Throws when it cannot bind.
    int Start();
    // Stops answering and joins the thread.
    void Stop();
    int port() const { return port_; }
    // "http://127.0.0.1:PORT/": the app's base address for this server.
    std::string BaseUrl() const;
    // The HTTP server itself (tests add a pre-routing handler to inject faults).
    httplib::Server& http() { return *http_; }

private:
    struct Context;
    void Routes();
    void Plugin(const httplib::Request& req, httplib::Response& res, bool post);
    void Static(const httplib::Request& req, httplib::Response& res);
    std::string BaseFor(const httplib::Request& req) const;
    void Log(const std::string& line) const;
    std::int64_t Now() const;

    // Replies of the plug-in requests.
    std::string UserInfo(Context& c);
    std::string Login(Context& c, httplib::Response& res);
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

    Options options_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<Database> db_;
    std::mutex dbLock_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace contentserver
