/*
 * Resolves a setting by trying the overrides, then the environment, then the parsed file, and
 * stops at the first hit. All state sits in one Store whose mutex is taken by each public call
 * except DefaultFilePath, which reads only the environment and so can run while the lock is held.
 * The default file is read lazily, on the first Get that the overrides and environment don't
 * answer.
 */
#include "core/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace {

struct Store {
    std::mutex lock;
    bool loaded = false;
    std::map<std::string, std::string> file;
    std::map<std::string, std::string> overrides;
};

// The function-local static is built on first use, so static initializers elsewhere can already
// call in.
Store& store() {
    static Store s;
    return s;
}

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Splits at the first '=', so "a = b=c" gives "b=c". A '#' cuts the line even inside a value, a
// repeated key keeps its last value, and a file that can't be opened adds nothing.
void ReadInto(const std::string& path, std::map<std::string, std::string>& out) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        if (!key.empty()) out[key] = Trim(line.substr(eq + 1));
    }
}

// The caller must hold the lock.
void EnsureLoaded(Store& s) {
    if (s.loaded) return;
    // Set before reading, so a missing file is not tried again on each Get.
    s.loaded = true;
    ReadInto(Settings::DefaultFilePath(), s.file);
}

}  // namespace

std::string Settings::DefaultFilePath() {
    if (const char* explicitPath = std::getenv("VELTO_CONFIG"); explicitPath && *explicitPath) return explicitPath;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/velto/velto.conf";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/velto/velto.conf";
    return "velto.conf";
}

std::optional<std::string> Settings::Get(const std::string& key) {
    Store& s = store();
    std::lock_guard guard(s.lock);
    if (auto it = s.overrides.find(key); it != s.overrides.end()) return it->second;
    std::string envName = "VELTO_" + key;
    // Every character that is not alphanumeric becomes '_': "page.width" is looked up as
    // VELTO_PAGE_WIDTH.
    std::transform(envName.begin(), envName.end(), envName.begin(), [](unsigned char c) {
        return std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
    });
    // An empty variable counts as unset, whereas an empty override or file value is returned as it
    // is.
    if (const char* env = std::getenv(envName.c_str()); env && *env) return std::string(env);
    EnsureLoaded(s);
    if (auto it = s.file.find(key); it != s.file.end()) return it->second;
    return std::nullopt;
}

std::string Settings::Get(const std::string& key, const std::string& fallback) { return Get(key).value_or(fallback); }

void Settings::LoadFile(const std::string& path) {
    Store& s = store();
    std::lock_guard guard(s.lock);
    // Keeps a later Get from reading the default file over this one.
    s.loaded = true;
    s.file.clear();
    ReadInto(path, s.file);
}

void Settings::Override(const std::string& key, const std::string& value) {
    Store& s = store();
    std::lock_guard guard(s.lock);
    s.overrides[key] = value;
}

void Settings::ClearOverrides() {
    Store& s = store();
    std::lock_guard guard(s.lock);
    s.overrides.clear();
}
