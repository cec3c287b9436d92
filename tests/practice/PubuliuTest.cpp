/*
 * Runs the falling-notes view and its lane inside the whole app and checks what a player would see
 * and hear: bars, panel position, key lights and the MIDI messages sent. Song builds a file in
 * which one file tick is one 10 ms tick, so the numbers in the tests are playback ticks.
 * FallingApp loads it, starts playback through a menu button and lets a test advance ticks,
 * touches and seconds. The panel that holds the bars moves down 2 units per tick, and many of the
 * expected positions follow from that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/ScenePublicVar.h"
#include "engine/UI.h"
#include "tests/practice/PubuliuTestSupport.h"

namespace {

using engine::Color;
using engine::GameObject;
using pubuliu_test::FallingApp;
using pubuliu_test::Song;

// Bars of track 1 are blue, those of track 2 yellow, those of tracks 0 and 3 grey. The lane's bar
// is blue as well.
constexpr Color kBlue{174 / 255.0f, 212 / 255.0f, 1.0f, 1.0f};
constexpr Color kYellow{1.0f, 235 / 255.0f, 4 / 255.0f, 1.0f};
constexpr Color kGrey{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f};

TEST(PubuliuBars, FromMidiByTrackAndReachTheirKeysWhenDue) {
    FallingApp t;
    t.Load(Song().Note(0, 0, 48).Note(1, 30, 60).Note(2, 40, 64).Note(3, 50, 67).Note(4, 60, 72).Note(1, 70, 200 - 100)
               .Bytes());
    EXPECT_TRUE(t.view->playmidiObj->activeSelf());
    EXPECT_EQ(ScenePublicVar::waterfall, t.view->pbl);
    const auto bars = t.Bars();
    ASSERT_EQ(bars.size(), 5u);  // track 4 draws nothing; velocity-0 note-ons are note ends
    std::vector<Color> colours;
    for (GameObject* bar : bars) {
        colours.push_back(bar->GetComponent<engine::Image>()->color);
        // Nothing the touch scan could take for a key.
        EXPECT_EQ(bar->name().find("keymidi"), std::string::npos);
        EXPECT_EQ(bar->GetComponent<engine::Button>(), nullptr);
        EXPECT_FALSE(bar->GetComponent<engine::Image>()->raycastTarget);
        EXPECT_EQ(bar->childCount(), 0u);
    }
    // The bars stand in the order of the note starts: tracks 0, 1, 2, 3 and 1 again.
    EXPECT_EQ(colours, (std::vector<Color>{kGrey, kBlue, kYellow, kGrey, kBlue}));

    // At each note's time the bar's lower edge stands on its key's upper edge, over the key.
    const int times[] = {0, 30, 40, 50, 70};
    const int keys[] = {48, 60, 64, 67, 100};
    for (int i = 0; i < 5; ++i) {
        // The bars ride on the panel, so their rectangles are read only after it has moved to the
        // note's tick.
        t.view->MovePubuliu2(times[i]);
        const engine::Rect bar = bars[static_cast<std::size_t>(i)]->WorldRect();
        const engine::Rect key = t.view->keyparent->FindChild("keymidi" + std::to_string(keys[i]))->WorldRect();
        EXPECT_NEAR(bar.y, key.yMax(), 0.01f) << keys[i];
        EXPECT_NEAR(bar.x, key.x, 0.01f) << keys[i];
        EXPECT_NEAR(bar.width, key.width, 0.01f) << keys[i];
    }
}

TEST(PubuliuBars, FromAListWithTiesLaneEntriesAndBadEnds) {
    FallingApp t;
    auto entry = [](int key, int start, int end, bool tie = false, bool guitar = false) {
        Midi m;
        m.midi = key;
        m.starTime = start;
        m.endTime = end;
        m.noteON = true;
        m.lianyinxianRight = tie;
        m.guitar = guitar;
        return m;
    };
    Midi off = entry(62, 0, 0);
    off.noteON = false;
    // The view draws only the first entry and the one from 100 to 90. The tie, the guitar entry,
    // the one with noteON false and keys 20 and 0 get no bar there; the lane draws the guitar
    // entry alone.
    const std::vector<Midi> list = {entry(60, 0, 50), entry(60, 50, 80, true), entry(3, 10, 40, false, true), off,
                                    entry(64, 100, 90), entry(20, 0, 30), entry(0, 0, 30)};
    t.view->CreatePubuliu(list, nullptr);
    t.lane->CreatePubuliu(list, nullptr);
    const auto bars = t.Bars();
    ASSERT_EQ(bars.size(), 2u);
    // Size is in the panel's own units, so the 2 units per tick are divided by its scale, and 10
    // units are left off. At a scale of 1, 50 ticks would give 90. The tie that follows does not
    // lengthen the bar to 80 ticks.
    const float s = t.view->pbl->WorldScale().y;
    EXPECT_NEAR(bars[0]->Size().y, 2 * 50 / s - 10, 0.01f);
    EXPECT_FLOAT_EQ(bars[1]->Size().y, Pubuliu::kMinBarLength);  // ends before it starts
    ASSERT_EQ(t.lane->bantanpubuliupanel->childCount(), 1u);
    GameObject* laneBar = t.lane->bantanpubuliupanel->GetChild(0);
    EXPECT_EQ(laneBar->GetComponent<engine::Image>()->color, kBlue);
    // The entry's key value 3 picks the lane's column pubu3.
    EXPECT_NEAR(laneBar->WorldRect().x, t.lane->bantanpubuliuobj->FindChild("pubu3")->WorldRect().x, 0.01f);

    // Clearing: bars go at the frame's end, panels back at rest, the lane hidden on request.
    t.view->MovePubuliu2(40);
    t.lane->MovePubuliu2(40);
    t.view->DestroyPubuliu();
    t.lane->DestroyPubuliu(nullptr, true);
    t.app.StepFrames(1);
    EXPECT_TRUE(t.Bars().empty());
    EXPECT_EQ(t.lane->bantanpubuliupanel->childCount(), 0u);
    EXPECT_FLOAT_EQ(t.view->pbl->WorldPosition().y, t.view->keyboard->WorldPosition().y);
    EXPECT_FALSE(t.lane->bantanpubuliu->activeSelf());
}

TEST(PubuliuBars, UnreadableFileClearsTheView) {
    FallingApp t;
    t.Load(Song().Note(1, 10, 60).Bytes());
    ASSERT_EQ(t.Bars().size(), 1u);
    // A failed load does not keep the old song: its bars and events go, and the play menu stays
    // hidden.
    t.Load({'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'});
    EXPECT_TRUE(t.Bars().empty());
    EXPECT_FALSE(t.view->playmidiObj->activeSelf());
    EXPECT_FALSE(t.view->midiEvents.has_value());
}

// Only the bars over the board are shown: the panel moves, bars come into view at the top and go
// at the keys, and a jump shows the bars of the new place.
TEST(PubuliuBars, OnlyTheBarsOverTheBoardAreShown) {
    FallingApp t;
    // The board shows 400 ticks above the keys (800 units at 2 a tick).
    t.Load(Song().Note(1, 0, 60).Note(1, 100, 62).Note(1, 1000, 64).Note(1, 5000, 65).Bytes());
    const auto bars = t.Bars();
    ASSERT_EQ(bars.size(), 4u);
    // Gives the indexes of the active bars. The pointers in bars stay valid because a bar out of
    // view is only switched off, not destroyed.
    const auto shown = [&] {
        std::vector<int> out;
        for (std::size_t i = 0; i < bars.size(); ++i)
            if (bars[i]->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<int>{0, 1}));
    // Each call moves one tick. At 640 the board covers ticks 640 to 1040: the first two bars
    // ended at 10 and 110, and the one at 1000 is in view.
    for (int tick = 1; tick <= 640; ++tick) t.view->MovePubuliu();
    EXPECT_EQ(shown(), (std::vector<int>{2}));  // the first two passed the keys, the third came in
    // Now 4900 to 5300 is covered, so the bar at 5000 shows and the one at 1000 has to go,
    // although it never passed the keys step by step.
    t.view->MovePubuliu2(4900);
    EXPECT_EQ(shown(), (std::vector<int>{3}));
    // A jump back has to bring back bars that were already switched off.
    t.view->MovePubuliu2(0);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1}));
    t.view->DestroyPubuliu();
    // Holds at once, with no frame in between, unlike the removal of the bar objects.
    EXPECT_EQ(t.view->bars().count(), 0u);
}

TEST(PubuliuPanel, MovesWithTheTickFollowsTheKeysAndZooms) {
    FallingApp t;
    Pubuliu& v = *t.view;
    const float rest = v.keyboard->WorldPosition().y;
    v.MovePubuliu2(100);
    // 100 ticks at 2 units each; the single step below adds 2 more.
    EXPECT_FLOAT_EQ(v.pbl->WorldPosition().y, rest - 200);
    v.MovePubuliu();
    EXPECT_FLOAT_EQ(v.pbl->WorldPosition().y, rest - 202);
    v.keyparent->SetWorldPosition({v.keyparent->WorldPosition().x - 300, v.keyparent->WorldPosition().y});
    t.kb->pianoskeyscroll->SetWorldPosition(v.keyparent->WorldPosition());
    // The panel takes over the sideways position of the keys when a frame runs, not at the moment
    // they move.
    t.app.StepFrames(1);
    EXPECT_FLOAT_EQ(v.pbl->WorldPosition().x, v.keyparent->WorldPosition().x);
    t.kb->beisu = 1.5f;
    t.kb->FangdaSuoxiao();
    // Zooming widens the panel with the keys but leaves its height alone, since a change there
    // would break the 2 units per tick.
    EXPECT_FLOAT_EQ(v.pbl->transform().localScale->x, 1.5f);
    EXPECT_FLOAT_EQ(v.pbl->transform().localScale->y, 1);
}

TEST(PubuliuPlay, StraightThroughInTicks) {
    FallingApp t;
    t.Load(Song().Note(0, 5, 48, 90).Note(1, 20, 60, 100).Note(2, 30, 64, 70)
               .Event(3, 40, {0xB3, 100, 70}).Event(3, 41, {0xB3, 100, 64}).Note(0, 60, 50).Bytes());
    t.app.Tap("bofang");
    // The start: everything silenced and sustain on; input runs after 0.5 s, playback after 1 s.
    EXPECT_TRUE(t.Sent(0xBF, 120, 0));
    EXPECT_TRUE(t.Sent(0xB0, 64, 120));
    EXPECT_FALSE(t.view->playmidiObj->activeSelf());
    // Goes just past the 1 s after which playback starts.
    t.app.Advance(1.05f);
    ASSERT_TRUE(t.view->playing);
    EXPECT_FALSE(t.view->jiucuo);
    // Drops the messages of the start, so that the checks below see only what playback sends.
    t.app.ClearLog();

    // After 20 ticks the events of ticks 0 to 19 are out. The note at 20 goes out with the 21st,
    // which the next step shows.
    t.app.Ticks(20);
    EXPECT_TRUE(t.Sent(0x90, 48, 90));
    EXPECT_FALSE(t.Sent(0x91, 60, 100));
    t.app.Ticks(1);
    EXPECT_TRUE(t.Sent(0x91, 60, 100));
    EXPECT_FLOAT_EQ(t.view->pbl->WorldPosition().y, t.view->keyboard->WorldPosition().y - 2 * 21);
    // 31 ticks in all: tick 30 brings the start on track 2 and also the end of the note that began
    // at 20.
    t.app.Ticks(10);
    EXPECT_TRUE(t.Sent(0x92, 64, 70));  // as stored outside wait mode
    EXPECT_TRUE(t.Sent(0x91, 60, 0));
    // Controller 100 of 65 or more: 0 now, the value 0.05 s later; below 65 once as stored.
    t.app.ClearLog();
    // Reaches 42 ticks and so covers both controller events, at 40 and 41. Status 179 is 0xB3; the
    // value 70 is first replaced by 0, while 64 goes out unchanged.
    t.app.Ticks(11);
    EXPECT_EQ(t.app.log("SendMidi 179 100"), (std::vector<std::string>{"SendMidi 179 100 0", "SendMidi 179 100 64"}));
    // Passes the 0.05 s after which the held-back value 70 is sent.
    t.app.Advance(0.06f);
    EXPECT_TRUE(t.Sent(0xB3, 100, 70));
    // The end of the file stops playback and clears the view.
    t.app.Ticks(30);
    // The last note starts at 60 and lasts 10 ticks, so its end at 70 is the last note event of
    // the file.
    EXPECT_TRUE(t.Sent(0x90, 50, 0));
    t.app.StepFrames(1);
    EXPECT_FALSE(t.view->playing);
    EXPECT_FALSE(t.view->midiEvents.has_value());
    EXPECT_TRUE(t.Bars().empty());
}

TEST(PubuliuPlay, KeyLightsFollowTrackOne) {
    FallingApp t;
    // Key 60 is meant to last until tick 20, but 64 starts on the same track at 10 and ends at 15.
    // Key 67 is on track 2 and must stay dark.
    t.Load(Song().Note(1, 0, 60, 100, 20).Note(1, 10, 64, 100, 5).Note(2, 10, 67).Bytes());
    t.Play("bofang");
    auto lit = [&](int key) {
        auto* button = t.view->keyparent->FindChild("keymidi" + std::to_string(key))->GetComponent<engine::Button>();
        return button->colors->normalColor == Color::green();
    };
    t.app.Ticks(1);
    EXPECT_TRUE(lit(60));
    t.app.Ticks(10);
    EXPECT_FALSE(lit(60));  // the next track-1 start turns all lights off first
    EXPECT_TRUE(lit(64));
    EXPECT_FALSE(lit(67));
    // 16 ticks in all, which includes the end of key 64 at 15.
    t.app.Ticks(5);
    EXPECT_FALSE(lit(64));  // its end (a note-on of velocity 0)
}

TEST(PubuliuWait, HoldsAtTheRightHandUntilItsKeyIsPressed) {
    FallingApp t;
    // Differs from the stored velocity 100, so the log shows which one was used: track 2 is
    // expected at 90 - 20 = 70, the released chord at 90.
    t.kb->jianpanlidu = 90;
    t.Load(Song().Note(0, 2, 36, 77).Note(2, 5, 52, 100).Note(1, 10, 60).Note(1, 10, 64).Note(1, 10, 67)
               .Note(0, 12, 38, 55).Bytes());
    t.Play("gentan");
    ASSERT_TRUE(t.view->jiucuo);
    t.app.Ticks(11);
    // Left hand at the keyboard's velocity less 20, other tracks as stored; the chord is not sounded.
    EXPECT_TRUE(t.Sent(0x90, 36, 77));
    EXPECT_TRUE(t.Sent(0x92, 52, 70));
    EXPECT_FALSE(t.Sent(0x91, 60, 100));
    // The three chord keys playback is waiting for.
    EXPECT_EQ(t.view->jiucuomidi.size(), 3u);
    // Held: position and panel stay, only the clock goes on.
    const float held = t.view->tickNber;
    const float panel = t.view->pbl->WorldPosition().y;
    t.app.Ticks(50);
    EXPECT_FLOAT_EQ(t.view->tickNber, held);
    EXPECT_FLOAT_EQ(t.view->pbl->WorldPosition().y, panel);
    // tick is the running clock, 11 + 50, and goes on while held; tickNber is the position in the
    // song and stands still.
    EXPECT_EQ(t.view->tick, 61u);
    EXPECT_FALSE(t.Sent(0x90, 38, 55));
    // A wrong key does not release it; one of the chord does, at once, and the rest of the chord sounds.
    t.app.ClearLog();
    t.Touch({t.At("keymidi62")});
    t.Touch({});
    EXPECT_FLOAT_EQ(t.view->tickNber, held);
    // The press goes through the touch keyboard, which sounds key 64 itself. The release must
    // therefore send only 60 and 67, or 64 would sound twice.
    t.Touch({t.At("keymidi64")});
    EXPECT_TRUE(t.Sent(0x90, 60, 90));
    EXPECT_TRUE(t.Sent(0x90, 67, 90));
    EXPECT_EQ(t.app.log("SendMidi 144 64"), std::vector<std::string>{keyboard_test::Line(0x90, 64, 90)})
        << "the pressed key sounds once, as the player played it";
    // The position moves on within the press itself, without waiting for the next tick.
    EXPECT_FLOAT_EQ(t.view->tickNber, held + 1);
    t.Touch({});
    t.app.Ticks(2);
    EXPECT_TRUE(t.Sent(0x90, 38, 55));
}

TEST(PubuliuWait, AnyKeyOfTheHeldChordReleasesItAndTheOthersSoundOnce) {
    for (const int pressed : {60, 64, 67}) {
        SCOPED_TRACE(pressed);
        // A fresh app for each key, as a chord can be released only once.
        FallingApp t;
        t.kb->jianpanlidu = 90;
        t.Load(Song().Note(1, 10, 60).Note(1, 10, 64).Note(1, 10, 67).Note(0, 30, 38, 55).Bytes());
        t.Play("gentan");
        t.app.Ticks(11);
        ASSERT_EQ(t.view->jiucuomidi.size(), 3u);
        const float held = t.view->tickNber;
        // Cleared after the hold began, so each key's single line below must come from the press
        // and the release.
        t.app.ClearLog();
        t.Touch({t.At("keymidi" + std::to_string(pressed))});
        EXPECT_FLOAT_EQ(t.view->tickNber, held + 1);
        EXPECT_TRUE(t.view->jiucuomidi.empty());
        for (const int key : {60, 64, 67})
            EXPECT_EQ(t.app.log("SendMidi 144 " + std::to_string(key)),
                      std::vector<std::string>{keyboard_test::Line(0x90, key, 90)}) << key;
        t.Touch({});
    }
}

TEST(PubuliuWait, EarlyPressReleasesTheNoteWhenItArrivesUnlessDropped) {
    struct Case {
        const char* name;
        std::vector<int> pressTicks;  // key 60 at these ticks, then key 62 at the last + 81 when dropping
        bool dropByLaterPress;
        bool held;
    };
    // Both cases press key 60 at tick 5, 95 ticks before its note. In the second, another press at
    // tick 86 makes the first one expire, and playback has to wait at the note.
    const Case cases[] = {{"early press counts", {5}, false, false}, {"dropped by a press 81 ticks later", {5}, true, true}};
    for (const Case& c : cases) {
        FallingApp t;
        t.Load(Song().Note(1, 100, 60).Note(1, 101, 62).Bytes());
        t.Play("gentan");
        t.app.Ticks(c.pressTicks[0]);
        t.view->AddMidiIN(60);
        if (c.dropByLaterPress) {
            t.app.Ticks(81);
            t.view->AddMidiIN(61);
        }
        // Brings both cases to tick 120 on the clock, which also counts while playback is held.
        t.app.Ticks(120 - static_cast<int>(t.view->tick));
        // Below 102 the song still waits at the note at 100; a higher position means the early
        // press has let it through.
        EXPECT_EQ(t.view->tickNber < 102, c.held) << c.name;
    }
}

TEST(PubuliuPlay, StopBeforeTheStartIsDueKeepsPlaybackOff) {
    FallingApp t;
    t.Load(Song().Note(1, 0, 60).Bytes());
    t.app.Tap("bofang");
    // 0.3 s is before both delayed steps of the start, at 0.5 s and 1 s. The later 1.0 s goes past
    // both, so a start that was not cancelled would show.
    t.app.Advance(0.3f);
    t.view->DestroyPubuliu();
    t.app.Advance(1.0f);
    EXPECT_FALSE(t.view->playing);
    t.app.ClearLog();
    t.app.Ticks(5);
    EXPECT_TRUE(t.app.log("SendMidi 144").empty());
}

TEST(PubuliuSeek, SwipeMovesPlaybackBack) {
    struct Case {
        const char* name;
        float dy;
        bool onKey;
        int tickAfter;  // -1: unchanged
    };
    // One pixel is one tick: 150 up goes from 500 back to 350, 150 down goes on to 650. 80 is too
    // short to count as a swipe.
    const Case cases[] = {{"150 up at tick 500", 150, false, 350},
                          {"80 up does nothing", 80, false, -1},
                          {"150 down goes forward", -150, false, 650},
                          {"starting on a key does nothing", 150, true, -1}};
    for (const Case& c : cases) {
        FallingApp t;
        Song song;
        // A note every 10 ticks up to 790, so there are events around both targets.
        for (int i = 0; i < 80; ++i) song.Note(1, static_cast<std::uint32_t>(i * 10), 60 + i % 12);
        t.Load(song.Bytes());
        t.view->tickNber = 500;
        t.view->MovePubuliu2(500);
        // Two placeholder entries in the wait list show whether a seek empties it and whether an
        // ignored swipe leaves it alone.
        t.view->jiucuomidi.resize(2);
        const engine::Vec2 from = c.onKey ? t.app.CenterOf("keymidi60") : engine::Vec2{700, 500};
        const float px = 1;  // the host's screen pixels match the pointer's
        t.app.SetTouches({{0, from, engine::TouchPhase::Began}});
        t.app.StepFrames(1);
        // Cleared between touch down and touch up, so that the silencing messages checked below
        // come from the seek.
        t.app.ClearLog();
        t.app.SetTouches({{0, {from.x, from.y + c.dy * px}, engine::TouchPhase::Ended}});
        t.app.StepFrames(1);
        if (c.tickAfter < 0) {
            EXPECT_FLOAT_EQ(t.view->tickNber, 500) << c.name;
            EXPECT_EQ(t.view->jiucuomidi.size(), 2u) << c.name;
            continue;
        }
        EXPECT_NEAR(t.view->tickNber, static_cast<float>(c.tickAfter), 0.01f) << c.name;
        const auto& events = *t.view->midiEvents;
        // Finds the first event at or after the target tick. A midiIndex before it would replay
        // passed events, one after it would skip some.
        std::int32_t first = 0;
        while (events[static_cast<std::size_t>(first)].deltaTime < static_cast<std::uint32_t>(c.tickAfter)) ++first;
        EXPECT_EQ(t.view->midiIndex, first) << c.name;
        EXPECT_TRUE(t.view->jiucuomidi.empty()) << c.name;
        // Controller 120 turns all sound off; the first and the last channel are checked.
        // Otherwise notes whose ends the jump skips could go on sounding.
        EXPECT_TRUE(t.Sent(0xB0, 120, 0) && t.Sent(0xBF, 120, 0)) << c.name;
    }
}

}  // namespace
