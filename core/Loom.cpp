/*
 * Moves work from any thread to the frame step. QueueOnMainThread appends to _actions or _delayed
 * under that list's mutex; Update takes out what is due and runs it with no lock held, so an
 * action may itself queue more without a deadlock. RunAsync goes the other way, to detached
 * threads counted in numThreads. The static _current and initialized, kept per Tag, tie the queue
 * to its scene object.
 */
#include "core/Loom.h"

#include <chrono>
#include <exception>
#include <thread>

#include "engine/Application.h"
#include "engine/World.h"

namespace {
// An action's failure is logged and the frame step goes on with the next action.
void RunLogged(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("queued action failed: ") + e.what());
    } catch (...) {
        engine::Debug::LogError("queued action failed");
    }
}
}  // namespace

template <typename Tag>
Tag* ActionQueue<Tag>::Current() {
    Initialize();
    return _current;
}

template <typename Tag>
void ActionQueue<Tag>::Initialize() {
    // After OnDisable, initialized is still true while _current is null, so no second queue is
    // made and new actions are dropped until OnDestroy resets the flag.
    if (initialized || !engine::Application::isPlaying || !engine::World::Current()) return;
    // Set before the object is built, so that a nested call during creation does not build
    // another.
    initialized = true;
    engine::GameObject* object = engine::GameObject::Create("Loom");
    _current = object->AddComponent<Tag>();
}

template <typename Tag>
void ActionQueue<Tag>::QueueOnMainThread(Action action, float time) {
    QueueOnMainThread(std::move(action), time, nullptr);
}

template <typename Tag>
void ActionQueue<Tag>::QueueOnMainThread(Action action, float time, Action dropped) {
    Tag* queue = Current();
    if (!queue) {
        // No queue (before the app runs, or after it ended): nothing would ever run the action.
        engine::Debug::LogWarning("action queued with no live queue was dropped");
        return;
    }
    if (time != 0) {
        const float due = engine::World::Current()->time() + time;
        std::lock_guard lock(queue->delayedLock_);
        queue->_delayed.push_back({due, std::move(action), std::move(dropped)});
        return;
    }
    std::lock_guard lock(queue->actionsLock_);
    queue->_actions.push_back({std::move(action), std::move(dropped)});
}

template <typename Tag>
void ActionQueue<Tag>::RunAsync(Action action) {
    Initialize();
    for (;;) {
        // Claims a slot before the thread starts. The exchange fails if another caller changed the
        // count meanwhile, and the loop then reads it again. With maxThreads 8, a ninth call
        // blocks its caller until a running action ends.
        int n = numThreads.load();
        if (n < maxThreads && numThreads.compare_exchange_weak(n, n + 1)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::thread([action = std::move(action)] {
        // An exception leaving a thread's function would end the process. Catching it also ensures
        // that the slot is given back below.
        try {
            action();
        } catch (...) {
        }
        --numThreads;
    }).detach();
}

template <typename Tag>
void ActionQueue<Tag>::Awake() {
    _current = static_cast<Tag*>(this);
    initialized = true;
}

template <typename Tag>
void ActionQueue<Tag>::OnDisable() {
    if (_current == this) _current = nullptr;
}

template <typename Tag>
void ActionQueue<Tag>::OnDestroy() {
    // The object is gone for good (the world ended): a later world may make a new queue.
    if (_current == this || !_current) {
        // OnDisable may already have cleared _current, hence the null case above. An object that
        // is not the current queue leaves the flags of the live one alone.
        _current = nullptr;
        initialized = false;
    }
}

template <typename Tag>
void ActionQueue<Tag>::DropPending() {
    // The lists are emptied under the locks but the handlers run after them: std::mutex is not
    // recursive, and a handler that queues again needs the same lock.
    std::vector<QueueItem> actions;
    std::vector<DelayedQueueItem> delayed;
    {
        std::lock_guard lock(delayedLock_);
        delayed.swap(_delayed);
    }
    {
        std::lock_guard lock(actionsLock_);
        actions.swap(_actions);
    }
    _currentActions.clear();
    _currentDelayed.clear();
    // Reset before the handlers run, so a DisAction() made by one of them still counts at the next
    // step.
    clearAction = false;
    // Drop handlers may queue again; what they queue runs in this same step.
    for (const auto& item : actions)
        if (item.dropped) RunLogged(item.dropped);
    for (const auto& item : delayed)
        if (item.dropped) RunLogged(item.dropped);
}

template <typename Tag>
void ActionQueue<Tag>::Update() {
    // DisAction() only sets the flag, so items queued between that call and this step are dropped
    // too.
    if (clearAction) DropPending();
    {
        std::lock_guard lock(actionsLock_);
        _currentActions.clear();
        // Actions queued while these run land in the emptied _actions and wait for the next frame,
        // so one that requeues itself cannot loop here for ever.
        _currentActions.swap(_actions);
    }
    for (const auto& item : _currentActions) RunLogged(item.action);

    const float now = engine::World::Current()->time();
    {
        std::lock_guard lock(delayedLock_);
        _currentDelayed.clear();
        std::vector<DelayedQueueItem> waiting;
        for (auto& item : _delayed) {
            // With an item due at 12.5, a step at 12.4 keeps it and one at 12.6 runs it. Items due
            // in the same step run in the order they were queued, not by due time.
            if (item.time <= now) {
                _currentDelayed.push_back(std::move(item));
            } else {
                waiting.push_back(std::move(item));
            }
        }
        _delayed.swap(waiting);
    }
    for (const auto& item : _currentDelayed) RunLogged(item.action);
}

template <typename Tag>
std::size_t ActionQueue<Tag>::pendingActions() {
    std::lock_guard lock(actionsLock_);
    return _actions.size();
}

template <typename Tag>
std::size_t ActionQueue<Tag>::pendingDelayed() {
    std::lock_guard lock(delayedLock_);
    return _delayed.size();
}

// The member bodies are visible only in this file, so a queue with another tag needs its own line
// here to link.
template class ActionQueue<Loom>;
template class ActionQueue<Loom2>;
