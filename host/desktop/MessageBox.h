#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "engine/Math.h"

namespace host::desktop {

// The host's dialogs: a queue of texts shown one at a time as a box with an OK button over the app.
class MessageBox {
public:
    struct Layout {
        engine::Rect veil, box, text, ok;  // screen pixels, y up
    };

    void Show(const std::string& text);
    // The text shown now, if any.
    std::optional<std::string> Current() const;
    bool visible() const;
    void Dismiss();
    std::size_t pending() const;

    // Where the parts go on a screen of the given size.
    static Layout LayoutFor(int screenWidth, int screenHeight);

    // A finger that went down while the box was up: OK is pressed when it goes down and up on the button.
    void PointerDown(engine::Vec2 screen, int screenWidth, int screenHeight);
    void PointerUp(engine::Vec2 screen, int screenWidth, int screenHeight);
    bool okPressed() const { return okPressed_; }
    // Raised by every change of what the box shows (from any thread).
    std::uint64_t changes() const { return changes_; }

    static constexpr const char* kOkLabel = "确定";

private:
    mutable std::mutex lock_;
    std::deque<std::string> texts_;
    bool okPressed_ = false;
    std::atomic<std::uint64_t> changes_{0};
};

}  // namespace host::desktop
