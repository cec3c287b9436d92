#pragma once

#include <optional>
#include <string>

// The platform's protected storage for secrets (the saved login's password), which the host
// provides: the desktop's secret service, or memory in tests. Without one there is "no storage"
// and nothing secret is kept.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The storage can be used now (a secret service answers).
    virtual bool Available() = 0;
    // Keeps `secret` under `account`, replacing an earlier one; false when it could not.
    virtual bool Save(const std::string& account, const std::string& secret) = 0;
    virtual std::optional<std::string> Load(const std::string& account) = 0;
    // Forgets the secret of `account`; true when none is kept afterwards.
    virtual bool Remove(const std::string& account) = 0;

    // The host's storage, or nullptr (no storage).
    static CredentialStore* Current();
    static void Install(CredentialStore* store);
};
