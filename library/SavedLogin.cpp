/*
 * Keeps one login across runs, split between a small file for the name and a credential store for
 * the password. Load, Save and Delete all start with ReadName, because the name in the file is
 * also the key to the stored password. The store may be absent, in which case the name is still
 * kept.
 */
#include "library/SavedLogin.h"

#include <fstream>
#include <sstream>

#include "core/CredentialStore.h"
#include "core/FileWrite.h"
#include "engine/Application.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxFile = 4096;

// Load, Save and Delete must build the same key, or a stored password is not found again.
std::string Account(const std::string& name) { return "login:" + name; }

}  // namespace

std::optional<std::string> SavedLogin::ReadName(std::optional<std::string>* legacyPassword) {
    std::error_code ec;
    // On an error file_size returns the largest possible value, so a failed query is refused by
    // the same test as a file over the limit.
    if (file_.empty() || !fs::is_regular_file(file_, ec) || fs::file_size(file_, ec) > kMaxFile) return std::nullopt;
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // Splits at the first bar, so "ann|x|y" gives the name "ann" and the password "x|y".
    if (const auto bar = s.find('|'); bar != std::string::npos) {
        *legacyPassword = s.substr(bar + 1);
        s.resize(bar);
    }
    if (s.empty()) return std::nullopt;
    return s;
}

std::optional<SavedLogin::Login> SavedLogin::Load() {
    std::optional<std::string> legacy;
    auto name = ReadName(&legacy);
    if (!name) return std::nullopt;
    CredentialStore* store = CredentialStore::Current();
    const bool storage = store && store->Available();
    Login login{*name, std::nullopt};
    if (legacy) {
        // The older form kept the password in the file: it moves, and the file keeps the name.
        if (storage && !store->Save(Account(*name), *legacy))
            engine::Debug::LogWarning("the saved password could not be moved into the secret store; it is dropped");
        if (!storage) engine::Debug::LogWarning("no secret store: the password of the saved login is dropped");
        const std::string error = WriteFileAtomically(file_, *name);
        if (!error.empty()) engine::Debug::LogError("saved login: " + error);
        // The password is returned even when the store did not take it, so this one login can
        // still use it.
        login.password = std::move(legacy);
        return login;
    }
    if (storage) login.password = store->Load(Account(*name));
    return login;
}

bool SavedLogin::Save(const std::string& name, const std::string& password) {
    std::optional<std::string> legacy;
    const auto previous = ReadName(&legacy);
    CredentialStore* store = CredentialStore::Current();
    const bool storage = store && store->Available();
    // The file is the only record of the previous name, so its stored password has to be removed
    // before the file is overwritten.
    if (storage && previous && *previous != name) store->Remove(Account(*previous));
    const std::string error = WriteFileAtomically(file_, name);
    if (!error.empty()) {
        engine::Debug::LogError("saved login: " + error);
        return false;
    }
    // The result reports on the name alone: it is true here, and also when the store refuses the
    // password.
    if (!storage) {
        engine::Debug::Log("no secret store: only the login name is kept");
        return true;
    }
    if (!store->Save(Account(name), password)) engine::Debug::LogWarning("the secret store did not keep the password");
    return true;
}

void SavedLogin::Delete() {
    std::optional<std::string> legacy;
    const auto name = ReadName(&legacy);
    CredentialStore* store = CredentialStore::Current();
    // The name must be read before the file goes, since the key is built from it.
    if (name && store && store->Available()) store->Remove(Account(*name));
    std::error_code ec;
    fs::remove(file_, ec);
}
