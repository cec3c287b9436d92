/*
 * Runs a callback on its own thread at fixed deadlines and keeps lateness figures. One condition
 * variable serves both directions: Stop wakes the thread, and each finished tick wakes
 * WaitForTicks.
 */
#include "host/desktop/TickTimer.h"

namespace host::desktop {

// Does nothing while a thread exists; otherwise the figures start from zero.
void TickTimer::Start() {
    if (thread_.joinable()) return;
    {
        std::lock_guard guard(lock_);
        stop_ = false;
        stats_ = {};
    }
    thread_ = std::thread([this] { Run(); });
}

void TickTimer::Stop() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

TickTimer::Stats TickTimer::stats() const {
    std::lock_guard guard(lock_);
    return stats_;
}

// Also returns early, with fewer ticks, once the timer is stopped.
void TickTimer::WaitForTicks(long count) const {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return stats_.ticks >= count || stop_; });
}

void TickTimer::Run() {
    const Clock::time_point start = Clock::now();
    long k = 1;
    std::unique_lock guard(lock_);
    stats_.start = start;
    while (!stop_) {
        const Clock::time_point deadline = start + period_ * k;
        // Waiting on the stop signal until the deadline, so Stop never waits a whole period.
        if (changed_.wait_until(guard, deadline, [&] { return stop_; })) break;
        // Every deadline that has passed is delivered, in order.
        while (!stop_ && start + period_ * k <= Clock::now()) {
            // With a 10 ms period and a stall from 20 to 55 ms, the ticks due at 30, 40 and 50 run
            // back to back.
            const Clock::time_point due = start + period_ * k;
            const Clock::time_point now = Clock::now();
            // Unlocked so the callback may call stats() and Stop can set its flag meanwhile. The
            // tick counts only after the callback returns.
            guard.unlock();
            onTick_();
            guard.lock();
            const Clock::duration late = now - due;
            if (stats_.ticks == 0) stats_.first = now;
            stats_.last = now;
            ++stats_.ticks;
            stats_.totalLateness += late;
            if (late > stats_.worstLateness) stats_.worstLateness = late;
            ++k;
            changed_.notify_all();
        }
    }
}

}  // namespace host::desktop
