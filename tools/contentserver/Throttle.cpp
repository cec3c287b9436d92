/*
 * Decides whether a login or a verification code must wait. The refusal methods return a message,
 * or an empty text for "go ahead", and count nothing themselves; the caller reports the outcome
 * through LoginFailed, LoginSucceeded or CodeSent. Accounts hold a failure count and a lock, while
 * events hold times under prefixed keys. These five methods take lock_, and the helpers rely on it
 * being held.
 */
#include "tools/contentserver/Throttle.h"

#include <algorithm>

namespace contentserver {

namespace {

constexpr std::int64_t kHour = 3600;

// At least 1, so a message does not ask for a wait of 0, as when lockSeconds / 60 rounds down to
// nothing.
std::string Seconds(std::int64_t s) { return std::to_string(std::max<std::int64_t>(s, 1)); }

}  // namespace

// Finds or creates the entry and clears it once its lock has run out or lockSeconds have passed
// since the last failure. Use the reference before the next AccountOf or EventsOf call, whose
// Bound may erase it.
Throttle::Account& Throttle::AccountOf(const std::string& key, std::int64_t now) {
    Bound(now);
    Account& a = accounts_[key];
    if (a.lockedUntil && a.lockedUntil <= now) a = {};
    if (a.failures && now - a.last >= limits_.lockSeconds) a = {};
    return a;
}

// Times are appended in order, so the oldest is in front and trimming can stop at the first one
// still inside the window.
Throttle::Events& Throttle::EventsOf(const std::string& key, std::int64_t now, std::int64_t window) {
    Bound(now);
    Events& e = events_[key];
    while (!e.empty() && e.front() <= now - window) e.pop_front();
    return e;
}

void Throttle::Bound(std::int64_t now) {
    if (accounts_.size() < limits_.maxKeys && events_.size() < limits_.maxKeys) return;
    // The same conditions under which AccountOf would clear the entry, so nothing that counts is
    // lost.
    std::erase_if(accounts_, [&](const auto& kv) {
        return kv.second.lockedUntil <= now && now - kv.second.last >= limits_.lockSeconds;
    });
    std::erase_if(events_, [&](const auto& kv) { return kv.second.empty() || kv.second.back() <= now - kHour; });
    // Still full of live entries: forget some rather than grow.
    while (accounts_.size() >= limits_.maxKeys) accounts_.erase(accounts_.begin());
    while (events_.size() >= limits_.maxKeys) events_.erase(events_.begin());
}

std::string Throttle::LoginRefusal(const std::string& account, const std::string& client, std::int64_t now) {
    std::lock_guard guard(lock_);
    if (!client.empty() &&
        static_cast<int>(EventsOf("login " + client, now, limits_.lockSeconds).size()) >= limits_.clientFailures)
        return "登录失败次数过多，请" + Seconds(limits_.lockSeconds / 60) + "分钟后再试。";
    const Account& a = AccountOf(account, now);
    if (a.lockedUntil > now)
        return "密码错误次数过多，账号已锁定，请" + Seconds((a.lockedUntil - now + 59) / 60) + "分钟后再试。";
    if (a.failures > limits_.freeFailures) {
        // The wait doubles from 1 second: with freeFailures at 3, failure 4 costs 1 second and
        // failure 6 costs 4. The cap of 30 bounds the shift.
        const int doubling = std::min(a.failures - limits_.freeFailures - 1, 30);
        const std::int64_t wait = std::min<std::int64_t>(std::int64_t{1} << doubling, limits_.maxDelaySeconds);
        if (now < a.last + wait) return "登录太频繁，请" + Seconds(a.last + wait - now) + "秒后再试。";
    }
    return "";
}

void Throttle::LoginFailed(const std::string& account, const std::string& client, std::int64_t now) {
    std::lock_guard guard(lock_);
    if (!client.empty()) EventsOf("login " + client, now, limits_.lockSeconds).push_back(now);
    Account& a = AccountOf(account, now);
    ++a.failures;
    a.last = now;
    if (a.failures >= limits_.lockFailures) a.lockedUntil = now + limits_.lockSeconds;
}

// Clears the account alone; the client's failures stay until they age out.
void Throttle::LoginSucceeded(const std::string& account) {
    std::lock_guard guard(lock_);
    accounts_.erase(account);
}

std::string Throttle::CodeRefusal(const std::string& phone, const std::string& client, std::int64_t now) {
    std::lock_guard guard(lock_);
    if (static_cast<int>(EventsOf("codes", now, kHour).size()) >= limits_.serverCodesPerHour)
        return "验证码发送繁忙，请稍后再试。";
    if (!client.empty() && static_cast<int>(EventsOf("codes " + client, now, kHour).size()) >= limits_.clientCodesPerHour)
        return "获取验证码次数过多，请一小时后再试。";
    const Events& e = EventsOf("phone " + phone, now, kHour);
    if (!e.empty() && now < e.back() + limits_.codeSeconds)
        return "验证码发送太频繁，请" + Seconds(e.back() + limits_.codeSeconds - now) + "秒后再试。";
    if (static_cast<int>(e.size()) >= limits_.phoneCodesPerHour) return "该手机号获取验证码次数过多，请一小时后再试。";
    return "";
}

// Must use the same keys and window as CodeRefusal, or the limits there would not see these
// events.
void Throttle::CodeSent(const std::string& phone, const std::string& client, std::int64_t now) {
    std::lock_guard guard(lock_);
    EventsOf("codes", now, kHour).push_back(now);
    if (!client.empty()) EventsOf("codes " + client, now, kHour).push_back(now);
    EventsOf("phone " + phone, now, kHour).push_back(now);
}

}  // namespace contentserver
