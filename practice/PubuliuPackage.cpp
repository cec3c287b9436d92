// The falling-notes view's loader of downloaded score packages.
#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/IConstantInterface.h"
#include "core/InterfaceSound.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/ZipArchive.h"
#include "keyboard/KeyBoard.h"
#include "practice/Pubuliu.h"
#include "score/OveData.h"
#include "score/strip/OveParse3.h"

namespace {

// Both messages go to the player through the dialog in DataLoad; the exact reason goes to the log.
constexpr const char* kLoadError = "加载出错！文件有问题！";
constexpr const char* kNoOffsets = "加载出错！没有设置曲谱包的解码值（zipMima、oveMima）。";
// The score inside a package; a larger one is refused before it is unpacked.
constexpr std::uint64_t kMaxScoreBytes = 8 * 1024 * 1024;

// Event types as a score event carries them: channel messages without channel bits, and the MIDI
// meta status 255, which a tempo mark uses.
constexpr std::uint8_t kNoteOn = 144, kNoteOff = 128, kController = 176, kTempo = 255;
constexpr std::int64_t kSlotNs = 10'000'000;
// 480 ticks to the quarter: a tick lasts 60 s / (bpm x 480) = 125,000,000 ns / bpm.
constexpr std::int64_t kTickNsTimesBpm = 125'000'000;
constexpr int kFirstTempo = 120;

// Subtracts in place modulo 256, so byte 3 with offset 5 becomes 254. The package and the score
// inside it each have an offset of their own.
void Descramble(std::vector<std::uint8_t>& bytes, std::uint8_t offset) {
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(b - offset);
}

// Refuses a missing or out-of-range setting instead of letting the cast shorten it: 256 would
// otherwise turn into the valid-looking offset 0.
std::optional<std::uint8_t> OneByte(std::optional<int> value) {
    if (!value || *value < 0 || *value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*value);
}

bool DataByte(int v) { return v >= 0 && v <= 127; }

// The time of each tick at a score's tempos: a tempo mark takes effect at its tick.
class TempoMap {
public:
    // Each segment's start time is worked out from the segments before it, so the marks must be in
    // tick order first. With 60 bpm marked at tick 480, the opening 120 bpm puts that tick at 500
    // ms, and tick 960 then falls at 1,500 ms.
    explicit TempoMap(const std::vector<Overture::MidEvent>& events) {
        std::vector<std::pair<std::int64_t, std::int64_t>> marks;  // tick, bpm
        for (const Overture::MidEvent& e : events) {
            // 81 is the MIDI meta type for a tempo, but vaule2 is used here directly as beats per
            // minute, not as microseconds per quarter.
            if (e.eventType != kTempo || e.vaule1 != 81) continue;
            // NsAt divides by this number, so zero must never reach a segment.
            if (e.vaule2 <= 0) throw std::runtime_error("a tempo of " + std::to_string(e.vaule2) + " beats per minute");
            // A mark before tick 0 counts as one at tick 0 and so replaces the opening 120.
            marks.emplace_back(std::max(0, e.startTime), e.vaule2);
        }
        // The sort has to be stable: marks at one tick keep their list order, on which the choice
        // of the last one depends.
        std::stable_sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [tick, bpm] : marks) {
            Segment& last = segments_.back();
            if (tick == last.tick) last.bpm = bpm;  // the last mark at a tick wins
            else segments_.push_back({tick, NsAt(tick), bpm});
        }
    }

    // Finds the first segment that starts after the tick and steps back one. Clamping to 0 and the
    // fixed segment at tick 0 guarantee that there is one to step back to.
    std::int64_t NsAt(std::int64_t tick) const {
        tick = std::max<std::int64_t>(tick, 0);
        const auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                            [](std::int64_t t, const Segment& s) { return t < s.tick; });
        const Segment& s = *std::prev(after);
        // Multiplying before dividing keeps the precision. A tick from a 32-bit int gives at most
        // about 2.7e17 here, well inside 64 bits.
        return s.ns + (tick - s.tick) * kTickNsTimesBpm / s.bpm;
    }

private:
    struct Segment {
        std::int64_t tick, ns, bpm;
    };
    // Never empty, which both the constructor's back() and NsAt rely on.
    std::vector<Segment> segments_{{0, 0, kFirstTempo}};
};

}  // namespace

std::uint32_t Pubuliu::toUnsignedInt(std::span<const std::uint8_t> wwwByte, int index, int Length) {
    if (wwwByte.empty() || Length <= 0) return 0;
    // The index is checked first, so that the subtraction from the size cannot wrap below zero.
    if (index < 0 || static_cast<std::size_t>(index) > wwwByte.size() ||
        static_cast<std::size_t>(Length) > wwwByte.size() - static_cast<std::size_t>(index))
        throw std::out_of_range("toUnsignedInt: bytes past the end");
    // Each step moves the earlier bytes up by eight bits: 0, 0, 1, 2 gives 258.
    std::uint32_t value = 0;
    for (std::uint8_t b : wwwByte.subspan(static_cast<std::size_t>(index), static_cast<std::size_t>(Length)))
        value = (value << 8) | b;
    return value;
}

bool Pubuliu::DeCompressionZip(std::span<const std::uint8_t> zipStream, std::uint8_t oveMima, std::string* why) {
    // Failures inside, including the ones thrown here, end in the single catch below, which turns
    // them into the reason text and false.
    try {
        const engine::ZipArchive archive(zipStream);
        for (std::size_t i = 0; i < archive.count(); ++i) {
            const engine::ZipArchive::Entry entry = archive.entry(i);
            if (entry.directory) continue;
            if (entry.name.find('\\') != std::string::npos) throw engine::ZipError("the score's file name has a backslash");
            std::vector<std::uint8_t> score = archive.Read(i, kMaxScoreBytes);
            Descramble(score, oveMima);
            // Assigned only after reading and descrambling have succeeded, so a failed archive
            // leaves the earlier score data in place.
            ScenePublicVar::oveData = std::move(score);
            return true;
        }
        throw engine::ZipError("the archive holds no file");
    } catch (const std::exception& e) {
        if (why) *why = e.what();
    }
    return false;
}

std::vector<MidiEvent> Pubuliu::ScoreSlots(const std::vector<Overture::MidEvent>& events) {
    // Built from the whole list before any event is placed, because a tempo mark may stand later
    // in the list than events it affects.
    const TempoMap tempos(events);
    std::vector<MidiEvent> out;
    out.reserve(events.size());
    for (const Overture::MidEvent& e : events) {
        // Rounds down: 500 ms is slot 50, and 14.9 ms is slot 1.
        const std::int64_t slot = tempos.NsAt(e.startTime) / kSlotNs;
        if (slot > std::numeric_limits<std::uint32_t>::max()) throw std::runtime_error("the score lasts too long");
        const auto time = static_cast<std::uint32_t>(slot);
        const bool channel = e.eventType == kNoteOn || e.eventType == kNoteOff || e.eventType == kController;
        if (channel && DataByte(e.vaule1) && DataByte(e.vaule2)) {
            const int track = e.eventType == kController ? 0 : e.track + 1;
            out.push_back(MidiEvent::Channel(time, e.eventType, static_cast<std::uint8_t>(e.vaule1),
                                             static_cast<std::uint8_t>(e.vaule2), track));
            continue;
        }
        // Markers, tempos and time signatures, and a value no MIDI message can carry: kept in their
        // place, never sent. The Fine mark (138) would otherwise go out as a note-off on channel 11.
        MidiEvent kept;
        kept.deltaTime = time;
        // Keeps a status of 0xF0 or above and replaces the rest by 0xFF. A note-on with key 130
        // therefore ends up here as a meta event and not as a note.
        kept.channel = e.eventType >= 0xF0 ? e.eventType : 0xFF;
        kept.midiMetaEvent = MidiHelper::MidiMetaEvent::Unknown;
        out.push_back(kept);
    }
    return out;
}

std::optional<std::vector<MidiEvent>> Pubuliu::ReadPackage(std::span<const std::uint8_t> data, std::uint8_t zipMima,
                                                           std::uint8_t oveMima, std::string* why) {
    std::string reason;
    const auto refuse = [&](std::string text) -> std::optional<std::vector<MidiEvent>> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    // Four bytes of header length and at least one byte after them.
    if (data.size() < 5) return refuse("fewer than 5 bytes");
    // A copy, since the caller's bytes are read-only and descrambling works in place.
    std::vector<std::uint8_t> package(data.begin(), data.end());
    Descramble(package, zipMima);
    // Big-endian header length N, N bytes of header, then the archive.
    const std::uint64_t archiveAt = 4 + std::uint64_t{toUnsignedInt(package, 0, 4)};
    // The sum is 64 bits wide: a length of 0xFFFFFFFF gives 4294967299 and is refused, where 32
    // bits would wrap to 3. A length of 10 puts the archive at byte 14.
    if (archiveAt > package.size()) return refuse("the header runs past the end of the package");
    if (!DeCompressionZip(std::span(package).subspan(static_cast<std::size_t>(archiveAt)), oveMima, &reason))
        return refuse(reason);

    Overture::OveData::jwp = Overture::OveEnum::JwpNote::ShouDiaoJianPu;
    Overture::OveParse3 reader;
    // The events are slotted before the score is drawn, so a score that cannot be played is never drawn.
    std::function<void(Overture::OveParse3&)> draw = std::move(reader.DrawMusic);
    std::vector<MidiEvent> events;
    // Wraps the reader's own drawing step, which was moved out above. The lambda refers to locals
    // of this function, as does the reader that holds it, so neither may outlive the call.
    reader.DrawMusic = [&](Overture::OveParse3& r) {
        if (r.midiEvList.empty()) throw std::runtime_error("the score has no events");
        events = ScoreSlots(r.midiEvList.vec());
        // May be empty when the reader had no drawing step, and calling an empty std::function
        // throws.
        if (draw) draw(r);
    };
    if (!reader.OveFile2(ScenePublicVar::oveData)) return refuse("the score cannot be read: " + reader.lastError);
    return events;
}

// Settings, then package, then view: nothing of the view is touched until ReadPackage has returned
// events.
bool Pubuliu::DataLoad(std::span<const std::uint8_t> data) {
    const auto zipMima = OneByte(IConstantInterface::zipMima());
    const auto oveMima = OneByte(IConstantInterface::oveMima());
    if (!zipMima || !oveMima) {
        engine::Debug::LogError("Score package not loaded: the settings zipMima and oveMima (0 to 255) are needed");
        InterfaceSound::DialogMessage(kNoOffsets, "确定");
        return false;
    }
    std::string why;
    auto events = ReadPackage(data, *zipMima, *oveMima, &why);
    if (!events) {
        engine::Debug::LogError("Score package not loaded: " + why);
        InterfaceSound::DialogMessage(kLoadError, "确定");
        return false;
    }
    ShowLoaded(std::move(*events));
    if (KeyBoard::keyBoard) KeyBoard::keyBoard->beginOK = true;
    return true;
}
