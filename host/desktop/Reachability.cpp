/*
 * Answers whether the system has a route to a URL's host, with the slow part on a worker thread.
 * Start launches Run with a State that both sides share; Run probes without the lock, stores the
 * answer and sleeps until the period ends or a flag wakes it. Current reads the last answer, while
 * Refresh and Check ask for a new probe through the same State. Each Start makes a fresh State, so
 * a detached thread from an earlier run cannot write into the new one.
 */
#include "host/desktop/Reachability.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host::desktop {

namespace {

// A default route in the system's IPv4 or IPv6 routing table.
bool HasDefaultRoute() {
    std::ifstream v4("/proc/net/route");
    std::string line;
    std::getline(v4, line);  // the column names
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags;
        if (fields >> iface >> destination >> gateway >> flags && iface != "lo" && destination == "00000000" &&
            (std::strtoul(flags.c_str(), nullptr, 16) & 0x1))  // up
            return true;
    }
    std::ifstream v6("/proc/net/ipv6_route");
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string destination, length, source, sourceLength, nextHop, metric, refs, use, flags, iface;
        // Prefix length 00 with 32 zero digits is ::/0, the IPv6 default route. Entries on lo are
        // passed over because they lead nowhere outside.
        if (fields >> destination >> length >> source >> sourceLength >> nextHop >> metric >> refs >> use >> flags >> iface &&
            length == "00" && iface != "lo" && destination == std::string(32, '0'))
            return true;
    }
    return false;
}

}  // namespace

bool Reachability::HostAndPort(const std::string& url, std::string& host, std::string& port) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t start = 0;
    if (lower.rfind("http://", 0) == 0) {
        start = 7;
        port = "80";
    } else if (lower.rfind("https://", 0) == 0) {
        start = 8;
        port = "443";
    } else {
        return false;
    }
    // Without a /, ? or # the count is still larger than what remains, so substr takes the rest.
    std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::size_t colon = std::string::npos;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') colon = close + 1;
    } else {
        colon = authority.find(':');
        host = authority.substr(0, colon);
    }
    if (colon != std::string::npos && colon + 1 < authority.size()) port = authority.substr(colon + 1);
    return !host.empty();
}

bool Reachability::HasRoute(const std::string& url) {
    std::string host, port;
    if (!HostAndPort(url, host, port)) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return HasDefaultRoute();
    bool route = false;
    // One address with a route is enough, so a host with both IPv6 and IPv4 addresses passes if
    // either connects.
    for (const addrinfo* a = found; a && !route; a = a->ai_next) {
        const int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        // Connecting a datagram socket only looks the address up in the routing table.
        route = connect(s, a->ai_addr, a->ai_addrlen) == 0;
        close(s);
    }
    freeaddrinfo(found);
    return route;
}

void Reachability::Start(std::string url) {
    Stop();
    // The probe is carried over, so one set earlier survives a restart.
    auto state = std::make_shared<State>();
    {
        std::lock_guard guard(state_->lock);
        state->probe = state_->probe;
    }
    state->url = std::move(url);
    state_ = state;
    thread_ = std::thread(Run, state, period_);
}

// The flag is set under the lock, so a thread that is not probing is asleep or about to test it,
// and joining is quick. A detached thread keeps its State alive through its own shared pointer.
void Reachability::Stop() {
    bool probing = false;
    {
        std::lock_guard guard(state_->lock);
        state_->stop = true;
        probing = state_->probing;
    }
    state_->changed.notify_all();
    if (!thread_.joinable()) return;
    // A name being resolved may take seconds without a network; the thread then ends on its own.
    if (probing) thread_.detach();
    else thread_.join();
}

void Reachability::Refresh() {
    {
        std::lock_guard guard(state_->lock);
        state_->refresh = true;
    }
    state_->changed.notify_all();
}

bool Reachability::Check(std::chrono::milliseconds timeout) {
    State& s = *state_;
    std::unique_lock guard(s.lock);
    if (!thread_.joinable() || s.stop) return false;
    // A probe already running began before this request, so its answer does not count. With round
    // 4 under way, Check waits for round 5.
    const long next = s.rounds + 1;  // the first probe to begin from now on
    s.refresh = true;
    s.changed.notify_all();
    return s.changed.wait_for(guard, timeout, [&] { return s.answeredRound >= next || s.stop; }) && s.answeredRound >= next;
}

engine::NetworkReachability Reachability::Current() const {
    return state_->reachable ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                             : engine::NetworkReachability::NotReachable;
}

// An empty probe restores HasRoute. Run copies the probe at the start of a round, so a change
// applies from the next one.
void Reachability::SetProbe(Probe probe) {
    std::lock_guard guard(state_->lock);
    state_->probe = probe ? std::move(probe) : Probe(HasRoute);
}

void Reachability::Run(std::shared_ptr<State> state, std::chrono::milliseconds period) {
    State& s = *state;
    std::unique_lock guard(s.lock);
    while (!s.stop) {
        // Cleared before the probe, not after, so a Refresh that arrives while it runs still
        // triggers another round at once.
        s.refresh = false;
        s.probing = true;
        const long round = ++s.rounds;
        const Probe probe = s.probe;
        const std::string url = s.url;
        guard.unlock();
        const bool route = probe(url);  // may wait on name resolution
        guard.lock();
        s.probing = false;
        s.reachable = route;
        s.answeredRound = round;
        s.changed.notify_all();
        s.changed.wait_for(guard, period, [&] { return s.stop || s.refresh; });
    }
}

}  // namespace host::desktop
