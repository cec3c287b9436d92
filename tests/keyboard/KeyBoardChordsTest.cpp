/*
 * Checks the path from a chord name to sounding pitches and back to the labels on the keys.
 * GetNote turns a label into the ten pitches of midiNote, GetChordName moves a label from one key
 * to another, and the remaining tests change key or edit a label and read the buttons afterwards.
 * For a key change the caller sets diao first; SetDiaoBtn then brings the labels, the key button
 * and lstDiao into line with it.
 */
#include <gtest/gtest.h>

#include "engine/UI.h"
#include "keyboard/ChordTable.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace {

using keyboard_test::KeyboardApp;
using Voicing = std::array<int, 10>;

// An accidental shifts the whole voicing by a semitone: C runs from 48 to 84, so #C runs from 49
// to 85.
TEST(KeyBoardChords, VoicingsOfNames) {
    KeyboardApp t;
    struct Case {
        const char* name;
        Voicing notes;
    };
    const Case cases[] = {
        {"C", {48, 52, 55, 60, 64, 67, 72, 76, 79, 84}},
        {"C5", {48, 52, 55, 60, 64, 67, 72, 76, 79, 84}},
        {"Cadd9", {48, 50, 55, 60, 62, 67, 72, 74, 79, 84}},
        {"Csus2", {48, 50, 55, 60, 62, 67, 72, 74, 79, 84}},
        {"#C", {49, 53, 56, 61, 65, 68, 73, 77, 80, 85}},
        {"bB", {46, 50, 53, 58, 62, 65, 70, 74, 77, 82}},
        {"F7", {41, 48, 51, 53, 57, 60, 63, 65, 69, 72}},
        {"Gm7-5", {43, 49, 53, 55, 58, 61, 65, 67, 70, 73}},
        {"bF", {40, 56, 59, 64, 68, 71, 76, 80, 83, 88}},   // bass 40: the rest goes up
        {"#E", {41, 45, 48, 53, 57, 60, 65, 69, 72, 77}},   // bass 53: all down an octave
    };
    for (const Case& c : cases) {
        t.app.ClearLog();
        t.kb->GetNote(c.name);
        EXPECT_EQ(t.kb->midiNote, c.notes) << c.name;
        // 178 is a control change on channel 2 and 120 is all-sound-off, so a lookup silences the
        // old chord exactly once.
        EXPECT_EQ(t.app.log("SendMidi"), (std::vector<std::string>{"SendMidi 178 120 0"})) << c.name;
    }
}

// Am is loaded first so that a failed lookup has a voicing to keep.
TEST(KeyBoardChords, UnknownOrEmptyLabelKeepsTheVoicing) {
    KeyboardApp t;
    t.kb->GetNote("Am");
    const Voicing am = t.kb->midiNote;
    for (const char* label : {"#xyz", "#xyz", "bQ", "", "#", "H7"}) {
        t.kb->GetNote(label);
        EXPECT_EQ(t.kb->midiNote, am) << label;
    }
    // The voicing table itself never changes.
    t.kb->GetNote("C");
    EXPECT_EQ(t.kb->midiNote, ChordTable::voicings[0]);
}

// The root moves by the difference of the keys and the suffix stays: bB7 from 0 to 2 is 10 + 2 =
// 12, which wraps to C7. With 7 as the target the root is dropped and only "m" remains.
TEST(KeyBoardChords, RenamesBetweenKeys) {
    KeyboardApp t;
    struct Case {
        const char* in;
        int from, to;
        const char* out;
    };
    const Case cases[] = {
        {"Am", 0, 2, "Bm"},   {"bB7", 0, 2, "C7"},  {"#Fm", 2, 0, "Em"}, {"F", 0, 5, "bB"},
        {"G", 0, -5, "D"},    {"C", 7, 2, "D"},     {"Am", 0, 7, "m"},  {"", 0, 2, ""},
        {"#Dm", 0, 2, "Fm"},  // a root spelled otherwise than the key spells it, placed by its pitch
        {"Xm", 0, 2, "Xm"},
    };
    for (const Case& c : cases) EXPECT_EQ(t.kb->GetChordName(c.in, c.from, c.to), c.out) << c.in;
}

TEST(KeyBoardChords, KeyChangeRewritesLabels) {
    KeyboardApp t;
    t.StartMode("duzouboard");
    auto labels = [&](int count) {
        std::vector<std::string> out;
        for (int n = 0; n < count; ++n) out.push_back(KeyBoard::LabelOf(t.kb->chordObj->FindChild("chord" + std::to_string(n))));
        return out;
    };
    t.kb->diao = KeyBoard::D;
    t.kb->SetDiaoBtn();
    const auto d = labels(12);
    EXPECT_EQ(std::vector<std::string>(d.begin(), d.begin() + 6), (std::vector<std::string>{"D", "Em", "#Fm", "G", "A", "Bm"}));
    EXPECT_EQ(KeyBoard::LabelOf(t.kb->diaoBtn), "D调");
    EXPECT_EQ(t.kb->lstDiao, KeyBoard::D);
    t.kb->diao = KeyBoard::C;
    t.kb->SetDiaoBtn();
    EXPECT_EQ(labels(12), std::vector<std::string>(t.kb->chordName0.begin(), t.kb->chordName0.begin() + 12));

    // A value that is no key is refused.
    t.kb->diao = 9;
    // The refused 9 is put back to the key last applied, so labels and button still agree.
    t.kb->SetDiaoBtn();
    EXPECT_EQ(t.kb->diao, KeyBoard::C);
    EXPECT_EQ(KeyBoard::LabelOf(t.kb->diaoBtn), "C调");
    EXPECT_EQ(labels(12)[0], "C");

    t.kb->diao = KeyBoard::G;
    t.kb->ChordSetMoRen();
    EXPECT_EQ(labels(12)[5], "Em");
    // ChordSetMoRen relabels for diao but leaves lstDiao alone, unlike SetDiaoBtn.
    EXPECT_EQ(t.kb->lstDiao, KeyBoard::C);
}

TEST(KeyBoardChords, TabletRewritesFifteenKeys) {
    KeyboardApp t(true);
    t.StartMode("duzouboard");
    ASSERT_TRUE(t.kb->pad);
    t.kb->diao = KeyBoard::D;
    t.kb->SetDiaoBtn();
    EXPECT_EQ(KeyBoard::LabelOf(t.kb->chordObj->FindChild("chord14")), "B7");
    EXPECT_EQ(KeyBoard::LabelOf(t.kb->chordObj->FindChild("chord12")), "Gm");
}

// A root tap and a suffix tap each replace their own part of the label, and "Maj" empties the
// suffix. The next press reads the edited label, hence bass 43 for G.
TEST(KeyBoardChords, ChordLabelPanelComposesTheLabel) {
    KeyboardApp t;
    t.StartMode("duzouboard");
    t.kb->currentChordObj = t.kb->chordObj->FindChild("chord3");
    t.kb->chordsetobj->SetActive(true);
    t.app.Tap("G");
    t.app.Tap("m7");
    EXPECT_EQ(KeyBoard::LabelOf(t.kb->currentChordObj), "Gm7");
    t.app.Tap("Maj");
    EXPECT_EQ(KeyBoard::LabelOf(t.kb->currentChordObj), "G");
    EXPECT_EQ(t.kb->chordsetobj->FindDescendant("dangqianchord")->GetComponent<engine::Text>()->text, "G");
    t.app.Tap("closechordset");
    EXPECT_FALSE(t.kb->chordsetobj->activeSelf());
    t.kb->ChordKeyDown(t.kb->currentChordObj);
    EXPECT_EQ(t.kb->midiNote[0], 43);
}

}  // namespace
