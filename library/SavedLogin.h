#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The saved login: the name in "usermsg.txt" of the data folder, the password in the host's
// protected storage (never in a file). Without a storage only the name is kept.
class SavedLogin {
public:
    struct Login {
        std::string name;
        std::optional<std::string> password;
    };

    void SetPath(std::filesystem::path file) { file_ = std::move(file); }
    const std::filesystem::path& path() const { return file_; }

    // The saved name and, when the storage holds it, the password. A file of the older form
    // "name|password" is read as both; its password moves into the storage (or is dropped without
    // one) and the file keeps the name alone.
    std::optional<Login> Load();
    // Keeps the name in the file and the password in the storage; false when the name could not be written.
    bool Save(const std::string& name, const std::string& password);
    // Deletes the file and the stored password.
    void Delete();

private:
    std::optional<std::string> ReadName(std::optional<std::string>* legacyPassword);
    std::filesystem::path file_;
};
