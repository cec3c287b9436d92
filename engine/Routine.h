#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

// A step routine: a coroutine that the engine resumes on later frames.
//   engine::Routine Blink() { co_await engine::Seconds{0.5f}; ...; co_await engine::NextFrame{}; }
// Start one with Component::StartRoutine or World::StartRoutine.
class Routine {
public:
    enum class Wait { None, NextFrame, EndOfFrame, Seconds, Until };

    struct promise_type {
        Wait wait = Wait::None;
        float due = 0;   // engine time at which a Seconds wait ends
        long frame = 0;  // frame in which the routine last suspended
        std::function<bool()> until;
        std::exception_ptr error;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            *done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    // Shared flag that turns true when the routine has finished (for awaiting it from another routine).
    std::shared_ptr<bool> doneFlag() const { return handle_ ? handle_.promise().done : nullptr; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
float EngineTimeNow();
long EngineFrameNow();
inline void MarkSuspended(Routine::Handle h, Routine::Wait wait) {
    h.promise().wait = wait;
    h.promise().frame = EngineFrameNow();
}
}  // namespace detail

// co_await NextFrame{}: resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::MarkSuspended(h, Routine::Wait::NextFrame); }
    void await_resume() const noexcept {}
};

// co_await EndOfFrame{}: resume at the end of this frame, before rendering.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::MarkSuspended(h, Routine::Wait::EndOfFrame); }
    void await_resume() const noexcept {}
};

// co_await Seconds{s}: resume on the first frame whose engine time is at least now + s.
struct Seconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::MarkSuspended(h, Routine::Wait::Seconds);
        h.promise().due = detail::EngineTimeNow() + seconds;
    }
    void await_resume() const noexcept {}
};

// co_await Until{predicate}: resume on the first frame on which the predicate holds
// (a download finished, another routine done, ...).
struct Until {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) {
        detail::MarkSuspended(h, Routine::Wait::Until);
        h.promise().until = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
