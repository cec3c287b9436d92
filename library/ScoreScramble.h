#pragma once

#include <optional>
#include <string>
#include <string_view>

// The scrambled form in which the library delivers numbered-notation texts (".velto" files and the
// online list): the UTF-8 bytes as hexadecimal digits, each digit replaced through one fixed
// table, in lines of 64. Header-only: the content server's seed tool scrambles with it.
namespace score_scramble {

// Scrambled character of each hexadecimal digit 0-9, a-f.
inline constexpr std::string_view kTable = "kqxmzpwjrtunysvh";

inline std::string Scramble(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2 + text.size() / 32 + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        out += kTable[byte >> 4];
        out += kTable[byte & 15];
        if (i % 32 == 31) out += '\n';
    }
    return out;
}

// The text back; none when the scrambled text does not give whole bytes of hexadecimal digits.
// A character the table does not list passes as itself when it is an ASCII letter and is skipped
// otherwise (line breaks).
inline std::optional<std::string> Descramble(std::string_view scrambled) {
    std::string hex;
    hex.reserve(scrambled.size());
    for (char ch : scrambled) {
        const std::size_t at = kTable.find(ch);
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
