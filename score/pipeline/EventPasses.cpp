#include "score/pipeline/EventPasses.h"

#include <algorithm>
#include <string>

namespace Overture {

int MidiPower(const std::vector<MidEvent>& right, std::vector<MidEvent>& left) {
    int removed = 0;
    std::size_t k = 0;
    for (const MidEvent& r : right) {
        // Removals may have emptied the list, or the walk reached its end.
        if (left.empty()) break;
        while (left[k].startTime < r.startTime)
            if (++k == left.size()) return removed;
        if (left[k].startTime == r.startTime && left[k].vaule1 == r.vaule1) {
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
            ++removed;
            if (k > 0) --k;
        }
    }
    return removed;
}

void MergeEvents(std::vector<MidEvent>& events, const std::vector<MidEvent>& right, const std::vector<MidEvent>& left,
                 const std::vector<MidEvent>& accompaniment) {
    events.reserve(events.size() + right.size() + left.size() + accompaniment.size());
    events.insert(events.end(), right.begin(), right.end());
    events.insert(events.end(), left.begin(), left.end());
    events.insert(events.end(), accompaniment.begin(), accompaniment.end());
    std::stable_sort(events.begin(), events.end(),
                     [](const MidEvent& a, const MidEvent& b) { return a.startTime < b.startTime; });
}

void FindRepeat(std::vector<MidEvent>& events) {
    std::size_t repeatStart = 0, firstEnding = 0, toCoda = 0, segno = 0;
    bool haveFirstEnding = false, haveToCoda = false, haveSegno = false;
    auto link = [](std::size_t index) { return static_cast<int>(index + 1); };
    for (std::size_t i = 0; i < events.size(); ++i) {
        MidEvent& e = events[i];
        switch (e.eventType) {
        case 240: repeatStart = i; break;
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
            e.vaule2 = link(haveSegno ? segno : i);
            break;
        default: break;
        }
    }
}

void FindHnadIndex(std::vector<Hand>& right, std::vector<Hand>& left, const std::vector<HandData>& poses) {
    for (std::vector<Hand>* cues : {&right, &left}) {
        for (Hand& cue : *cues) {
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
    e.eventType = 176;
    e.startTime = 0;
    e.vaule1 = 64;
    e.vaule2 = 0;
    return e;
}

}  // namespace Overture
