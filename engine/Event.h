#pragma once

#include <functional>
#include <vector>

namespace engine {

// A list of listeners, like a toolkit's UnityEvent: listeners can be added, all removed, and invoked in order.
template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        // A listener may replace the listeners while it runs; call over a copy.
        auto copy = listeners_;
        for (const auto& listener : copy) listener(args...);
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
