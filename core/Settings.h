#pragma once

#include <optional>
#include <string>

// Settings of the installation: the environment (VELTO_<KEY>, the key in upper case) wins over
// the settings file, which holds "key = value" lines ('#' starts a comment). The file is
// $VELTO_CONFIG, or else $XDG_CONFIG_HOME/velto/velto.conf (default ~/.config/velto/velto.conf).
class Settings {
public:
    static std::optional<std::string> Get(const std::string& key);
    static std::string Get(const std::string& key, const std::string& fallback);
    // Reads another settings file in place of the default one (tests; the app's --config).
    static void LoadFile(const std::string& path);
    // Sets a value for this run only (tests, command-line options); wins over file and environment.
    static void Override(const std::string& key, const std::string& value);
    static void ClearOverrides();
    static std::string DefaultFilePath();
};
