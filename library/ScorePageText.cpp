/*
 * Parses the score page's text replies and derives file names and lengths from text. ReadPageReply
 * peels off the picture names, cuts the rest into brace-enclosed records, and only then reads
 * their fields, so a malformed run is refused before any comment is built. ReadDownloadReply
 * relies on ExtensionOf to tell a file from a message. StoredFileName and Utf16Length both count
 * characters through CharacterStarts, so a valid UTF-8 sequence is never cut in two. No state is
 * kept between calls.
 */
#include "library/ScorePageText.h"

#include <charconv>

#include "library/LibraryText.h"

namespace score_page_text {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's text and lives only as long as that text.
std::string_view TrimView(std::string_view text) {
    while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
    return text;
}

// Calls f(key, value) for each field of a record that holds a ":".
template <typename F>
void Fields(std::string_view record, F&& f) {
    // The views given to f point into this local copy, so f must copy whatever it wants to keep.
    std::string text;
    for (char c : record)
        if (c != '"') text += c;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(',', start);
        const std::string_view field(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        // Only the first colon splits: "title:a:b" gives the key "title" and the value "a:b".
        const std::size_t colon = field.find(':');
        if (colon != std::string_view::npos) f(TrimView(field.substr(0, colon)), TrimView(field.substr(colon + 1)));
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

std::optional<int> Whole(std::string_view text) {
    int value = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (err != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Where each character of UTF-8 text starts (an invalid byte is a character of its own).
std::vector<std::size_t> CharacterStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size();) {
        starts.push_back(i);
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // Setting n to 1 also ends this loop. A lead byte whose continuation bytes are missing or
        // wrong thus advances by one byte, and the bytes after it are examined afresh.
        for (std::size_t k = 1; k < n; ++k)
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 1;
        i += n;
    }
    return starts;
}

}  // namespace

std::optional<PageReply> ReadPageReply(std::string_view reply, std::string* error) {
    const auto fail = [&](const char* why) -> std::optional<PageReply> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::string_view text = TrimView(reply);
    if (text.empty()) return fail("empty reply");
    PageReply out;
    // "a.png|b.png|{id:1}" gives the names "a.png|b.png" and leaves "{id:1}" for the records. A
    // reply without "|{" has no picture names.
    if (const std::size_t bar = text.find("|{"); bar != std::string_view::npos) {
        std::string_view names = text.substr(0, bar);
        for (std::size_t start = 0;;) {
            const std::size_t end = names.find('|', start);
            const std::string_view name = TrimView(names.substr(start, end == std::string_view::npos ? end : end - start));
            if (!name.empty()) out.pictures.emplace_back(name);
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        text = text.substr(bar + 1);
    }

    std::vector<std::string_view> records;
    for (std::size_t i = 0;;) {
        while (i < text.size() && (Blank(text[i]) || text[i] == ',')) ++i;
        if (i == text.size()) break;
        if (text[i] != '{') return fail("not a run of records");
        const std::size_t close = text.find('}', i);
        if (close == std::string_view::npos) return fail("a record is cut short");
        const std::string_view body = text.substr(i + 1, close - i - 1);
        // The body runs to the nearest "}", so "{a:{b:1}}" yields "a:{b:1", and the brace left in
        // it reveals the nesting.
        if (body.find('{') != std::string_view::npos) return fail("a record inside a record");
        records.push_back(body);
        i = close + 1;
    }
    if (records.empty()) return fail("no record");

    // Written as r + 1 < size so that the last record is left for the detail; a single record
    // means no comments.
    for (std::size_t r = 0; r + 1 < records.size(); ++r) {
        Pinglun p;
        // The callback can't return from the outer function, so a bad count is noted here and
        // refused once the record has been read.
        bool numbers = true;
        Fields(records[r], [&](std::string_view key, std::string_view value) {
            if (key == "id") p.id = value;
            else if (key == "sid") p.sid = value;
            else if (key == "uid") p.uid = value;
            else if (key == "author") p.author = value;
            else if (key == "dateline") p.dateline = value;
            else if (key == "message") {
                // Cleared first, so a repeated "message" key replaces the earlier text instead of
                // adding to it.
                p.message.clear();
                for (char c : value) {
                    if (c == ' ') p.message += "\xC2\xA0";
                    else p.message += c;
                }
            } else if (key == "count" || key == "counts") {
                const auto n = Whole(value);
                if (!n || *n < 0) numbers = false;
                else (key == "count" ? p.count : p.counts) = *n;
            }
        });
        if (!numbers) return fail("a comment count that is not a whole number");
        out.comments.push_back(std::move(p));
    }

    PageDetail& d = out.detail;
    Fields(records.back(), [&](std::string_view key, std::string_view value) {
        // An unknown key gets no slot and is ignored. A key with an empty value sets an empty
        // string, which differs from unset, and of repeated keys the last one wins.
        std::optional<std::string>* slot = key == "title"        ? &d.title
                                           : key == "view"       ? &d.view
                                           : key == "down"       ? &d.down
                                           : key == "downurlid"  ? &d.downurlid
                                           : key == "downurlsid" ? &d.downurlsid
                                           : key == "cate"       ? &d.cate
                                           : key == "video"      ? &d.video
                                           : key == "pic"        ? &d.pic
                                                                 : nullptr;
        if (slot) *slot = std::string(value);
    });
    return out;
}

// The result views an entry of kExtensions, not `path`, so it stays valid after `path` is gone.
// The comparison is case-sensitive.
std::string_view ExtensionOf(std::string_view path) {
    const auto endsIn = [](std::string_view text) -> std::string_view {
        for (std::string_view ext : kExtensions)
            if (text.size() > ext.size() && text.substr(text.size() - ext.size()) == ext) return ext;
        return {};
    };
    if (const std::string_view ext = endsIn(path); !ext.empty()) return ext;
    // "data/83.stl?t=..." is a style whose address carries a query.
    const std::size_t query = path.find('?');
    // Cut at the first "?": "data/83.stl?t=1" is tested as "data/83.stl" and gives ".stl".
    return query == std::string_view::npos ? std::string_view() : endsIn(path.substr(0, query));
}

std::optional<DownloadTarget> ReadDownloadReply(std::string_view reply) {
    // Without a "|" find gives npos and the whole reply is the first field.
    const std::string_view first = TrimView(reply.substr(0, reply.find('|')));
    const std::string_view ext = ExtensionOf(first);
    if (ext.empty() || !library_text::IsPlainRelativePath(first)) return std::nullopt;
    return DownloadTarget{std::string(first), ext};
}

std::string StoredFileName(std::string_view title, const std::string& fallback) {
    std::string name;
    for (char c : title) {
        // Unsigned, because bytes of 0x80 and up may be negative as plain char and would then be
        // dropped as control characters, destroying non-ASCII titles.
        const auto b = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || b < 0x20 || b == 0x7F) continue;
        name += c;
    }
    const auto dropDots = [&] {
        // Each search starts over from the front, so a pair of dots that closes up after an erase
        // is removed as well.
        for (std::size_t at; (at = name.find("..")) != std::string::npos;) name.erase(at, 2);
    };
    dropDots();
    std::size_t lead = 0;
    while (lead < name.size() && (name[lead] == '.' || Blank(name[lead]))) ++lead;
    name = std::string(TrimView(std::string_view(name).substr(lead)));

    constexpr std::size_t kMax = 64;
    const std::vector<std::size_t> starts = CharacterStarts(name);
    if (starts.size() > kMax) {
        const std::size_t dash = name.rfind('-');
        std::size_t tailChar = starts.size();  // first character of the tail kept whole
        // A dash at position 0 has no character ahead of it to keep, so k - 1 below never goes
        // under zero.
        if (dash != std::string::npos && dash > 0)
            for (std::size_t k = 0; k < starts.size(); ++k)
                if (starts[k] == dash) tailChar = k - 1;
        const std::size_t tailLength = starts.size() - tailChar;
        // The tail must leave room for at least one leading character; a longer tail, or no usable
        // dash, falls to the plain cut at 64.
        if (tailChar < starts.size() && tailLength < kMax) {
            const std::string tail = name.substr(starts[tailChar]);
            // 70 characters ending in "4-4+y": the dash is character 66, the tail starts at 65 and
            // has 5 characters, so the first 59 are kept and 59 + 5 = 64. Trimming the head may
            // make the name shorter still.
            name = std::string(TrimView(std::string_view(name).substr(0, starts[kMax - tailLength]))) + tail;
        } else {
            name = name.substr(0, starts[kMax]);
        }
    }
    dropDots();  // the two parts may meet in a ".."
    // A title such as "///" leaves nothing; the fallback is returned as given, without the
    // filtering above.
    return name.empty() ? fallback : name;
}

std::size_t Utf16Length(std::string_view utf8) {
    const std::vector<std::size_t> starts = CharacterStarts(utf8);
    std::size_t units = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : utf8.size();
        // Only a valid four-byte sequence spans 4 bytes here, so "a" followed by one such
        // character counts 1 + 2 = 3.
        units += end - starts[k] == 4 ? 2 : 1;  // outside the basic plane: a surrogate pair
    }
    return units;
}

}  // namespace score_page_text
