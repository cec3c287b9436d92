#pragma once

#include <cstdint>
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
    const T* operator->() const { return &value_; }

    friend bool operator==(const Watched& a, const Watched& b) { return a.value_ == b.value_; }
    friend bool operator==(const Watched& a, const T& b) { return a.value_ == b; }

private:
    T value_{};
};

}  // namespace engine
