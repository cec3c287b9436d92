// The passes between reading and publishing: duplicate removal, merge and sort, marker links and
// the fingering pass, on hand-made event lists.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "score/format/OveBytes.h"
#include "score/pipeline/EventPasses.h"
#include "score/pipeline/Fingering.h"

using namespace Overture;

namespace {

std::vector<MidEvent> Ons(std::vector<std::pair<int, int>> startAndPitch) {
    std::vector<MidEvent> list;
    for (auto [start, pitch] : startAndPitch) {
        MidEvent e;
        e.eventType = 144;
        e.startTime = start;
        e.vaule1 = pitch;
        list.push_back(e);
    }
    return list;
}

std::string Text(const std::vector<MidEvent>& list) {
    std::string out;
    for (const MidEvent& e : list) out += "(" + std::to_string(e.startTime) + "," + std::to_string(e.vaule1) + ")";
    return out;
}

// The links FindRepeat writes into a list of `size` events holding the given codes at their indexes.
std::map<int, int> Links(int size, const std::map<int, int>& codeAt, DsLink ds = DsLink::PastSegno) {
    std::vector<MidEvent> list(static_cast<std::size_t>(size));
    for (auto [index, code] : codeAt) list[static_cast<std::size_t>(index)].eventType = static_cast<std::uint8_t>(code);
    FindRepeat(list, ds);
    std::map<int, int> links;
    for (auto [index, code] : codeAt) links[index] = list[static_cast<std::size_t>(index)].vaule2;
    return links;
}

}  // namespace

TEST(EventPasses, DuplicateRemovalWalksBothHandsOnce) {
    struct Case {
        const char* name;
        std::vector<MidEvent> right, left;
        const char* leftAfter;
        int removed;
    } cases[] = {
        {"unisons at two ticks", Ons({{0, 60}, {480, 64}}), Ons({{0, 60}, {0, 48}, {480, 64}}), "(0,48)", 2},
        {"only the left note at the walk's place is compared", Ons({{0, 60}, {0, 64}}), Ons({{0, 64}, {0, 60}}),
         "(0,60)", 1},
        {"removals empty the left hand", Ons({{0, 60}, {480, 64}}), Ons({{0, 60}}), "", 1},
        {"the left hand ends first", Ons({{480, 60}}), Ons({{0, 60}}), "(0,60)", 0},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(MidiPower(k.right, k.left), k.removed);
        EXPECT_EQ(Text(k.left), k.leftAfter);
    }
}

TEST(EventPasses, MergeKeepsReadingOrderAtOneTick) {
    std::vector<MidEvent> events = Ons({{480, 60}, {-1, 0}});
    events[0].eventType = 128;  // a note-off read before the note-on of the same tick
    events[1].eventType = 251;
    MergeEvents(events, Ons({{480, 62}}), Ons({{0, 50}, {480, 50}}), {});
    EXPECT_EQ(Text(events), "(-1,0)(0,50)(480,60)(480,62)(480,50)");
    EXPECT_EQ(events[2].eventType, 128);
}

TEST(EventPasses, MarkerLinksAreIndexesPlusOne) {
    // Repeat end to one past the repeat start; with none before it, 1.
    EXPECT_EQ(Links(12, {{3, 240}, {9, 243}}), (std::map<int, int>{{3, 0}, {9, 4}}));
    EXPECT_EQ(Links(12, {{9, 243}}), (std::map<int, int>{{9, 1}}));
    // First ending to one past the next second ending; a later second ending finds the flag spent.
    EXPECT_EQ(Links(22, {{5, 244}, {12, 245}}), (std::map<int, int>{{5, 13}, {12, 0}}));
    EXPECT_EQ(Links(22, {{5, 244}, {12, 245}, {20, 245}}), (std::map<int, int>{{5, 6}, {12, 0}, {20, 0}}));
    // To-coda to one past the coda after it.
    EXPECT_EQ(Links(22, {{7, 253}, {15, 246}}), (std::map<int, int>{{7, 16}, {15, 0}}));
    // D.S. to one past the segno, a segno at index 0 included; without a segno, one past itself.
    EXPECT_EQ(Links(32, {{2, 252}, {30, 249}}), (std::map<int, int>{{2, 0}, {30, 3}}));
    EXPECT_EQ(Links(32, {{0, 252}, {30, 250}}), (std::map<int, int>{{0, 0}, {30, 1}}));
    EXPECT_EQ(Links(32, {{30, 250}}), (std::map<int, int>{{30, 31}}));
    // Or to the segno itself; without one, still one past itself.
    EXPECT_EQ(Links(32, {{2, 252}, {30, 249}, {31, 250}}, DsLink::Segno), (std::map<int, int>{{2, 0}, {30, 2}, {31, 2}}));
    EXPECT_EQ(Links(32, {{30, 250}}, DsLink::Segno), (std::map<int, int>{{30, 31}}));
}

TEST(EventPasses, FingeringItemsFingerTheNextNotesInTimeOrder) {
    // Two chords read out of time order, and their items likewise.
    std::vector<MidEvent> ons = Ons({{480, 72}, {0, 67}, {0, 60}, {0, 64}});
    std::vector<Lyric> items(2);
    items[0].lyric = "2";
    items[0].lyricStartTick = 480;
    items[1].lyric = "135";
    items[1].lyricStartTick = 0;
    MidiAddFinger(ons, items, 0);
    std::string fingers;
    for (const MidEvent& e : ons) fingers += std::to_string(e.vaule1) + ":" + std::to_string(e.finger) + " ";
    EXPECT_EQ(fingers, "67:5 60:1 64:3 72:2 ");
    EXPECT_EQ(ons[0].lyricFinger, "135");
    EXPECT_EQ(ons[3].lyricFinger, "2");

    std::vector<Lyric> letter(1);
    letter[0].lyric = "1a";
    EXPECT_THROW(MidiAddFinger(ons, letter, 0), OveError);
    std::vector<Lyric> tooMany(1);
    tooMany[0].lyric = "12345";
    EXPECT_THROW(MidiAddFinger(ons, tooMany, 1), OveError);
}
