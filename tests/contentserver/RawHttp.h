#pragma once

// Plain sockets to the server, for what an HTTP client library would not send: slow, broken,
// pipelined and oversized requests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace raw_http {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

class Socket {
public:
    explicit Socket(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd_);
            fd_ = -1;
        }
        const int one = 1;
        if (fd_ >= 0) setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool ok() const { return fd_ >= 0; }
    // False once the peer has closed or reset the connection.
    bool Send(const std::string& data) {
        std::size_t at = 0;
        while (at < data.size()) {
            const ssize_t n = send(fd_, data.data() + at, data.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Reads what arrives within `ms`; "" on a timeout, and sets closed when the peer has closed.
    std::string Read(int ms, std::size_t max = 1 << 16) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return "";
        std::string buf(max, '\0');
        const ssize_t n = recv(fd_, buf.data(), buf.size(), 0);
        if (n <= 0) {
            closed = true;
            return "";
        }
        buf.resize(static_cast<std::size_t>(n));
        return buf;
    }
    // True when the server has closed the connection within `ms`.
    bool ClosedWithin(int ms) {
        const auto start = Clock::now();
        while (!closed && MsSince(start) < ms) Read(50);
        return closed;
    }
    int fd() const { return fd_; }
    bool closed = false;

private:
    int fd_ = -1;
};

struct Reply {
    int status = 0;
    std::string headers;
    std::string body;
};

// Reads `count` replies (with Content-Length bodies) within `ms`; fewer when the time runs out or
// the connection closes.
inline std::vector<Reply> ReadReplies(Socket& s, std::size_t count, int ms) {
    std::vector<Reply> out;
    std::string pending;
    const auto start = Clock::now();
    while (out.size() < count && MsSince(start) < ms && !s.closed) {
        pending += s.Read(20);
        for (;;) {
            const std::size_t end = pending.find("\r\n\r\n");
            if (end == std::string::npos || out.size() == count) break;
            Reply r;
            r.headers = pending.substr(0, end);
            r.status = std::atoi(r.headers.substr(9, 3).c_str());
            std::size_t length = 0;
            if (auto at = r.headers.find("Content-Length: "); at != std::string::npos)
                length = std::stoul(r.headers.substr(at + 16));
            if (pending.size() < end + 4 + length) break;
            r.body = pending.substr(end + 4, length);
            pending.erase(0, end + 4 + length);
            out.push_back(std::move(r));
        }
    }
    return out;
}

// Bytes that arrive until the server closes, `limit` is passed or `ms` run out.
inline std::size_t CountBytes(Socket& s, std::size_t limit, int ms) {
    std::size_t n = 0;
    const auto start = Clock::now();
    while (!s.closed && n <= limit && MsSince(start) < ms) n += s.Read(20).size();
    return n;
}

inline std::string Get(const std::string& target, const std::string& extra = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

}  // namespace raw_http
