#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

namespace engine {

// Counts the changes to what the scene shows: an object made, shown, hidden, renamed, moved in
// the tree or destroyed, a component added, removed, enabled or disabled, and every change of a
// watched field (layout values, what a graphic draws, a control's state). A renderer that finds
// the same count as at its last picture knows that the picture has not changed. Main thread only,
// like the scene itself.
class SceneChanges {
public:
    static std::uint64_t count() { return count_; }
    static void Mark() { ++count_; }

private:
    static inline std::uint64_t count_ = 0;
};

// A field of the scene whose every change is counted: assigning a different value marks a scene
// change. It reads as its value; it cannot be changed in place, only assigned.
template <typename T>
class Watched {
public:
    Watched() = default;
    Watched(T value) : value_(std::move(value)) {}  // NOLINT: initialised like the plain field it stands for
    Watched(const Watched&) = default;
    Watched& operator=(const Watched& other) { return *this = other.value_; }
    Watched& operator=(T value) {
        if (!(value_ == value)) {
            value_ = std::move(value);
            SceneChanges::Mark();
        }
        return *this;
    }

    operator const T&() const { return value_; }  // NOLINT: reads as the value
    const T& value() const { return value_; }
    // Members of the value; of what it points to, when it is a pointer.
    auto operator->() const {
        if constexpr (std::is_pointer_v<T>) return value_;
        else if constexpr (requires { value_.operator->(); }) return value_.operator->();
        else return &value_;
    }
    // Whether a pointer is set.
    explicit operator bool() const
        requires(!std::is_arithmetic_v<T> && std::is_constructible_v<bool, const T&>)
    {
        return static_cast<bool>(value_);
    }

    friend bool operator==(const Watched& a, const Watched& b) { return a.value_ == b.value_; }
    friend bool operator==(const Watched& a, const T& b) { return a.value_ == b; }

private:
    T value_{};
};

}  // namespace engine
