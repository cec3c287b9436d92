/*
 * Answers HTTP requests on a loopback address: files from the site folder, and plugin.php requests
 * out of a database. Plugin parses query and form into a Context, finds the session by its cookie,
 * picks a handler by the parameters and sends its text, or 404 when that is empty. The handlers
 * share db_ and run under dbLock_. Registering, sending a code and resetting a password each use
 * up a hash from FormHash, and the latter two steps of an account form depend on a code that
 * SendCode stored and UseCode checks.
 */
#include "tools/contentserver/ContentServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/contentserver/Database.h"
#include "tools/contentserver/Replies.h"
#include "tools/contentserver/Secrets.h"

namespace fs = std::filesystem;

namespace contentserver {

namespace {

constexpr std::int64_t kCodeSeconds = 10 * 60;
constexpr std::int64_t kFormHashSeconds = 30 * 60;
// Counts wrong answers. After five of them the next try is refused even with the right code, and a
// new code has to be requested.
constexpr int kCodeTries = 5;

const char* const kText = "text/plain; charset=utf-8";

bool IsLoopback(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

bool ElevenDigits(const std::string& phone) {
    if (phone.size() != 11) return false;
    for (char ch : phone)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// Accepts digits only, so "", "-1" and "1a" give nothing. At most 12 digits are read, which keeps
// the sum far inside 64 bits.
std::optional<std::int64_t> Number(const std::string& text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::int64_t n = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        n = n * 10 + (ch - '0');
    }
    return n;
}

// A missing parameter and an empty one look the same here. Where the difference matters, callers
// ask count() on the map.
std::string Param(const httplib::Params& params, const std::string& key) {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

// Splits the header at each ';' and drops the spaces before a name. Comparing with the name and
// its '=' keeps a cookie whose name merely starts the same from matching.
std::string CookieValue(const httplib::Request& req, const std::string& name) {
    const std::string header = req.get_header_value("Cookie");
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        std::string pair = header.substr(at, end - at);
        while (!pair.empty() && pair.front() == ' ') pair.erase(0, 1);
        if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return "";
}

// The date is in UTC, not in the machine's zone.
std::string Date(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char out[16];
    std::strftime(out, sizeof out, "%Y-%m-%d", &tm);
    return out;
}

std::string ContentType(const fs::path& path) {
    // The extension is compared as written, so ".PNG" is sent as a plain byte stream like an
    // unknown type.
    const std::string ext = path.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".txt") return kText;
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".mid") return "audio/midi";
    return "application/octet-stream";
}

}  // namespace

// What a request brings: its parameters, the session it carries and the address it came to.
struct ContentServer::Context {
    httplib::Params query;
    httplib::Params form;
    std::string base;          // "http://HOST/" from the request's Host
    std::string token;         // the session cookie, "" when none
    std::int64_t uid = 0;      // the user of a live session, 0 when none
    bool replaced = false;     // the session was ended by a login elsewhere
    std::string name, group;

    std::string Q(const std::string& key) const { return Param(query, key); }
    std::string F(const std::string& key) const { return Param(form, key); }
};

ContentServer::ContentServer(Options options) : options_(std::move(options)), http_(std::make_unique<httplib::Server>()) {
    // Tested before the database is opened, so a refused address creates no file.
    if (!IsLoopback(options_.host)) throw std::invalid_argument("the content server listens on loopback addresses only");
    db_ = std::make_unique<Database>((fs::path(options_.root) / "velto.db").string());
    db_->CreateSchema();
    Routes();
}

// Destroying a std::thread that is still joinable ends the program, so the listener is joined
// first.
ContentServer::~ContentServer() { Stop(); }

int ContentServer::Start() {
    // A second call while the server runs only gives the port again.
    if (thread_.joinable()) return port_;
    // Binding happens here and not in the thread, so a failure reaches the caller as an exception
    // and the port is known when Start returns. With port 0 the system picks a free one.
    port_ = options_.port == 0 ? http_->bind_to_any_port(options_.host)
                               : (http_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port_ <= 0) throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    return port_;
}

void ContentServer::Stop() {
    // Does nothing before Start or when called again, since a joined thread is no longer joinable.
    if (!thread_.joinable()) return;
    http_->stop();
    thread_.join();
}

std::string ContentServer::BaseUrl() const { return "http://" + options_.host + ":" + std::to_string(port_) + "/"; }

void ContentServer::Log(const std::string& line) const {
    if (options_.log) options_.log(line);
    else std::cerr << "contentserver: " << line << "\n";
}

std::int64_t ContentServer::Now() const {
    // A given clock replaces the system time for all expiry checks and dates, which lets a test
    // move time forward.
    if (options_.clock) return options_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void ContentServer::Routes() {
    http_->set_payload_max_length(MaxBody);
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    http_->Get("/plugin.php", [this](const httplib::Request& req, httplib::Response& res) { Plugin(req, res, false); });
    http_->Post("/plugin.php", [this](const httplib::Request& req, httplib::Response& res) { Plugin(req, res, true); });
    // The online numbered-notation list names absolute addresses, so it is made for each request.
    http_->Get("/app/velto/veltomusiclist.txt", [this](const httplib::Request& req, httplib::Response& res) {
        Context c;
        c.base = BaseFor(req);
        // This route does not pass through Plugin, so it takes the database lock itself.
        std::lock_guard lock(dbLock_);
        res.set_content(OnlineList(c), kText);
    });
    // httplib takes the first matching pattern in the order of registration, so this catch-all has
    // to come after the named paths.
    http_->Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) { Static(req, res); });
    http_->set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr e) {
        std::string why = "unknown error";
        // Rethrowing is the way to reach the message inside an exception_ptr. The message goes to
        // the log; the client gets a fixed text.
        try {
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            why = ex.what();
        } catch (...) {
        }
        Log("error in " + req.method + " " + req.path + ": " + why);
        res.status = 500;
        res.set_content("server error", kText);
    });
}

void ContentServer::Static(const httplib::Request& req, httplib::Response& res) {
    // Only files inside the site folder, never a hidden name or a step upwards.
    const fs::path site = fs::weakly_canonical(fs::path(options_.root) / "site");
    std::string rel = req.path;
    while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
    bool ok = !rel.empty() && rel.find('\0') == std::string::npos && rel.find('\\') == std::string::npos;
    // The test for a leading dot covers ".." as well as hidden names. A path ending in '/' has an
    // empty last part and is refused too.
    for (const auto& part : fs::path(rel))
        if (part.string().empty() || part.string().front() == '.') ok = false;
    std::error_code ec;
    const fs::path file = ok ? fs::weakly_canonical(site / rel, ec) : fs::path();
    // Compares whole path parts after links are resolved. A folder "site2" beside "site" differs
    // in its last part, though a comparison of plain text would accept it as a prefix.
    const auto [end, _] = std::mismatch(site.begin(), site.end(), file.begin(), file.end());
    if (!ok || ec || end != site.end() || !fs::is_regular_file(file, ec)) {
        res.status = 404;
        res.set_content("not found", kText);
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    res.set_content(bytes.str(), ContentType(file));
}

std::string ContentServer::BaseFor(const httplib::Request& req) const {
    // Absolute addresses name the address the app used (the port is known only at run time).
    const std::string host = req.get_header_value("Host");
    bool ok = !host.empty() && host.size() < 256;
    for (char ch : host)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == ':' || ch == '[' || ch == ']'))
            ok = false;
    return "http://" + (ok ? host : options_.host + ":" + std::to_string(port_)) + "/";
}

void ContentServer::Plugin(const httplib::Request& req, httplib::Response& res, bool post) {
    Context c;
    const std::size_t q = req.target.find('?');
    // Query and form are kept in separate maps, so a field in the body cannot stand in for one in
    // the address.
    if (q != std::string::npos) httplib::detail::parse_query_text(req.target.substr(q + 1), c.query);
    if (post) httplib::detail::parse_query_text(req.body, c.form);
    c.base = BaseFor(req);

    // Held until the reply is made. The handlers read Changes() and LastInsertId() after their
    // statements, and another request in between would alter those values.
    std::lock_guard lock(dbLock_);
    c.token = CookieValue(req, SessionCookie);
    if (!c.token.empty()) {
        if (auto row = db_->QueryOne("SELECT s.uid, s.replaced, u.name, u.grp FROM sessions s JOIN users u ON u.uid = s.uid "
                                     "WHERE s.token = ?",
                                     {c.token})) {
            // A replaced session leaves uid at 0 but sets the flag, so the handlers can tell
            // "logged in elsewhere" from "not logged in".
            c.replaced = row->Int(1) != 0;
            if (!c.replaced) {
                c.uid = row->Int(0);
                c.name = row->Text(2);
                c.group = row->Text(3);
            }
        }
    }

    const std::string id = c.Q("id");
    std::string reply;
    // The first match wins. A velto_down request that names none of the listed actions goes to
    // ScoreList, which returns "" when it finds no filter either.
    if (id == "velto_down") {
        if (c.Q("updata") == "yes") reply = std::to_string(options_.version) + "|" + c.base + "app/update.html";
        else if (c.Q("showzhuxiao") == "yes") reply = "1";
        else if (c.Q("usrinfo") == "yes") reply = UserInfo(c);
        else if (c.Q("getformhash") == "yes") reply = FormHash();
        else if (c.Q("logout") == "yes") reply = Logout(c);
        else if (c.Q("checkbanben") == "android") reply = "banben" + std::to_string(options_.version);
        else if (c.Q("guanggao") == "yes")
            reply = c.base + "source/plugin/velto_down/guanggao/ad.png|" + c.base + "source/plugin/velto_down/guanggao/index.html";
        else if (c.Q("mod") == "view") reply = post ? Comment(c) : Page(c);
        else if (c.Q("mod") == "favorites") reply = AddFavourite(c);
        else if (c.Q("mod") == "down") reply = Download(c);
        else reply = ScoreList(c);
    } else if (id == "velto_down:velto_down_user") {
        // No final else: an unknown p leaves the reply empty and so becomes a 404.
        if (c.Q("p") == "favorites") reply = Favourites(c);
        else if (c.Q("p") == "favoritesdel") reply = DeleteFavourite(c);
    } else if (id == "tormelax_sms:homesms" && post) {
        const std::string act = c.Q("act");
        if (act == "phonemimalogin") reply = Login(c, res);
        else if (act == "sendseccode") reply = SendCode(c);
        else if (act == "aloneregister") reply = Register(c);
        else if (act == "lostpw") reply = ResetPassword(c);
    }
    // An empty text means that nothing matched, so a handler must return some words for every real
    // outcome, failures included.
    if (reply.empty()) {
        res.status = 404;
        reply = "unknown request";
    }
    res.set_content(reply, kText);
}

std::string ContentServer::UserInfo(Context& c) {
    // Has to come before the uid test: a replaced session has uid 0 as well and would be reported
    // as "notlogin".
    if (c.replaced) return "repeat login";
    if (!c.uid) return "notlogin";
    return c.group + "|" + c.name;
}

std::string ContentServer::Login(Context& c, httplib::Response& res) {
    const std::string who = c.F("phone_login");
    const std::string password = c.F("phone_password");
    auto user = db_->QueryOne("SELECT uid, name, hash FROM users WHERE phone = ? OR name = ?", {who, who});
    // An unknown user and a wrong password give the same answer.
    if (!user || !CheckPassword(password, user->Text(2))) return "用户名或者密码错误，请重新输入。";
    const std::int64_t uid = user->Int(0);
    const std::string token = RandomHex(32);
    db_->Transaction([&] {
        // One live session per account: an earlier one learns that it was logged in elsewhere.
        db_->Query("UPDATE sessions SET replaced = 1 WHERE uid = ?", {uid});
        // The session this client brought is removed outright. Only sessions held by other clients
        // stay behind as replaced, to be told about the new login.
        if (!c.token.empty()) db_->Query("DELETE FROM sessions WHERE token = ?", {c.token});
        db_->Query("INSERT INTO sessions (token, uid, created) VALUES (?, ?, ?)", {token, uid, Now()});
    });
    // Set after the transaction, so the client gets no cookie for a session that was not stored.
    res.set_header("Set-Cookie", std::string(SessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Lax");
    Log("login of user " + std::to_string(uid));
    return ListValue(user->Text(1)) + "|success";
}

std::string ContentServer::Logout(Context& c) {
    if (!c.token.empty()) db_->Query("DELETE FROM sessions WHERE token = ?", {c.token});
    return "logout";
}

std::string ContentServer::FormHash() {
    const std::string hash = RandomHex(8);
    // Expired hashes are cleared whenever a new one is made, which keeps the table from growing
    // without end.
    db_->Query("DELETE FROM form_hashes WHERE expires < ?", {Now()});
    db_->Query("INSERT INTO form_hashes (hash, expires) VALUES (?, ?)", {hash, Now() + kFormHashSeconds});
    return hash;
}

bool ContentServer::TakeFormHash(const std::string& hash) {
    if (hash.empty()) return false;
    // One statement both checks the hash and uses it up, and the change count tells whether it was
    // there. A hash therefore works once, and a form that is refused later needs a new one.
    db_->Query("DELETE FROM form_hashes WHERE hash = ? AND expires >= ?", {hash, Now()});
    return db_->Changes() == 1;
}

std::string ContentServer::SendCode(Context& c) {
    if (!TakeFormHash(c.F("formhash"))) return "页面已过期，请重新获取验证码。";
    const std::string phone = c.F("phone");
    if (!ElevenDigits(phone)) return "手机号码错误。";
    const std::string code = RandomDigits(6);
    // A new request replaces the row of that phone: the earlier code stops working, and both the
    // ten minutes and the count of tries start again.
    db_->Query("INSERT OR REPLACE INTO sms_codes (phone, code, expires, tries) VALUES (?, ?, ?, 0)",
               {phone, code, Now() + kCodeSeconds});
    Log("SMS to " + phone + ": code " + code);
    return "验证码已发送，请查收短信。";
}

// Returns "" when the code is right and otherwise the message for the user; callers pass that
// message on.
std::string ContentServer::UseCode(const std::string& phone, const std::string& code) {
    auto row = db_->QueryOne("SELECT code, expires, tries FROM sms_codes WHERE phone = ?", {phone});
    if (!row) return "请先获取验证码。";
    // Both limits are tested before the code is compared, so a late or sixth answer fails even
    // when it is correct.
    if (row->Int(1) < Now() || row->Int(2) >= kCodeTries) {
        db_->Query("DELETE FROM sms_codes WHERE phone = ?", {phone});
        return "验证码已失效，请重新获取。";
    }
    if (row->Text(0) != code) {
        db_->Query("UPDATE sms_codes SET tries = tries + 1 WHERE phone = ?", {phone});
        return "验证码错误。";
    }
    // Removed on success, so a code serves for one registration or one reset.
    db_->Query("DELETE FROM sms_codes WHERE phone = ?", {phone});
    return "";
}

std::string ContentServer::Register(Context& c) {
    // TakeFormHash stands first and uses up the hash even when the submit field is missing.
    if (!TakeFormHash(c.F("formhash")) || c.F("tormelax_sms_alone_submit") != "true") return "页面已过期，请重试。";
    const std::string phone = c.F("alone_phone_reg");
    const std::string name = c.F("alone_username");
    const std::string password = c.F("alone_password1");
    if (!ElevenDigits(phone)) return "手机号码错误。";
    // Lengths are in UTF-16 units. A name of eleven digits is refused because Login looks for the
    // same text among phones and names, and such a name could match another user's phone.
    if (Utf16Length(name) < 2 || Utf16Length(name) > 32 || !PlainText(name) || name.find('?') != std::string::npos ||
        ElevenDigits(name))
        return "用户名不可用。";
    if (password.size() < 6 || password.size() > 128) return "密码太短，需要6位以上。";
    if (password != c.F("alone_password2")) return "两次密码不一样。";
    if (db_->QueryOne("SELECT 1 FROM users WHERE phone = ?", {phone})) return "该手机号已经注册。";
    if (db_->QueryOne("SELECT 1 FROM users WHERE name = ?", {name})) return "用户名已被使用。";
    // Comes last because it uses up the code. A taken name or a short password is reported before
    // that, and the user can try again with the same code.
    if (std::string refused = UseCode(phone, c.F("alone_seccode")); !refused.empty()) return refused;
    db_->Query("INSERT INTO users (name, phone, hash, created) VALUES (?, ?, ?, ?)",
               {name, phone, HashPassword(password, options_.iterations), Now()});
    Log("registered user " + std::to_string(db_->LastInsertId()));
    return "success";
}

std::string ContentServer::ResetPassword(Context& c) {
    if (!TakeFormHash(c.F("formhash"))) return "页面已过期，请重试。";
    const std::string phone = c.F("phone_zhaohui");
    const std::string password = c.F("newpassword");
    if (!ElevenDigits(phone)) return "手机号码错误。";
    if (password.size() < 6 || password.size() > 128) return "密码太短，需要6位以上。";
    auto user = db_->QueryOne("SELECT uid FROM users WHERE phone = ?", {phone});
    if (!user) return "该手机号没有注册。";
    if (std::string refused = UseCode(phone, c.F("seccode")); !refused.empty()) return refused;
    // The new hash and the end of the user's sessions take effect together. The rows are deleted,
    // not marked as replaced, so those clients are told "notlogin".
    db_->Transaction([&] {
        db_->Query("UPDATE users SET hash = ? WHERE uid = ?", {HashPassword(password, options_.iterations), user->Int(0)});
        db_->Query("DELETE FROM sessions WHERE uid = ?", {user->Int(0)});
    });
    Log("new password for user " + std::to_string(user->Int(0)));
    return "success";
}

namespace {

// One page of a list: rows of (sid, title, pic, author, yuyan, view, down, dateline[, id]) with the totals.
std::string ListPage(const std::vector<Row>& rows, std::int64_t total, bool withId) {
    std::string out;
    for (const Row& r : rows) {
        // Columns are read by position, so this order must match kRowColumns. The ninth column
        // exists only in the query of Favourites, which is the one that sets withId.
        Fields f = {{"sid", r.Text(0)},          {"title", ListValue(r.Text(1))}, {"pic", ListValue(r.Text(2))},
                    {"author", ListValue(r.Text(3))}, {"yuyan", ListValue(r.Text(4))}, {"view", r.Text(5)},
                    {"down", r.Text(6)},         {"dateline", ListValue(r.Text(7))}};
        if (withId) f.emplace_back("id", r.Text(8));
        // The total and the page size are repeated in each record, as the reply has no header of
        // its own.
        f.emplace_back("counts", std::to_string(total));
        f.emplace_back("eacha", std::to_string(ContentServer::RowsPerPage));
        if (!out.empty()) out += ',';
        out += Record(f);
    }
    return out;
}

// The alias s has to name the scores table in each query that uses these columns.
const char* const kRowColumns = "s.sid, s.title, s.pic, s.author, s.yuyan, s.view, s.down, s.dateline";

// The page asked for (1 without "page"), or 0 when the parameter is not a page number.
std::int64_t PageNumber(const std::string& text) {
    // "" gives 1, "3" gives 3, and "0" or "x" gives 0, which callers treat as no page.
    if (text.empty()) return 1;
    auto n = Number(text);
    return n && *n >= 1 ? *n : 0;
}

}  // namespace

std::string ContentServer::ScoreList(Context& c) {
    const std::int64_t page = PageNumber(c.Q("page"));
    if (!page) return "endpage";
    const std::int64_t offset = (page - 1) * RowsPerPage;
    // The chosen text serves both the count and the page query, so the two cannot disagree about
    // the filter.
    std::string from, where;
    std::vector<Value> params;
    if (c.query.count("key")) {
        const std::string key = c.Q("key");
        if (key.empty()) return "null";
        std::string pattern = "%";
        for (char ch : key) {
            // Escapes the wildcards of LIKE, so they match as plain characters: the key 50%
            // becomes the pattern %50\%%.
            if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
            pattern += ch;
        }
        pattern += '%';
        from = "scores s WHERE s.title LIKE ? ESCAPE '\\' ORDER BY s.sid";
        params = {pattern};
    } else if (c.Q("paixu") == "tj") {
        from = "scores s WHERE s.recommended > 0 ORDER BY s.recommended";
    } else if (auto lid = Number(c.Q("lid"))) {
        from = "scores s JOIN list_scores l ON l.sid = s.sid WHERE l.lid = ? ORDER BY l.pos";
        params = {*lid};
    } else {
        return "";
    }
    // COUNT gives one row even when nothing matches, so the result can be used without a test.
    const std::int64_t total = db_->QueryOne("SELECT COUNT(*) FROM " + from, params)->Int(0);
    if (total == 0) return "null";
    // If a page held 10 rows, page 3 of a 20-row list would have offset 20 and answer "endpage". A
    // list without rows answers "null" before this.
    if (offset >= total) return "endpage";
    auto pageParams = params;
    // The values are bound in order: those of the filter first, then limit, then offset.
    pageParams.emplace_back(std::int64_t{RowsPerPage});
    pageParams.emplace_back(offset);
    const auto rows = db_->Query(std::string("SELECT ") + kRowColumns + " FROM " + from + " LIMIT ? OFFSET ?", pageParams);
    return ListPage(rows, total, false);
}

std::string ContentServer::Favourites(Context& c) {
    if (c.replaced) return "repeat login";
    if (!c.uid) return "notlogin";
    const std::int64_t page = PageNumber(c.Q("page"));
    if (!page) return "endpage";
    const std::int64_t total = db_->QueryOne("SELECT COUNT(*) FROM favorites WHERE uid = ?", {c.uid})->Int(0);
    if (total == 0) return "null";
    const std::int64_t offset = (page - 1) * RowsPerPage;
    if (offset >= total) return "endpage";
    // The highest id, the latest favourite, comes first. That id goes out with the row because
    // DeleteFavourite asks for it.
    const auto rows = db_->Query(std::string("SELECT ") + kRowColumns +
                                     ", f.id FROM favorites f JOIN scores s ON s.sid = f.sid WHERE f.uid = ? "
                                     "ORDER BY f.id DESC LIMIT ? OFFSET ?",
                                 {c.uid, std::int64_t{RowsPerPage}, offset});
    return ListPage(rows, total, true);
}

std::string ContentServer::DeleteFavourite(Context& c) {
    if (c.replaced) return "repeat login";
    if (!c.uid) return "notlogin";
    // Here "sid" carries the id of the favourite, not of the score. The statement below also
    // compares the uid, so a user can remove only their own rows.
    auto id = Number(c.Q("sid"));
    if (id) db_->Query("DELETE FROM favorites WHERE id = ? AND uid = ?", {*id, c.uid});
    // The id is tested first because without one no DELETE ran, and the change count would belong
    // to some earlier statement.
    return id && db_->Changes() == 1 ? "删除成功。" : "没有这个收藏。";
}

std::string ContentServer::AddFavourite(Context& c) {
    if (c.replaced) return "您的账号已在别处登录。";
    if (!c.uid) return "请先登录，再收藏曲谱。";
    auto sid = Number(c.Q("sid"));
    if (!sid || !db_->QueryOne("SELECT 1 FROM scores WHERE sid = ?", {*sid})) return "没有这首曲谱。";
    // A row that the table already holds is ignored and leaves the change count at 0, which
    // selects the second answer below.
    db_->Query("INSERT OR IGNORE INTO favorites (uid, sid, dateline) VALUES (?, ?, ?)", {c.uid, *sid, Date(Now())});
    return db_->Changes() == 1 ? "收藏成功！" : "您已经收藏过这首曲谱了。";
}

std::string ContentServer::Page(Context& c) {
    auto sid = Number(c.Q("sid"));
    auto score = sid ? db_->QueryOne("SELECT title, view, down, did, cate, video, pic, yuyan, pictures FROM scores "
                                     "WHERE sid = ?",
                                     {*sid})
                     : std::nullopt;
    if (!score) return "没有这首曲谱。";
    const std::int64_t page = PageNumber(c.Q("page"));
    // Only a request without "page" counts as a view. Paging through the comments does not, not
    // even with page=1.
    if (page == 1 && !c.query.count("page")) db_->Query("UPDATE scores SET view = view + 1 WHERE sid = ?", {*sid});

    std::string out;
    // The reply is built in a fixed order: the pictures with a '|', the records of the comments,
    // and last the record of the score.
    if (const std::string pictures = score->Text(8); !pictures.empty()) out = pictures + "|";
    const std::int64_t total = db_->QueryOne("SELECT COUNT(*) FROM comments WHERE sid = ?", {*sid})->Int(0);
    // A page that is not a number leaves out the comments but still gives the score.
    if (page) {
        const auto comments =
            db_->Query("SELECT id, sid, uid, author, message, dateline FROM comments WHERE sid = ? ORDER BY id LIMIT ? OFFSET ?",
                       {*sid, std::int64_t{CommentsPerPage}, (page - 1) * CommentsPerPage});
        for (const Row& r : comments)
            out += Record({{"id", r.Text(0)},
                           {"sid", r.Text(1)},
                           {"uid", r.Text(2)},
                           {"author", PageValue(r.Text(3))},
                           {"message", PageValue(r.Text(4))},
                           {"dateline", PageValue(r.Text(5))},
                           {"count", std::to_string(CommentsPerPage)},
                           {"counts", std::to_string(total)}});
    }
    std::string video = score->Text(5);
    if (!video.empty() && video.rfind("http", 0) != 0) video = c.base + video;
    // The row was read before the update, so the view just counted is added by hand.
    const std::int64_t view = score->Int(1) + (page == 1 && !c.query.count("page") ? 1 : 0);
    out += Record({{"title", PageValue(score->Text(0))},
                   {"view", std::to_string(view)},
                   {"down", score->Text(2)},
                   {"downurlid", score->Text(3)},
                   {"downurlsid", std::to_string(*sid)},
                   {"cate", PageValue(score->Text(4))},
                   {"video", PageValue(video)},
                   {"pic", PageValue(score->Text(6))},
                   {"yuyan", PageValue(score->Text(7))}});
    return out;
}

std::string ContentServer::Comment(Context& c) {
    if (c.replaced) return "您的账号已在别处登录。";
    if (!c.uid) return "请先登录，再发表评论。";
    auto sid = Number(c.Q("sid"));
    if (!sid || !db_->QueryOne("SELECT 1 FROM scores WHERE sid = ?", {*sid})) return "没有这首曲谱。";
    const std::string message = c.F("message");
    // The limits of 5 and 100 count UTF-16 units, not bytes, so a Chinese character counts as one
    // and not as three.
    if (!PlainText(message) || Utf16Length(message) < 5 || Utf16Length(message) > 100) return "评论要在5到100个字之间。";
    // The name is stored with the comment, so Page can show it without looking up the user.
    db_->Query("INSERT INTO comments (sid, uid, author, message, dateline) VALUES (?, ?, ?, ?, ?)",
               {*sid, c.uid, c.name, message, Date(Now())});
    return "评论成功！";
}

std::string ContentServer::Download(Context& c) {
    if (c.replaced) return "repeat login";
    auto sid = Number(c.Q("sid"));
    auto did = Number(c.Q("did"));
    // Both numbers must belong to the same score; a right sid with another did finds nothing.
    auto score = sid && did ? db_->QueryOne("SELECT file FROM scores WHERE sid = ? AND did = ?", {*sid, *did}) : std::nullopt;
    if (!score) return "没有找到这个文件。";
    const std::string file = score->Text(0);
    // Styles are for members.
    if (fs::path(file).extension() == ".stl" && !c.uid) return "notlogin";
    // The counter and the download row change together. A download without a session is stored
    // with a null user.
    db_->Transaction([&] {
        db_->Query("UPDATE scores SET down = down + 1 WHERE sid = ?", {*sid});
        db_->Query("INSERT INTO downloads (sid, uid, at) VALUES (?, ?, ?)",
                   {*sid, c.uid ? Value(c.uid) : Value(nullptr), Now()});
    });
    return PageValue(file) + "|" + std::to_string(*sid);
}

std::string ContentServer::OnlineList(Context& c) {
    std::string out;
    for (const Row& r : db_->Query("SELECT title, file, pictures FROM scores WHERE file LIKE '%.velto' ORDER BY sid")) {
        // One line per score: title, address and, when there are pictures, the file name of the
        // first. Pictures of "a/1.png|a/2.png" add "|1.png".
        out += PageValue(r.Text(0)) + "|" + c.base + r.Text(1);
        if (const std::string pictures = r.Text(2); !pictures.empty())
            out += "|" + fs::path(pictures.substr(0, pictures.find('|'))).filename().string();
        out += "\n";
    }
    return out;
}

}  // namespace contentserver
