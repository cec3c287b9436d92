#include "keyboard/MidiFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

// Sets the fields of an event that only the reader writes.
struct MidiEventFields {
    static void Byte(MidiEvent& e, std::uint8_t b) { e.byte_ = b; }
    static void Track(MidiEvent& e, int track) { e.track_ = static_cast<std::uint16_t>(track); }
    static void Value(MidiEvent& e, std::uint32_t v) { e.value_ = v; }
    static void Data(MidiEvent& e, const std::string* d) { e.data_ = d; }
    // The text pointer shares its place with the tempo and other values: only events with a text lose it.
    static void DropData(MidiEvent& e) {
        if (e.HasData()) e.data_ = nullptr;
    }
};

namespace {

using MCE = MidiHelper::MidiChannelEvent;
using MME = MidiHelper::MidiMetaEvent;
using Fields = MidiEventFields;

[[noreturn]] void PastTheEnd() { throw std::out_of_range("Read past the end of the data"); }

void AddOnce(std::vector<std::uint8_t>& list, std::uint8_t value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// Data bytes of the system common and real-time messages that may stray into a file.
std::size_t SystemDataBytes(std::uint8_t status) {
    switch (status) {
        case 0xF1:
        case 0xF3: return 1;
        case 0xF2: return 2;
        default: return 0;
    }
}

// No track holds more events than half its bytes: the shortest event is a one-byte delta and one
// data byte. Storage reserved for that many is touched only as far as the events go.
std::size_t MostEvents(std::size_t bytes) { return bytes / 2 + 1; }

// One track's events, read one at a time: first the delta time of the next event, so that tracks
// can be merged by time while they are read, then the event itself. Counts notes and programs
// into `track`; texts and data go to the pool.
class TrackReader {
public:
    TrackReader(std::span<const std::uint8_t> data, int index, MidiTrack& track, std::deque<std::string>& pool)
        : data_(data.data()), size_(data.size()), index_(index), track_(&track), pool_(&pool) {}

    // Reads the next delta time; false once the track has ended (End_of_Track, or no data left).
    bool Next() {
        if (ended_ || pos_ >= size_) return false;
        const std::uint8_t b = data_[pos_];
        if (b < 0x80) {
            ++pos_;
            delta_ = b;
        } else {
            delta_ = Vlq();
        }
        time_ += delta_;
        return true;
    }
    std::uint32_t delta() const { return delta_; }
    std::uint64_t time() const { return time_; }
    bool ended() const { return ended_; }

    // The event whose delta time Next() read; deltaTime is left to the caller.
    void Read(MidiEvent& e) {
        if (pos_ >= size_) PastTheEnd();
        std::uint8_t s = data_[pos_];
        if (s & 0x80) {
            ++pos_;
        } else if (running_ != 0) {
            s = running_;
        } else {
            throw std::runtime_error("Data byte without a status byte");
        }
        if (s < 0xF0) {
            // Meta and system-exclusive events leave the running status in force.
            running_ = s;
            ReadChannel(e, s);
        } else if (s == 0xFF) {
            ReadMeta(e);
        } else if (s == 0xF0 || s == 0xF7) {
            Take(Vlq());
        } else {
            Take(SystemDataBytes(s));
        }
    }

private:
    std::uint32_t Vlq() {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            if (pos_ >= size_) PastTheEnd();
            const std::uint8_t b = data_[pos_++];
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return value;
        }
        throw std::runtime_error("Variable-length number longer than 4 bytes");
    }

    const std::uint8_t* Take(std::size_t n) {
        if (n > size_ - pos_) PastTheEnd();
        const std::uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }

    void ReadChannel(MidiEvent& e, std::uint8_t s) {
        const std::uint8_t kind = s & 0xF0;
        const bool twoBytes = kind != 0xC0 && kind != 0xD0;
        const std::uint8_t* d = Take(twoBytes ? 2 : 1);
        const std::uint8_t d1 = d[0];
        const std::uint8_t d2 = twoBytes ? d[1] : 0;
        e.channel = s;
        e.parameter1 = d1;
        switch (kind) {
            case 0x80:
            case 0x90:
                e.midiChannelEvent = (kind == 0x90 && d2 != 0) ? MCE::Note_On : MCE::Note_Off;
                if (kind == 0x90) ++track_->NotesPlayed;
                e.parameter2 = d2;
                Fields::Track(e, index_);
                break;
            case 0xA0:
                e.midiChannelEvent = MCE::Note_Aftertouch;
                e.parameter2 = d2;
                break;
            case 0xB0:
                e.midiChannelEvent = MCE::Controller;
                // The drum channel's volume is fixed.
                e.parameter2 = s == 0xB9 && d1 == 7 ? 100 : d2;
                break;
            case 0xC0:
                e.midiChannelEvent = MCE::Program_Change;
                Fields::Byte(e, d1);
                if ((s & 0x0F) == MidiHelper::Drum_Channel) {
                    e.parameter1 = 127;
                    AddOnce(track_->DrumPrograms, 127);
                } else {
                    AddOnce(track_->Programs, d1);
                }
                break;
            case 0xD0: e.midiChannelEvent = MCE::Channel_Aftertouch; break;
            default:
                e.midiChannelEvent = MCE::Pitch_Bend;
                e.parameter2 = d2;
                break;
        }
    }

    void ReadMeta(MidiEvent& e) {
        const std::uint8_t type = *Take(1);
        // The length is a variable-length number, so long texts keep the track in step.
        const std::uint32_t length = Vlq();
        const std::uint8_t* body = Take(length);
        const auto len8 = static_cast<std::uint8_t>(std::min<std::uint32_t>(length, 255));
        const auto keep = [&] {
            pool_->emplace_back(reinterpret_cast<const char*>(body), length);
            Fields::Data(e, &pool_->back());
        };
        switch (type) {
            case 0x00: e.midiMetaEvent = MME::Sequence_Number; break;
            case 0x01:
            case 0x02:
            case 0x03:
                e.midiMetaEvent = type == 0x01 ? MME::Text_Event : type == 0x02 ? MME::Copyright_Notice : MME::Sequence_Or_Track_Name;
                e.parameter1 = len8;
                Fields::Byte(e, len8);
                keep();
                break;
            case 0x04:
            case 0x05:
            case 0x06:
            case 0x07:
                e.midiMetaEvent = type == 0x04 ? MME::Instrument_Name
                                  : type == 0x05 ? MME::Lyric_Text
                                  : type == 0x06 ? MME::Marker_Text
                                                 : MME::Cue_Point;
                keep();
                break;
            case 0x20:
                e.midiMetaEvent = MME::Midi_Channel_Prefix_Assignment;
                e.parameter1 = len8;
                Fields::Byte(e, len8);
                Fields::Value(e, length > 0 ? body[0] : 0);
                break;
            case 0x2F:
                e.midiMetaEvent = MME::End_of_Track;
                ended_ = true;
                break;
            case 0x51: {
                e.midiMetaEvent = MME::Tempo;
                Fields::Byte(e, len8);
                std::uint32_t mpqn = 0;
                for (std::uint32_t k = 0; k < std::min<std::uint32_t>(length, 3); ++k) mpqn = (mpqn << 8) | body[k];
                Fields::Value(e, mpqn);
                break;
            }
            case 0x54:
            case 0x58:
            case 0x59: {
                e.midiMetaEvent = type == 0x54 ? MME::Smpte_Offset : type == 0x58 ? MME::Time_Signature : MME::Key_Signature;
                Fields::Byte(e, len8);
                std::uint32_t packed = 0;
                for (std::uint32_t k = 0; k < std::min<std::uint32_t>(length, 4); ++k)
                    packed |= static_cast<std::uint32_t>(body[k]) << (8 * k);
                Fields::Value(e, packed);
                break;
            }
            case 0x7F:
                e.midiMetaEvent = MME::Sequencer_Specific_Event;
                Fields::Byte(e, len8);
                keep();
                break;
            default: break;
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int index_;
    MidiTrack* track_;
    std::deque<std::string>* pool_;
    std::uint8_t running_ = 0;
    std::uint32_t delta_ = 0;
    std::uint64_t time_ = 0;
    bool ended_ = false;
};

// A track chunk as the file holds it; `cut` when the file ends before its declared length.
struct Chunk {
    std::span<const std::uint8_t> data;
    int index;
    bool cut;
};

// A cut track is read whole when its End_of_Track comes before the file ends.
bool ReadsWhole(const Chunk& chunk) {
    MidiTrack scratch;
    std::deque<std::string> pool;
    TrackReader r(chunk.data, chunk.index, scratch, pool);
    try {
        MidiEvent e;
        while (r.Next()) r.Read(e);
    } catch (const std::out_of_range&) {
        return false;
    }
    return r.ended();
}

// The events of a track read before, for CombineTracks.
struct StoredTrack {
    std::vector<MidiEvent>* events;
    std::size_t next = 0;
    std::uint64_t now = 0;
    bool Next() {
        if (next >= events->size()) return false;
        now += (*events)[next++].deltaTime;
        return true;
    }
    std::uint64_t time() const { return now; }
    void Take(MidiEvent& e) const { e = (*events)[next - 1]; }
};

// Reads a track while it is merged.
struct ReadTrack {
    TrackReader reader;
    bool Next() { return reader.Next(); }
    std::uint64_t time() const { return reader.time(); }
    void Take(MidiEvent& e) { reader.Read(e); }
};

// Merges sources whose events each come in time order into `out`: by time, then source order,
// then order within the source. A k-way merge that stays with a source while it stays first.
template <typename Source>
std::uint64_t MergeByTime(std::vector<Source>& sources, std::vector<MidiEvent>& out) {
    using Key = std::pair<std::uint64_t, std::size_t>;
    const std::greater<Key> later;
    std::vector<Key> heap;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i].Next()) heap.push_back({sources[i].time(), i});
    std::make_heap(heap.begin(), heap.end(), later);
    std::uint64_t previous = 0;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        std::size_t i = heap.back().second;
        heap.pop_back();
        for (;;) {
            Source& s = sources[i];
            MidiEvent& e = out.emplace_back();
            s.Take(e);
            // A delta within one track is at most 28 bits, and so is the step to the event before.
            e.deltaTime = static_cast<std::uint32_t>(s.time() - previous);
            previous = s.time();
            if (!s.Next()) break;
            const Key key{s.time(), i};
            if (!heap.empty() && later(key, heap.front())) {
                heap.push_back(key);
                std::push_heap(heap.begin(), heap.end(), later);
                break;
            }
        }
    }
    return previous;
}

// Notes and programs of the merged track: the sums, and the programs in track order.
void MergeTotals(const std::vector<MidiTrack>& from, MidiTrack& merged) {
    for (const auto& t : from) {
        merged.NotesPlayed += t.NotesPlayed;
        for (auto p : t.Programs) AddOnce(merged.Programs, p);
        for (auto p : t.DrumPrograms) AddOnce(merged.DrumPrograms, p);
    }
}

}  // namespace

std::uint32_t MidiFile::GetTime(std::span<const std::uint8_t> data, std::size_t& count) {
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) {
        if (count >= data.size()) throw std::out_of_range("Read past the end of the data");
        const std::uint8_t b = data[count++];
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return value;
    }
    throw std::runtime_error("Variable-length number longer than 4 bytes");
}

MidiFile::MidiFile(std::span<const std::uint8_t> bytes, ReadOptions options) {
    try {
        loadStream(bytes, options);
    } catch (const std::exception& e) {
        tracks.clear();
        pool_->clear();
        throw MidiLoadError(e.what());
    }
}

void MidiFile::loadStream(std::span<const std::uint8_t> bytes, ReadOptions options) {
    std::size_t pos = 0;
    const auto take = [&](std::size_t n) {
        if (n > bytes.size() - pos) PastTheEnd();
        const auto s = bytes.subspan(pos, n);
        pos += n;
        return s;
    };
    const auto be = [&](std::size_t n) {
        std::uint32_t v = 0;
        for (std::uint8_t b : take(n)) v = (v << 8) | b;
        return v;
    };
    if (std::memcmp(take(4).data(), "MThd", 4) != 0) throw std::runtime_error("Not a valid midi file!");
    be(4);  // the header is taken to be 6 bytes whatever its length says
    mheader.setMidiFormat(static_cast<int>(be(2)));
    const auto trackCount = static_cast<std::int16_t>(be(2));
    if (trackCount < 0) throw std::runtime_error("Negative track count");
    const std::uint32_t division = be(2);
    mheader.DeltaTiming = static_cast<std::int32_t>(division & 0x7FFF);
    mheader.TimeFormat = (division & 0x8000) ? MidiHelper::MidiTimeFormat::FamesPerSecond
                                             : MidiHelper::MidiTimeFormat::TicksPerBeat;
    if (mheader.DeltaTiming == 0) throw std::runtime_error("Division of 0 ticks per quarter note");

    // The chunks present; nothing is allocated from the declared count or lengths.
    std::vector<Chunk> chunks;
    for (int i = 0; i < trackCount; ++i) {
        if (options.leaveOutCutTracks && bytes.size() - pos < 8) break;
        if (std::memcmp(take(4).data(), "MTrk", 4) != 0) throw std::runtime_error("Invalid track!");
        const std::uint32_t declared = be(4);
        const bool cut = declared > bytes.size() - pos;
        chunks.push_back({take(cut ? bytes.size() - pos : declared), i, cut});
        if (cut) break;
    }
    if (!chunks.empty() && chunks.back().cut && !ReadsWhole(chunks.back())) {
        if (!options.leaveOutCutTracks) throw std::out_of_range("Track cut short by the end of the file");
        chunks.pop_back();
    }
    tracksLeftOut_ = trackCount - static_cast<int>(chunks.size());
    if (trackCount > 0 && chunks.empty()) throw std::runtime_error("No track read whole");

    std::vector<MidiTrack> read(chunks.size());
    for (auto& t : read) t.Programs = t.DrumPrograms = {0};
    if (options.combine && !chunks.empty()) {
        std::vector<ReadTrack> sources;
        std::size_t most = 0;
        for (std::size_t k = 0; k < chunks.size(); ++k) {
            sources.push_back({TrackReader(chunks[k].data, chunks[k].index, read[k], *pool_)});
            most += MostEvents(chunks[k].data.size());
        }
        MidiTrack merged;
        merged.MidiEvents.reserve(most);
        merged.TotalTime = MergeByTime(sources, merged.MidiEvents);
        MergeTotals(read, merged);
        tracks.push_back(std::move(merged));
        return;
    }
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        MidiTrack& track = read[k];
        TrackReader r(chunks[k].data, chunks[k].index, track, *pool_);
        track.MidiEvents.reserve(MostEvents(chunks[k].data.size()));
        while (r.Next()) {
            MidiEvent& e = track.MidiEvents.emplace_back();
            r.Read(e);
            e.deltaTime = r.delta();
            track.TotalTime += r.delta();
        }
    }
    tracks = std::move(read);
}

void MidiFile::BeatsPerMinute(std::uint32_t value) {
    BPM = value;
    MPQN = value == 0 ? 0 : MidiHelper::MicroSecondsPerMinute / value;
}

void MidiFile::MicroSecondsPerQuarterNote(std::uint32_t value) {
    MPQN = value;
    BPM = value == 0 ? 0 : MidiHelper::MicroSecondsPerMinute / value;
}

std::vector<MidiEvent> MidiFile::TakeEvents(std::size_t track) {
    if (track >= tracks.size()) return {};
    std::vector<MidiEvent> events = std::move(tracks[track].MidiEvents);
    tracks[track].MidiEvents.clear();
    for (MidiEvent& e : events) Fields::DropData(e);
    return events;
}

void MidiFile::CombineTracks() {
    if (tracks.size() < 2) return;
    std::vector<StoredTrack> sources;
    std::size_t total = 0;
    for (auto& t : tracks) {
        sources.push_back({&t.MidiEvents});
        total += t.MidiEvents.size();
    }
    MidiTrack merged;
    merged.MidiEvents.reserve(total);
    merged.TotalTime = MergeByTime(sources, merged.MidiEvents);
    MergeTotals(tracks, merged);
    tracks.clear();
    tracks.push_back(std::move(merged));
}

std::vector<MidiEvent> MidiFile::getAllMidiEventsofType(MidiHelper::MidiChannelEvent channelKind,
                                                        MidiHelper::MidiMetaEvent metaKind) const {
    std::vector<MidiEvent> out;
    for (const auto& t : tracks)
        for (const auto& e : t.MidiEvents)
            if (e.midiChannelEvent == channelKind && e.midiMetaEvent == metaKind) out.push_back(e);
    return out;
}

std::vector<MidiEvent> MidiFile::getAllMidiEventsofType(std::uint8_t channel, MidiHelper::MidiChannelEvent channelKind,
                                                        MidiHelper::MidiMetaEvent metaKind) const {
    std::vector<MidiEvent> out;
    for (const auto& t : tracks)
        for (const auto& e : t.MidiEvents)
            if (e.channel == channel && e.midiChannelEvent == channelKind && e.midiMetaEvent == metaKind)
                out.push_back(e);
    return out;
}
