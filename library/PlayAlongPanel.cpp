/*
 * Readies the play-along panel for a score and turns its two bar entries into a range of list
 * indexes. Reset puts the controls and the keyboard's modes back to their defaults, and Open shows
 * the panel with empty entries. Play reads the entries, has ChooseRange check them, and hands
 * reader and range to the shared KeyBoard. Lookups tolerate missing children and components, so a
 * panel lacking one of them just skips that step.
 */
#include "library/PlayAlongPanel.h"

#include <charconv>

#include "core/InterfaceSound.h"
#include "engine/UI.h"
#include "keyboard/KeyBoard.h"
#include "practice/Jianpu.h"

using engine::GameObject;

namespace play_along_panel {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// from_chars must use up the whole text, so "3a", "+3", an empty text and a number too large for
// int all give none.
std::optional<int> Whole(std::string_view s) {
    int value = 0;
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (err != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// A missing panel, child or input field reads as an empty entry, which ChooseRange treats as not
// filled in.
std::string EntryText(GameObject* panel, const char* name) {
    GameObject* o = panel ? panel->FindChild(name) : nullptr;
    auto* field = o ? o->GetComponent<engine::InputField>() : nullptr;
    return field ? field->text() : "";
}

}  // namespace

Range ChooseRange(const std::vector<Midi>& midis, int barCount, bool loop, std::string_view startText, std::string_view endText) {
    // Without loop mode the entries are not looked at, so a bad text in them can't refuse play.
    if (!loop) return {std::pair{0, 0}, ""};
    startText = Trim(startText);
    endText = Trim(endText);
    if (startText.empty() && !endText.empty()) return {std::nullopt, kSetStart};
    if (!startText.empty() && endText.empty()) return {std::nullopt, kSetEnd};
    // Both entries blank means the whole score: bars 1 to barCount.
    int start = 1, end = barCount;
    if (!startText.empty()) {
        const auto a = Whole(startText), b = Whole(endText);
        if (!a || *a < 1 || *a > barCount || !b || *b < 1 || *b > barCount) return {std::nullopt, kOutOfRange};
        if (*b < *a) return {std::nullopt, kWrongOrder};
        start = *a;
        end = *b;
    }
    // Reached with a blank pair on a score without bars; filled entries were already refused
    // above.
    if (barCount < 1) return {std::nullopt, kOutOfRange};
    const int count = static_cast<int>(midis.size());
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (midis[static_cast<std::size_t>(i)].midi >= 0 && midis[static_cast<std::size_t>(i)].xiaojiehao == start - 1) first = i;
    // Entries with a negative midi are markers and never start a range, so a start bar holding
    // nothing else is refused too.
    if (first < 0) return {std::nullopt, kOutOfRange};
    // The first entry of a bar after the end bar; else the closing marker; else the list's end.
    int last = -1;
    // Entries "2" and "4": first is the first entry numbered 1, last the first later one numbered
    // 4 or more, so bars numbered 1, 2 and 3 play. The >= also copes with a following bar that has
    // no entry.
    for (int i = first + 1; i < count && last < 0; ++i)
        if (midis[static_cast<std::size_t>(i)].midi >= 0 && midis[static_cast<std::size_t>(i)].xiaojiehao >= end) last = i;
    for (int i = first + 1; i < count && last < 0; ++i)
        if (midis[static_cast<std::size_t>(i)].midi < 0) last = i;
    if (last < 0) last = count;
    return {std::pair{first, last}, ""};
}

void Reset(GameObject* panel, GameObject* tempoSlider) {
    if (tempoSlider) {
        KeyBoard::SetLabel(tempoSlider, "设置速度");
        if (auto* slider = tempoSlider->GetComponent<engine::Slider>()) slider->SetValueWithoutNotify(70);
    }
    const engine::Color grey{210 / 255.0f, 210 / 255.0f, 210 / 255.0f, 1};
    for (const char* name : {"gentan", "xunhuan"}) {
        GameObject* button = panel ? panel->FindChild(name) : nullptr;
        if (auto* image = button ? button->GetComponent<engine::Image>() : nullptr) image->color = grey;
    }
    // The flags go off together with the grey buttons; Play reads xunhuan to decide whether the
    // bar entries count.
    if (KeyBoard* kb = KeyBoard::keyBoard) kb->jiucuo = kb->xunhuan = false;
}

void Open(GameObject* panel, int barCount, const std::string& label) {
    if (!panel) return;
    if (KeyBoard* kb = KeyBoard::keyBoard) kb->CloseSetcenter();
    panel->SetActive(true);
    // A new score starts from its own range: the whole of it, not the bars set for the last one.
    for (const char* name : {"InputField1", "InputField2"})
        if (GameObject* o = panel->FindChild(name))
            if (auto* field = o->GetComponent<engine::InputField>()) field->SetText("");
    if (GameObject* text = panel->FindChild("shezhixunhua"))
        if (auto* t = text->GetComponent<engine::Text>())
            t->text = label.empty() ? "设置循环，当前曲谱小节总数为：" + std::to_string(barCount) : label;
}

bool Play(GameObject* panel, const std::shared_ptr<Jianpu>& reader) {
    KeyBoard* kb = KeyBoard::keyBoard;
    // Returns false without a message here; only a refused range shows the dialog.
    if (!kb || !reader) return false;
    const Range range = ChooseRange(reader->midis, reader->xiaojiehao, kb->xunhuan, EntryText(panel, "InputField1"),
                                    EntryText(panel, "InputField2"));
    if (!range.indexes) {
        InterfaceSound::DialogMessage(range.message, "确定");
        return false;
    }
    // The reader goes in first, since the indexes passed next count within its midis.
    kb->SetJianpu(reader);
    kb->StartPlayJianpu(range.indexes->first, range.indexes->second);
    if (panel) panel->SetActive(false);
    return true;
}

}  // namespace play_along_panel
