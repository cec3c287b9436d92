// Lyric syllables, gathered into one line per strip screen, and fingering texts, per hand.
#include "score/read/OveReaderState.h"
#include "score/read/TextPieces.h"

#include <algorithm>

namespace Overture {

// A verse number other than 0 makes the text a lyric, unless `everyLyricIsFingering` is set; all
// other texts are read as fingering.
void OveReaderState::parseLyric(const ByteView& tmp, int truckIndex, int measureIndex) {
    const LyricRecord r = DecodeLyric(tmp);
    const int tick = CurrentTickCount(r.tick, measureIndex);
    if (r.verse != 0 && !everyLyricIsFingering) {
        Lyric syllable;
        syllable.lyric = r.text;
        syllable.lyricStartTick = tick;
        const std::size_t lines = trueLyric.size();
        const auto screen = static_cast<std::size_t>(screenI);
        // `screenI` moves on as notes are placed. One line more than that index means the current
        // screen has its line already; as many lines as the index means this syllable opens it.
        // With any other count the syllable is dropped.
        if (lines == screen + 1) {
            trueLyric[screen].lineLyric.push_back(syllable);
            trueLyric[screen].lyric += syllable.lyric;
        } else if (lines == screen) {
            // The first syllable of a new screen takes the one read just before it along.
            Geci line;
            if (!trueLyric.empty() && !trueLyric.back().lineLyric.empty()) {
                Geci& previous = trueLyric.back();
                Lyric moved = previous.lineLyric.back();
                previous.lineLyric.pop_back();
                // The moved syllable is the tail of the joined text, so its byte length is cut
                // from the end; the minimum keeps the erase position from going below zero.
                const std::size_t cut = std::min(moved.lyric.size(), previous.lyric.size());
                previous.lyric.erase(previous.lyric.size() - cut);
                line.lyric = moved.lyric;
                line.lineLyric.push_back(moved);
            }
            line.lyric += syllable.lyric;
            line.lineLyric.push_back(syllable);
            trueLyric.push_back(std::move(line));
        }
        return;
    }

    // An "r" wins over an "l". Without either letter, track 0 is the right hand and every other
    // track the left.
    auto toRight = [truckIndex](const std::string& s) {
        return Contains(s, "r") || (!Contains(s, "l") && truckIndex == 0);
    };
    auto add = [this](bool right, const std::string& digits, int at) {
        Lyric f;
        f.lyric = digits;
        f.lyricStartTick = at;
        (right ? lyricRightData : lyricLeftData).push_back(f);
        // Counts fingers, not entries: "135" adds three.
        measFingerCount += static_cast<int>(digits.size());
    };
    const bool right = toRight(r.text);
    const std::string text = KeepOnly(r.text, "12345/rl");
    if (text.empty()) return;
    if (!Contains(text, "/")) {
        add(right, KeepOnly(text, "12345"), tick);
        return;
    }
    // Pieces of one text stand a tick apart, before the text's own tick.
    const auto parts = SplitKeep(text, "/");
    const auto count = static_cast<long long>(parts.size());
    // "1/2/3" at tick 480 gives ticks 476, 477 and 478. Each piece picks its own hand, and an
    // empty piece still adds an entry and takes its tick.
    for (std::size_t i = 0; i < parts.size(); ++i)
        add(toRight(parts[i]), KeepOnly(parts[i], "12345"),
            CheckedInt(static_cast<long long>(tick) + static_cast<long long>(i) - count - 1, "tick"));
}

}  // namespace Overture
