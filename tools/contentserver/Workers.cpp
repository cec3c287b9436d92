/*
 * Runs posted jobs on a fixed set of threads that share one queue under one mutex. Post appends a
 * job and wakes a thread, Run takes jobs from the front, and Drain waits until none is queued or
 * running.
 */
#include "tools/contentserver/Workers.h"

#include <algorithm>

namespace contentserver {

Workers::Workers(int threads, std::size_t maxQueued) : maxQueued_(maxQueued) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Run(); });
}

Workers::~Workers() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

bool Workers::Post(std::function<void()> job) {
    {
        std::lock_guard guard(lock_);
        if (jobs_.size() >= maxQueued_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void Workers::Drain() {
    std::unique_lock guard(lock_);
    idle_.wait(guard, [this] { return jobs_.empty() && running_ == 0; });
}

void Workers::Run() {
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
        // The queue can be empty here only when stopping, so jobs queued before destruction still
        // run.
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        ++running_;
        // Unlocked, a job may itself call Post.
        guard.unlock();
        try {
            job();
        } catch (...) {
            // a job answers its own failures; one that throws is dropped
        }
        guard.lock();
        --running_;
        if (jobs_.empty() && running_ == 0) idle_.notify_all();
    }
}

}  // namespace contentserver
