/*
 * Checks the scheme without regard to case, then that a host character follows, then every byte of
 * the address.
 */
#include "core/WebAddress.h"

#include <algorithm>
#include <cctype>

bool IsWebAddress(const std::string& url) {
    std::string scheme = url.substr(0, 8);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t hostStart = 0;
    if (scheme.rfind("http://", 0) == 0)
        hostStart = 7;
    else if (scheme.rfind("https://", 0) == 0)
        hostStart = 8;
    else
        return false;
    if (hostStart >= url.size() || url[hostStart] == '/') return false;
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}
