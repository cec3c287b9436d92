#pragma once

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace contentserver {

class Database;

// View and download counts and the download log, gathered in memory and written together in one
// transaction (a second apart), so a page view or a download request commits nothing itself.
// Counts not yet written may be lost with a killed process; nothing a client was told is.
class Counters {
public:
    struct Pending {
        std::int64_t views = 0, downloads = 0;
    };

    void View(std::int64_t sid);
    void Download(std::int64_t sid, std::int64_t uid, std::int64_t at);
    Pending Of(std::int64_t sid) const;

    // Writes what is pending and keeps the log to its last `maxLog` rows.
    void Flush(Database& db, std::int64_t maxLog);

    // Held shared while a stored count and its pending part are read together, so that a flush
    // never shows a count twice or not at all.
    std::shared_mutex& visibility() { return visibility_; }

private:
    struct Logged {
        std::int64_t sid, uid, at;
    };
    mutable std::mutex lock_;
    std::unordered_map<std::int64_t, Pending> pending_;
    std::vector<Logged> log_;
    std::shared_mutex visibility_;
};

}  // namespace contentserver
