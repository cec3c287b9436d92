#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace contentserver {

// A few threads for slow work (password hashing) that must not hold the threads that poll the
// sockets; the queue is bounded.
class Workers {
public:
    Workers(int threads, std::size_t maxQueued);
    // Runs what is queued, then joins.
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // False when the queue is full; the job is then not run.
    bool Post(std::function<void()> job);
    // Waits until every job posted so far has run.
    void Drain();

private:
    void Run();

    std::size_t maxQueued_;
    std::mutex lock_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace contentserver
