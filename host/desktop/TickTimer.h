#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace host::desktop {

// A thread that calls onTick once per period on absolute deadlines (start + k * period), so
// lateness never accumulates. A tick that comes late is still delivered: after a stall every missed
// deadline is called, in order.
class TickTimer {
public:
    using Clock = std::chrono::steady_clock;

    struct Stats {
        long ticks = 0;
        Clock::duration worstLateness{};  // how long after its deadline a tick was called, at most
        Clock::duration totalLateness{};
        Clock::time_point first{}, last{};  // when the first and the last tick were called
        Clock::time_point start{};          // tick k is due at start + k * period
    };

    explicit TickTimer(std::function<void()> onTick, Clock::duration period = std::chrono::milliseconds(10))
        : onTick_(std::move(onTick)), period_(period) {}
    ~TickTimer() { Stop(); }
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    void Start();
    void Stop();
    bool running() const { return thread_.joinable(); }
    Stats stats() const;
    // Blocks until at least this many ticks were called.
    void WaitForTicks(long count) const;

private:
    void Run();

    std::function<void()> onTick_;
    Clock::duration period_;
    std::thread thread_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool stop_ = false;
    Stats stats_;
};

}  // namespace host::desktop
