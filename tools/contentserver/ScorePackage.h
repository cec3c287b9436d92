#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace contentserver {

// A score package as the app's falling-notes view loads it: a big-endian header length N, N bytes of
// header text in UTF-16LE, then a zip archive holding the score as its one file. Before zipping,
// every byte of the score is raised by `oveMima`; then every byte of the package by `zipMima`
// (modulo 256). The same bytes every time.
std::vector<std::uint8_t> PackScore(std::span<const std::uint8_t> score, const std::string& fileName,
                                    const std::string& header, std::uint8_t zipMima, std::uint8_t oveMima);

// UTF-8 text as UTF-16LE bytes; a byte that is not UTF-8 becomes U+FFFD.
std::vector<std::uint8_t> Utf16Le(const std::string& text);

}  // namespace contentserver
