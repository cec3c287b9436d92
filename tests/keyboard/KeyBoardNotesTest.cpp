/*
 * Drives the keyboard's press and release handlers and compares the messages they send to the
 * synthesizer and the device, line by line. Every case builds a fresh KeyboardApp, sets public
 * fields of the keyboard such as the shifts and the sustain modes, and clears the log so that
 * messages from start-up do not count. Most tests call the key handlers directly, while the
 * sustain test goes through simulated touches. Time moves only when a test advances the app, which
 * lets the accompaniment tests look before and after a delayed note is due. The last test reads
 * the recorded entries instead of the log.
 */
#include <gtest/gtest.h>

#include "core/Loom.h"
#include "engine/World.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace {

using keyboard_test::KeyboardApp;
using keyboard_test::Line;
using Lines = std::vector<std::string>;

// The pitch sent is the key number plus badu, diao and yidiao, and badu is left out while pubuliu
// is set. Key 64 with diao -5 and yidiao 3 gives 62. Key 21 with -24 and -6 gives -9 and key 108
// with 12, 6 and 5 gives 131, both outside 0 to 127, so neither the press nor the release sends a
// message.
TEST(KeyBoardNotes, PianoKeyFollowsOctaveKeyAndTransposition) {
    struct Case {
        int badu, diao, yidiao;
        bool pubuliu;
        int key;
        Lines expected;  // press, then release
    };
    const Case cases[] = {
        {0, 0, 0, false, 60, {Line(144, 60, 100), Line(128, 60, 0)}},
        {12, 0, 0, false, 60, {Line(144, 72, 100), Line(128, 72, 0)}},
        {12, 0, 0, true, 60, {Line(144, 60, 100), Line(128, 60, 0)}},  // no octave in falling notes
        {-12, 2, 0, false, 60, {Line(144, 50, 100), Line(128, 50, 0)}},
        {0, -5, 3, false, 64, {Line(144, 62, 100), Line(128, 62, 0)}},
        {-24, 0, -6, false, 21, {}},                                     // below 0: nothing sent
        {12, 6, 5, false, 108, {}},                                      // above 127: nothing sent
    };
    for (const Case& c : cases) {
        KeyboardApp t;
        t.kb->badu = c.badu;
        t.kb->diao = c.diao;
        t.kb->yidiao = c.yidiao;
        t.kb->pubuliu = c.pubuliu;
        // In mode 0 the release sends its note-off at once, so press and release can be compared
        // without a further step.
        t.kb->yanyin0 = 0;
        t.app.ClearLog();
        t.kb->PianoKeyDown("keymidi" + std::to_string(c.key));
        t.kb->PianoKeyUp("keymidi" + std::to_string(c.key));
        EXPECT_EQ(t.Synth(), c.expected) << "badu " << c.badu << " diao " << c.diao << " yidiao " << c.yidiao;
        // Every message sent to the synthesizer also goes to the device.
        EXPECT_EQ(t.Device().size(), c.expected.size());
    }
}

TEST(KeyBoardNotes, NoteOffGoesToThePitchThatSounded) {
    for (int mode : {0, 1, 2}) {
        KeyboardApp t;
        t.kb->yanyin0 = mode;
        t.app.ClearLog();
        t.kb->PianoKeyDown("keymidi60");
        // All three shifts change while the key is down. A release that worked out its pitch again
        // would send 60 + 2 + 12 + 1 = 75 and leave 60 sounding.
        t.kb->yidiao = 2;
        t.kb->badu = 12;
        t.kb->diao = 1;
        t.kb->PianoKeyUp("keymidi60");
        // In mode 2 the release holds its note-off back, and this call sends it.
        if (mode == 2) t.kb->SendLastmidiOFF();
        EXPECT_EQ(t.Synth(), (Lines{Line(144, 60, 100), Line(128, 60, 0)})) << "mode " << mode;
    }
}

TEST(KeyBoardNotes, VelocityTwoOrLessSilencesNoteOns) {
    KeyboardApp t;
    t.app.ClearLog();
    // The return value tells whether the message went out: the pitch, or -1 when it was dropped.
    // Velocity 2 is dropped and 3 passes, the controller message 0xB0 is dropped whatever its
    // value, and a note-off passes with velocity 0. Dropped messages reach neither the synthesizer
    // nor the device.
    EXPECT_EQ(t.kb->PlayNote(0x90, 60, 2, true), -1);
    EXPECT_EQ(t.kb->PlayNote(0xB0, 64, 127, true), -1);
    EXPECT_EQ(t.kb->PlayNote(0x80, 60, 0, true), 60);
    EXPECT_EQ(t.kb->PlayNote(0x92, 60, 3, false), 60);  // device only
    EXPECT_EQ(t.Synth(), (Lines{Line(128, 60, 0)}));
    EXPECT_EQ(t.Device(), (Lines{"sendData 128 60 0", "sendData 146 60 3"}));
}

TEST(KeyBoardNotes, SustainModes) {
    struct Case {
        int mode;
        Lines expected;
    };
    // Press 60, release it, press 64.
    const Case cases[] = {
        {0, {Line(144, 60, 100), Line(128, 60, 0), Line(144, 64, 100)}},
        {1, {Line(144, 60, 100), Line(128, 60, 0), Line(144, 64, 100)}},
        {2, {Line(144, 60, 100), Line(128, 60, 0), Line(144, 64, 100)}},
    };
    for (const Case& c : cases) {
        KeyboardApp t;
        t.StartMode("duzouboard");
        t.kb->yanyin0 = c.mode;
        t.Touch({t.At("keymidi60")});
        // The full message list is the same in all three modes, so the count after each step is
        // what tells them apart.
        const std::size_t afterPress = t.Synth().size();
        t.Touch({});
        const std::size_t afterRelease = t.Synth().size();
        t.Touch({t.At("keymidi64")});
        EXPECT_EQ(t.Synth(), c.expected) << "mode " << c.mode;
        EXPECT_EQ(afterPress, 1u);
        // In mode 2 the release is silent; the note ends just before the next press.
        EXPECT_EQ(afterRelease, c.mode == 2 ? 1u : 2u) << "mode " << c.mode;
    }
}

// A chord press starts with 178 120 0, all-sound-off on channel 2. With yanyin0 at 1 it also lifts
// and presses the sustain pedal of channel 0 (176 64 0, then 127), so piano notes held by the old
// chord stop. Keytype 2 adds the chord's bass, 45 at velocity 90. The release sends a note-off
// only when yanyin1 is false, even for keytype 0, where no bass was struck.
TEST(KeyBoardNotes, ChordPressesByMode) {
    struct Case {
        int yanyin0;
        bool yanyin1;
        int keytype;
        Lines expected;  // press "chord5" (Am), release
    };
    const Case cases[] = {
        {1, true, 0, {Line(178, 120, 0), Line(176, 64, 0), Line(176, 64, 127)}},
        {0, true, 0, {Line(178, 120, 0)}},
        {0, false, 0, {Line(178, 120, 0), Line(130, 45, 0)}},
        {0, true, 2, {Line(178, 120, 0), Line(146, 45, 90)}},
        {0, false, 2, {Line(178, 120, 0), Line(146, 45, 90), Line(130, 45, 0)}},
    };
    for (const Case& c : cases) {
        KeyboardApp t;
        t.StartMode("duzouboard");
        t.kb->yanyin0 = c.yanyin0;
        t.kb->yanyin1 = c.yanyin1;
        t.kb->keytype = c.keytype;
        engine::GameObject* key = t.kb->chordObj->FindChild("chord5");
        ASSERT_EQ(KeyBoard::LabelOf(key), "Am");
        t.kb->ChordKeyDown(key);
        EXPECT_TRUE(t.kb->chordDown);
        EXPECT_EQ(t.kb->currentChordObj, key);
        t.kb->ChordKeyUp(key);
        EXPECT_FALSE(t.kb->chordDown);
        EXPECT_EQ(t.KeySynth(), c.expected) << "case yanyin0 " << c.yanyin0 << " keytype " << c.keytype;
        // The voicing stays in place after the release, so accompaniment keys can still take their
        // notes from it.
        EXPECT_EQ(t.kb->midiNote[0], 45);
    }
}

TEST(KeyBoardNotes, AccompanimentKeysWaitForAChord) {
    KeyboardApp t;
    t.StartMode("bantanboard");
    ASSERT_EQ(t.kb->keytype, 1);
    // No chord running: "bantan1" (entry 6 of C: 72) sounds 0.1 s later.
    t.kb->BantanKeyDown("bantan1", false);
    EXPECT_TRUE(t.Synth().empty());
    // The waiting key is kept in bantanTemp until it sounds, either by its delay or by a chord
    // press.
    EXPECT_EQ(t.kb->bantanTemp.size(), 1u);
    t.app.Advance(0.12f);
    EXPECT_EQ(t.Synth(), (Lines{Line(146, 72, 85)}));
    EXPECT_TRUE(t.kb->bantanTemp.empty());

    // Struck and followed within 0.1 s by a chord: one note, the new chord's, at the chord press.
    t.app.ClearLog();
    // Two keys wait here, and each must take its note from the new voicing: bantan6 the bass 43,
    // bantan2 entry 5, which is 62 in G and would be 67 in C.
    t.kb->BantanKeyDown("bantan6", false);
    t.kb->BantanKeyDown("bantan2", false);
    t.app.StepFrames(2);
    EXPECT_TRUE(t.Synth().empty());
    t.kb->ChordKeyDown(t.kb->chordObj->FindChild("chord4"));  // G
    // Taken before time moves on, so the notes must come from the chord press itself. The
    // comparison after 0.3 s then shows that the delayed strikes do not sound a second time.
    const Lines atChord = t.KeySynth();
    t.app.Advance(0.3f);
    EXPECT_EQ(atChord, (Lines{Line(178, 120, 0), Line(176, 64, 0), Line(176, 64, 127), Line(146, 43, 90),
                              Line(146, 62, 85)}));
    EXPECT_EQ(t.KeySynth(), atChord);
    EXPECT_TRUE(t.kb->bantanTemp.empty());
}

// Without accompaniment sustain, a key tapped and released while it waits for a chord sounds
// once with the new chord, and rings until the next chord's all-sound-off.
TEST(KeyBoardNotes, TapWaitingForAChordSoundsWithTheChordWithoutSustain) {
    KeyboardApp t;
    t.StartMode("bantanboard");
    t.kb->yanyin1 = false;
    t.kb->BantanKeyDown("bantan1", false);
    // The two waits add up to 0.08 s, below the 0.1 s delay, so the tap is over while its note is
    // still pending.
    t.app.Advance(0.05f);
    t.kb->BantanKeyUp("bantan1");
    t.app.Advance(0.03f);
    EXPECT_TRUE(t.KeySynth().empty());
    t.kb->ChordKeyDown(t.kb->chordObj->FindChild("chord4"));  // G
    // Read only after the chord press, because the press replaces the voicing. Entry 6 is the one
    // bantan1 plays with this key layout.
    const int note = t.kb->midiNote[6];
    EXPECT_EQ(t.KeySynth(), (Lines{Line(178, 120, 0), Line(176, 64, 0), Line(176, 64, 127), Line(146, note, 85)}));
    t.app.ClearLog();
    // Long enough for a leftover delayed strike or a late note-off to show up in the log.
    t.app.Advance(0.5f);
    EXPECT_TRUE(t.KeySynth().empty());
    t.kb->ChordKeyDown(t.kb->chordObj->FindChild("chord0"));
    EXPECT_EQ(t.KeySynth().front(), Line(178, 120, 0));
    EXPECT_EQ(t.app.log("SendMidi 130 " + std::to_string(note)), Lines{});
}

TEST(KeyBoardNotes, ChordPressLeavesOtherQueuedWorkAlone) {
    KeyboardApp t;
    t.StartMode("duzouboard");
    int ran = 0;
    // A chord press takes back the waiting accompaniment strike, but this unrelated task in the
    // same queue must still run, and exactly once.
    Loom::QueueOnMainThread([&ran] { ++ran; }, 0.2f);
    t.kb->BantanKeyDown("bantan3", false);
    t.kb->ChordKeyDown(t.kb->chordObj->FindChild("chord0"));
    t.app.Advance(0.3f);
    EXPECT_EQ(ran, 1);
}

// Keytype selects how key numbers map to the voicing. With keytype 1 they run downwards, bantan1
// on entry 6 and bantan5 on entry 2, and bantan6 is the bass at velocity 90. With keytype 2,
// bantan1 is entry 1 and bantan9 entry 9. A number outside the layout, such as bantan7 with
// keytype 1, sounds nothing.
TEST(KeyBoardNotes, AccompanimentKeyTable) {
    struct Case {
        int keytype;
        const char* key;
        int note;  // with the C voicing 48 52 55 60 64 67 72 76 79 84
        int velocity;
    };
    const Case cases[] = {
        {1, "bantan1", 72, 85}, {1, "bantan5", 55, 85}, {1, "bantan6", 48, 90}, {0, "bantan4", 60, 85},
        {2, "bantan1", 52, 85}, {2, "bantan6", 72, 85}, {2, "bantan9", 84, 85}, {1, "bantan7", -1, 0},
    };
    for (const Case& c : cases) {
        KeyboardApp t;
        t.kb->keytype = c.keytype;
        t.app.ClearLog();
        // With true as the second argument the note sounds at once instead of waiting for a chord,
        // so no time has to pass.
        t.kb->BantanKeyDown(c.key, true);
        EXPECT_EQ(t.Synth(), c.note < 0 ? Lines{} : Lines{Line(146, c.note, c.velocity)}) << c.key;
    }
    KeyboardApp t;
    // The bass is normally louder than the other keys, 90 against 85, but at 127 it has no room
    // left and stays at 127, the highest velocity a MIDI data byte can hold.
    t.kb->bantanlidu = 127;
    t.kb->keytype = 1;
    t.app.ClearLog();
    t.kb->BantanKeyDown("bantan6", true);
    EXPECT_EQ(t.Synth(), (Lines{Line(146, 48, 127)}));
}

TEST(KeyBoardNotes, AccompanimentKeyReleaseOnlyWithoutSustain) {
    KeyboardApp t;
    t.app.Advance(0.3f);  // the synthesizer is ready and set up first
    t.kb->keytype = 1;
    t.app.ClearLog();
    t.kb->BantanKeyDown("bantan2", true);
    t.kb->BantanKeyUp("bantan2");
    t.app.Advance(0.2f);
    EXPECT_EQ(t.KeySynth(), (Lines{Line(146, 67, 85)}));
    t.kb->yanyin1 = false;
    t.kb->yidiao = 1;  // the off still reaches the sounding pitch
    // The same key is released a second time: the first release, under sustain, sent nothing, and
    // this one must still find 67 and not 68.
    t.kb->BantanKeyUp("bantan2");
    t.app.Advance(0.2f);
    EXPECT_EQ(t.KeySynth(), (Lines{Line(146, 67, 85), Line(130, 67, 0)}));
}

// A press adds an entry whose end time is filled in by the release, and the release adds an entry
// of its own. The note from 100 to 105 is stretched to end at 120, while the one released at 500
// ends at 498. The recorded pitch is the key, 60, without the octave shift of 12. Chord entries
// carry the label, with lidu 1 for the press and -1 for the release.
TEST(KeyBoardNotes, RecordingEntries) {
    KeyboardApp t;
    t.StartMode("duzouboard");
    t.kb->badu = 12;
    t.kb->isLZ = true;
    t.kb->lzTick = 100;
    t.kb->PianoKeyDown("keymidi60");
    t.kb->lzTick = 105;
    t.kb->PianoKeyUp("keymidi60");  // shorter than 20 ticks: stretched
    t.kb->lzTick = 200;
    t.kb->ChordKeyDown(t.kb->chordObj->FindChild("chord5"));
    t.kb->lzTick = 300;
    t.kb->ChordKeyUp(t.kb->chordObj->FindChild("chord5"));
    t.kb->BantanKeyDown("bantan1", true);  // not recorded
    t.kb->yanyin0 = 0;
    t.kb->lzTick = 400;
    t.kb->PianoKeyDown("keymidi62");
    t.kb->lzTick = 500;
    t.kb->PianoKeyUp("keymidi62");

    struct Entry {
        int midi, lidu, star, end;
        bool on;
        std::string chord;
    };
    const std::vector<Entry> expected{
        {60, 100, 100, 120, true, "0"}, {60, 0, 105, -1, false, "0"}, {0, 1, 200, 0, false, "Am"},
        {0, -1, 300, 0, false, "Am"},   {62, 100, 400, 498, true, "0"}, {62, 0, 500, 0, false, "0"},
    };
    // Fatal on a mismatch, because the loop below indexes both lists by the same position.
    ASSERT_EQ(t.kb->lzMidis.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Midi& m = t.kb->lzMidis[i];
        const Entry& e = expected[i];
        EXPECT_EQ(m.midi, e.midi) << i;
        EXPECT_EQ(m.lidu, e.lidu) << i;
        EXPECT_EQ(m.starTime, e.star) << i;
        EXPECT_EQ(m.endTime, e.end) << i;
        EXPECT_EQ(m.noteON, e.on) << i;
        EXPECT_EQ(m.chord, e.chord) << i;
    }
}

}  // namespace
