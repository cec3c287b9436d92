#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/CredentialStore.h"
#include "host/desktop/SecretStore.h"
#include "library/SavedLogin.h"
#include "tests/support/AppHarness.h"

namespace {

// Run by ctest under dbus-run-session with an unlocked keyring (tests/host/with-keyring); in the
// plain run without a session bus the store is "no storage".
TEST(SecretStore, KeepsTheSavedPasswordInTheKeyringAndNoFile) {
    host::desktop::SecretStore store;
    if (!std::getenv("VELTO_KEYRING_TEST")) {
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "a desktop session: its keyring is left alone";
        ::unsetenv("XDG_RUNTIME_DIR");
        EXPECT_FALSE(store.Available());
        EXPECT_FALSE(store.Save("login:x", "secret"));
        EXPECT_FALSE(store.Load("login:x").has_value());
        return;
    }
    ASSERT_TRUE(store.Available());
    EXPECT_TRUE(store.Save("login:demo", "pa&ss=密码"));
    EXPECT_EQ(store.Load("login:demo"), "pa&ss=密码");
    EXPECT_TRUE(store.Save("login:demo", "second"));
    EXPECT_EQ(store.Load("login:demo"), "second");
    EXPECT_FALSE(store.Load("login:other").has_value());
    EXPECT_TRUE(store.Remove("login:demo"));
    EXPECT_FALSE(store.Load("login:demo").has_value());

    // The saved login through it: the name in the file, the password in the keyring only.
    testing_support::AppHarness app;
    CredentialStore::Install(&store);
    SavedLogin saved;
    saved.SetPath(app.dataFolder() / "usermsg.txt");
    {
        std::ofstream(app.dataFolder() / "usermsg.txt") << "demo|legacy-secret";
    }
    auto login = saved.Load();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->password, "legacy-secret");
    std::ostringstream file;
    file << std::ifstream(app.dataFolder() / "usermsg.txt").rdbuf();
    EXPECT_EQ(file.str(), "demo");
    EXPECT_EQ(store.Load("login:demo"), "legacy-secret");
    EXPECT_EQ(saved.Load()->password, "legacy-secret");
    saved.Delete();
    EXPECT_FALSE(store.Load("login:demo").has_value());
    CredentialStore::Install(nullptr);
}

}  // namespace
