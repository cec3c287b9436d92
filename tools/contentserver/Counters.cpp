/*
 * Gathers counts per sid and download entries under one briefly held mutex, then moves them to the
 * database in batches. Flush swaps both containers out, so counting goes on while its transaction
 * runs, and merges them back if that throws. It takes visibility_ exclusively before lock_; a
 * reader holding visibility() shared can therefore still call Of.
 */
#include "tools/contentserver/Counters.h"

#include "tools/contentserver/Database.h"

namespace contentserver {

void Counters::View(std::int64_t sid) {
    std::lock_guard guard(lock_);
    ++pending_[sid].views;
}

void Counters::Download(std::int64_t sid, std::int64_t uid, std::int64_t at) {
    std::lock_guard guard(lock_);
    ++pending_[sid].downloads;
    log_.push_back({sid, uid, at});
}

Counters::Pending Counters::Of(std::int64_t sid) const {
    std::lock_guard guard(lock_);
    auto it = pending_.find(sid);
    return it == pending_.end() ? Pending{} : it->second;
}

void Counters::Flush(Database& db, std::int64_t maxLog) {
    std::unique_lock visible(visibility_);
    std::unordered_map<std::int64_t, Pending> counts;
    std::vector<Logged> log;
    {
        std::lock_guard guard(lock_);
        counts.swap(pending_);
        log.swap(log_);
    }
    // Download fills both containers under one lock, so no counts means no log entries either.
    if (counts.empty()) return;
    try {
        db.Transaction([&] {
            for (const auto& [sid, p] : counts)
                db.Query("UPDATE scores SET view = view + ?, down = down + ? WHERE sid = ?", {p.views, p.downloads, sid});
            for (const Logged& d : log) {
                std::vector<Value> row{d.sid, nullptr, d.at};
                // A uid of 0 is stored as NULL.
                if (d.uid) row[1] = d.uid;
                db.Query("INSERT INTO downloads (sid, uid, at) VALUES (?, ?, ?)", row);
            }
            // With a highest id of 5000 and maxLog 1000, ids up to 4000 go and 4001 to 5000 stay.
            if (!log.empty())
                db.Query("DELETE FROM downloads WHERE id <= (SELECT MAX(id) FROM downloads) - ?", {maxLog});
        });
    } catch (...) {
        // Kept for the next flush.
        std::lock_guard guard(lock_);
        // Added, not assigned: View and Download may have counted more during the failed
        // transaction.
        for (const auto& [sid, p] : counts) {
            pending_[sid].views += p.views;
            pending_[sid].downloads += p.downloads;
        }
        log_.insert(log_.begin(), log.begin(), log.end());
        throw;
    }
}

}  // namespace contentserver
