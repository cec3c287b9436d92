#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The plain-text formats of the content server and the records the library reads from them.

// One row of a score list. A field whose key was not in the reply stays unset.
struct MusicInfo {
    std::optional<std::string> sid, title, pic, author, yuyan, view, down, dateline, id;
};

// One entry of the book list: a book of the strip or a category of the grid.
struct ItemData {
    std::optional<std::string> title, imgurl, downurl;
};

// One group of the book list.
struct ListItemData {
    std::string title;
    std::vector<ItemData> ItemDataFenLei;
};

// Totals of the list last read: rows on the server ("counts") and rows a page ("eacha").
struct ListTotals {
    int currentBookMusicCount = 0;
    int eacha = 0;
    // Pages: counts / eacha rounded up; with eacha 0, 1 when there are rows, else 0.
    int PageCount() const;
};

namespace library_text {

// Every UTF-8 byte as "%" and two lower-case hexadecimal digits ("abc" -> "%61%62%63").
std::string UrlEncode(std::string_view text);

// Percent-encoding of an address component: every byte but the unreserved characters
// (letters, digits, "-", ".", "_", "~") as "%" and two upper-case hexadecimal digits.
std::string EscapeComponent(std::string_view text);
// A path as the server sent it, fit to follow the base address: only what cannot stand in an
// address is escaped (space and control bytes, bytes over 0x7F, the characters #"<>\^`{|} and a
// "%" not followed by two hexadecimal digits). Escapes already made ("%XX") and the query
// ("?", "=", "&") stay as they are.
std::string EscapeForAddress(std::string_view path);
// A path the server may name for the app to fetch: not empty, no scheme, no leading "/", no "..",
// no backslash, no control character.
bool IsPlainRelativePath(std::string_view path);

// A form body: key=value pairs joined by "&", every value encoded.
std::string FormBody(const std::vector<std::pair<std::string, std::string>>& fields);

// Reads a list reply into rows. Blanks around keys and values are trimmed; a value keeps every
// ":" after the first; a record without "sid" gives no row (its totals still count); "counts"
// and "eacha" that are whole numbers update `totals`. "endpage", "null" and "" give no rows.
// `base` is the base address put before a cover value of two or more characters.
std::vector<MusicInfo> ReadMusicList(std::string_view reply, const std::string& base, ListTotals& totals);

// Reads the book list text (carriage returns ignored). A line holding "fenlei" opens a group and
// closes the one before; lines after the last group line are dropped. An entry's address is made
// absolute from `base` (http and https addresses kept), and `suffix` follows it.
std::vector<ListItemData> ReadBookList(std::string_view text, const std::string& base, const std::string& suffix);

// The 32-bit text hash of the cover cache's file names, over the UTF-16 units of the text.
int TextHash(std::string_view utf8);
// The cache file name of a cover address: the hash in decimal ("-" when negative).
std::string CoverFileName(std::string_view url);

// Each backslash, "u" and four hexadecimal digits becomes that UTF-16 unit (a surrogate pair one
// character, a lone surrogate U+FFFD); the rest is copied.
std::string UnicodeToString(std::string_view text);
// Each UTF-16 unit of the text as "u" and four lower-case hexadecimal digits, high byte first
// ("A" gives "u0041"); an invalid byte of UTF-8 counts as U+FFFD.
std::string StringToUnicode(std::string_view utf8);

// The text with blanks (spaces, tabs, line breaks) removed at both ends.
std::string Trim(std::string_view text);

}  // namespace library_text
