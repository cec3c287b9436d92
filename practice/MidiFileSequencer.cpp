#include "practice/MidiFileSequencer.h"

#include <limits>

#include "engine/Application.h"
#include "keyboard/KeyBoard.h"
#include "keyboard/MidiFile.h"

namespace {

constexpr std::uint64_t kMicrosPerTick = 10000;
constexpr std::uint64_t kMicrosPerMinute = 60000000;

}  // namespace

std::vector<MidiEvent> MidiFileSequencer::Timed(std::span<const std::uint8_t> bytes, int userBpm) {
    // Tracks missing or cut short at the end of a file are left out: the tracks read whole play.
    MidiFile file(bytes, {.combine = true, .leaveOutCutTracks = true});
    if (file.tracksLeftOut() > 0)
        engine::Debug::LogWarning("Midi: " + std::to_string(file.tracksLeftOut()) +
                                  " tracks missing or cut short at the end of the file are left out");
    if (file.mheader.TimeFormat != MidiHelper::MidiTimeFormat::TicksPerBeat)
        throw MidiLoadError("SMPTE timing is not supported");
    const std::uint64_t division = static_cast<std::uint64_t>(file.mheader.DeltaTiming);
    if (division == 0) throw MidiLoadError("Division of 0 ticks per quarter note");
    if (userBpm < 0) throw MidiLoadError("Tempo of 0 beats per minute");
    if (file.tracks.empty() || file.tracks.front().MidiEvents.empty()) throw MidiLoadError("No events");

    // A tempo is the length of a quarter note as the fraction num / den microseconds; den is the
    // same for the whole file (1 for the file's tempos, the user's beats per minute otherwise).
    // The time is kept exactly as the sum of delta x num and truncated to ticks once per event, so
    // rounding never adds up along the file.
    const std::uint64_t den = userBpm > 0 ? static_cast<std::uint64_t>(userBpm) : 1;
    const std::uint64_t userNum = kMicrosPerMinute;
    std::uint64_t num = userBpm > 0 ? userNum : 500000;
    const std::uint64_t ticksDivisor = den * division * kMicrosPerTick;

    std::vector<MidiEvent> events = file.TakeEvents(0);
    std::uint64_t elapsed = 0;  // microseconds x division x den
    for (MidiEvent& e : events) {
        std::uint64_t step = 0;
        if (__builtin_mul_overflow(static_cast<std::uint64_t>(e.deltaTime), num, &step) ||
            __builtin_add_overflow(elapsed, step, &elapsed))
            throw MidiLoadError("File too long");
        const std::uint64_t ticks = elapsed / ticksDivisor;
        if (ticks > std::numeric_limits<std::uint32_t>::max()) throw MidiLoadError("File too long");
        e.deltaTime = static_cast<std::uint32_t>(ticks);
        // The time up to a tempo change passes at the tempo before it.
        if (e.midiMetaEvent == MidiHelper::MidiMetaEvent::Tempo && userBpm == 0) {
            const std::uint32_t mpqn = e.Tempo();
            if (mpqn == 0) throw MidiLoadError("Tempo of 0 microseconds per quarter note");
            num = mpqn;
        }
    }
    return events;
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
