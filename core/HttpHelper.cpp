/*
 * Sends blocking HTTP requests through libcurl and hands back the reply as text, bytes or a file.
 * Every request that goes out passes through Perform, which uses a fresh curl handle, fills
 * request_ and response_, and throws HttpError on a transport failure or a status of 400 and
 * above. GetAndGetStream turns that exception into an empty optional for the GET methods built on
 * it, while the POST methods let it reach the caller. Cookies live in a CookieContainer, a curl
 * share handle that outlasts the single requests and may serve several helpers. The next Perform
 * overwrites request_ and response_, so read them before it.
 */
#include "core/HttpHelper.h"

#include <curl/curl.h>

#include <mutex>

#include "core/FileWrite.h"
#include "core/InterfaceSound.h"
#include "engine/Application.h"

namespace {

// Called before curl handles are made; a second thread waits in call_once until the first has
// finished the set-up.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Guards the cookie data of a container that clients on several threads may share.
struct ShareLock {
    std::mutex mutex;
};

// curl passes back the pointer set as CURLSHOPT_USERDATA. One mutex serves both read and write
// access, so readers also wait for each other.
void LockShare(CURL*, curl_lock_data, curl_lock_access, void* user) { static_cast<ShareLock*>(user)->mutex.lock(); }
void UnlockShare(CURL*, curl_lock_data, void* user) { static_cast<ShareLock*>(user)->mutex.unlock(); }

struct BodySink {
    std::string* body;
    std::size_t limit;  // 0: none
};

// A return value other than the size offered makes curl fail the transfer. With a limit of 10 and
// 8 bytes held, a chunk of 2 is taken, but a chunk of 3 is refused whole and the 8 bytes stay in
// the body.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    if (sink->limit && sink->body->size() + size * count > sink->limit) return 0;  // ends the transfer
    sink->body->append(data, size * count);
    return size * count;
}

std::size_t AppendHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* headers = static_cast<std::vector<std::string>*>(user);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A redirect starts a new reply: keep only the last one's headers.
    if (line.rfind("HTTP/", 0) == 0) headers->clear();
    // The blank line that ends a header block is empty after trimming and is not stored.
    if (!line.empty()) headers->push_back(std::move(line));
    // The untrimmed size must be returned, or curl would take the header as refused and stop.
    return size * count;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Length of the UTF-8 sequence starting at s[i], 0 when it is not a valid one.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
    // The cast matters where char is signed: a byte such as 0xE4 would otherwise compare as
    // negative.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n;
    // lo and hi narrow only the second byte, where overlong forms and values out of range show;
    // later bytes take the full 80 to BF.
    unsigned lo = 0x80, hi = 0xBF;
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // E0 followed by less than A0 would be a two-byte character written in three.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        // F4 90 and above would lie past U+10FFFF, the last code point.
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is invalid; this check also keeps the reads
    // below within bounds.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

CookieContainer::CookieContainer() {
    GlobalInit();
    CURLSH* share = curl_share_init();
    if (!share) throw std::runtime_error("cannot create a cookie container");
    auto* lock = new ShareLock;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShare);
    curl_share_setopt(share, CURLSHOPT_USERDATA, lock);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    share_ = share;
    lock_ = lock;
}

CookieContainer::~CookieContainer() {
    // The share goes first, since curl may still call the lock functions, which use the mutex,
    // during the clean-up.
    curl_share_cleanup(static_cast<CURLSH*>(share_));
    delete static_cast<ShareLock*>(lock_);
}

// Reads the shared cookies through a temporary handle attached to the share. Each string is one
// cookie as a tab-separated line in the Netscape cookie file format; the result is empty when no
// handle can be made.
std::vector<std::string> CookieContainer::Cookies() const {
    std::vector<std::string> out;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return out;
    curl_easy_setopt(easy.get(), CURLOPT_SHARE, share_);
    curl_easy_setopt(easy.get(), CURLOPT_COOKIEFILE, "");
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &list) == CURLE_OK)
        for (curl_slist* l = list; l; l = l->next) out.emplace_back(l->data);
    curl_slist_free_all(list);
    return out;
}

HttpHelper::HttpHelper() : cc_(std::make_shared<CookieContainer>()) {}

// A null container is replaced by a new one here and in SetCC, because Perform uses cc_ without a
// check.
HttpHelper::HttpHelper(std::shared_ptr<CookieContainer> container)
    : cc_(container ? std::move(container) : std::make_shared<CookieContainer>()) {}

void HttpHelper::SetCC(std::shared_ptr<CookieContainer> container) {
    cc_ = container ? std::move(container) : std::make_shared<CookieContainer>();
}

bool HttpHelper::Offline() {
    return engine::Application::internetReachability() == engine::NetworkReachability::NotReachable;
}

bool HttpHelper::TestInternet() {
    if (!Offline()) return true;
    InterfaceSound::DialogMessage(
        "没有网络！\n如果已经连接网络，请在系统设置里面找到“维拓琴坊”，准许访问网络。");
    return false;
}

// Gives "" when offline, NoWeb when the request fails, and otherwise the decoded body, which may
// itself be empty.
std::string HttpHelper::GetAndGetHtml(const std::string& targetURL, const std::string& contentType,
                                      const std::string& referer, bool allowAutoRedirect) {
    if (Offline()) return "";
    auto body = GetAndGetStream(targetURL, contentType, referer, allowAutoRedirect);
    return body ? DecodeUtf8(*body) : NoWeb;
}

std::optional<std::string> HttpHelper::GetAndGetStream(const std::string& targetURL, const std::string& contentType,
                                                       const std::string& referer, bool allowAutoRedirect) {
    try {
        return Perform("GET", targetURL, nullptr, contentType, referer, allowAutoRedirect);
    } catch (const HttpError&) {
        // response_ keeps what arrived before the failure, so the status can still be read after
        // an empty result.
        return std::nullopt;
    }
}

std::string HttpHelper::PostAndGetHtml(const std::string& targetURL, const std::string& formData,
                                       const std::string& contentType, const std::string& referer,
                                       bool allowAutoRedirect) {
    // Only being offline is answered with ""; a failed request leaves as HttpError.
    if (Offline()) return "";
    return DecodeUtf8(PostAndGetStream(targetURL, formData, contentType, referer, allowAutoRedirect));
}

std::string HttpHelper::PostAndGetStream(const std::string& targetURL, const std::string& formData,
                                         const std::string& contentType, const std::string& referer,
                                         bool allowAutoRedirect) {
    // Each character outside ASCII becomes a '?', so such text must be percent-encoded beforehand
    // to survive. The local copy must last through Perform, as curl does not copy the POST data.
    const std::string body = ToAscii(formData);
    return Perform("POST", targetURL, &body, contentType, referer, allowAutoRedirect);
}

namespace {

std::vector<std::uint8_t> Bytes(const std::string& body) { return {body.begin(), body.end()}; }

}  // namespace

std::optional<std::vector<std::uint8_t>> HttpHelper::GetAndGetByte(const std::string& targetURL,
                                                                   const std::string& contentType,
                                                                   const std::string& referer, bool allowAutoRedirect) {
    auto body = GetAndGetStream(targetURL, contentType, referer, allowAutoRedirect);
    if (!body) return std::nullopt;
    return Bytes(*body);
}

std::vector<std::uint8_t> HttpHelper::PostAndGetByte(const std::string& targetURL, const std::string& formData,
                                                     const std::string& contentType, const std::string& referer,
                                                     bool allowAutoRedirect) {
    return Bytes(PostAndGetStream(targetURL, formData, contentType, referer, allowAutoRedirect));
}

std::string HttpHelper::GetAndGetFile(const std::string& targetURL, const std::string& contentType,
                                      const std::string& referer, bool allowAutoRedirect, const std::string& filePath) {
    const auto body = GetAndGetStream(targetURL, contentType, referer, allowAutoRedirect);
    // A failed request returns before the write, so a file already at filePath stays as it was.
    if (!body) return "GET " + targetURL + " failed";
    return WriteFileAtomically(filePath, *body);
}

// Writes the body unchanged, whatever its format. A failed write is returned as text, a failed
// request is thrown.
std::string HttpHelper::PostAndGetBitmap(const std::string& targetURL, const std::string& formData,
                                         const std::string& contentType, const std::string& referer,
                                         bool allowAutoRedirect, const std::string& filePath) {
    return WriteFileAtomically(filePath, PostAndGetStream(targetURL, formData, contentType, referer, allowAutoRedirect));
}

std::string HttpHelper::PostAndGetStream2(const std::string& targetURL, const std::string&, const std::string& contentType,
                                          const std::string&, bool allowAutoRedirect) {
    return Perform("GET", targetURL, nullptr, contentType, "", allowAutoRedirect);
}

// Uses a helper of its own, so no caller's cookies or last response are touched; plain_ leaves out
// the User-Agent and the cookie engine. A maxBytes of 0 means no limit.
std::optional<std::string> HttpHelper::PlainGet(const std::string& url, std::size_t maxBytes, long connectTimeoutMs,
                                                long totalTimeoutMs) {
    HttpHelper http;
    http.plain_ = true;
    http.maxReplyBytes = maxBytes;
    http.connectTimeoutMs = connectTimeoutMs;
    http.totalTimeoutMs = totalTimeoutMs;
    auto body = http.GetAndGetStream(url, "");
    const long status = http.response().status;
    // Perform has already refused 400 and above; this also turns away replies such as 304 or a
    // redirect that was not followed.
    if (!body || status < 200 || status > 299) return std::nullopt;
    return body;
}

std::string HttpHelper::Perform(const std::string& method, const std::string& url, const std::string* body,
                                const std::string& contentType, const std::string& referer,
                                bool allowAutoRedirect) {
    GlobalInit();
    // Both records are reset before anything can fail, so they never mix two requests.
    request_ = {method, url, {}, body ? *body : std::string()};
    response_ = {};

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) throw HttpError("cannot create a request", 0);
    CURL* c = easy.get();

    if (!plain_) request_.headers.push_back(std::string("User-Agent: ") + UserAgent);
    if (!contentType.empty()) request_.headers.push_back("Content-Type: " + contentType);
    if (!referer.empty()) request_.headers.push_back("Referer: " + referer);
    // A name with nothing after the colon tells curl to drop its own header; otherwise it may hold
    // back a larger body while waiting for a 100 reply.
    if (body) request_.headers.push_back("Expect:");  // send the body at once
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const std::string& h : request_.headers) {
        curl_slist* next = curl_slist_append(headers.get(), h.c_str());
        if (!next) throw HttpError("cannot build the request headers", 0);
        // curl_slist_append returns the same head once the list has one, so ownership is released
        // first; reset alone would free the list just extended. On failure the old list is still
        // owned and gets freed.
        headers.release();
        headers.reset(next);
    }

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // curl keeps only the pointer, so the list must live until the transfer is over.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (!plain_) {
        curl_easy_setopt(c, CURLOPT_SHARE, cc_->share());
        curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read from disk
    }
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps a redirect from leading to another scheme, such as file.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, allowAutoRedirect ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 50L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
    // Keeps curl from using signals for timeouts, which does not work well with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
    BodySink sink{&response_.body, maxReplyBytes};
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // Refuses a reply whose announced length is too large before its body is read; AppendBody
    // catches those that announce none.
    if (maxReplyBytes) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReplyBytes));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, AppendHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &response_.headers);
    if (body) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // The explicit size lets the body hold zero bytes, where curl would otherwise measure it
        // with strlen.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = curl_easy_perform(c);
    // Read before the checks below so that the exception and response_ both carry the status; it
    // is 0 when no reply came.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response_.status);
    if (char* effective = nullptr; curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        response_.url = effective;
    // The status may be 200 here, for example when the body went over the limit or the time ran
    // out midway.
    if (rc != CURLE_OK)
        throw HttpError(method + " " + url + ": " + (error[0] ? error : curl_easy_strerror(rc)), response_.status);
    // The error page's body stays in response_. With redirects off, a 302 passes as a success.
    if (response_.status >= 400)
        throw HttpError(method + " " + url + ": status " + std::to_string(response_.status), response_.status);
    return response_.body;
}

// Works by character, not by byte: C3 A9 31 (é1) becomes "?1". An invalid byte gives one '?' of
// its own.
std::string HttpHelper::ToAscii(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = Utf8Length(utf8, i);
        if (n == 1) out += utf8[i];
        else out += '?';
        i += n ? n : 1;
    }
    return out;
}

// Skips a leading byte order mark and puts U+FFFD in place of each byte that starts no valid
// sequence: 41 FF 42 becomes A, U+FFFD, B, and a final E4 B8 becomes two of them.
std::string HttpHelper::DecodeUtf8(const std::string& bytes) {
    std::size_t i = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    std::string out;
    out.reserve(bytes.size() - i);
    while (i < bytes.size()) {
        const std::size_t n = Utf8Length(bytes, i);
        if (n) out.append(bytes, i, n);
        else out += "\xEF\xBF\xBD";
        // An invalid byte has length 0, so the step is forced to 1; otherwise the loop would not
        // end.
        i += n ? n : 1;
    }
    return out;
}
