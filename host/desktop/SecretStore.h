#pragma once

#include "core/CredentialStore.h"

namespace host::desktop {

// The desktop's secret service (GNOME Keyring, KWallet, ...) through libsecret, in the default
// collection. Without a session bus there is no storage.
class SecretStore : public CredentialStore {
public:
    bool Available() override;
    bool Save(const std::string& account, const std::string& secret) override;
    std::optional<std::string> Load(const std::string& account) override;
    bool Remove(const std::string& account) override;
};

}  // namespace host::desktop
