#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Application.h"

namespace host::desktop {

// Whether the device has a route to the content server's host, asked on a thread of its own every
// few seconds and kept, so that asking never holds up a frame. A route is what the system's routing
// table gives for the host's address (a UDP connect, which sends nothing); a loopback host always has
// one, and a server that is down still has a route. Until the first answer, the host counts as reachable.
class Reachability {
public:
    // True when there is a route to the host of the address.
    using Probe = std::function<bool(const std::string& url)>;

    explicit Reachability(std::chrono::milliseconds period = std::chrono::seconds(5)) : period_(period) {}
    ~Reachability() { Stop(); }
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Starts asking about the address now and every period.
    void Start(std::string url);
    void Stop();
    // Asks again at once (the answer comes later).
    void Refresh();
    // Asks again and waits for that answer; false when none came in time.
    bool Check(std::chrono::milliseconds timeout);
    engine::NetworkReachability Current() const;

    void SetProbe(Probe probe);

    // The system's answer: the host's address has a route; a host name that does not resolve has one
    // when the system has a default route (the name may be wrong, the network is there).
    static bool HasRoute(const std::string& url);
    // Host and port of an http or https address ("" when it has none); IPv6 literals without brackets.
    static bool HostAndPort(const std::string& url, std::string& host, std::string& port);

private:
    // Shared with the thread, which may outlive this object while a name is being resolved.
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::string url;
        Probe probe = HasRoute;
        std::atomic<bool> reachable{true};
        long rounds = 0;         // probes begun
        long answeredRound = 0;  // the probe the answer came from
        bool probing = false;
        bool refresh = false;
        bool stop = false;
    };
    static void Run(std::shared_ptr<State> state, std::chrono::milliseconds period);

    const std::chrono::milliseconds period_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

}  // namespace host::desktop
