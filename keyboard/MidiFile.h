#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/MidiEvent.h"
#include "keyboard/MidiHeader.h"
#include "keyboard/MidiHelper.h"
#include "keyboard/MidiTrack.h"

// The one load error of the reader: what() is "Midi Failed to Load!", cause() why.
class MidiLoadError : public std::runtime_error {
public:
    explicit MidiLoadError(std::string cause) : std::runtime_error("Midi Failed to Load!"), cause_(std::move(cause)) {}
    const std::string& cause() const { return cause_; }

private:
    std::string cause_;
};

class MidiFile;

// The texts and data of a file's meta events, which its events point at: sized once from the
// checked tracks, so that they never move.
struct MidiTexts {
    std::vector<char> chars;
    std::vector<std::string_view> texts;
};

// Gives the events of a file merged while it is read times of their own (MidiFile::ReadOptions).
class MidiClock {
public:
    virtual ~MidiClock() = default;
    // Once the file's header and tracks are checked, before any event is read; may refuse the file
    // by throwing MidiLoadError, which the reader passes on as it is.
    virtual void Start(const MidiFile& file) = 0;
    // The deltaTime of the events at `ticks` from the start of the file; called once for each time
    // that has events, in ascending order.
    virtual std::uint32_t At(std::uint64_t ticks) = 0;
    // A tempo event was read (microseconds per quarter note), at the time At() was last given.
    virtual void Tempo(std::uint32_t mpqn) = 0;
};

// Standard MIDI file reader over a bounded byte view; reads the whole file in the constructor,
// checking every track before it stores anything. An End_of_Track event ends its track: bytes
// after it inside the chunk are skipped.
class MidiFile {
public:
    struct ReadOptions {
        // Merge the tracks while reading: the same result as CombineTracks() after the reading,
        // with the events stored once.
        bool combine = false;
        // Tracks missing at the end of the file, or cut short by it before their End_of_Track,
        // are left out instead of refusing the file (tracksLeftOut() says how many); at least one
        // track must be read whole.
        bool leaveOutCutTracks = false;
        // Texts and data of meta events are kept; without them Text() and those slots are empty.
        bool keepTexts = true;
        // Merges as `combine` does, with each event's deltaTime the clock's time for it in place of
        // the ticks since the event before. Must outlive the constructor only.
        MidiClock* clock = nullptr;
    };

    std::uint32_t BPM = 120;
    std::uint32_t MPQN = 500000;
    bool sequenceReadyFormat = false;
    ::MidiHeader mheader;
    std::vector<MidiTrack> tracks;

    // Throws MidiLoadError; nothing is kept of a file that fails.
    explicit MidiFile(std::span<const std::uint8_t> bytes) : MidiFile(bytes, ReadOptions{}) {}
    MidiFile(std::span<const std::uint8_t> bytes, ReadOptions options);

    bool SequencerReady() const { return sequenceReadyFormat; }
    void SequencerReady(bool ready) { sequenceReadyFormat = ready; }
    std::vector<MidiTrack>& Tracks() { return tracks; }
    const std::vector<MidiTrack>& Tracks() const { return tracks; }
    const ::MidiHeader& MidiHeader() const { return mheader; }
    std::uint32_t BeatsPerMinute() const { return BPM; }
    void BeatsPerMinute(std::uint32_t value);
    std::uint32_t MicroSecondsPerQuarterNote() const { return MPQN; }
    void MicroSecondsPerQuarterNote(std::uint32_t value);
    // Tracks the header names that were missing or cut short and left out.
    int tracksLeftOut() const { return tracksLeftOut_; }

    // Merges every track into one, in time order; equal times keep track order, then file order.
    void CombineTracks();

    // Moves the events of one track out of the file (none for a track it does not have). Texts
    // stay with the file: the events taken have none, so they never outlive what they point to.
    std::vector<MidiEvent> TakeEvents(std::size_t track);

    std::vector<MidiEvent> getAllMidiEventsofType(MidiHelper::MidiChannelEvent channelKind,
                                                  MidiHelper::MidiMetaEvent metaKind) const;
    std::vector<MidiEvent> getAllMidiEventsofType(std::uint8_t channel, MidiHelper::MidiChannelEvent channelKind,
                                                  MidiHelper::MidiMetaEvent metaKind) const;

    static std::uint8_t GetChannel(std::uint8_t status) { return status & 0x0F; }
    static bool isValidMidiFile(const std::string&) { return true; }
    // Variable-length number at data[count]; count moves past it. Throws std::out_of_range past the end.
    static std::uint32_t GetTime(std::span<const std::uint8_t> data, std::size_t& count);

private:
    void loadStream(std::span<const std::uint8_t> bytes, ReadOptions options);
    // Shared by copies of the file.
    std::shared_ptr<MidiTexts> pool_ = std::make_shared<MidiTexts>();
    int tracksLeftOut_ = 0;
};
