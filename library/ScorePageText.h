#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The plain-text replies of the score page and its downloads, and the names downloaded styles
// and drum sets are stored under.

// One comment of a score page.
struct Pinglun {
    std::string id, sid, uid, author, message, dateline;
    int count = 0;   // comments per page
    int counts = 0;  // comments of the score on the server
};

// The detail record of a score page; a key missing from the reply stays unset.
struct PageDetail {
    std::optional<std::string> title, view, down, downurlid, downurlsid, cate, video, pic;
};

struct PageReply {
    std::vector<std::string> pictures;  // picture-score pages, relative to the base address
    std::vector<Pinglun> comments;      // in reply order
    PageDetail detail;
};

namespace score_page_text {

// A page reply: optional picture names joined by "|" and closed by "|", then brace-enclosed
// records of comma-separated "key:value" fields (double quotes dropped; a value keeps every ":"
// after the first; a field without ":" is ignored). Every record but the last is a comment; the
// last is the detail record. Spaces of a comment's message become no-break spaces. None, with
// the reason, when the reply is empty, is not a run of whole records or has a count that is not a
// whole number.
std::optional<PageReply> ReadPageReply(std::string_view reply, std::string* error = nullptr);

// The file types a download may name, in the order the reply is tested for them.
inline constexpr std::string_view kExtensions[] = {".velto", ".evo", ".music", ".mid", ".drum", ".piano", ".stl"};
// The extension of kExtensions that `path` ends in, or else its part before a "?" ends in; or "".
std::string_view ExtensionOf(std::string_view path);

// A download reply names a file when its first "|" field (blanks trimmed) is a plain relative path
// ending in one of the extensions; anything else is a keyword or a message.
struct DownloadTarget {
    std::string path;
    std::string_view extension;
};
std::optional<DownloadTarget> ReadDownloadReply(std::string_view reply);

// The file name (without extension) a downloaded style or drum set is stored under: the title
// without "/", backslashes, control characters, ".." and leading dots, blanks trimmed, at most
// 64 characters; a longer one is shortened before the character ahead of its last "-", so that
// the meter ("4-4") and what follows it ("+y") survive. `fallback` when nothing is left.
std::string StoredFileName(std::string_view title, const std::string& fallback);

// Length of UTF-8 text in UTF-16 code units (invalid bytes count one each).
std::size_t Utf16Length(std::string_view utf8);

}  // namespace score_page_text
