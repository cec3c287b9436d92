/*
 * Edits a full score's event lists in place, between reading and publishing: left-hand note-ons
 * that double the right hand go first, then all lists become one, ordered by start tick, and last
 * the jump marks in it are linked. The functions share no state, but their order matters. The
 * links are positions in the merged list, so an event inserted or erased after linking would leave
 * them pointing at the wrong place.
 */
#include "score/pipeline/EventPasses.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "score/format/OveBytes.h"

namespace Overture {

int MidiPower(const std::vector<MidEvent>& right, std::vector<MidEvent>& left) {
    int removed = 0;
    std::size_t k = 0;
    for (const MidEvent& r : right) {
        // Removals may have emptied the list, or the walk reached its end.
        if (left.empty()) break;
        // Skips left events that start before this right event. Once the left list is used up, no
        // later right event can match, so the walk ends.
        while (left[k].startTime < r.startTime)
            if (++k == left.size()) return removed;
        if (left[k].startTime == r.startTime && left[k].vaule1 == r.vaule1) {
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
            ++removed;
            // The erase may have taken the last element; stepping back keeps k inside the list.
            if (k > 0) --k;
        }
    }
    return removed;
}

void MergeEvents(std::vector<MidEvent>& events, const std::vector<MidEvent>& right, const std::vector<MidEvent>& left,
                 const std::vector<MidEvent>& accompaniment) {
    // Start ticks are sorted with their positions in the four lists (which break ties, so the order
    // is stable), then each event is moved or copied once into its place.
    const std::vector<MidEvent>* parts[] = {&events, &right, &left, &accompaniment};
    std::size_t total = 0;
    for (const auto* part : parts) total += part->size();
    if (total > UINT32_MAX) throw OveError("more events than one list sorts");
    std::vector<std::pair<int, std::uint32_t>> order;
    order.reserve(total);
    std::uint32_t at = 0;
    for (const auto* part : parts)
        for (const MidEvent& e : *part) order.emplace_back(e.startTime, at++);
    // Positions are unique, so no two pairs compare equal and a plain sort gives the stable order.
    std::sort(order.begin(), order.end());
    std::vector<MidEvent> merged;
    merged.reserve(total);
    const std::size_t own = events.size();
    for (const auto& [start, i] : order) {
        if (i < own) {
            merged.push_back(std::move(events[i]));
            continue;
        }
        // Turns the overall position into a list and an index. With 3 own events and 2 right ones,
        // position 6 gives k = 3, passes the right list and lands on left[1].
        std::size_t k = i - own;
        for (std::size_t p = 1;; ++p) {
            if (k < parts[p]->size()) {
                merged.push_back((*parts[p])[k]);
                break;
            }
            k -= parts[p]->size();
        }
    }
    // The list object stays the same, so whoever shares it sees the merged events.
    events.swap(merged);
}

void FindRepeat(std::vector<MidEvent>& events, DsLink ds) {
    std::size_t repeatStart = 0, firstEnding = 0, toCoda = 0, segno = 0;
    bool haveFirstEnding = false, haveToCoda = false, haveSegno = false;
    auto link = [](std::size_t index) { return static_cast<int>(index + 1); };
    for (std::size_t i = 0; i < events.size(); ++i) {
        MidEvent& e = events[i];
        switch (e.eventType) {
        case 240: repeatStart = i; break;
        // With the last 240 at index 4 the link is 5. Before any 240 it is 1, the start of the
        // list.
        case 243: e.vaule2 = link(repeatStart); break;
        case 244:
            firstEnding = i;
            haveFirstEnding = true;
            break;
        case 245:
            if (events[firstEnding].eventType == 244) events[firstEnding].vaule2 = link(haveFirstEnding ? i : firstEnding);
            haveFirstEnding = false;
            break;
        case 246:
            if (events[toCoda].eventType == 253) events[toCoda].vaule2 = link(haveToCoda ? i : toCoda);
            break;
        case 252:
            segno = i;
            haveSegno = true;
            break;
        case 253:
            toCoda = i;
            haveToCoda = true;
            break;
        case 249:
        case 250:
            // Without a segno before it, the mark links to its own index + 1.
            if (!haveSegno) e.vaule2 = link(i);
            else e.vaule2 = ds == DsLink::Segno ? static_cast<int>(segno) : link(segno);
            break;
        default: break;
        }
    }
}

void FindHnadIndex(std::vector<Hand>& right, std::vector<Hand>& left, const std::vector<HandData>& poses) {
    for (std::vector<Hand>* cues : {&right, &left}) {
        for (Hand& cue : *cues) {
            // Without a "/", find returns npos and substr keeps the whole name. A cue that matches
            // no pose keeps its handIndex.
            const std::string name = cue.handType.substr(0, cue.handType.find('/'));
            for (std::size_t j = 0; j < poses.size(); ++j)
                if (poses[j].handType == name) {
                    cue.handIndex = static_cast<int>(j);
                    break;
                }
        }
    }
}

MidEvent SustainOffAtStart() {
    MidEvent e;
    // In MIDI terms a control change (176) of the sustain controller (64) to value 0.
    e.eventType = 176;
    e.startTime = 0;
    e.vaule1 = 64;
    e.vaule2 = 0;
    return e;
}

}  // namespace Overture
