/*
 * Builds a ZIP archive in memory in one pass: each entry's local header and data go to the output
 * while its directory record collects in a second buffer, which is appended at the end with the
 * closing record. Numbers are written low byte first, as the format requires.
 */
#pragma once

// Zip archives written byte by byte, stored (not compressed), with fields a real writer would never
// get wrong: declared sizes, checksums and cuts are the test's to choose.
#include <cstdint>
#include <string>
#include <vector>

namespace zipkit {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Crc32(const Bytes& data) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t b : data) {
        crc ^= b;
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct Entry {
    std::string name;
    Bytes data;
    // Wider than 32 bits so that 0xFFFFFFF0 stays positive and apart from the negative default.
    long long declaredSize = -1;  // the uncompressed size written; -1 for the data's size
    bool badCrc = false;
};

inline void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// An empty list still yields a valid archive, the 22-byte closing record alone.
inline Bytes Archive(const std::vector<Entry>& entries) {
    Bytes out, central;
    for (const Entry& e : entries) {
        // Taken before the local header is written, because the directory record must point at
        // that header.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = Crc32(e.data) ^ (e.badCrc ? 1u : 0u);
        const auto size = static_cast<std::uint32_t>(e.data.size());
        const auto declared = static_cast<std::uint32_t>(e.declaredSize < 0 ? size : e.declaredSize);
        const auto header = [&](Bytes& b, bool local) {
            Put32(b, local ? 0x04034b50 : 0x02014b50);
            if (!local) Put16(b, 20);  // made by
            Put16(b, 20);              // needed
            Put16(b, 0x0800);          // UTF-8 names
            Put16(b, 0);               // stored
            Put16(b, 0);
            Put16(b, (44 << 9) | (1 << 5) | 1);
            Put32(b, crc);
            // The stored size stays true even when the declared one is not.
            Put32(b, size);
            Put32(b, declared);
            Put16(b, static_cast<std::uint32_t>(e.name.size()));
            Put16(b, 0);
            if (!local) {
                Put16(b, 0);  // comment
                Put16(b, 0);  // disk
                Put16(b, 0);
                Put32(b, 0);
                Put32(b, offset);
            }
            b.insert(b.end(), e.name.begin(), e.name.end());
        };
        header(out, true);
        out.insert(out.end(), e.data.begin(), e.data.end());
        header(central, false);
    }
    const auto at = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, at);
    Put16(out, 0);
    return out;
}

}  // namespace zipkit
