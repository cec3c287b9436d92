#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace contentserver {

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;    // the target's path, not decoded
    std::string query;   // after the first "?", not decoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string peer;  // the client's IP address

    // The first header of that name (any case), "" when none.
    std::string Header(std::string_view name) const;
};

// A reply: a text or bytes, or a part of a file read from disk as it is sent.
class HttpResponse {
public:
    HttpResponse() = default;
    HttpResponse(int status, std::string body, std::string contentType = "text/plain; charset=utf-8")
        : status(status), contentType(std::move(contentType)), body(std::move(body)) {}
    HttpResponse(HttpResponse&& other) noexcept;
    HttpResponse& operator=(HttpResponse&& other) noexcept;
    ~HttpResponse();

    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // A length announced beyond the body: the body is sent, then the connection is dropped (tests
    // make broken replies with it). 0: the body's own length.
    std::uint64_t announced = 0;

    // Sends `length` bytes of the open file `fd` from `offset`; the response owns `fd`.
    void SetFile(int fd, std::uint64_t offset, std::uint64_t length);
    int fd() const { return fd_; }
    std::uint64_t fileOffset() const { return offset_; }
    std::uint64_t fileLength() const { return length_; }
    int ReleaseFile();

private:
    int fd_ = -1;
    std::uint64_t offset_ = 0, length_ = 0;
};

// Completes one request, at once or later from another thread (exactly once).
class Responder {
public:
    struct Exchange;
    explicit Responder(std::shared_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
    void operator()(HttpResponse response) const;

private:
    std::shared_ptr<Exchange> exchange_;
};

// The HTTP/1.1 front of the content server, on libmicrohttpd: non-blocking sockets polled by a few
// threads, so slow clients hold a socket and a little memory, never a thread. Every request must
// arrive whole, headers and body, within the request time; bodies over the limit are refused as
// they arrive. Keep-alive and pipelining are the library's.
class HttpServer {
public:
    using Handler = std::function<void(HttpRequest&, Responder)>;

    struct Options {
        std::string address = "127.0.0.1";  // IPv4
        int port = 0;                          // 0: a free port
        int threads = 4;
        unsigned connections = 1000;           // open at once; more wait in the listen queue
        unsigned backlog = 1024;
        int requestSeconds = 10;               // a request must arrive whole in this time
        int idleSeconds = 30;                  // a connection that moves no byte for this long is closed
        std::size_t maxBody = 64 * 1024;
        std::size_t headerMemory = 32 * 1024;  // per connection: request line, headers and read buffer
    };

    HttpServer(Options options, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts; returns the port. Throws when it cannot bind.
    int Start();
    void Stop();
    int port() const { return port_; }

    struct Connection;
    struct Callbacks;

private:
    friend struct Callbacks;
    void Reap();

    Options options_;
    Handler handler_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    std::mutex lock_;  // the open connections and their deadlines
    std::map<Connection*, int> open_;
    bool stopping_ = false;
    std::thread reaper_;
};

}  // namespace contentserver
