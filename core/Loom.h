#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/GameObject.h"

// A queue of actions run on the main thread: at its next frame step, or once a delay is due.
// Loom and Loom2 are the same design built twice: each has its own lists, flags and scene object,
// and clearing one never touches the other.
template <typename Tag>
class ActionQueue : public engine::Component {
public:
    using Action = std::function<void()>;

    struct QueueItem {
        Action action;
        Action dropped;  // run instead of the action when clearAction drops it; may be empty
    };
    struct DelayedQueueItem {
        float time = 0;  // engine time at which the action is due
        Action action;
        Action dropped;
    };

    static inline Tag* _current = nullptr;
    static inline bool initialized = false;
    static inline bool clearAction = false;
    static inline int maxThreads = 8;
    static inline std::atomic<int> numThreads{0};

    // The live queue; creates it on first use.
    static Tag* Current();
    static void Initialize();
    // Queues from any thread. A delay of 0 runs at the next frame step; another delay at the first
    // frame step at or after now + delay (a negative delay is due at once).
    static void QueueOnMainThread(Action action, float time);
    static void QueueOnMainThread(Action action) { QueueOnMainThread(std::move(action), 0); }
    // As above; if clearAction drops the action before it runs, `dropped` runs in its place on the
    // main thread, so that whoever waits for the action is not left waiting for good.
    static void QueueOnMainThread(Action action, float time, Action dropped);
    static void DisAction() { clearAction = true; }
    // Runs an action on a worker thread, at most maxThreads at a time; failures are ignored.
    static void RunAsync(Action action);

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Pending counts, for tests and diagnostics.
    std::size_t pendingActions();
    std::size_t pendingDelayed();

    std::vector<QueueItem> _actions;
    std::vector<DelayedQueueItem> _delayed;
    std::vector<QueueItem> _currentActions;
    std::vector<DelayedQueueItem> _currentDelayed;

private:
    void DropPending();

    std::mutex actionsLock_;
    std::mutex delayedLock_;
};

class Loom : public ActionQueue<Loom> {};
class Loom2 : public ActionQueue<Loom2> {};

extern template class ActionQueue<Loom>;
extern template class ActionQueue<Loom2>;
