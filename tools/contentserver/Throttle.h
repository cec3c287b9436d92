#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace contentserver {

// Limits on guessing and on SMS codes, kept in memory and bounded in size: failed logins per
// account (a growing delay, then a lock) and per forwarded client; codes per phone (one a minute,
// a few an hour), per forwarded client and for the whole server. Each check returns the reply that
// refuses the attempt, or "" when it may go on.
class Throttle {
public:
    struct Limits {
        int freeFailures = 3;               // failed logins of an account before the delays begin
        std::int64_t maxDelaySeconds = 60;  // the delays double from 1 s up to this
        int lockFailures = 10;              // failed logins that lock the account
        std::int64_t lockSeconds = 15 * 60; // also the time after which failures are forgotten
        int clientFailures = 30;            // failed logins of one forwarded client in lockSeconds
        std::int64_t codeSeconds = 60;      // between two codes to one phone
        int phoneCodesPerHour = 5;
        int clientCodesPerHour = 10;
        int serverCodesPerHour = 200;
        std::size_t maxKeys = 100000;       // accounts, phones and clients remembered
    };

    explicit Throttle(Limits limits) : limits_(limits) {}

    // `account` names the account tried (or the unknown name), `client` the forwarded client ("" when none).
    std::string LoginRefusal(const std::string& account, const std::string& client, std::int64_t now);
    void LoginFailed(const std::string& account, const std::string& client, std::int64_t now);
    void LoginSucceeded(const std::string& account);

    std::string CodeRefusal(const std::string& phone, const std::string& client, std::int64_t now);
    void CodeSent(const std::string& phone, const std::string& client, std::int64_t now);

private:
    struct Account {
        int failures = 0;
        std::int64_t last = 0;
        std::int64_t lockedUntil = 0;
    };
    // Times of recent events under one key, oldest first.
    using Events = std::deque<std::int64_t>;

    Account& AccountOf(const std::string& key, std::int64_t now);
    Events& EventsOf(const std::string& key, std::int64_t now, std::int64_t window);
    void Bound(std::int64_t now);

    Limits limits_;
    std::mutex lock_;
    std::unordered_map<std::string, Account> accounts_;
    std::unordered_map<std::string, Events> events_;
};

}  // namespace contentserver
