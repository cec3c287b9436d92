#pragma once

#include <map>
#include <mutex>

#include "core/CredentialStore.h"

namespace host {

// The tests' credential storage: secrets in memory, which a test can look into.
class MemoryCredentialStore : public CredentialStore {
public:
    bool available = true;

    bool Available() override;
    bool Save(const std::string& account, const std::string& secret) override;
    std::optional<std::string> Load(const std::string& account) override;
    bool Remove(const std::string& account) override;
    std::map<std::string, std::string> secrets() const;

private:
    mutable std::mutex lock_;
    std::map<std::string, std::string> secrets_;
};

}  // namespace host
