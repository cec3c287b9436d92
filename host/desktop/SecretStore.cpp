/*
 * Keeps passwords in the desktop's secret service through blocking libsecret calls. Each operation
 * first checks for a session bus, then passes its GError to Failed, which logs and frees it, so
 * callers see just false or an empty optional.
 */
#include "host/desktop/SecretStore.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Application.h"

namespace host::desktop {

namespace {

// Items are looked up by schema name and account, so changing either would leave passwords already
// stored unfound. The null name ends the attribute list.
const SecretSchema* Schema() {
    static const SecretSchema schema = {"org.velto.Login",
                                        SECRET_SCHEMA_NONE,
                                        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

bool SessionBus() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // The error_code overload keeps an unreadable directory from throwing.
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// Logs and frees an error; true when there was one.
bool Failed(GError* error, const char* what) {
    if (!error) return false;
    engine::Debug::LogWarning(std::string("secret store: ") + what + ": " + error->message);
    g_error_free(error);
    return true;
}

}  // namespace

bool SecretStore::Available() {
    if (!SessionBus()) return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (Failed(error, "no secret service") || !service) return false;
    g_object_unref(service);
    return true;
}

bool SecretStore::Save(const std::string& account, const std::string& secret) {
    if (!SessionBus()) return false;
    GError* error = nullptr;
    // The last nullptr ends the variable list of attribute names and values.
    const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "velto login", secret.c_str(), nullptr,
                                                   &error, "account", account.c_str(), nullptr);
    return !Failed(error, "cannot keep the password") && ok;
}

std::optional<std::string> SecretStore::Load(const std::string& account) {
    if (!SessionBus()) return std::nullopt;
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "account", account.c_str(), nullptr);
    // Null without an error means that no password is stored for the account.
    if (Failed(error, "cannot read the password") || !secret) return std::nullopt;
    std::string out = secret;
    secret_password_free(secret);
    return out;
}

bool SecretStore::Remove(const std::string& account) {
    if (!SessionBus()) return false;
    GError* error = nullptr;
    // The result is not used: it is false when nothing matched, and forgetting an unknown account
    // counts as success.
    secret_password_clear_sync(Schema(), nullptr, &error, "account", account.c_str(), nullptr);
    return !Failed(error, "cannot forget the password");
}

}  // namespace host::desktop
