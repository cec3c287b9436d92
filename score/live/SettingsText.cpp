/*
 * Reads settings texts with two independent helpers, one strict about whole numbers and one that
 * cuts a text into its non-empty pieces.
 */
#include "score/live/SettingsText.h"

#include <cctype>

#include "score/format/OveBytes.h"

namespace Overture {

int ParseSettingInt(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
    // Catches empty text, blanks alone and a sign without digits.
    if (i == e) throw OveError("\"" + text + "\" is not an integer");
    long long v = 0;
    for (; i < e; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) throw OveError("\"" + text + "\" is not an integer");
        v = v * 10 + (text[i] - '0');
        // Tested after each digit, so v stops growing long before 64 bits overflow; CheckedInt
        // then narrows the signed result.
        if (v > 1LL << 32) throw OveError("\"" + text + "\" is out of range");
    }
    if (text[b] == '-') v = -v;
    return CheckedInt(v, "settings number");
}

std::vector<std::string> SplitDrop(const std::string& s, const std::vector<std::string>& seps) {
    std::vector<std::string> out;
    std::string current;
    std::size_t i = 0;
    while (i < s.size()) {
        bool matched = false;
        for (const auto& sep : seps) {
            // Separators are tried in list order and the first match wins, so a longer one must
            // precede its own prefix. An empty one would match without advancing.
            if (!sep.empty() && s.compare(i, sep.size(), sep) == 0) {
                if (!current.empty()) out.push_back(current);
                current.clear();
                i += sep.size();
                matched = true;
                break;
            }
        }
        if (!matched) current.push_back(s[i++]);
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

}  // namespace Overture
