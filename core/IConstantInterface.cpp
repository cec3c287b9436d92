/*
 * Reads the server address and the numeric settings from Settings at each call and keeps no copy.
 */
#include "core/IConstantInterface.h"

#include <charconv>

#include "core/Settings.h"

namespace {
std::optional<int> IntSetting(const std::string& key) {
    auto text = Settings::Get(key);
    if (!text) return std::nullopt;
    int value = 0;
    auto [end, err] = std::from_chars(text->data(), text->data() + text->size(), value);
    // Checking end as well as err refuses trailing text: "12" gives 12, but "12x", "" and a value
    // too large for int give none.
    if (err != std::errc{} || end != text->data() + text->size()) return std::nullopt;
    return value;
}
}  // namespace

std::string IConstantInterface::HOMEURL() {
    std::string url = Settings::Get("homeurl", DefaultHomeUrl);
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string IConstantInterface::BaseUrl() { return HOMEURL() + "/"; }

std::optional<int> IConstantInterface::zipMima() { return IntSetting("zipMima"); }
std::optional<int> IConstantInterface::oveMima() { return IntSetting("oveMima"); }
std::string IConstantInterface::POST() { return Settings::Get("post", ""); }
