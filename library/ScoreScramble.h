#pragma once

#include <optional>
#include <string>
#include <string_view>

// The scrambled form in which the library delivers numbered-notation texts (".velto" files and the
// online list): the UTF-8 bytes as hexadecimal digits, each digit replaced through a table of 16
// characters, in lines of 64. This is a scramble, not protection: anyone with one text and its
// scrambled form has the table. The table is not in the app: it is the setting "scramble", which
// the content server's seed writes beside the data it scrambled. Header-only: the seed tool
// scrambles with it.
namespace score_scramble {

// A table: 16 distinct printable ASCII characters other than blanks.
inline bool ValidTable(std::string_view table) {
    if (table.size() != 16) return false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const char c = table[i];
        if (c <= ' ' || c > '~' || table.find(c) != i) return false;
    }
    return true;
}

// table[d] stands for the hexadecimal digit d (0-9, a-f). The table must be valid.
inline std::string Scramble(std::string_view text, std::string_view table) {
    std::string out;
    out.reserve(text.size() * 2 + text.size() / 32 + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        out += table[byte >> 4];
        out += table[byte & 15];
        if (i % 32 == 31) out += '\n';
    }
    return out;
}

// The text back; none when the table is not valid or the scrambled text does not give whole
// bytes of hexadecimal digits. A character the table does not list passes as itself when it is
// an ASCII letter and is skipped otherwise (line breaks).
inline std::optional<std::string> Descramble(std::string_view scrambled, std::string_view table) {
    if (!ValidTable(table)) return std::nullopt;
    std::string hex;
    hex.reserve(scrambled.size());
    for (char ch : scrambled) {
        const std::size_t at = table.find(ch);
        if (at != std::string_view::npos) hex += "0123456789abcdef"[at];
        else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) hex += ch;
    }
    if (hex.size() % 2) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

}  // namespace score_scramble
