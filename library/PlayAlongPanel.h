#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "practice/Midi.h"

class Jianpu;

// The play-along panel that the score page and the online list open for a score read: the start
// and end bar entries "InputField1" and "InputField2", the label "shezhixunhua", the buttons
// "gentan" (wait for the player) and "xunhuan" (loop), and the play buttons.
namespace play_along_panel {

inline constexpr const char* kSetStart = "请设置好起始小节";
inline constexpr const char* kSetEnd = "请设置好结束小节";
inline constexpr const char* kOutOfRange = "设置的小节不能超过总小节范围";
inline constexpr const char* kWrongOrder = "起始小节不能超过结束小节范围";

// The list indexes play-along loops over: from the first entry of the start bar up to (not
// including) the first entry of a bar after the end bar. Bars count from 1 in the entries and from
// 0 in the list. Without loop mode (0, 0). The message instead when the entries are missing, not
// whole numbers, outside 1 to barCount, in the wrong order, or the start bar has no entry.
struct Range {
    std::optional<std::pair<int, int>> indexes;
    std::string message;
};
Range ChooseRange(const std::vector<Midi>& midis, int barCount, bool loop, std::string_view startText, std::string_view endText);

// A score page or the list opens: the tempo slider back to 70 with its label "设置速度", the
// buttons "gentan" and "xunhuan" grey, the keyboard's wait and loop modes off.
void Reset(engine::GameObject* panel, engine::GameObject* tempoSlider);
// Shows the panel with the bar count of the score read and empty bar entries (the whole score),
// the keyboard's settings panel closed.
void Open(engine::GameObject* panel, int barCount, const std::string& label = "");
// The play button: the range from the panel's entries, then play-along of `reader` on the keyboard
// and the panel hidden; false (with the message shown) when the range is refused.
bool Play(engine::GameObject* panel, const std::shared_ptr<Jianpu>& reader);

}  // namespace play_along_panel
