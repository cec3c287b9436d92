/*
 * Plays a loaded score along with the user, one tick per PlayMidi call. SetJianpu attaches the
 * score, StartPlayJianpu(a, b) applies its settings through SetConfig and raises the play flags
 * later from queued actions. PlayMidi then performs the entries whose start time has come, using
 * midisI as the position in the list and tickGo as the clock. In practice mode (jiucuo) the clock
 * is held until tandui allows it to move on. StopPlay ends the run, shows the practice score and
 * gives lit keys their own colours back.
 */
#include <algorithm>
#include <charconv>
#include <string_view>

#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/KeyBoard.h"
#include "keyboard/ToggleColors.h"
#include "practice/BanTanPubuliu.h"
#include "practice/Jianpu.h"
#include "practice/Pubuliu.h"

namespace {

constexpr engine::Color kBlue = toggle_colors::kOn;
constexpr engine::Color kGreen = toggle_colors::kThird;
constexpr engine::Color kGrey = toggle_colors::kOff;

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// A whole decimal integer, or false.
bool ReadInt(std::string_view s, int& value) {
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character that is not part of the number, so the end check is
    // what turns "12x" down.
    return ec == std::errc() && ptr == s.data() + s.size();
}

engine::Text* LabelText(engine::GameObject* obj) {
    // A missing object, a missing "Text" child or a child without a Text component gives null, so
    // callers test one result.
    if (!obj) return nullptr;
    engine::GameObject* label = obj->FindChild("Text");
    return label ? label->GetComponent<engine::Text>() : nullptr;
}

void SetLabelColor(engine::GameObject* obj, engine::Color c) {
    if (engine::Text* text = LabelText(obj)) text->color = c;
}

}  // namespace

// Keeps a plain pointer and does not own the score, which must outlive its use here. Null detaches
// the score and leaves the scrolling views as they are. The pubuliu flag picks which of the two
// views is built from the notes.
void KeyBoard::SetJianpu(Jianpu* jp) {
    jianpu = jp;
    if (!jp) return;
    if (pubuliu) {
        if (pubuliuClass) pubuliuClass->CreatePubuliu(jp->midis, keyboardPubuliu);
    } else if (banTanPubuliuClass) {
        banTanPubuliuClass->CreatePubuliu(jp->midis, keyboardPubuliu);
    }
}

void KeyBoard::SetJianpu(std::shared_ptr<Jianpu> jp) {
    // Replacing the owner can free the previous score while jianpu still points to it, so the
    // pointer has to be replaced straight afterwards.
    ownedJianpu_ = std::move(jp);
    SetJianpu(ownedJianpu_.get());
}

void KeyBoard::StartPlayJianpu() { beginOK = true; }

// Takes a loop range as list positions, a included and b excluded. Passing 0, 0 gives an empty
// range, which PlayMidi ignores. Settings are applied at once, but playJianPu rises only after 3
// seconds with the countdown or 1.5 seconds without it.
void KeyBoard::StartPlayJianpu(int a, int b) {
    qishi = a;
    jiesu = b;
    midisI = 0;
    SetConfig();
    tickGo = 0;
    const auto resetScore = [this] {
        errAdded = false;
        midiCount = 0;
        errMidi = 0;
    };
    const auto countLabel = [this](const char* text) {
        // The returned action looks at xiaojieObj when it runs, so it uses the label found by the
        // first queued action. It keeps just the text pointer, so it must be given string
        // literals.
        return [this, text] {
            if (xiaojieObj) SetLabel(xiaojieObj, text);
        };
    };
    if (daojishi) {
        Loom::QueueOnMainThread([this, resetScore] {
            resetScore();
            FindPianoStrip();
            xiaojieObj = engine::GameObject::Find("keymidi61");
            SetLabelColor(xiaojieObj, engine::Color::white());
        });
        Loom::QueueOnMainThread(countLabel("3"));
        Loom::QueueOnMainThread(countLabel("2"), 1.0f);
        Loom::QueueOnMainThread(
            [this, countLabel] {
                // beginOK is set a second ahead of playJianPu; entries wait for the latter.
                beginOK = true;
                countLabel("1")();
            },
            2.0f);
        Loom::QueueOnMainThread(
            [this, countLabel] {
                playJianPu = true;
                countLabel("0")();
            },
            3.0f);
    } else {
        Loom::QueueOnMainThread(
            [this, resetScore] {
                resetScore();
                beginOK = true;
                playJianPu = true;
                FindPianoStrip();
                xiaojieObj = engine::GameObject::Find("keymidi61");
            },
            1.5f);
    }
}

void KeyBoard::SetOnlyBanzou(bool only) { onlybanzou = only; }

// Copies the score's settings into the keyboard and its labels. Most values outside their range
// leave the current setting alone. Without a score nothing changes, not even the pending input in
// midiIn.
void KeyBoard::SetConfig() {
    if (!jianpu) return;
    const Jianpu& jp = *jianpu;
    ChordSetMoRen();

    tandui = true;
    jiucuoMidi = 0;
    midiIn.clear();

    // Sustain: the label shows the mode and the controller follows it.
    if (jp.taban >= 0 && jp.taban <= 2) {
        yanyin0 = jp.taban;
        ShowToggleStates();
    }
    // Controller 64 is the sustain pedal. It is sent even when taban was out of range, so the
    // synth matches the mode that was kept; modes 0 and 2 both release it.
    InterfaceSound::SendMessageSynth(0xB0, 64, yanyin0 == 1 ? 127 : 0);

    diao = jp.diao;
    SetDiaoBtn();

    // -1 keeps the rhythm already chosen, 1 to 4 are taken as they are, and another number, such
    // as 7, becomes 1.
    if (jp.jiezouleixing != -1) jiezouIndex = jp.jiezouleixing >= 1 && jp.jiezouleixing <= 4 ? jp.jiezouleixing : 1;

    // A meter or tempo the accompaniment cannot play is refused; the loaded set stays.
    if (SaneTempo(jp.paizi, jp.paidian)) {
        // The old meter is saved before it is overwritten, because the comparison below decides
        // which reload runs. Both reloads start with the new meter and sub-beat already stored.
        const int oldPaizi = paizi;
        paidian = jp.paidian;
        paizi = jp.paizi;
        if (paizi == oldPaizi)
            ReLoadJieZou();
        else
            ReLoadJieZou2();
    } else {
        engine::Debug::Log("Score meter " + std::to_string(jp.paizi) + ", sub-beat " + std::to_string(jp.paidian) +
                           " refused");
    }

    if (jiepaibtn) {
        if (paizi == 3)
            SetLabel(jiepaibtn, "节拍：3/4");
        else if (paizi == 6)
            SetLabel(jiepaibtn, "节拍：6/8");
        else if (paizi == 4)
            SetLabel(jiepaibtn, "节拍：4/4");
    }

    // Scores count voices from 1 and SetSound from 0: 1 becomes 0 and 128 becomes 127.
    if (jp.jianpangyinse >= 1 && jp.jianpangyinse <= 128) SetSound(jp.jianpangyinse - 1);

    if (jp.shezhihexian != "0" && chordObj) {
        // Reads chord labels as number, dot, name, separated by bars. "1.C|2.Dm" puts C on chord0
        // and Dm on chord1. An item without a dot or with an unreadable number is skipped and the
        // rest still apply.
        std::string_view rest = jp.shezhihexian;
        while (!rest.empty()) {
            const std::size_t bar = rest.find('|');
            const std::string_view item = rest.substr(0, bar);
            rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
            const std::size_t dot = item.find('.');
            if (dot == std::string_view::npos) continue;
            int n = 0;
            if (!ReadInt(item.substr(0, dot), n)) continue;
            const int k = n - 1;
            if (k < 0 || k > 12) continue;
            std::string_view name = item.substr(dot + 1);
            // Text from a second dot on is cut off, so "1.C.x" gives C. With no second dot, find
            // returns npos and the whole name stays.
            name = name.substr(0, name.find('.'));
            if (engine::GameObject* key = chordObj->FindChild("chord" + std::to_string(k))) SetLabel(key, std::string(name));
        }
    }
}

void KeyBoard::PlayMidi() {
    if (!jianpu) return;
    // Play-along and recording exclude each other: a recording still running ends here as its
    // button would end it, and what was played is offered for saving.
    if (isLZ) CreateRecord();
    const std::vector<Midi>& list = jianpu->midis;
    const int size = static_cast<int>(list.size());

    // A loop whose range is empty or outside the list is ignored.
    const int loopEnd = std::min(jiesu, size);
    // Both a position before the range and one past its end jump to qishi. The clock is set one
    // tick early: for a start time of 480 it becomes 479, the next call performs nothing and
    // advances it, and the call after that plays the entry.
    if (xunhuan && qishi >= 0 && qishi < loopEnd && (midisI < qishi || midisI >= loopEnd)) {
        midisI = qishi;
        tickGo = list[static_cast<std::size_t>(qishi)].starTime - 1;
        return;
    }
    if (midisI < 0 || midisI >= size) {
        // A list without its end marker ends here as if it had one.
        SetKeyBtnColors(false);
        StopPlay();
        return;
    }

    if (jiucuo) {
        // jiucuoMidi is 0 while no missed note is outstanding, so there is nothing to wait for.
        if (jiucuoMidi == 0) tandui = true;
        // Holds the clock by returning before tickGo is advanced. The wait begins at once if the
        // next entry has a pitch; for other entries the clock may run until it is more than 50
        // ticks past the last note.
        if (!tandui && (list[static_cast<std::size_t>(midisI)].midi > 0 || tickGo > lastMidiTime + 50)) {
            // errAdded stays set during the wait, so one held position costs one error however
            // many calls it lasts.
            if (!errAdded) ++errMidi;
            errAdded = true;
            return;
        }
    }

    if (pubuliu) {
        if (pubuliuClass) pubuliuClass->MovePubuliu();
    } else if (banTanPubuliuClass) {
        banTanPubuliuClass->MovePubuliu();
    }

    errAdded = false;
    bool matched = false;
    bool counted = false;
    // The reader is kept while entries run: an entry may stop play-along or replace nothing else.
    const Jianpu* playing = jianpu;
    // playJianPu and the pointer are tested before the list is read again, so a stop or a change
    // of score made by an entry ends the loop. Entries sharing a tick are all performed in this
    // one call.
    while (playJianPu && jianpu == playing && midisI < static_cast<int>(playing->midis.size()) &&
           tickGo >= playing->midis[static_cast<std::size_t>(midisI)].starTime) {
        const Midi entry = playing->midis[static_cast<std::size_t>(midisI)];
        PerformEntry(entry, matched, counted);
        ++midisI;
    }
    // Ticks without a counted note or chord leave tandui alone. In practice mode one matched note
    // is enough to let the next call go on; with none, tandui is false and the next call may wait.
    if (counted) tandui = jiucuo && matched;
    ++tickGo;
}

// Performs the chord text first and the pitch second, so one entry can do both. matched and
// counted are set to true here but never cleared, which lets PlayMidi gather the result over
// several entries of the same tick.
void KeyBoard::PerformEntry(const Midi& m, bool& matched, bool& counted) {
    if (m.midi >= 0 && m.xiaojiehao >= 0 && xiaojieObj)
        SetLabel(xiaojieObj, "当前\r\n小节\r\n" + std::to_string(m.xiaojiehao + 1));

    const std::string& c = m.chord;
    if (!c.empty()) {
        // The numbered forms must be tested first, since the plain word is contained in them and
        // would match them too.
        if (Contains(c, "插入2") || Contains(c, "插入二")) {
            if (bianZou1234) bianZou1234->CharuGuDian(2);
        } else if (Contains(c, "插入1") || Contains(c, "插入")) {
            if (bianZou1234) bianZou1234->CharuGuDian(1);
        } else if (Contains(c, "变奏一")) {
            // jiezouIndex counts variations from 1, while SetBianZou counts from 0.
            jiezouIndex = 1;
            if (bianZou1234) bianZou1234->SetBianZou(0);
        } else if (Contains(c, "变奏二")) {
            jiezouIndex = 2;
            if (bianZou1234) bianZou1234->SetBianZou(1);
        } else if (Contains(c, "变奏三")) {
            jiezouIndex = 3;
            if (bianZou1234) bianZou1234->SetBianZou(2);
        } else if (Contains(c, "变奏四")) {
            jiezouIndex = 4;
            if (bianZou1234) bianZou1234->SetBianZou(3);
        } else if (Contains(c, "关闭鼓") || Contains(c, "打开鼓")) {
            // If the text holds both the on and the off wording, off wins.
            const bool on = Contains(c, "打开鼓") && !Contains(c, "关闭鼓");
            if (bianZou1234) bianZou1234->SetGu(on);
            if (gubtn) {
                engine::Color col = on ? kBlue : kGrey;
                // The colour still records on or off, but zero alpha keeps a hidden button hidden.
                if (pubuliu && hidebtn) col.a = 0;
                gubtn->color = col;
            }
        } else if (Contains(c, "音色")) {
            std::string text = c;
            // The label is removed and the number read up to the first dot, so "音色：25.x" leaves 25
            // and selects voice 24.
            for (std::size_t at; (at = text.find("音色：")) != std::string::npos;) text.erase(at, std::string("音色：").size());
            int n = 0;
            // A number outside the 128 voices, or none, is passed over.
            if (ReadInt(std::string_view(text).substr(0, text.find('.')), n) && n >= 1 && n <= 128) SetSound(n - 1);
        } else if (Contains(c, "chord")) {
            // The previous chord key gets its own colour back before another is lit. "null" in
            // lasthexian means no chord has been lit.
            if (lasthexian != "null" && chordObj) UnlightKey(chordObj->FindChild(lasthexian));
            engine::GameObject* key = chordObj ? chordObj->FindChild(c) : nullptr;
            // A negative lidu marks the release of a chord; other values press it.
            if (key && m.lidu < 0) {
                ChordKeyUp(key);
                UnlightKey(key);
            } else if (key) {
                ChordKeyDown(key);
                // Red, with alpha 0 when buttons are hidden, about 0.2 over the scrolling view and
                // 1 otherwise.
                LightKey(key, {1, 0, 0, hidebtn ? 0 : pubuliu ? 50 / 255.0f : 1});
                lasthexian = c;
            } else {
                StopPlay();
                InterfaceSound::DialogMessage("出现错误：" + c + "，请更新APP试试！");
            }
            counted = true;
        }
    }

    if (m.midi > 0) {
        if (m.guitar) {
            // Guitar entries use pitches 1 to 6, which become key indexes 0 to 5. They leave
            // matched and counted untouched, so they neither satisfy a wait nor add to the score.
            if (m.midi > 6) return;
            engine::GameObject* key = GuitarKey(m.midi - 1);
            if (m.noteON && !m.lianyinxianRight) {
                BantanKeyDown("bantan" + std::to_string(m.midi), false);
                SetBanTanBtnColors(key, true);
            } else if (!m.noteON) {
                SetBanTanBtnColors(key, false);
            }
            return;
        }
        if (m.noteON) {
            // The right end of a tie continues a sounding note, so it is not struck, lit or
            // counted again.
            if (m.lianyinxianRight) return;
            // In practice or accompaniment-only mode the note is shown but not sounded for the
            // player. badu shifts just the sound; the lit key and the comparison with midiIn use
            // the written pitch.
            if (!jiucuo && !onlybanzou) PlayNote(0x90, m.midi + badu, jianpanlidu, true);
            SetKeyBtnColors(m.midi, true);
            lastMidiTime = m.starTime;
            ++midiCount;
            // A pitch already waiting in midiIn counts as played, and one occurrence is used up.
            // Otherwise jiucuoMidi remembers the pitch; when several notes miss together, the last
            // one remains.
            if (auto it = std::find(midiIn.begin(), midiIn.end(), m.midi); tandui && it != midiIn.end()) {
                midiIn.erase(it);
                matched = true;
            } else {
                jiucuoMidi = m.midi;
            }
            if (pubuliu) {
                if (pubuliuClass) pubuliuClass->MovePubuliu2(m.starTime);
            } else if (banTanPubuliuClass) {
                banTanPubuliuClass->MovePubuliu2(m.starTime);
            }
            counted = true;
        } else {
            PlayNote(0x80, m.midi + badu, 0, !jiucuo && !onlybanzou && m.endTime >= 0);
            SetKeyBtnColors(m.midi, false);
        }
    } else if (m.midi == -1) {
        // -1 is the end marker. A pitch of 0 does nothing here, which suits entries that carry
        // just chord text.
        SetKeyBtnColors(false);
        StopPlay();
    }
}

// Gives the share of notes without an error as a percentage, cut to a whole number: 3 notes with 1
// error give 66. A run without notes scores 0 instead of dividing by zero.
int KeyBoard::PracticeScore(int count, int errors) {
    if (count == 0) return 0;
    const float share = static_cast<float>(count - errors) / static_cast<float>(count);
    const float percent = share * 100.0f;
    return static_cast<int>(percent);
}

void KeyBoard::StopPlay() {
    if (Contains(lasthexian, "chord") && chordObj) UnlightKey(chordObj->FindChild(lasthexian));
    if (xiaojieObj) SetLabel(xiaojieObj, "");
    SetKeyBtnColors(false);
    SetBanTanBtnWhite();
    // Keys lit in a layout that is no longer shown too: every key shows its own colour again.
    UnlightKeys();
    if (bianZou1234) bianZou1234->JingYin0();
    // Controller 120 silences all sound at once on the first and third channels.
    InterfaceSound::SendMessageSynth(0xB0, 120, 0);
    InterfaceSound::SendMessageSynth(0xB2, 120, 0);
    // The score has to be worked out before playJianPu and jiucuo are cleared below, as both
    // decide whether it is shown.
    if (playJianPu && jiucuo) {
        const int score = PracticeScore(midiCount, errMidi);
        engine::Debug::Log("score " + std::to_string(score));
        InterfaceSound::DialogMessage("您当前练习评分：" + std::to_string(score));
    }
    Loom::clearAction = true;
    playJianPu = false;
    chordDown = false;
    if (pubuliuClass) pubuliuClass->DestroyPubuliu();
    if (banTanPubuliuClass) banTanPubuliuClass->DestroyPubuliu(keyboardPubuliu, true);
    onlybanzou = false;
    jiucuo = false;
    InterfaceSound::SendMessageSynth(0xB0, 64, yanyin0 == 1 ? 127 : 0);
    // Ends a recording that is still running; with none running it just resets the recording
    // state.
    CreateRecord();
}

// Moves to the first entry starting at or after tt and sets the clock to that entry's start, not
// to tt. With entries at 96 and 120, a tt of 100 gives 120. Past the last entry the position stays
// unchanged.
void KeyBoard::GetMove(float tt) {
    if (!jianpu || !pubuliu) return;
    const std::vector<Midi>& list = jianpu->midis;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (static_cast<float>(list[i].starTime) >= tt) {
            midisI = static_cast<int>(i);
            tickGo = list[i].starTime;
            return;
        }
    }
}

void KeyBoard::SetKeyBtnColors(bool newcolor) {
    // 21 to 108 are the MIDI numbers of the 88 piano keys.
    for (int m = 21; m <= 108; ++m) SetKeyBtnColors(m, newcolor);
}

void KeyBoard::SetBanTanBtnColors(engine::GameObject* key, bool newcolor) {
    if (newcolor)
        LightKey(key, kGreen);
    else
        UnlightKey(key);
}

void KeyBoard::LightKey(engine::GameObject* key, engine::Color lit) {
    auto* image = key ? key->GetComponent<engine::Image>() : nullptr;
    if (!image) return;
    auto it = ownColors_.find(key);
    // The own colour is stored on the first lighting, so lighting a lit key again does not save
    // the lit colour as its own. A record whose handle no longer gives this object is replaced.
    if (it == ownColors_.end() || it->second.key.get() != key) ownColors_[key] = {key, image->color};
    image->color = lit;
}

void KeyBoard::UnlightKey(engine::GameObject* key) {
    auto it = key ? ownColors_.find(key) : ownColors_.end();
    // A key that was not lit through LightKey has no record and keeps its colour.
    if (it == ownColors_.end()) return;
    if (it->second.key.get() == key)
        if (auto* image = key->GetComponent<engine::Image>()) image->color = it->second.color;
    ownColors_.erase(it);
}

void KeyBoard::UnlightKeys() {
    // Goes through the stored handles rather than the current layout; keys whose handle gives null
    // are skipped.
    for (auto& [object, own] : ownColors_)
        if (engine::GameObject* key = own.key.get())
            if (auto* image = key->GetComponent<engine::Image>()) image->color = own.color;
    ownColors_.clear();
}

// Gives the six accompaniment keys their own colours back, whatever those are; nothing is painted
// white.
void KeyBoard::SetBanTanBtnWhite() {
    for (int i = 0; i < 6; ++i) SetBanTanBtnColors(GuitarKey(i), false);
}

// Looks the key up by name, index 0 being "bantan1", and caches it. A cached key that is not
// active is looked up again, so a change of layout is noticed. The result can be null.
engine::GameObject* KeyBoard::GuitarKey(int i) {
    if (i < 0 || i >= static_cast<int>(guitarKeyObj.size())) return nullptr;
    engine::GameObject*& key = guitarKeyObj[static_cast<std::size_t>(i)];
    // The accompaniment keys of the layout shown.
    if (!key || !key->activeInHierarchy()) key = engine::GameObject::Find("bantan" + std::to_string(i + 1));
    return key;
}
