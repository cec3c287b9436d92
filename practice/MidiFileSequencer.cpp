#include "practice/MidiFileSequencer.h"

#include <limits>

#include "engine/Application.h"
#include "keyboard/KeyBoard.h"
#include "keyboard/MidiFile.h"

namespace {

constexpr std::uint64_t kMicrosPerTick = 10000;
constexpr std::uint64_t kMicrosPerMinute = 60000000;

// The 10 ms tick of each time of a file, at the file's tempos or at the user's beats per minute.
// A tempo is the length of a quarter note as the fraction num / den microseconds; den is the same
// for the whole file (1 for the file's tempos, the user's beats per minute otherwise). The time is
// kept exactly as the sum of delta x num and truncated to ticks once per time, so rounding never
// adds up along the file.
class TickClock final : public MidiClock {
public:
    explicit TickClock(int userBpm) : userBpm_(userBpm) {}

    void Start(const MidiFile& file) override {
        if (file.tracksLeftOut() > 0)
            engine::Debug::LogWarning("Midi: " + std::to_string(file.tracksLeftOut()) +
                                      " tracks missing or cut short at the end of the file are left out");
        if (file.mheader.TimeFormat != MidiHelper::MidiTimeFormat::TicksPerBeat)
            throw MidiLoadError("SMPTE timing is not supported");
        const auto division = static_cast<std::uint64_t>(file.mheader.DeltaTiming);
        if (division == 0) throw MidiLoadError("Division of 0 ticks per quarter note");
        if (userBpm_ < 0) throw MidiLoadError("Tempo of 0 beats per minute");
        const std::uint64_t den = userBpm_ > 0 ? static_cast<std::uint64_t>(userBpm_) : 1;
        num_ = userBpm_ > 0 ? kMicrosPerMinute : 500000;
        ticksDivisor_ = den * division * kMicrosPerTick;
    }

    std::uint32_t At(std::uint64_t ticks) override {
        std::uint64_t step = 0;
        if (__builtin_mul_overflow(ticks - previous_, num_, &step) || __builtin_add_overflow(elapsed_, step, &elapsed_))
            throw MidiLoadError("File too long");
        previous_ = ticks;
        const std::uint64_t slots = elapsed_ / ticksDivisor_;
        if (slots > std::numeric_limits<std::uint32_t>::max()) throw MidiLoadError("File too long");
        return static_cast<std::uint32_t>(slots);
    }

    // The time up to a tempo change passes at the tempo before it.
    void Tempo(std::uint32_t mpqn) override {
        if (userBpm_ != 0) return;
        if (mpqn == 0) throw MidiLoadError("Tempo of 0 microseconds per quarter note");
        num_ = mpqn;
    }

private:
    int userBpm_;
    std::uint64_t num_ = 0;
    std::uint64_t ticksDivisor_ = 1;
    std::uint64_t elapsed_ = 0;  // microseconds x division x den
    std::uint64_t previous_ = 0;
};

}  // namespace

std::vector<MidiEvent> MidiFileSequencer::Timed(std::span<const std::uint8_t> bytes, int userBpm) {
    // The events are merged and timed as they are read, and stored once. Tracks missing or cut
    // short at the end of a file are left out: the tracks read whole play.
    TickClock clock(userBpm);
    MidiFile file(bytes, {.combine = true, .leaveOutCutTracks = true, .keepTexts = false, .clock = &clock});
    if (file.tracks.empty() || file.tracks.front().MidiEvents.empty()) throw MidiLoadError("No events");
    return file.TakeEvents(0);
}

std::optional<std::vector<MidiEvent>> MidiFileSequencer::LoadMidi(std::span<const std::uint8_t> bytes) {
    int userBpm = 0;
    if (KeyBoard* kb = KeyBoard::keyBoard; kb && kb->setsudubyme) userBpm = kb->speed > 0 ? kb->speed : -1;
    try {
        return Timed(bytes, userBpm);
    } catch (const MidiLoadError& e) {
        engine::Debug::LogError("Error Loading Midi:\n" + e.cause());
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Error Loading Midi:\n") + e.what());
    }
    return std::nullopt;
}
