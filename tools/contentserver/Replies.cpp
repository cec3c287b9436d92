/*
 * Cleans and assembles the text of replies and checks UTF-8 input. ListValue and PageValue share
 * one replacement routine with different delimiter sets, and must run before Record, which adds
 * quotes and separators without escaping. Utf16Length and PlainText both walk text one sequence at
 * a time through SequenceLength.
 */
#include "tools/contentserver/Replies.h"

namespace contentserver {

namespace {

// Working byte by byte cannot split a character, since bytes of multi-byte UTF-8 sequences are all
// 0x80 or above. A delimiter without a case in the switch is dropped.
std::string Replace(const std::string& value, const std::string& delimiters) {
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        if (ch == '\r' || ch == '\n' || ch == '\t') {
            out += ' ';
        } else if (delimiters.find(ch) == std::string::npos) {
            out += ch;
        } else {
            switch (ch) {
                case ',': out += "，"; break;
                case ':': out += "："; break;
                case '{': out += "｛"; break;
                case '}': out += "｝"; break;
                case '"': out += "＂"; break;
                case '|': out += "｜"; break;
                default: break;
            }
        }
    }
    return out;
}

// Length of the UTF-8 sequence at s[i], 0 when invalid.
std::size_t SequenceLength(const std::string& s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3;
    else if (c >= 0xF0 && c <= 0xF4) n = 4;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

std::string ListValue(const std::string& value) { return Replace(value, ",:{}\"|"); }
std::string PageValue(const std::string& value) { return Replace(value, ",{}\"|"); }

std::string Record(const Fields& fields) {
    std::string out = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        out += '"' + fields[i].first + "\":\"" + fields[i].second + '"';
    }
    return out + "}";
}

std::size_t Utf16Length(const std::string& utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = SequenceLength(utf8, i);
        // Four-byte sequences need a surrogate pair: "a" plus an emoji of that size counts 1 + 2 =
        // 3. An invalid byte counts as one unit and is stepped over singly, so the loop always
        // advances.
        units += n == 4 ? 2 : 1;
        i += n ? n : 1;
    }
    return units;
}

// Tabs and line breaks are refused as well; empty text passes.
bool PlainText(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = SequenceLength(utf8, i);
        if (!n) return false;
        if (n == 1 && (static_cast<unsigned char>(utf8[i]) < 0x20 || utf8[i] == 0x7F)) return false;
        i += n;
    }
    return true;
}

}  // namespace contentserver
