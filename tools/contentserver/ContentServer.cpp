/*
 * Serves the app's content over HTTP on a loopback address: files of the site folder, and the
 * plugin.php requests for accounts, lists, comments and downloads, answered from an SQLite
 * database. Handle checks host and method and routes to Static, OnlineList or Plugin; Plugin
 * resolves the session first, then picks an action whose text is the reply. Requests that hash
 * passwords run on worker threads and answer later. Views and downloads gather in memory until a
 * flusher thread writes them once a second. Connections belong to threads, so row ids and change
 * counts are those of the calling thread.
 */
#include "tools/contentserver/ContentServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <shared_mutex>

#include "tools/contentserver/Counters.h"
#include "tools/contentserver/Replies.h"
#include "tools/contentserver/Secrets.h"
#include "tools/contentserver/Workers.h"

namespace fs = std::filesystem;

namespace contentserver {

namespace {

// Codes and form hashes are stored with their expiry time, so a changed lifetime applies only to
// those issued afterwards.
constexpr std::int64_t kCodeSeconds = 10 * 60;
constexpr std::int64_t kFormHashSeconds = 30 * 60;
// Also the interval at which FlushLoop sweeps idle sessions.
constexpr std::int64_t kSeenEvery = 3600;  // a session's last use is written at most this often
constexpr int kCodeTries = 5;
// Ended sessions are kept for a while so that the device holding one is told "repeat login" and
// not just "notlogin".
constexpr int kReplacedSessionsKept = 10;
// A prefix of handed-out paths, not a folder looked up on disk: Static swaps such a path for the
// real file through MembersFile.
constexpr const char* kMembersFolder = "dl/";

const char* const kText = "text/plain; charset=utf-8";

// A test of the text alone, without a name lookup; the IPv6 loopback address is not accepted.
bool IsLoopback(const std::string& host) { return host == "localhost" || host.rfind("127.", 0) == 0; }

// Compares with '0' and '9' directly, so the result does not depend on the locale. Register also
// uses it to turn down user names that look like a phone number.
bool ElevenDigits(const std::string& phone) {
    if (phone.size() != 11) return false;
    for (char ch : phone)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// Digits only: a sign, a blank or an empty text gives nullopt. The limit of 12 digits keeps the
// sum far below the 64-bit maximum, also after the page arithmetic of the lists.
std::optional<std::int64_t> Number(const std::string& text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::int64_t n = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        n = n * 10 + (ch - '0');
    }
    return n;
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Percent escapes decoded; in forms and queries "+" is a blank.
std::string Decode(std::string_view text, bool plusIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // An escape needs two hex digits after the "%". "%41" becomes "A", while "%4" at the end
        // or "%zz" is kept as written.
        if (ch == '%' && i + 2 < text.size() + 0 && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += plusIsBlank && ch == '+' ? ' ' : ch;
        }
    }
    return out;
}

using Params = std::map<std::string, std::string>;

// "a=1&b=2" into its pairs; the first of a repeated key wins.
Params ParseForm(std::string_view text) {
    Params out;
    std::size_t at = 0;
    // A text ending in "&" makes one more round with an empty pair, which is skipped; at then
    // passes the size and the loop ends.
    while (at <= text.size()) {
        std::size_t end = text.find('&', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(at, end - at);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            // The pair is split before it is decoded, so an escaped separator stays in the value:
            // "a=1%262" gives "1&2". A key without "=" gets an empty value, and emplace leaves an
            // existing key alone.
            out.emplace(Decode(pair.substr(0, eq), true), eq == std::string_view::npos ? "" : Decode(pair.substr(eq + 1), true));
        }
        at = end + 1;
    }
    return out;
}

// A parameter that was not sent and an empty one both give "". Where the difference matters, as
// for "key" in ScoreList and "page" in Page, the callers ask query.count.
std::string Param(const Params& params, const std::string& key) {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

std::string CookieValue(const HttpRequest& req, const std::string& name) {
    const std::string header = req.Header("Cookie");
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        std::string pair = header.substr(at, end - at);
        while (!pair.empty() && pair.front() == ' ') pair.erase(0, 1);
        // The "=" belongs to the comparison, so a cookie whose name merely begins with the wanted
        // one does not match. The first match wins.
        if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return "";
}

std::string Date(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // The day is taken in UTC and does not depend on the machine's time zone; gmtime_r fills a
    // local struct, so threads do not share a buffer.
    gmtime_r(&t, &tm);
    char out[16];
    std::strftime(out, sizeof out, "%Y-%m-%d", &tm);
    return out;
}

std::string ContentType(const fs::path& path) {
    const std::string ext = path.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".txt") return kText;
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".mid") return "audio/midi";
    return "application/octet-stream";
}

std::size_t CharacterCount(const std::string& utf8) {
    std::size_t n = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a three-byte Chinese
    // character counts once. ScoreList picks its index by this number.
    for (unsigned char ch : utf8) n += (ch & 0xC0) != 0x80;
    return n;
}

// Styles are for members.
bool ForMembers(const std::string& file) { return fs::path(file).extension() == ".stl"; }

// The one range of a "Range: bytes=..." header that is served; nullopt serves the whole file,
// and a range past the end is {size, 0}. Several ranges are answered with the whole file.
std::optional<std::pair<std::uint64_t, std::uint64_t>> OneRange(const std::string& header, std::uint64_t size) {
    // With a size of 1000, "bytes=0-99" gives {0, 100}, "bytes=900-" gives {900, 100},
    // "bytes=-200" gives {800, 200} and "bytes=1000-" gives {1000, 0}.
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos) return std::nullopt;
    const std::string spec = header.substr(6);
    const std::size_t dash = spec.find('-');
    if (dash == std::string::npos) return std::nullopt;
    const auto from = Number(spec.substr(0, dash)), to = Number(spec.substr(dash + 1));
    // A suffix range counts from the end. One longer than the file is cut to the whole file; on an
    // empty file its length is 0, which Static answers with 416.
    if (dash == 0) {
        if (!to || *to == 0) return std::nullopt;
        const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(*to), size);
        return std::make_pair(size - n, n);
    }
    // A range that cannot be read or runs backwards is ignored and the whole file is sent; only a
    // start past the end is refused.
    if (!from || (dash + 1 < spec.size() && (!to || *to < *from))) return std::nullopt;
    const auto first = static_cast<std::uint64_t>(*from);
    if (first >= size) return std::make_pair(size, std::uint64_t{0});
    // The last byte is inclusive and cut to size - 1, hence the + 1 in the length.
    const std::uint64_t last = to ? std::min<std::uint64_t>(static_cast<std::uint64_t>(*to), size - 1) : size - 1;
    return std::make_pair(first, last - first + 1);
}

}  // namespace

// What a request brings: its parameters, the session it carries and the address it came to.
struct ContentServer::Context {
    Params query;
    Params form;
    std::string base;          // "http://HOST/" from the request's Host
    std::string client;        // the forwarded client, "" when not behind the proxy
    std::string token;         // the session cookie, "" when none
    std::int64_t uid = 0;      // the user of a live session, 0 when none
    bool replaced = false;     // the session was ended by a login elsewhere
    // Filled by Session together with uid, and empty for visitors without a live session.
    std::string name, group;
    std::string setCookie;     // the session a login starts
    bool post = false;

    std::string Q(const std::string& key) const { return Param(query, key); }
    std::string F(const std::string& key) const { return Param(form, key); }
};

// Sets everything up but does not listen yet; that begins with Start. An address outside the
// loopback range throws before the database is touched, and dbPath_ has to be set before the first
// Db(), which opens it.
ContentServer::ContentServer(Options options) : options_(std::move(options)) {
    if (!IsLoopback(options_.host)) throw std::invalid_argument("the content server listens on loopback addresses only");
    dbPath_ = (fs::path(options_.root) / "velto.db").string();
    Db().CreateSchema();
    // Drawn anew for each server object, so members' paths handed out by an earlier run are no
    // longer accepted.
    fileSecret_ = RandomHex(32);
    // A hash of a random password with the same rounds as real accounts. Login checks against it
    // when the name is unknown, so that such a login costs as much work as a wrong password.
    noAccountHash_ = HashPassword(RandomHex(8), options_.iterations);
    throttle_ = std::make_unique<Throttle>(options_.limits);
    counters_ = std::make_unique<Counters>();
    HttpServer::Options http;
    http.address = options_.host;
    http.port = options_.port;
    // hardware_concurrency may return 0 when the count is unknown; the minimum of 2 covers that.
    http.threads = options_.threads > 0 ? options_.threads : static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    http.requestSeconds = options_.requestSeconds;
    http.maxBody = MaxBody;
    http_ = std::make_unique<HttpServer>(http, [this](HttpRequest& req, Responder respond) { Handle(req, std::move(respond)); });
}

// Stop has to run before the members are destroyed, because the HTTP callback and the flusher
// thread both hold this.
ContentServer::~ContentServer() { Stop(); }

// A second call while running returns the same port. The workers are created before the HTTP
// server starts, as a request may arrive at once and need them.
int ContentServer::Start() {
    if (port_ > 0) return port_;
    stopping_ = false;
    workers_ = std::make_unique<Workers>(options_.hashThreads, 64);
    port_ = http_->Start();
    flusher_ = std::thread([this] { FlushLoop(); });
    return port_;
}

// Does nothing when the server is not running. The order matters: queued account requests finish
// first, then the HTTP server stops, and only then can workers_ go, since Plugin uses it.
void ContentServer::Stop() {
    if (port_ <= 0) return;
    {
        // The flag changes under the lock the flusher waits with, so the flusher cannot test it,
        // find it false and then sleep through the wake-up.
        std::lock_guard guard(flushLock_);
        stopping_ = true;
    }
    // Account requests now run where they arrive; the queued ones answer before the sockets close.
    workers_->Drain();
    http_->Stop();
    workers_.reset();
    flushWake_.notify_all();
    // The flusher goes last, after requests have stopped, so its final round also writes the views
    // and downloads they counted.
    flusher_.join();
    port_ = 0;
}

void ContentServer::FlushLoop() {
    // Zero makes the first round sweep at once; later sweeps are kSeenEvery apart.
    std::int64_t lastSweep = 0;
    std::unique_lock guard(flushLock_);
    for (;;) {
        // Gives true once stopping_ is set and false after a quiet second. The round below still
        // runs in both cases, which is how the last counts are written before the thread ends.
        const bool last = flushWake_.wait_for(guard, std::chrono::seconds(1), [this] { return stopping_.load(); });
        // The database work runs without the lock, so Stop does not have to wait for it to set the
        // flag.
        guard.unlock();
        // An exception leaving a thread function would end the process. It is logged here, and the
        // loop goes on with the next round.
        try {
            counters_->Flush(Db(), options_.maxDownloadLog);
            if (Now() - lastSweep >= kSeenEvery) {
                lastSweep = Now();
                // The same limit as in Session: a session unused for longer than
                // sessionIdleSeconds. Session catches those that come back between two sweeps.
                Db().Query("DELETE FROM sessions WHERE seen < ?", {Now() - options_.sessionIdleSeconds});
            }
        } catch (const std::exception& e) {
            Log(std::string("cannot write the counters: ") + e.what());
        }
        guard.lock();
        if (last) return;
    }
}

// Holds the real port only while the server runs, because port_ is 0 before Start and after Stop.
std::string ContentServer::BaseUrl() const { return "http://" + options_.host + ":" + std::to_string(port_) + "/"; }

// Called from HTTP, worker and flusher threads, so a log function given in the options must cope
// with calls at the same time.
void ContentServer::Log(const std::string& line) const {
    if (options_.log) options_.log(line);
    else std::cerr << "contentserver: " << line << "\n";
}

// Seconds since the epoch. Expiry, throttling and session times all go through here, so a clock
// given in the options moves them together.
std::int64_t ContentServer::Now() const {
    if (options_.clock) return options_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// One connection per thread, opened on first use. The lock covers only the map; the reference
// stays valid when other threads add theirs, as the map holds pointers. Changes() and
// LastInsertId() therefore speak of the caller's own last statement.
Database& ContentServer::Db() {
    std::lock_guard guard(dbsLock_);
    auto& db = dbs_[std::this_thread::get_id()];
    if (!db) db = std::make_unique<Database>(dbPath_);
    return *db;
}

// Each way out answers through respond once. An interceptor comes before the host and method
// checks, and what it wrote is dropped when it returns false.
void ContentServer::Handle(HttpRequest& req, Responder respond) {
    if (options_.intercept) {
        HttpResponse r;
        if (options_.intercept(req, r)) return respond(std::move(r));
    }
    const auto base = BaseFor(req);
    if (!base) return respond(HttpResponse(400, "unknown host"));
    const bool post = req.method == "POST";
    // HEAD takes the same route as GET from here on.
    if (!post && req.method != "GET" && req.method != "HEAD") return respond(HttpResponse(405, "method not allowed"));
    try {
        Context c;
        c.base = *base;
        c.post = post;
        if (req.path == "/plugin.php") {
            c.query = ParseForm(req.query);
            if (post) c.form = ParseForm(req.body);
            c.client = ForwardedClient(req);
            c.token = CookieValue(req, SessionCookie);
            // Plugin may return before the answer is sent: account requests take respond with them
            // to a worker thread.
            return Plugin(req, std::move(respond), c);
        }
        if (post) return respond(HttpResponse(404, "not found"));
        // The online numbered-notation list names absolute addresses, so it is made for each request.
        if (req.path == "/app/velto/veltomusiclist.txt") return respond(HttpResponse(200, OnlineList(c)));
        respond(Static(req));
    } catch (const std::exception& e) {
        Log("error in " + req.method + " " + req.path + ": " + e.what());
        respond(HttpResponse(500, "server error"));
    }
}

// Turns a request path into an open file in steps: decode, resolve members' paths, check the parts
// of the name, resolve links, compare with the site folder, open. Refusals along the way share one
// 404, so the reply does not tell why.
HttpResponse ContentServer::Static(const HttpRequest& req) {
    const HttpResponse missing(404, "not found");
    // Only files inside the site folder, never a hidden name or a step upwards.
    const fs::path site = fs::weakly_canonical(fs::path(options_.root) / "site");
    // Decoded once, before the checks, so that they see the name the file system gets; "+" stays a
    // plus in a path.
    std::string rel = Decode(req.path, false);
    while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
    // Members' files only at a path handed out to a member, never at their own.
    if (rel.rfind(kMembersFolder, 0) == 0) {
        // From here rel is the real file name. An expired or altered path gives "".
        rel = MembersFile(rel);
        if (rel.empty()) return HttpResponse(404, "not found");
    } else if (ForMembers(rel)) {
        return HttpResponse(404, "not found");
    }
    // A NUL would end the name early in the system call, and a backslash is a separator on some
    // systems.
    bool ok = !rel.empty() && rel.find('\0') == std::string::npos && rel.find('\\') == std::string::npos;
    for (const auto& part : fs::path(rel))
        if (part.string().empty() || part.string().front() == '.') ok = false;
    std::error_code ec;
    // Resolves links too, so a link inside the site that leads elsewhere is judged by its target.
    const fs::path file = ok ? fs::weakly_canonical(site / rel, ec) : fs::path();
    // Compared part by part, not as text: a neighbouring folder such as "site2" does not pass as
    // being inside "site". The file is inside when all parts of site were matched.
    const auto [end, _] = std::mismatch(site.begin(), site.end(), file.begin(), file.end());
    if (!ok || ec || end != site.end() || !fs::is_regular_file(file, ec)) return HttpResponse(404, "not found");
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // The size is read from the open descriptor, so it belongs to the file being sent even if the
    // path is replaced meanwhile.
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) close(fd);
        return HttpResponse(404, "not found");
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    HttpResponse r(200, "", ContentType(file));
    r.headers.emplace_back("Accept-Ranges", "bytes");
    const auto range = OneRange(req.Header("Range"), size);
    // A length of 0 is OneRange's sign for a start past the end. The refusal carries no file, so
    // the descriptor is closed here; in the other cases it goes to the reply through SetFile.
    if (range && range->second == 0) {
        close(fd);
        HttpResponse refused(416, "range not satisfiable");
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refused;
    }
    if (range) {
        r.status = 206;
        // The end is inclusive: {800, 200} of 1000 bytes is written as "bytes 800-999/1000".
        r.headers.emplace_back("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                    std::to_string(range->first + range->second - 1) + "/" + std::to_string(size));
        r.SetFile(fd, range->first, range->second);
    } else {
        r.SetFile(fd, 0, size);
    }
    return r;
}

std::optional<std::string> ContentServer::BaseFor(const HttpRequest& req) const {
    // Absolute addresses name the address the app used (the port is known only at run time), when
    // it is one of the server's own names; any other name is refused, which also keeps pages of
    // other sites from reaching the loopback server under a name of theirs.
    const std::string host = req.Header("Host");
    // A request without a Host header gets the server's own address.
    if (host.empty()) return BaseUrl();
    const std::size_t colon = host.find(':');
    std::string name = host.substr(0, colon);
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        // An empty port, as in "localhost:", more than five characters or anything but digits
        // refuses the request.
        if (port.empty() || port.size() > 5 || !Number(port)) return std::nullopt;
    }
    std::string publicName = options_.publicName;
    for (char& ch : publicName) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (name != options_.host && name != "localhost" && (publicName.empty() || name != publicName)) return std::nullopt;
    // The header is returned as it came, with its port and letter case, because the app must be
    // able to reach the address again.
    return "http://" + host + "/";
}

// The header counts only when the connection comes from the configured proxy; any other peer could
// write whatever it likes there. An empty result also stands for no proxy.
std::string ContentServer::ForwardedClient(const HttpRequest& req) const {
    if (options_.proxy.empty() || req.peer != options_.proxy) return "";
    // The proxy appends the address it saw last.
    std::string forwarded = req.Header("X-Forwarded-For");
    // "a, b" gives "b". Without a comma the whole text is taken, and a text of blanks only ends up
    // empty because erase then removes everything.
    forwarded = forwarded.substr(forwarded.rfind(',') == std::string::npos ? 0 : forwarded.rfind(',') + 1);
    forwarded.erase(0, forwarded.find_first_not_of(' '));
    while (!forwarded.empty() && forwarded.back() == ' ') forwarded.pop_back();
    return forwarded.size() <= 64 ? forwarded : "";
}

// Builds "dl/EXPIRES-SIGNATURE/FILE". The signature covers expiry and file together, so neither
// can be changed alone, and nothing has to be stored to check the path later.
std::string ContentServer::MembersPath(const std::string& file) const {
    const std::string expires = std::to_string(Now() + options_.fileTokenSeconds);
    return kMembersFolder + expires + "-" + Hmac(fileSecret_, expires + "/" + file).substr(0, 32) + "/" + file;
}

// The reverse of MembersPath: returns the file, or "" when the form, time, file type or signature
// does not fit. The prefix has been checked by Static.
std::string ContentServer::MembersFile(const std::string& path) const {
    const std::size_t from = std::string(kMembersFolder).size();
    const std::size_t dash = path.find('-', from), slash = path.find('/', from);
    // The first "-" has to come before the first "/"; a dash later on belongs to the file name and
    // is allowed.
    if (dash == std::string::npos || slash == std::string::npos || dash > slash) return "";
    const std::string expires = path.substr(from, dash - from);
    const std::string file = path.substr(slash + 1);
    const auto until = Number(expires);
    if (!until || *until < Now() || !ForMembers(file)) return "";
    // The signature is computed again over the expiry text as it stands in the path, so it must be
    // built exactly as in MembersPath.
    return SameText(path.substr(dash + 1, slash - dash - 1), Hmac(fileSecret_, expires + "/" + file).substr(0, 32)) ? file : "";
}

// Fills uid, name and group for a live session and leaves them empty otherwise. No error is
// reported: the actions decide by uid and replaced what a visitor may do.
void ContentServer::Session(Context& c) {
    if (c.token.empty()) return;
    auto row = Db().QueryOne("SELECT s.uid, s.replaced, s.seen, u.name, u.grp FROM sessions s JOIN users u ON u.uid = s.uid "
                             "WHERE s.token = ?",
                             {c.token});
    if (!row) return;
    const std::int64_t now = Now();
    if (now - row->Int(2) > options_.sessionIdleSeconds) {
        Db().Query("DELETE FROM sessions WHERE token = ?", {c.token});
        return;
    }
    c.replaced = row->Int(1) != 0;
    // A replaced session keeps uid at 0, so an action that needs a user must test replaced first
    // to give the reply about the other login.
    if (c.replaced) return;
    c.uid = row->Int(0);
    c.name = row->Text(3);
    c.group = row->Text(4);
    // Saves a write on most requests. The stored time can thus lag by up to an hour, which a much
    // shorter idle limit would have to take into account.
    if (now - row->Int(2) >= kSeenEvery) Db().Query("UPDATE sessions SET seen = ? WHERE token = ?", {now, c.token});
}

void ContentServer::Plugin(const HttpRequest&, Responder respond, Context& c) {
    Session(c);
    const std::string id = c.Q("id");
    // Account requests hash passwords: they run on the hash threads, never on the ones that poll.
    if (id == "tormelax_sms:homesms" && c.post) {
        const std::string act = c.Q("act");
        // Stays null for other values of act, which then fall through to the replies below;
        // sendseccode is handled there, as it hashes nothing.
        std::string (ContentServer::*action)(Context&) = nullptr;
        if (act == "phonemimalogin") action = &ContentServer::Login;
        else if (act == "aloneregister") action = &ContentServer::Register;
        else if (act == "lostpw") action = &ContentServer::ResetPassword;
        if (action) {
            // The job holds copies of the context and the responder, because this call has
            // returned by the time a worker runs it. It is mutable since Login writes setCookie
            // into its copy.
            auto job = [this, c, respond, action]() mutable {
                HttpResponse r;
                try {
                    r.body = (this->*action)(c);
                    if (!c.setCookie.empty()) r.headers.emplace_back("Set-Cookie", c.setCookie);
                } catch (const std::exception& e) {
                    // Handle's own catch does not cover a worker thread, so errors are turned into
                    // a 500 here.
                    Log(std::string("error in an account request: ") + e.what());
                    r = HttpResponse(500, "server error");
                }
                respond(std::move(r));
            };
            // During a stop the job runs on the thread that received the request and no longer
            // enters the queue being drained.
            if (stopping_) return job();
            // A job that is not taken on is answered at once with 503, so the client does not wait
            // for it.
            if (!workers_->Post(job)) return respond(HttpResponse(503, "服务器繁忙，请稍后再试。"));
            return;
        }
    }

    std::string reply;
    if (id == "velto_down") {
        // The first parameter that matches decides, so the order of these tests is part of the
        // protocol. What matches none is tried as a score list.
        if (c.Q("updata") == "yes") reply = std::to_string(options_.version) + "|" + c.base + "app/update.html";
        else if (c.Q("showzhuxiao") == "yes") reply = "1";
        else if (c.Q("usrinfo") == "yes") reply = UserInfo(c);
        else if (c.Q("getformhash") == "yes") reply = FormHash();
        else if (c.Q("logout") == "yes") reply = Logout(c);
        else if (c.Q("checkbanben") == "android") reply = "banben" + std::to_string(options_.version);
        else if (c.Q("guanggao") == "yes")
            reply = c.base + "source/plugin/velto_down/guanggao/ad.png|" + c.base + "source/plugin/velto_down/guanggao/index.html";
        else if (c.Q("mod") == "view") reply = c.post ? Comment(c) : Page(c);
        else if (c.Q("mod") == "favorites") reply = AddFavourite(c);
        else if (c.Q("mod") == "down") reply = Download(c);
        else reply = ScoreList(c);
    } else if (id == "velto_down:velto_down_user") {
        if (c.Q("p") == "favorites") reply = Favourites(c);
        else if (c.Q("p") == "favoritesdel") reply = DeleteFavourite(c);
    } else if (id == "tormelax_sms:homesms" && c.Q("act") == "sendseccode" && c.post) {
        reply = SendCode(c);
    }
    HttpResponse r(200, reply);
    // An empty reply means that no action knew the request, so an action must return some text
    // even when it has nothing to show.
    if (reply.empty()) r = HttpResponse(404, "unknown request");
    respond(std::move(r));
}

std::string ContentServer::UserInfo(Context& c) {
    // Tested before uid, which is 0 for a replaced session as well.
    if (c.replaced) return "repeat login";
    if (!c.uid) return "notlogin";
    return c.group + "|" + c.name;
}

std::string ContentServer::Login(Context& c) {
    const std::string who = c.F("phone_login");
    const std::string password = c.F("phone_password");
    // One field takes a phone number or a name. Register refuses names of eleven digits, so a new
    // name cannot be mistaken for somebody's phone.
    auto user = Db().QueryOne("SELECT uid, name, hash FROM users WHERE phone = ? OR name = ?", {who, who});
    // Unknown names are limited and checked like accounts, so neither the replies nor their time
    // tell which accounts exist.
    const std::string account = user ? "uid " + user->Text(0) : "name " + who;
    const std::int64_t now = Now();
    // Asked before the password is checked, so a refused attempt costs no hashing. Known accounts
    // are counted by uid, which joins attempts by phone and by name.
    if (std::string refused = throttle_->LoginRefusal(account, c.client, now); !refused.empty()) return refused;
    const bool right = CheckPassword(password, user ? user->Text(2) : noAccountHash_);
    // The hash was checked above in either case; testing user first would skip that work for
    // unknown names.
    if (!user || !right) {
        throttle_->LoginFailed(account, c.client, now);
        return "用户名或者密码错误，请重新输入。";
    }
    throttle_->LoginSucceeded(account);
    const std::int64_t uid = user->Int(0);
    const std::string token = RandomHex(32);
    // In one transaction, so that no reader sees the old sessions ended without the new one, or
    // two live ones.
    Db().Transaction([&] {
        // One live session per account: an earlier one learns that it was logged in elsewhere.
        Db().Query("UPDATE sessions SET replaced = 1 WHERE uid = ?", {uid});
        // The session this client held is removed outright, also when it belonged to another
        // account.
        if (!c.token.empty()) Db().Query("DELETE FROM sessions WHERE token = ?", {c.token});
        // Keeps the ten of this user with the latest use. The new session is added afterwards and
        // does not count.
        Db().Query("DELETE FROM sessions WHERE uid = ? AND token NOT IN "
                   "(SELECT token FROM sessions WHERE uid = ? ORDER BY seen DESC LIMIT ?)",
                   {uid, uid, std::int64_t{kReplacedSessionsKept}});
        Db().Query("INSERT INTO sessions (token, uid, created, seen) VALUES (?, ?, ?, ?)", {token, uid, now, now});
    });
    // Without an expiry the cookie lasts as long as the client's own session; the server's idle
    // limit applies apart from it.
    c.setCookie = std::string(SessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Lax";
    Log("login of user " + std::to_string(uid));
    return ListValue(user->Text(1)) + "|success";
}

// Replies the same with or without a session, so a repeated logout does no harm.
std::string ContentServer::Logout(Context& c) {
    if (!c.token.empty()) Db().Query("DELETE FROM sessions WHERE token = ?", {c.token});
    return "logout";
}

std::string ContentServer::FormHash() {
    const std::string hash = RandomHex(8);
    Db().Query("DELETE FROM form_hashes WHERE expires < ?", {Now()});
    // Valid for 30 minutes and for one use: TakeFormHash deletes it.
    Db().Query("INSERT INTO form_hashes (hash, expires) VALUES (?, ?)", {hash, Now() + kFormHashSeconds});
    // A flood of requests for hashes keeps only the newest.
    Db().Query("DELETE FROM form_hashes WHERE rowid <= ?", {Db().LastInsertId() - options_.maxFormHashes});
    return hash;
}

bool ContentServer::TakeFormHash(const std::string& hash) {
    if (hash.empty()) return false;
    // Checking and spending are one statement. Of two requests with the same hash only one deletes
    // the row and sees a change count of 1.
    Db().Query("DELETE FROM form_hashes WHERE hash = ? AND expires >= ?", {hash, Now()});
    return Db().Changes() == 1;
}

// The form hash is spent first, so each attempt needs a new one, even when the phone number turns
// out to be wrong.
std::string ContentServer::SendCode(Context& c) {
    if (!TakeFormHash(c.F("formhash"))) return "页面已过期，请重新获取验证码。";
    const std::string phone = c.F("phone");
    if (!ElevenDigits(phone)) return "手机号码错误。";
    if (std::string refused = throttle_->CodeRefusal(phone, c.client, Now()); !refused.empty()) return refused;
    // Noted before the code is made, so a failure further down still counts against the limits.
    throttle_->CodeSent(phone, c.client, Now());
    const std::string code = RandomDigits(6);
    // A new code replaces the earlier one of that phone and sets the tries back to 0.
    Db().Query("INSERT OR REPLACE INTO sms_codes (phone, code, expires, tries) VALUES (?, ?, ?, 0)",
               {phone, code, Now() + kCodeSeconds});
    // The log line is the only place the code is given out. LocalServer::LastCode in the tests
    // reads it by pattern, so its wording must stay in step.
    Log("SMS to " + phone + ": code " + code);
    return "验证码已发送，请查收短信。";
}

// Returns "" when the code is right and has been spent, otherwise the text for the user.
std::string ContentServer::UseCode(const std::string& phone, const std::string& code) {
    auto row = Db().QueryOne("SELECT code, expires, tries FROM sms_codes WHERE phone = ?", {phone});
    if (!row) return "请先获取验证码。";
    // Five wrong codes are allowed. With tries at 5 the next attempt removes the code, even if it
    // is the right one.
    if (row->Int(1) < Now() || row->Int(2) >= kCodeTries) {
        Db().Query("DELETE FROM sms_codes WHERE phone = ?", {phone});
        return "验证码已失效，请重新获取。";
    }
    if (row->Text(0) != code) {
        Db().Query("UPDATE sms_codes SET tries = tries + 1 WHERE phone = ?", {phone});
        return "验证码错误。";
    }
    Db().Query("DELETE FROM sms_codes WHERE phone = ?", {phone});
    return "";
}

// The code is used up last, after the checks that can fail through a typing error, so the user can
// correct the form with the same code. The form hash, in contrast, is gone after each attempt.
std::string ContentServer::Register(Context& c) {
    if (!TakeFormHash(c.F("formhash")) || c.F("tormelax_sms_alone_submit") != "true") return "页面已过期，请重试。";
    const std::string phone = c.F("alone_phone_reg");
    const std::string name = c.F("alone_username");
    const std::string password = c.F("alone_password1");
    if (!ElevenDigits(phone)) return "手机号码错误。";
    // Length is counted in UTF-16 units, 2 to 32, and not in bytes.
    if (Utf16Length(name) < 2 || Utf16Length(name) > 32 || !PlainText(name) || name.find('?') != std::string::npos ||
        ElevenDigits(name))
        return "用户名不可用。";
    // Counted in bytes, unlike the name: a password of two Chinese characters already has six.
    if (password.size() < 6 || password.size() > 128) return "密码太短，需要6位以上。";
    if (password != c.F("alone_password2")) return "两次密码不一样。";
    if (Db().QueryOne("SELECT 1 FROM users WHERE phone = ?", {phone})) return "该手机号已经注册。";
    if (Db().QueryOne("SELECT 1 FROM users WHERE name = ?", {name})) return "用户名已被使用。";
    if (std::string refused = UseCode(phone, c.F("alone_seccode")); !refused.empty()) return refused;
    // The password is stored only as a hash with the configured rounds.
    Db().Query("INSERT INTO users (name, phone, hash, created) VALUES (?, ?, ?, ?)",
               {name, phone, HashPassword(password, options_.iterations), Now()});
    Log("registered user " + std::to_string(Db().LastInsertId()));
    return "success";
}

// Works like Register, with the form hash spent first and the code last, but needs an existing
// account for the phone.
std::string ContentServer::ResetPassword(Context& c) {
    if (!TakeFormHash(c.F("formhash"))) return "页面已过期，请重试。";
    const std::string phone = c.F("phone_zhaohui");
    const std::string password = c.F("newpassword");
    if (!ElevenDigits(phone)) return "手机号码错误。";
    if (password.size() < 6 || password.size() > 128) return "密码太短，需要6位以上。";
    auto user = Db().QueryOne("SELECT uid FROM users WHERE phone = ?", {phone});
    if (!user) return "该手机号没有注册。";
    if (std::string refused = UseCode(phone, c.F("seccode")); !refused.empty()) return refused;
    // The new hash and the end of all sessions belong together: devices logged in with the old
    // password have to log in again.
    Db().Transaction([&] {
        Db().Query("UPDATE users SET hash = ? WHERE uid = ?", {HashPassword(password, options_.iterations), user->Int(0)});
        Db().Query("DELETE FROM sessions WHERE uid = ?", {user->Int(0)});
    });
    Log("new password for user " + std::to_string(user->Int(0)));
    return "success";
}

namespace {

// One page of a list: rows of (sid, title, pic, author, yuyan, view, down, dateline[, id]) with the totals.
std::string ListPage(const std::vector<Row>& rows, std::int64_t total, bool withId) {
    // Records are joined by commas, and each one repeats the total and the page size, as there is
    // no header to hold them.
    std::string out;
    for (const Row& r : rows) {
        // Columns are read by position and must stay in the order of kRowColumns; an id, when
        // wanted, follows them as column 8.
        Fields f = {{"sid", r.Text(0)},          {"title", ListValue(r.Text(1))}, {"pic", ListValue(r.Text(2))},
                    {"author", ListValue(r.Text(3))}, {"yuyan", ListValue(r.Text(4))}, {"view", r.Text(5)},
                    {"down", r.Text(6)},         {"dateline", ListValue(r.Text(7))}};
        if (withId) f.emplace_back("id", r.Text(8));
        f.emplace_back("counts", std::to_string(total));
        f.emplace_back("eacha", std::to_string(ContentServer::RowsPerPage));
        if (!out.empty()) out += ',';
        out += Record(f);
    }
    return out;
}

const char* const kRowColumns = "s.sid, s.title, s.pic, s.author, s.yuyan, s.view, s.down, s.dateline";

// The page asked for (1 without "page"), or 0 when the parameter is not a page number.
std::int64_t PageNumber(const std::string& text) {
    // "" gives 1, "3" gives 3, and "0" or "abc" gives 0, which the lists answer with "endpage".
    if (text.empty()) return 1;
    auto n = Number(text);
    return n && *n >= 1 ? *n : 0;
}

}  // namespace

// Counts once for each key and then answers from memory, so the key must name the query and its
// parameters, as "lid 5" does.
std::int64_t ContentServer::ListTotal(const std::string& key, const std::string& sql, const std::vector<Value>& params) {
    {
        std::lock_guard guard(totalsLock_);
        if (auto it = totals_.find(key); it != totals_.end()) return it->second;
    }
    // Counted without the lock, so a slow query does not hold up other lists. Two threads may both
    // count; emplace keeps the first result.
    const std::int64_t total = Db().QueryOne(sql, params)->Int(0);
    std::lock_guard guard(totalsLock_);
    totals_.emplace(key, total);
    return total;
}

// Replies "null" when the list has no scores, "endpage" when the page lies behind its end, and ""
// when no list was asked for, which Plugin turns into 404.
std::string ContentServer::ScoreList(Context& c) {
    const std::int64_t page = PageNumber(c.Q("page"));
    if (!page) return "endpage";
    // Page 1 starts at row 0. Since an offset at or past the total is refused, a page that gets as
    // far as its query has at least one row to show.
    const std::int64_t offset = (page - 1) * RowsPerPage;
    const std::int64_t rows = RowsPerPage;
    const std::string columns = std::string("SELECT ") + kRowColumns;
    std::int64_t total = 0;
    std::vector<Row> found;
    if (c.query.count("key")) {
        const std::string key = c.Q("key");
        if (key.empty()) return "null";
        // A phrase of the title indexes: keys of three characters or more through trigrams,
        // shorter ones as a piece of their own.
        std::string phrase = "\"";
        // The key becomes one quoted phrase with inner quotes doubled, so a"b is sent as "a""b"
        // and operators of the search syntax are taken as plain text.
        for (char ch : key) phrase += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        phrase += '"';
        // A trigram index holds no term shorter than three characters, so a key of two could not
        // be found there.
        const std::string index = CharacterCount(key) >= 3 ? "title_trigrams" : "title_pieces";
        // Search totals are counted each time; keeping them in totals_ would add an entry for
        // every key typed.
        total = Db().QueryOne("SELECT COUNT(*) FROM " + index + " WHERE " + index + " MATCH ?", {phrase})->Int(0);
        if (total == 0) return "null";
        if (offset >= total) return "endpage";
        // The inner query cuts out the page by rowid. The outer one sorts again, because IN gives
        // no order.
        found = Db().Query(columns + " FROM scores s WHERE s.sid IN (SELECT rowid FROM " + index + " WHERE " + index +
                               " MATCH ? ORDER BY rowid LIMIT ? OFFSET ?) ORDER BY s.sid",
                           {phrase, rows, offset});
    } else if (c.Q("paixu") == "tj") {
        total = ListTotal("tj", "SELECT COUNT(*) FROM scores WHERE recommended > 0", {});
        if (total == 0) return "null";
        if (offset >= total) return "endpage";
        found = Db().Query(columns + " FROM scores s WHERE s.recommended > 0 ORDER BY s.recommended LIMIT ? OFFSET ?", {rows, offset});
    } else if (auto lid = Number(c.Q("lid"))) {
        // The key is built from the parsed number, so "5" and "05" share one total.
        total = ListTotal("lid " + std::to_string(*lid), "SELECT COUNT(*) FROM list_scores WHERE lid = ?", {*lid});
        if (total == 0) return "null";
        if (offset >= total) return "endpage";
        found = Db().Query(columns + " FROM list_scores l JOIN scores s ON s.sid = l.sid WHERE l.lid = ? ORDER BY l.pos LIMIT ? OFFSET ?",
                           {*lid, rows, offset});
    } else {
        return "";
    }
    return ListPage(found, total, false);
}

std::string ContentServer::Favourites(Context& c) {
    if (c.replaced) return "repeat login";
    if (!c.uid) return "notlogin";
    const std::int64_t page = PageNumber(c.Q("page"));
    if (!page) return "endpage";
    // Counted each time, as the user's own actions change it.
    const std::int64_t total = Db().QueryOne("SELECT COUNT(*) FROM favorites WHERE uid = ?", {c.uid})->Int(0);
    if (total == 0) return "null";
    const std::int64_t offset = (page - 1) * RowsPerPage;
    if (offset >= total) return "endpage";
    // Newest first. The favourite's id goes along as the ninth column, because DeleteFavourite
    // needs it and not the score's id.
    const auto rows = Db().Query(std::string("SELECT ") + kRowColumns +
                                     ", f.id FROM favorites f JOIN scores s ON s.sid = f.sid WHERE f.uid = ? "
                                     "ORDER BY f.id DESC LIMIT ? OFFSET ?",
                                 {c.uid, std::int64_t{RowsPerPage}, offset});
    return ListPage(rows, total, true);
}

std::string ContentServer::DeleteFavourite(Context& c) {
    if (c.replaced) return "repeat login";
    if (!c.uid) return "notlogin";
    // Despite its name the parameter carries the id of the favourites row. The uid in the
    // condition keeps users to their own rows.
    auto id = Number(c.Q("sid"));
    if (id) Db().Query("DELETE FROM favorites WHERE id = ? AND uid = ?", {*id, c.uid});
    // Without a valid id no statement ran and the change count would be that of an earlier one, so
    // id is tested first.
    return id && Db().Changes() == 1 ? "删除成功。" : "没有这个收藏。";
}

std::string ContentServer::AddFavourite(Context& c) {
    if (c.replaced) return "您的账号已在别处登录。";
    if (!c.uid) return "请先登录，再收藏曲谱。";
    auto sid = Number(c.Q("sid"));
    if (!sid || !Db().QueryOne("SELECT 1 FROM scores WHERE sid = ?", {*sid})) return "没有这首曲谱。";
    Db().Query("INSERT OR IGNORE INTO favorites (uid, sid, dateline) VALUES (?, ?, ?)", {c.uid, *sid, Date(Now())});
    // A score that is already a favourite is ignored by the insert, which leaves the change count
    // at 0.
    return Db().Changes() == 1 ? "收藏成功！" : "您已经收藏过这首曲谱了。";
}

std::string ContentServer::Page(Context& c) {
    auto sid = Number(c.Q("sid"));
    const std::int64_t page = PageNumber(c.Q("page"));
    // Only the opening request, without a page parameter, counts as a view; leafing through
    // comments does not, not even back to page 1.
    const bool firstView = page == 1 && !c.query.count("page");
    std::optional<Row> score;
    Counters::Pending pending;
    {
        // The stored and the pending counts are read under one lock. Were a flush to move counts
        // between the two reads, they would appear in neither.
        std::shared_lock visible(counters_->visibility());
        score = sid ? Db().QueryOne("SELECT title, view, down, did, cate, video, pic, yuyan, pictures FROM scores WHERE sid = ?", {*sid})
                    : std::nullopt;
        if (!score) return "没有这首曲谱。";
        // Added before the pending counts are read, so the reply includes the visitor's own view.
        if (firstView) counters_->View(*sid);
        pending = counters_->Of(*sid);
    }

    std::string out;
    if (const std::string pictures = score->Text(8); !pictures.empty()) out = pictures + "|";
    const std::int64_t total = Db().QueryOne("SELECT COUNT(*) FROM comments WHERE sid = ?", {*sid})->Int(0);
    // An invalid page number leaves out the comments; the score's own record is still sent.
    if (page) {
        const auto comments =
            Db().Query("SELECT id, sid, uid, author, message, dateline FROM comments WHERE sid = ? ORDER BY id LIMIT ? OFFSET ?",
                       {*sid, std::int64_t{CommentsPerPage}, (page - 1) * CommentsPerPage});
        // The app keeps every ":" of a message; other values end at their first ":".
        for (const Row& r : comments)
            out += Record({{"id", r.Text(0)},
                           {"sid", r.Text(1)},
                           {"uid", r.Text(2)},
                           {"author", ListValue(r.Text(3))},
                           {"message", PageValue(r.Text(4))},
                           {"dateline", ListValue(r.Text(5))},
                           {"count", std::to_string(CommentsPerPage)},
                           {"counts", std::to_string(total)}});
    }
    std::string video = score->Text(5);
    // A path within the site gets the address the app used; one that begins with "http" is left
    // alone.
    if (!video.empty() && video.rfind("http", 0) != 0) video = c.base + video;
    out += Record({{"title", ListValue(score->Text(0))},
                   {"view", std::to_string(score->Int(1) + pending.views)},
                   {"down", std::to_string(score->Int(2) + pending.downloads)},
                   {"downurlid", score->Text(3)},
                   {"downurlsid", std::to_string(*sid)},
                   {"cate", ListValue(score->Text(4))},
                   {"video", PageValue(video)},
                   {"pic", ListValue(score->Text(6))},
                   {"yuyan", ListValue(score->Text(7))}});
    return out;
}

std::string ContentServer::Comment(Context& c) {
    if (c.replaced) return "您的账号已在别处登录。";
    if (!c.uid) return "请先登录，再发表评论。";
    auto sid = Number(c.Q("sid"));
    if (!sid || !Db().QueryOne("SELECT 1 FROM scores WHERE sid = ?", {*sid})) return "没有这首曲谱。";
    const std::string message = c.F("message");
    // Five and 100 are both allowed, counted in UTF-16 units.
    if (!PlainText(message) || Utf16Length(message) < 5 || Utf16Length(message) > 100) return "评论要在5到100个字之间。";
    // The name is copied into the comment, so a list of comments needs no look at the users.
    Db().Query("INSERT INTO comments (sid, uid, author, message, dateline) VALUES (?, ?, ?, ?, ?)",
               {*sid, c.uid, c.name, message, Date(Now())});
    return "评论成功！";
}

std::string ContentServer::Download(Context& c) {
    if (c.replaced) return "repeat login";
    auto sid = Number(c.Q("sid"));
    auto did = Number(c.Q("did"));
    // Both numbers must belong to the same score; did alone does not find a file.
    auto score = sid && did ? Db().QueryOne("SELECT file FROM scores WHERE sid = ? AND did = ?", {*sid, *did}) : std::nullopt;
    if (!score) return "没有找到这个文件。";
    const std::string file = score->Text(0);
    const bool members = ForMembers(file);
    if (members && !c.uid) return "notlogin";
    // Counted after the member check, so a refused download does not raise the number. Visitors
    // are noted with uid 0.
    counters_->Download(*sid, c.uid, Now());
    // Members' files go out as a signed path that expires, others under their own path; the
    // score's id follows after "|".
    return PageValue(members ? MembersPath(file) : file) + "|" + std::to_string(*sid);
}

std::string ContentServer::OnlineList(Context& c) {
    std::string out;
    for (const Row& r : Db().Query("SELECT title, file, pictures FROM scores WHERE file LIKE '%.velto' ORDER BY sid")) {
        // Lines are separated, not ended: a last line feed would read as an empty last row.
        if (!out.empty()) out += "\n";
        out += PageValue(r.Text(0)) + "|" + c.base + r.Text(1);
        // Only the file name of the first picture is listed: "a/b.png|a/c.png" gives "b.png". A
        // score without pictures has just two fields.
        if (const std::string pictures = r.Text(2); !pictures.empty())
            out += "|" + fs::path(pictures.substr(0, pictures.find('|'))).filename().string();
    }
    return out;
}

}  // namespace contentserver
