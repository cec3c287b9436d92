/*
 * Turns the content server's loosely structured replies into library records, and converts text
 * between UTF-8, UTF-16 escapes, percent-encoding and a hash used for file names. Both list
 * readers cut their input with Split, which hands out views of the text; trimmed pieces are then
 * copied into rows or groups that own their strings. The conversions that work in UTF-16 units
 * share one UTF-8 decoder and split larger code points into surrogate pairs themselves. The
 * functions keep no state between calls; the totals of a list live in an object the caller passes
 * in, which PageCount later reads.
 */
#include "library/LibraryText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace library_text {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result points into the caller's buffer, so it must not outlive it. Text made only of blanks
// ends with a equal to b and gives an empty view.
std::string_view TrimView(std::string_view text) {
    std::size_t a = 0, b = text.size();
    while (a < b && Blank(text[a])) ++a;
    while (b > a && Blank(text[b - 1])) --b;
    return text.substr(a, b - a);
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "20x" stops before its end, "" and a number too large for int
    // set err, and "-3" parses but is refused as negative.
    if (err != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// Calls f for each piece of text between separators (empty pieces included).
template <typename F>
void Split(std::string_view text, char separator, F&& f) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            // The last piece runs to the end of the text, so "a||b" gives "a", "" and "b", and an
            // empty text gives one empty piece.
            f(text.substr(start));
            return;
        }
        f(text.substr(start, end - start));
        start = end + 1;
    }
}

bool IsAbsolute(std::string_view url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// Code points of UTF-8 text (invalid bytes as U+FFFD).
template <typename F>
void ForEachCodePoint(std::string_view s, F&& f) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the length; 0 marks a continuation byte standing where a character
        // should begin. For E2 82 AC, n is 3 and the lead leaves 2; the next bytes make it 0x82,
        // then 0x20AC.
        std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // Checked before the loop so that a sequence cut off by the end of the text is never read
        // past it.
        bool ok = n != 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (!ok) {
            f(U'\uFFFD');
            // Only one byte is skipped, so a valid character right after a broken lead byte is
            // still found. E2 82 at the end of the text gives two U+FFFD.
            ++i;
            continue;
        }
        f(cp);
        i += n;
    }
}

// Does not check cp: the caller must already have replaced lone surrogates. 0x20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The unit of a backslash, "u" and four hexadecimal digits at text[i], or none.
std::optional<char16_t> EscapedUnit(std::string_view text, std::size_t i) {
    // The length test comes first and also covers i at the end of the text, which happens when a
    // high surrogate was the last escape.
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return std::nullopt;
    unsigned unit = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        const int d = HexDigit(text[i + k]);
        if (d < 0) return std::nullopt;
        unit = unit * 16 + static_cast<unsigned>(d);
    }
    return static_cast<char16_t>(unit);
}

bool High(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool Low(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string UnicodeToString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto unit = EscapedUnit(text, i);
        if (!unit) {
            // Where no complete escape starts, one byte is copied and the scan resumes at the
            // next, so malformed escapes come through unchanged.
            out += text[i++];
            continue;
        }
        i += 6;
        char32_t cp = *unit;
        if (High(cp)) {
            const auto low = EscapedUnit(text, i);
            if (low && Low(*low)) {
                // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                i += 6;
            } else {
                // i stays in front of whatever followed, so an escape that is not a low surrogate
                // is decoded by itself on the next turn.
                cp = 0xFFFD;
            }
        } else if (Low(cp)) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string StringToUnicode(std::string_view utf8) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    const auto unit = [&](char32_t u) {
        out += 'u';
        for (int shift = 12; shift >= 0; shift -= 4) out += digits[(u >> shift) & 15];
    };
    ForEachCodePoint(utf8, [&](char32_t cp) {
        if (High(cp) || Low(cp) || cp > 0x10FFFF) cp = 0xFFFD;  // no character of UTF-8
        if (cp >= 0x10000) {
            // The reverse of the pairing in UnicodeToString: 0x1F600 less 0x10000 is 0xF600, which
            // splits into D83D and DE00.
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    });
    return out;
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string UrlEncode(std::string_view text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Without the unsigned cast, a byte over 0x7F could be negative and index outside the
        // digits.
        const auto b = static_cast<unsigned char>(ch);
        out += '%';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string EscapeComponent(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' ||
            b == '~') {
            out += ch;
        } else {
            out += '%';
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return out;
}

std::string EscapeForAddress(std::string_view path) {
    static const char* digits = "0123456789ABCDEF";
    const auto hex = [](char c) { return HexDigit(c) >= 0; };
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto b = static_cast<unsigned char>(path[i]);
        // A "%" is kept only when two hexadecimal digits follow: "%2F" stays, "100%" becomes
        // "100%25". Escaping a result again therefore changes nothing.
        const bool escape = b <= ' ' || b >= 0x7F || std::string_view("#\"<>\\^`{|}").find(path[i]) != std::string_view::npos ||
                            (b == '%' && !(i + 2 < path.size() && hex(path[i + 1]) && hex(path[i + 2])));
        if (!escape) {
            out += path[i];
            continue;
        }
        out += '%';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool IsPlainRelativePath(std::string_view path) {
    // ".." is refused anywhere, even inside a name such as "a..b".
    if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos ||
        path.find('\\') != std::string_view::npos)
        return false;
    for (char ch : path)
        if (static_cast<unsigned char>(ch) < ' ' || ch == 0x7F) return false;
    // A ":" before the first "/" would make the first segment a scheme.
    const std::size_t colon = path.find(':');
    // With no "/" the search gives npos, which is never below the colon's position, so "x:y" is
    // refused while "a/b:c" passes.
    return colon == std::string_view::npos || path.find('/') < colon;
}

std::string FormBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        // Keys are written as they are, so they must not hold "&" or "=". The pairs a=1 and b=""
        // give "a=%31&b=".
        out += key + "=" + UrlEncode(value);
    }
    return out;
}

std::vector<MusicInfo> ReadMusicList(std::string_view reply, const std::string& base, ListTotals& totals) {
    std::vector<MusicInfo> rows;
    const std::string_view whole = TrimView(reply);
    // Returning here leaves `totals` with the figures of an earlier reply.
    if (whole.empty() || whole == "endpage" || whole == "null") return rows;
    std::string text;
    text.reserve(whole.size());
    for (char ch : whole)
        if (ch != '{' && ch != '"') text += ch;
    // With the final brace gone, the remaining braces only separate records, so their count plus
    // one is the number of rows to reserve.
    if (!text.empty() && text.back() == '}') text.pop_back();
    rows.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '}')) + 1);

    Split(text, '}', [&](std::string_view record) {
        MusicInfo row;
        Split(record, ',', [&](std::string_view field) {
            const std::size_t colon = field.find(':');
            // Leaves this field only. The comma between two records makes the second one begin
            // with an empty field, which is skipped here.
            if (colon == std::string_view::npos) return;
            const std::string_view key = TrimView(field.substr(0, colon));
            const std::string_view value = TrimView(field.substr(colon + 1));
            if (key == "sid") row.sid = value;
            else if (key == "title") row.title = value;
            else if (key == "pic") row.pic = value.size() <= 1 ? std::string() : base + std::string(value);
            else if (key == "author") row.author = value;
            else if (key == "yuyan") row.yuyan = value;
            else if (key == "view") row.view = value;
            else if (key == "down") row.down = value;
            else if (key == "dateline") row.dateline = value;
            else if (key == "id") row.id = value;
            else if (key == "counts") {
                // Text that is not a whole number keeps the earlier total.
                if (auto n = WholeNumber(value)) totals.currentBookMusicCount = *n;
            } else if (key == "eacha") {
                if (auto n = WholeNumber(value)) totals.eacha = *n;
            }
        });
        // Tests that the key was present, not that it had a value: an empty "sid" still gives a
        // row.
        if (row.sid) rows.push_back(std::move(row));
    });
    return rows;
}

std::vector<ListItemData> ReadBookList(std::string_view text, const std::string& base, const std::string& suffix) {
    std::vector<ListItemData> groups;
    std::optional<ListItemData> open;
    Split(text, '\n', [&](std::string_view rawLine) {
        std::string line;
        for (char ch : rawLine)
            if (ch != '\r') line += ch;
        if (line.find("fenlei") != std::string::npos) {
            if (open) groups.push_back(std::move(*open));
            open = ListItemData{};
            // Searches from the start after each removal, so repeated markers all go, and what is
            // left becomes the title.
            for (std::size_t at; (at = line.find("fenlei")) != std::string::npos;) line.erase(at, 6);
            open->title = Trim(line);
            return;
        }
        // Entries before the first group line have no group to join and are dropped.
        if (!open || Trim(line).empty()) return;
        std::vector<std::string> fields;
        Split(line, '|', [&](std::string_view f) { fields.push_back(Trim(f)); });
        ItemData item;
        // Fields are address, image and title, in that order. A line with fewer than three still
        // adds an entry, with all its fields unset.
        if (fields.size() >= 3) {
            item.downurl = (IsAbsolute(fields[0]) ? fields[0] : base + fields[0]) + suffix;
            item.imgurl = base + "source/plugin/velto_down/fenlei/book/" + fields[1];
            item.title = fields[2];
        }
        open->ItemDataFenLei.push_back(std::move(item));
    });
    // The group still open is not returned: a group line A, its entries and a group line B give
    // only A.
    return groups;
}

int TextHash(std::string_view utf8) {
    // Unsigned, because the multiplications are meant to wrap around, which signed overflow does
    // not allow.
    std::uint32_t lane1 = 5381, lane2 = 5381;
    std::size_t position = 0;
    bool ended = false;
    const auto unit = [&](std::uint32_t u) {
        // A zero unit ends the hash for good: later units are ignored.
        if (ended || u == 0) {
            ended = true;
            return;
        }
        // Units alternate between the lanes: for "ab", lane1 becomes 177573 ^ 97 = 177604 and
        // lane2 177573 ^ 98 = 177607. Cover file names come from this result, so changing any step
        // renames them.
        std::uint32_t& lane = position++ % 2 == 0 ? lane1 : lane2;
        lane = (lane * 33u) ^ u;
    };
    ForEachCodePoint(utf8, [&](char32_t cp) {
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    });
    return static_cast<int>(lane1 + lane2 * 1566083941u);
}

std::string CoverFileName(std::string_view url) { return std::to_string(TextHash(url)); }

}  // namespace library_text

int ListTotals::PageCount() const {
    // Must come before the division. Otherwise adding eacha - 1 rounds up: 21 rows at 10 a page
    // give 30 / 10 = 3, and 20 rows give 29 / 10 = 2.
    if (eacha == 0) return currentBookMusicCount != 0 ? 1 : 0;
    return (currentBookMusicCount + eacha - 1) / eacha;
}
