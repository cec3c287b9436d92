#pragma once

#include <string>
#include <vector>

// Small text helpers of the readers.
namespace Overture {

inline bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Pieces between the separators, empty pieces kept.
inline std::vector<std::string> SplitKeep(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        if (at == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + sep.size();
    }
}

// The characters of `s` found in `allowed`, in order.
inline std::string KeepOnly(const std::string& s, const std::string& allowed) {
    std::string out;
    for (char ch : s)
        if (allowed.find(ch) != std::string::npos) out.push_back(ch);
    return out;
}

}  // namespace Overture
