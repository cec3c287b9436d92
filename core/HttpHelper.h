#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A request that could not be completed: no connection, a time-out, an error status or a broken reply.
class HttpError : public std::runtime_error {
public:
    HttpError(const std::string& what, long status) : std::runtime_error(what), status_(status) {}
    // The reply's status, 0 when no reply came.
    long status() const { return status_; }

private:
    long status_;
};

// Cookies gathered from replies and sent with later requests. Shared by the clients that hold it.
class CookieContainer {
public:
    CookieContainer();
    ~CookieContainer();
    CookieContainer(const CookieContainer&) = delete;
    CookieContainer& operator=(const CookieContainer&) = delete;

    // The cookies held, one line each in the Netscape cookie-file format.
    std::vector<std::string> Cookies() const;
    void* share() const { return share_; }

private:
    void* share_;  // CURLSH*
    void* lock_;
};

struct HttpRequest {
    std::string method;
    std::string url;
    std::vector<std::string> headers;
    std::string body;
};

struct HttpResponse {
    long status = 0;
    std::string url;  // after redirects
    std::vector<std::string> headers;
    std::string body;
};

// Synchronous HTTP client with a cookie container of its own. One request at a time.
class HttpHelper {
public:
    static constexpr const char* UserAgent = "Mozilla/4.0 (tarnewoldisk)";
    static constexpr const char* NoWeb = "noweb";

    HttpHelper();
    explicit HttpHelper(std::shared_ptr<CookieContainer> container);
    // A copy would share the cookies; lend the object instead.
    HttpHelper(const HttpHelper&) = delete;
    HttpHelper& operator=(const HttpHelper&) = delete;
    HttpHelper(HttpHelper&&) = default;
    HttpHelper& operator=(HttpHelper&&) = default;

    const std::shared_ptr<CookieContainer>& CC() const { return cc_; }
    void SetCC(std::shared_ptr<CookieContainer> container);

    // Limits of every request, in milliseconds.
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    // A reply body longer than this fails like a broken reply (0: no limit).
    std::size_t maxReplyBytes = 0;

    // "" without a network (no request made); "noweb" when the request fails.
    std::string GetAndGetHtml(const std::string& targetURL, const std::string& contentType,
                              const std::string& referer = "", bool allowAutoRedirect = true);
    // The reply body, or none when the request fails.
    std::optional<std::string> GetAndGetStream(const std::string& targetURL, const std::string& contentType,
                                               const std::string& referer = "", bool allowAutoRedirect = true);
    // "" without a network (no request made); throws HttpError when the post fails.
    std::string PostAndGetHtml(const std::string& targetURL, const std::string& formData,
                               const std::string& contentType, const std::string& referer = "",
                               bool allowAutoRedirect = true);
    // Posts formData as 7-bit ASCII; throws HttpError when the post fails.
    std::string PostAndGetStream(const std::string& targetURL, const std::string& formData,
                                 const std::string& contentType, const std::string& referer = "",
                                 bool allowAutoRedirect = true);

    // The whole reply body as bytes: none when the get fails; a failed post throws HttpError.
    std::optional<std::vector<std::uint8_t>> GetAndGetByte(const std::string& targetURL, const std::string& contentType,
                                                           const std::string& referer = "", bool allowAutoRedirect = true);
    std::vector<std::uint8_t> PostAndGetByte(const std::string& targetURL, const std::string& formData,
                                             const std::string& contentType, const std::string& referer = "",
                                             bool allowAutoRedirect = true);
    // The reply body written to filePath (created or replaced through a temporary file renamed over
    // it); "" or why it was not. A failed request writes nothing; a failed post throws HttpError.
    std::string GetAndGetFile(const std::string& targetURL, const std::string& contentType, const std::string& referer,
                              bool allowAutoRedirect, const std::string& filePath);
    std::string PostAndGetBitmap(const std::string& targetURL, const std::string& formData, const std::string& contentType,
                                 const std::string& referer, bool allowAutoRedirect, const std::string& filePath);
    // A request with the cookies, the content type, the redirect flag and the User-Agent, but with no
    // body and no referer set: a GET, whatever formData and referer say. Throws HttpError when it fails.
    std::string PostAndGetStream2(const std::string& targetURL, const std::string& formData,
                                  const std::string& contentType, const std::string& referer = "",
                                  bool allowAutoRedirect = true);

    // A GET with no cookies and no User-Agent, as files and pictures are downloaded: the body of a
    // 2xx reply of at most maxBytes (0: any length), or none.
    static std::optional<std::string> PlainGet(const std::string& url, std::size_t maxBytes, long connectTimeoutMs,
                                               long totalTimeoutMs);

    // True with any network; otherwise shows the no-network dialog and returns false.
    static bool TestInternet();
    static bool Offline();

    const HttpRequest& request() const { return request_; }
    const HttpResponse& response() const { return response_; }

    // Each character outside 7-bit ASCII (each code point of UTF-8, each invalid byte) becomes '?'.
    static std::string ToAscii(const std::string& utf8);
    // The body as UTF-8 text: a leading byte-order mark dropped, invalid sequences replaced by U+FFFD.
    static std::string DecodeUtf8(const std::string& bytes);

private:
    // Runs one request; throws HttpError when it cannot be completed.
    std::string Perform(const std::string& method, const std::string& url, const std::string* body,
                        const std::string& contentType, const std::string& referer, bool allowAutoRedirect);

    std::shared_ptr<CookieContainer> cc_;
    bool plain_ = false;  // no cookies, no User-Agent
    HttpRequest request_;
    HttpResponse response_;
};
