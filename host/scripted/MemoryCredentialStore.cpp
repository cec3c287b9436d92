/*
 * Keeps secrets by account in a map guarded by lock_. While available is false, Save, Load and
 * Remove refuse, but the stored secrets stay.
 */
#include "host/scripted/MemoryCredentialStore.h"

namespace host {

bool MemoryCredentialStore::Available() { return available; }

bool MemoryCredentialStore::Save(const std::string& account, const std::string& secret) {
    if (!available) return false;
    std::lock_guard lock(lock_);
    secrets_[account] = secret;
    return true;
}

std::optional<std::string> MemoryCredentialStore::Load(const std::string& account) {
    std::lock_guard lock(lock_);
    auto it = secrets_.find(account);
    if (!available || it == secrets_.end()) return std::nullopt;
    return it->second;
}

bool MemoryCredentialStore::Remove(const std::string& account) {
    if (!available) return false;
    std::lock_guard lock(lock_);
    // Erasing an unknown account does nothing and still counts as success.
    secrets_.erase(account);
    return true;
}

std::map<std::string, std::string> MemoryCredentialStore::secrets() const {
    std::lock_guard lock(lock_);
    // The copy is made under the lock, so the caller can examine it while other threads go on
    // saving.
    return secrets_;
}

}  // namespace host
