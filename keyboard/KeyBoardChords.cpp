/*
 * Turns chord labels into MIDI notes and keeps those labels in step with the musical key. A label
 * goes to GetNote, which fills midiNote with the voicing that later notes are taken from. A key
 * change runs through SetDiaoBtn, which moves the labels from lstDiao to diao by GetChordName and
 * only then makes the two equal. ChordSetMoRen instead rebuilds the labels from their defaults.
 * The panel handlers join a root in gengyin and a suffix in houzhui into the label of
 * currentChordObj.
 */
#include <algorithm>

#include "core/InterfaceSound.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/ChordTable.h"
#include "keyboard/KeyBoard.h"

namespace {

// Pitch class of a root written as an optional "#" or "b" and a letter; -1 when it is none.
int PitchClassOf(const std::string& root) {
    if (root.empty()) return -1;
    int accidental = 0;
    char letter = root[0];
    if (root.size() == 2) {
        accidental = root[0] == '#' ? 1 : (root[0] == 'b' ? -1 : 0);
        if (accidental == 0) return -1;
        letter = root[1];
    }
    static constexpr int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A .. G
    if (letter < 'A' || letter > 'G') return -1;
    // The added 12 keeps the result in 0 to 11: "bC" gives (0 - 1 + 12) % 12 = 11 and "#B" gives
    // (11 + 1 + 12) % 12 = 0.
    return (kLetters[letter - 'A'] + accidental + 12) % 12;
}

// Prefers the Text child and falls back to a text on the object itself. LabelOf has no such
// fallback, so it returns an empty string for an object without that child.
engine::Text* TextOf(engine::GameObject* obj) {
    if (!obj) return nullptr;
    if (engine::GameObject* label = obj->FindChild("Text"))
        if (auto* text = label->GetComponent<engine::Text>()) return text;
    return obj->GetComponent<engine::Text>();
}

}  // namespace

std::string KeyBoard::LabelOf(engine::GameObject* obj) {
    if (!obj) return "";
    engine::GameObject* label = obj->FindChild("Text");
    auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
    return text ? text->text.value() : "";
}

void KeyBoard::SetLabel(engine::GameObject* obj, const std::string& value) {
    if (engine::Text* text = TextOf(obj)) text->text = value;
}

// Bounds the loops over chord keys in SetChordName and ChordSetMoRen.
int KeyBoard::ChordKeyCount() const { return pad && !pubuliu ? 15 : 12; }

void KeyBoard::SwitchChord(const std::string& cc) {
    // A voicing stored in myChord takes precedence over the table; an entry that is present but
    // empty falls through to it.
    if (auto it = myChord.find(cc); it != myChord.end() && it->second) {
        midiNote = *it->second;
        return;
    }
    for (int i = 0; i < ChordTable::kTypes; ++i)
        if (ChordTable::rootNames[0][static_cast<std::size_t>(i)] == cc) midiNote = ChordTable::voicings[static_cast<std::size_t>(i)];
}

void KeyBoard::GetNote(const std::string& chord_) {
    // Controller 120 is all-sound-off, here on channel 2. It goes out before the label is looked
    // up, so even an unknown chord silences the last one.
    InterfaceSound::SendMessageSynth(0xB2, 120, 0);
    std::string name = chord_;
    int a = 0;
    if (!name.empty() && name[0] == '#') {
        name.erase(0, 1);
        a = 1;
    } else if (!name.empty() && name[0] == 'b') {
        name.erase(0, 1);
        a = -1;
    }
    int type = -1;
    int r = 0;
    // The row in which the name is found gives the semitone shift, and the position inside that
    // row gives the chord type.
    for (std::size_t root = 0; root < ChordTable::rootNames.size() && type < 0; ++root) {
        const auto& names = ChordTable::rootNames[root];
        if (auto it = std::find(names.begin(), names.end(), name); it != names.end()) {
            type = static_cast<int>(it - names.begin());
            r = ChordTable::rootShift[root];
        }
    }
    // An unknown label keeps the previous voicing as it is, so repeated presses never drift.
    if (type < 0) return;
    // The lookup uses the first row's name for this type, so a voicing in myChord is found under
    // that name whatever root was pressed.
    SwitchChord(ChordTable::rootNames[0][static_cast<std::size_t>(type)]);
    for (int& n : midiNote) n += a + r;
    // Keeps the chord in a middle register. A bass of 40 stays while the notes above it rise an
    // octave; a bass of 53 drops to 41 together with the rest.
    if (midiNote[0] <= 40) {
        for (std::size_t i = 1; i < midiNote.size(); ++i) midiNote[i] += 12;
    } else if (midiNote[0] >= 53) {
        for (int& n : midiNote) n -= 12;
    }
}

// Finds the root's position p among the roots of key lst and puts the root at the same position of
// key now in its place; the suffix is kept.
std::string KeyBoard::GetChordName(const std::string& ss, int lst, int now) {
    if (ss.empty()) return ss;
    const bool twoChars = (ss[0] == '#' || ss[0] == 'b') && ss.size() >= 2;
    const std::string root = ss.substr(0, twoChars ? 2 : 1);
    int p = 0;
    if (const auto* table = ChordTable::RootsOfKey(lst)) {
        if (auto it = std::find(table->begin(), table->end(), root); it != table->end()) {
            p = static_cast<int>(it - table->begin());
        } else {
            // A root spelled otherwise than the old key spells it: place it by its pitch.
            const int pc = PitchClassOf(root);
            if (pc < 0) return ss;
            // Distance in semitones from the old key up to the root, wrapped to 0 to 11: pitch 2
            // in key 4 gives (2 - 4 + 12) % 12 = 10.
            p = (pc - ((lst % 12) + 12) % 12 + 12) % 12;
        }
    }
    std::string out;
    const auto* target = ChordTable::RootsOfKey(now);
    const std::string replacement = target ? (*target)[static_cast<std::size_t>(p)] : "";
    // Reads ss and writes to out, so a replacement that itself contains the old root is not
    // replaced again. A bass note spelled like the root moves with it.
    for (std::size_t at = 0; at < ss.size();) {
        if (ss.compare(at, root.size(), root) == 0) {
            out += replacement;
            at += root.size();
        } else {
            out += ss[at++];
        }
    }
    return out;
}

void KeyBoard::SetChordName() {
    if (!chordObj) return;
    const int count = ChordKeyCount();
    for (int n = 0; n < count; ++n) {
        engine::GameObject* key = chordObj->FindChild("chord" + std::to_string(n));
        if (!key) continue;
        // The label on screen is the input, so running this twice with the same pair of keys would
        // move the chords twice.
        SetLabel(key, GetChordName(LabelOf(key), lstDiao, diao));
    }
}

void KeyBoard::SetDiaoBtn() {
    if (!ChordTable::IsKey(diao)) {
        // A value that is no key is refused: the key, its label and the chord labels stay.
        engine::Debug::LogWarning("key value refused: " + std::to_string(diao));
        diao = lstDiao;
        return;
    }
    if (diaoBtn) SetLabel(diaoBtn, ChordTable::KeyLabel(diao));
    SetChordName();
    // Must follow SetChordName, which still needs the old key in lstDiao.
    lstDiao = diao;
}

void KeyBoard::ChordSetMoRen() {
    if (!ChordTable::IsKey(diao)) {
        engine::Debug::LogWarning("key value refused: " + std::to_string(diao));
        diao = lstDiao;
    }
    if (!chordObj) return;
    const int count = ChordKeyCount();
    for (int n = 0; n < count; ++n) {
        engine::GameObject* key = chordObj->FindChild("chord" + std::to_string(n));
        // Starts from the default names in C rather than the labels shown, so repeated calls give
        // the same result and edited labels are lost.
        if (key) SetLabel(key, GetChordName(chordName0[static_cast<std::size_t>(n)], C, diao));
    }
}

namespace {
std::string SelectedName() {
    engine::World* world = engine::World::Current();
    engine::GameObject* selected = world ? world->eventSystem().currentSelectedGameObject() : nullptr;
    return selected ? selected->name() : "";
}
}  // namespace

void KeyBoard::ChordSet() {
    const std::string name = SelectedName();
    if (name.empty()) return;
    // The selected button's object name is itself the root text.
    gengyin = name;
    sethexiang = gengyin + houzhui;
    SetLabel(currentChordObj, sethexiang);
    // SetLabel ignores a null object, so a panel without this descendant is passed over.
    if (chordsetobj) SetLabel(chordsetobj->FindDescendant("dangqianchord"), sethexiang);
}

void KeyBoard::HouzhuiSet() {
    const std::string name = SelectedName();
    if (name.empty()) return;
    // A major chord is written as the bare root, so this button stands for an empty suffix.
    houzhui = name == "Maj" ? "" : name;
    sethexiang = gengyin + houzhui;
    SetLabel(currentChordObj, sethexiang);
    if (chordsetobj) SetLabel(chordsetobj->FindDescendant("dangqianchord"), sethexiang);
}

void KeyBoard::CloseChordSet() {
    if (chordsetobj) chordsetobj->SetActive(false);
}
