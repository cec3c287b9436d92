/*
 * Runs an HTTP server on libmicrohttpd (MHD) and lets a handler answer at once or later from
 * another thread. For a new socket MHD calls Notify, then for each request Begin, Access several
 * times and Completed. Access collects the request, calls the handler once, and either queues the
 * reply or suspends the connection until the Responder resumes it. The two sides meet in the
 * Exchange, under its lock. A separate thread, Reap, shuts down sockets whose request is not whole
 * by its deadline.
 */
#include "tools/contentserver/HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>

namespace contentserver {

namespace {

// Later than any time NowMs returns, so a connection with this deadline is not reaped.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// Uses the steady clock, so setting the system time neither expires requests nor prolongs them.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
    // The lengths are compared first, because a string_view need not end in a zero byte and
    // strncasecmp must stay within both.
    for (const auto& [k, v] : headers)
        if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
    return "";
}

HttpResponse::HttpResponse(HttpResponse&& other) noexcept { *this = std::move(other); }

// Closes the file held so far and takes over the other's. The other is left with -1, so exactly
// one object closes each descriptor. The move constructor relies on fd_ starting at -1.
HttpResponse& HttpResponse::operator=(HttpResponse&& other) noexcept {
    if (this == &other) return *this;
    if (fd_ >= 0) close(fd_);
    status = other.status;
    contentType = std::move(other.contentType);
    body = std::move(other.body);
    headers = std::move(other.headers);
    announced = other.announced;
    fd_ = std::exchange(other.fd_, -1);
    offset_ = other.offset_;
    length_ = other.length_;
    return *this;
}

HttpResponse::~HttpResponse() {
    if (fd_ >= 0) close(fd_);
}

void HttpResponse::SetFile(int fd, std::uint64_t offset, std::uint64_t length) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    offset_ = offset;
    length_ = length;
}

// Gives up the descriptor without closing it; from then on the caller must see that it is closed.
int HttpResponse::ReleaseFile() { return std::exchange(fd_, -1); }

// One socket: its descriptor and the time by which the request it is reading must be whole.
struct HttpServer::Connection {
    int fd = -1;
    // Atomic because MHD's threads set it without HttpServer::lock_ while the reaper reads it.
    std::atomic<std::int64_t> deadline{kNever};
};

// One request, from its first line to its reply; shared with a Responder that may answer later.
struct Responder::Exchange {
    HttpServer* server = nullptr;
    MHD_Connection* connection = nullptr;
    HttpRequest request;
    bool started = false;
    bool dispatched = false;
    // Guards answered, suspended and response, which the thread that answers shares with the MHD
    // thread in Access.
    std::mutex lock;
    bool answered = false;
    bool suspended = false;
    HttpResponse response;
};

// The first answer counts and later ones are dropped. If Access has not suspended the connection
// yet, storing the reply is enough, since Access looks for it under the same lock. Otherwise the
// connection is resumed, and MHD calls Access again to queue the reply.
void Responder::operator()(HttpResponse response) const {
    std::lock_guard guard(exchange_->lock);
    if (exchange_->answered) return;
    exchange_->response = std::move(response);
    exchange_->answered = true;
    if (exchange_->suspended) {
        exchange_->suspended = false;
        MHD_resume_connection(exchange_->connection);
    }
}

using ExchangePtr = std::shared_ptr<Responder::Exchange>;

struct HttpServer::Callbacks {
    static Connection* SocketOf(MHD_Connection* c) {
        const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Connection*>(info->socket_context) : nullptr;
    }

    static void Notify(void* cls, MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code) {
        auto* server = static_cast<HttpServer*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* conn = new Connection;
            const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
            conn->fd = info ? info->connect_fd : -1;
            // The time runs from the connect, so a client that opens a socket and sends nothing is
            // cut off too.
            conn->deadline = NowMs() + server->options_.requestSeconds * 1000;
            *socketContext = conn;
            std::lock_guard guard(server->lock_);
            server->open_[conn] = conn->fd;
        } else if (auto* conn = static_cast<Connection*>(*socketContext)) {
            // Called before the socket is closed, so the reaper never touches a reused descriptor.
            {
                std::lock_guard guard(server->lock_);
                server->open_.erase(conn);
            }
            // Deleted only after it has left open_: Reap uses these pointers only while it holds
            // lock_.
            delete conn;
            *socketContext = nullptr;
        }
    }

    // MHD calls this with the request line's target, before Access. It is kept because the url
    // Access gets lacks the query and is already decoded. The returned pointer becomes *context in
    // Access and is freed in Completed.
    static void* Begin(void* cls, const char* uri, MHD_Connection*) {
        auto* exchange = new ExchangePtr(std::make_shared<Responder::Exchange>());
        (*exchange)->server = static_cast<HttpServer*>(cls);
        (*exchange)->request.target = uri ? uri : "";
        return exchange;
    }

    static void Completed(void* cls, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
        auto* server = static_cast<HttpServer*>(cls);
        // Drops only MHD's share. A Responder still held elsewhere keeps the exchange and its
        // request alive.
        delete static_cast<ExchangePtr*>(*context);
        *context = nullptr;
        // The next request on a kept connection has the same time to arrive.
        if (Connection* conn = SocketOf(c)) conn->deadline = NowMs() + server->options_.requestSeconds * 1000;
    }

    static MHD_Result AddHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
        static_cast<HttpRequest*>(cls)->headers.emplace_back(key ? key : "", value ? value : "");
        return MHD_YES;
    }

    // Sends the real body, then reports an error so that MHD drops the connection. With 10 bytes
    // of body and 100 announced, the call at pos 0 gives 10 bytes and the one at pos 10 ends the
    // reply.
    static ssize_t ReadPartial(void* cls, std::uint64_t pos, char* buf, std::size_t max) {
        const auto* body = static_cast<const std::string*>(cls);
        if (pos >= body->size()) return MHD_CONTENT_READER_END_WITH_ERROR;
        const std::size_t n = std::min<std::size_t>(max, body->size() - static_cast<std::size_t>(pos));
        std::memcpy(buf, body->data() + pos, n);
        return static_cast<ssize_t>(n);
    }

    static void FreePartial(void* cls) { delete static_cast<std::string*>(cls); }

    // Turns the reply into an MHD response from a file, a shortened body or plain bytes, in that
    // order of precedence. MHD_NO, returned through Access, makes MHD close the connection.
    static MHD_Result Queue(MHD_Connection* c, HttpResponse& r) {
        MHD_Response* m = nullptr;
        if (r.fd() >= 0) {
            m = MHD_create_response_from_fd_at_offset64(r.fileLength(), r.fd(), r.fileOffset());
            // MHD now closes the descriptor along with its response. If creation failed, r still
            // owns it.
            if (m) r.ReleaseFile();
        } else if (r.announced > r.body.size()) {
            // MHD reads this body after Queue has returned, so it moves to the heap. FreePartial
            // deletes it with the response, or the next lines do when there is none.
            auto* body = new std::string(std::move(r.body));
            m = MHD_create_response_from_callback(r.announced, 32 * 1024, ReadPartial, body, FreePartial);
            if (!m) delete body;
        } else {
            m = MHD_create_response_from_buffer(r.body.size(), r.body.data(), MHD_RESPMEM_MUST_COPY);
        }
        if (!m) return MHD_NO;
        if (!r.contentType.empty()) MHD_add_response_header(m, "Content-Type", r.contentType.c_str());
        for (const auto& [k, v] : r.headers) MHD_add_response_header(m, k.c_str(), v.c_str());
        const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(r.status), m);
        // Gives up only this function's reference; a queued response stays alive until MHD has
        // sent it.
        MHD_destroy_response(m);
        return queued;
    }

    // A request refused before it is read whole; the connection closes after the reply.
    static MHD_Result Refuse(MHD_Connection* c, int status, const char* text) {
        HttpResponse r(status, text);
        r.headers.emplace_back("Connection", "close");
        return Queue(c, r);
    }

    // MHD calls this first with the headers alone, then once per piece of body, then with an
    // upload size of 0 when the body is complete, and again after a resume. started and dispatched
    // tell these stages apart.
    static MHD_Result Access(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                             const char* upload, std::size_t* uploadSize, void** context) {
        auto* server = static_cast<HttpServer*>(cls);
        auto* holder = static_cast<ExchangePtr*>(*context);
        if (!holder) return MHD_NO;
        Responder::Exchange& ex = **holder;
        HttpRequest& req = ex.request;
        if (!ex.started) {
            ex.started = true;
            ex.connection = c;
            req.method = method ? method : "";
            if (req.target.empty() && url) req.target = url;
            // Splits at the first question mark only: "/a?b=1?c" gives path "/a" and query
            // "b=1?c".
            const std::size_t q = req.target.find('?');
            req.path = req.target.substr(0, q);
            if (q != std::string::npos) req.query = req.target.substr(q + 1);
            MHD_get_connection_values(c, MHD_HEADER_KIND, AddHeader, &req);
            // For a client address that is not IPv4, peer stays empty.
            if (const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
                info && info->client_addr && info->client_addr->sa_family == AF_INET) {
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_addr, text, sizeof text);
                req.peer = text;
            }
            const std::string length = req.Header("Content-Length");
            std::uint64_t announced = 0;
            // A character that is not a digit, or a value that has reached 2^40, gives 2^40, and
            // every later character leaves it there. "12a4" goes 1, 12, 2^40, 2^40 and is refused
            // under any smaller limit, without the sum ever overflowing. A missing header counts
            // as 0 and leaves the check to the pieces below.
            for (char ch : length) announced = ch >= '0' && ch <= '9' && announced < (1ull << 40) ? announced * 10 + static_cast<std::uint64_t>(ch - '0') : (1ull << 40);
            if (announced > server->options_.maxBody) return Refuse(c, 413, "request body too large");
            return MHD_YES;
        }
        if (*uploadSize) {
            // Chunked bodies are counted as they come, so none grows past the limit; a reply
            // cannot be queued in the middle of a body, so the connection is closed.
            if (req.body.size() + *uploadSize > server->options_.maxBody) return MHD_NO;
            // The upload size is then set to 0 to tell MHD that the whole piece was used;
            // otherwise it would offer the rest again.
            req.body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        // Set before the call, so that the handler does not run a second time when Access is
        // called again after a resume.
        if (!ex.dispatched) {
            ex.dispatched = true;
            // The request is whole, so the time the handler takes must not count against the
            // client.
            if (Connection* conn = SocketOf(c)) conn->deadline = kNever;
            try {
                server->handler_(req, Responder(*holder));
            } catch (const std::exception&) {
                // Has no effect if the handler had already answered before it threw.
                Responder{*holder}(HttpResponse(500, "server error"));
            }
        }
        // Checking for an answer and suspending happen under one lock. Otherwise an answer could
        // arrive between the two, see no suspended connection and resume nothing, leaving the
        // client to wait.
        std::lock_guard guard(ex.lock);
        if (ex.answered) return Queue(c, ex.response);
        // Answered later from another thread, which resumes the connection.
        ex.suspended = true;
        MHD_suspend_connection(c);
        return MHD_YES;
    }
};

HttpServer::HttpServer(Options options, Handler handler) : options_(std::move(options)), handler_(std::move(handler)) {}

HttpServer::~HttpServer() { Stop(); }

// Calling it while the server runs changes nothing and returns the same port.
int HttpServer::Start() {
    if (daemon_) return port_;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(options_.port));
    // inet_pton takes only numeric addresses, so this one name is translated by hand.
    const std::string address = options_.address == "localhost" ? "127.0.0.1" : options_.address;
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1)
        throw std::invalid_argument("not an IPv4 address: " + options_.address);
    daemon_ = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &Callbacks::Access, this,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&addr),
        MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(std::max(1, options_.threads)),
        MHD_OPTION_CONNECTION_LIMIT, options_.connections,
        MHD_OPTION_LISTEN_BACKLOG_SIZE, options_.backlog,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(options_.idleSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, options_.headerMemory,
        MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::Begin, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::Completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::Notify, this,
        MHD_OPTION_END);
    if (!daemon_) throw std::runtime_error("cannot listen on " + options_.address + ":" + std::to_string(options_.port));
    // With port 0 the system picks the port, so the real one is asked for.
    const auto* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : options_.port;
    {
        // Stop leaves the flag true. It is cleared before the thread starts, or Reap would return
        // on its first pass after a restart.
        std::lock_guard guard(lock_);
        stopping_ = false;
    }
    reaper_ = std::thread([this] { Reap(); });
    return port_;
}

// The lock is released before both waits: Reap needs it to see the flag, and Notify needs it for
// the connections that MHD closes while stopping. The join can take about 100 ms, the length of
// Reap's sleep.
void HttpServer::Stop() {
    if (!daemon_) return;
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    reaper_.join();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

void HttpServer::Reap() {
    // Ends the connections whose request did not arrive in time; MHD sees the end and closes them.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard guard(lock_);
        if (stopping_) return;
        const std::int64_t now = NowMs();
        // lock_ is held for the whole pass, so Notify can neither remove nor delete a connection
        // in the middle of it. With passes 100 ms apart, a limit of 10 seconds takes effect after
        // about 10 to 10.1.
        for (auto& [conn, fd] : open_)
            if (conn->deadline.load() <= now && fd >= 0) {
                // Keeps later passes from shutting down the same socket again before MHD has
                // closed it.
                conn->deadline = kNever;
                // Shut down but not closed, because the descriptor belongs to MHD. Closing it here
                // would free its number for another socket while MHD still uses it.
                shutdown(fd, SHUT_RDWR);
            }
    }
}

}  // namespace contentserver
