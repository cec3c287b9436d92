#include "keyboard/MidiFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "engine/Memory.h"

// Sets the fields of an event that only the reader writes.
struct MidiEventFields {
    static void Byte(MidiEvent& e, std::uint8_t b) { e.byte_ = b; }
    static void Track(MidiEvent& e, int track) { e.track_ = static_cast<std::uint16_t>(track); }
    static void Value(MidiEvent& e, std::uint32_t v) { e.value_ = v; }
    static void Data(MidiEvent& e, const std::string_view* d) { e.data_ = d; }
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

// One track's bytes read event by event: the delta time, then the event, which goes to a handler.
// Checked reads test every byte against the end and refuse what a file must not hold; unchecked
// reads are for bytes a checked reading has gone through before, along the same path.
template <bool Checked>
class TrackBytes {
public:
    explicit TrackBytes(std::span<const std::uint8_t> data) : p_(data.data()), end_(data.data() + data.size()) {}

    // An event follows: no End_of_Track yet, and bytes left.
    bool More() const { return !ended_ && p_ != end_; }
    bool ended() const { return ended_; }

    std::uint32_t Delta() {
        Need(1);
        if (*p_ < 0x80) return *p_++;
        return Vlq();
    }

    // The event after the delta time: handler.Channel(status, data1, data2), handler.Meta(type,
    // body, length), or handler.System() for system-exclusive and other system events.
    template <typename Handler>
    [[gnu::always_inline]] void Event(Handler& handler) {
        Need(1);
        std::uint8_t s = *p_;
        if (s & 0x80) {
            ++p_;
        } else if (running_ != 0) {
            s = running_;
        } else {
            throw std::runtime_error("Data byte without a status byte");
        }
        if (s < 0xF0) {
            // Meta and system-exclusive events leave the running status in force.
            running_ = s;
            const bool two = (s & 0xE0) != 0xC0;
            Need(two ? 2 : 1);
            const std::uint8_t d1 = p_[0];
            const std::uint8_t d2 = two ? p_[1] : 0;
            p_ += two ? 2 : 1;
            handler.Channel(s, d1, d2);
        } else if (s == 0xFF) {
            Need(1);
            const std::uint8_t type = *p_++;
            // The length is a variable-length number, so long texts keep the track in step.
            const std::uint32_t length = Vlq();
            Need(length);
            const std::uint8_t* body = p_;
            p_ += length;
            if (type == 0x2F) ended_ = true;
            handler.Meta(type, body, length);
        } else {
            const std::size_t n = s == 0xF0 || s == 0xF7 ? Vlq() : SystemDataBytes(s);
            Need(n);
            p_ += n;
            handler.System();
        }
    }

private:
    void Need(std::size_t n) const {
        if constexpr (Checked) {
            if (n > static_cast<std::size_t>(end_ - p_)) PastTheEnd();
        }
    }

    [[gnu::always_inline]] std::uint32_t Vlq() {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            Need(1);
            const std::uint8_t b = *p_++;
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return value;
        }
        throw std::runtime_error("Variable-length number longer than 4 bytes");
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::uint8_t running_ = 0;
    bool ended_ = false;
};

// The meta events whose bytes are kept as their text or data.
bool HasText(std::uint8_t type) { return (type >= 0x01 && type <= 0x07) || type == 0x7F; }

// Checks a track's bytes whole as reading them would, before anything is stored: how many events
// and texts it has, and whether its End_of_Track came.
struct Survey {
    std::size_t events = 0;
    std::size_t texts = 0;
    std::size_t textBytes = 0;
    bool ended = false;
};
Survey SurveyTrack(std::span<const std::uint8_t> data) {
    Survey survey;
    struct Count {
        Survey* survey;
        void Channel(std::uint8_t, std::uint8_t, std::uint8_t) {}
        void Meta(std::uint8_t type, const std::uint8_t*, std::uint32_t length) {
            if (!HasText(type)) return;
            ++survey->texts;
            survey->textBytes += length;
        }
        void System() {}
    } count{&survey};
    TrackBytes<true> bytes(data);
    while (bytes.More()) {
        bytes.Delta();
        bytes.Event(count);
        ++survey.events;
    }
    survey.ended = bytes.ended();
    return survey;
}

// A meta event, appended to `out`; kept out of line, being rare, so that the reading of channel
// events keeps its state in registers.
[[gnu::noinline]] void MakeMeta(std::vector<MidiEvent>& out, MidiTexts* pool, MidiClock* clock, std::uint32_t deltaTime,
                                std::uint8_t type, const std::uint8_t* body, std::uint32_t length) {
    MidiEvent& e = out.emplace_back();
    e.deltaTime = deltaTime;
    const auto len8 = static_cast<std::uint8_t>(std::min<std::uint32_t>(length, 255));
    const auto keep = [&] {
        if (!pool) return;
        // Sized from the survey: anything more would move what the events before point at.
        if (pool->texts.size() == pool->texts.capacity() || pool->chars.capacity() - pool->chars.size() < length)
            throw std::logic_error("More texts than the tracks were counted to hold");
        const std::size_t at = pool->chars.size();
        pool->chars.insert(pool->chars.end(), body, body + length);
        Fields::Data(e, &pool->texts.emplace_back(pool->chars.data() + at, length));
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
        case 0x2F: e.midiMetaEvent = MME::End_of_Track; break;
        case 0x51: {
            e.midiMetaEvent = MME::Tempo;
            Fields::Byte(e, len8);
            std::uint32_t mpqn = 0;
            for (std::uint32_t k = 0; k < std::min<std::uint32_t>(length, 3); ++k) mpqn = (mpqn << 8) | body[k];
            Fields::Value(e, mpqn);
            if (clock) clock->Tempo(mpqn);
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

// The kind of a channel event by the high half of its status byte, from 0x8.
constexpr MCE kChannelKinds[] = {MCE::Note_Off,       MCE::Note_On,           MCE::Note_Aftertouch, MCE::Controller,
                                 MCE::Program_Change, MCE::Channel_Aftertouch, MCE::Pitch_Bend};

// Makes the events of one track, each appended to `out` with `deltaTime`: counts the track's notes
// and programs into `track`, keeps texts in `pool` (none without one), tells `clock` of tempos.
struct EventMaker {
    std::vector<MidiEvent>* out;
    MidiTrack* track;
    MidiTexts* pool;
    MidiClock* clock;
    int index;
    std::uint32_t deltaTime = 0;
    std::uint32_t notes = 0;
    // The programs in the track's lists, which start with 0: each is added once, in file order.
    std::array<std::uint64_t, 4> programs{1};
    bool drums = false;

    [[gnu::always_inline]] void Channel(std::uint8_t s, std::uint8_t d1, std::uint8_t d2) {
        MidiEvent& e = out->emplace_back();
        e.deltaTime = deltaTime;
        e.channel = s;
        e.parameter1 = d1;
        e.parameter2 = d2;  // 0 for the kinds of one data byte
        const unsigned kind = s >> 4;
        e.midiChannelEvent = kChannelKinds[kind - 8];
        if (kind <= 0x9) {
            if (d2 == 0) e.midiChannelEvent = MCE::Note_Off;
            notes += kind == 0x9;
            Fields::Track(e, index);
        } else if (kind == 0xB) {
            // The drum channel's volume is fixed.
            if (s == 0xB9 && d1 == 7) e.parameter2 = 100;
        } else if (kind == 0xC) {
            Fields::Byte(e, d1);
            if ((s & 0x0F) == MidiHelper::Drum_Channel) {
                e.parameter1 = 127;
                if (!drums) track->DrumPrograms.push_back(127);
                drums = true;
            } else if (!(programs[d1 / 64] >> (d1 % 64) & 1)) {
                programs[d1 / 64] |= std::uint64_t{1} << (d1 % 64);
                track->Programs.push_back(d1);
            }
        }
    }

    void Meta(std::uint8_t type, const std::uint8_t* body, std::uint32_t length) {
        MakeMeta(*out, pool, clock, deltaTime, type, body, length);
    }

    void System() { out->emplace_back().deltaTime = deltaTime; }
};

// A track chunk as the file holds it; `cut` when the file ends before its declared length.
struct Chunk {
    std::span<const std::uint8_t> data;
    int index;
    bool cut;
    Survey survey{};
};

// Storage for `count` events about to be written.
void Reserve(std::vector<MidiEvent>& events, std::size_t count) {
    events.reserve(count);
    engine::AdviseLargePages(events.data(), count * sizeof(MidiEvent));
}

// The time of a source that has no event left.
constexpr std::uint64_t kDone = std::numeric_limits<std::uint64_t>::max();

// A track read while it is merged; `time` is that of its next event from the start of the file.
struct MergedTrack {
    TrackBytes<false> bytes;
    EventMaker make;
    std::size_t left;  // events whose delta time is not read yet
    std::uint64_t time = 0;

    // Reads the delta time of the first event; false when the track has none.
    bool Start() {
        if (left == 0) return false;
        --left;
        time = bytes.Delta();
        return true;
    }

    // Takes the next event and those after it at the same time, the first with deltaTime `first`
    // and the others with `rest`; the time of the event after them, or kDone.
    std::uint64_t Take(std::uint32_t first, std::uint32_t rest) {
        make.deltaTime = first;
        for (;;) {
            bytes.Event(make);
            make.deltaTime = rest;
            if (left == 0) return kDone;
            --left;
            if (const std::uint32_t delta = bytes.Delta(); delta != 0) return time += delta;
        }
    }
};

// The events of a track read before, for CombineTracks.
struct StoredTrack {
    const std::vector<MidiEvent>* events;
    std::vector<MidiEvent>* out;
    std::size_t next = 0;
    std::uint64_t time = 0;

    bool Start() {
        if (events->empty()) return false;
        time = (*events)[0].deltaTime;
        return true;
    }

    std::uint64_t Take(std::uint32_t first, std::uint32_t rest) {
        std::uint32_t deltaTime = first;
        do {
            out->emplace_back((*events)[next++]).deltaTime = deltaTime;
            deltaTime = rest;
        } while (next < events->size() && (*events)[next].deltaTime == 0);
        if (next == events->size()) return kDone;
        return time += (*events)[next].deltaTime;
    }
};

// The times of the next events of up to 64 sources, taken earliest first. A source within
// kSpan ticks of the time last taken waits in the ring slot of its tick, one bit per source, so
// that putting and taking cost a few bit operations; one further ahead waits aside until the
// time taken comes within kSpan of it.
class NextTimes {
public:
    // Source i's next event is at `time`, after the time last taken.
    void Put(std::size_t i, std::uint64_t time) {
        if (time - now_ < kSpan) {
            Ring(i, time);
        } else {
            far_[i] = time;
            farSources_ |= std::uint64_t{1} << i;
            farMin_ = std::min(farMin_, time);
        }
    }

    // The earliest time put and the sources at it, which are taken out; false when none is left.
    bool Take(std::uint64_t& time, std::uint64_t& sources) {
        if (summary_ == 0) {
            if (farSources_ == 0) return false;
            now_ = farMin_;
        }
        if (farMin_ - now_ < kSpan) Pull();
        const std::size_t from = now_ & (kSpan - 1);
        const std::size_t slot = Find(from);
        time = now_ + ((slot - from) & (kSpan - 1));
        sources = slots_[slot];
        slots_[slot] = 0;
        words_[slot / 64] &= ~(std::uint64_t{1} << (slot % 64));
        if (words_[slot / 64] == 0) summary_ &= ~(std::uint64_t{1} << (slot / 64));
        now_ = time;
        return true;
    }

private:
    static constexpr std::size_t kSpan = 1024;  // slots, one a tick, in 16 words of 64 bits: within L1

    void Ring(std::size_t i, std::uint64_t time) {
        const std::size_t slot = time & (kSpan - 1);
        slots_[slot] |= std::uint64_t{1} << i;
        words_[slot / 64] |= std::uint64_t{1} << (slot % 64);
        summary_ |= std::uint64_t{1} << (slot / 64);
    }

    // Brings the sources waiting aside within kSpan of the time last taken into the ring.
    void Pull() {
        farMin_ = kDone;
        for (std::uint64_t rest = farSources_; rest != 0; rest &= rest - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(rest));
            if (far_[i] - now_ < kSpan) {
                Ring(i, far_[i]);
                farSources_ &= ~(std::uint64_t{1} << i);
            } else {
                farMin_ = std::min(farMin_, far_[i]);
            }
        }
    }

    // The first slot in use at or after `from`, going round; the ring holds one at least.
    std::size_t Find(std::size_t from) const {
        const std::size_t word = from / 64;
        if (const std::uint64_t bits = words_[word] & (~std::uint64_t{0} << (from % 64)))
            return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        const std::uint64_t after = word + 1 == kSpan / 64 ? 0 : summary_ & (~std::uint64_t{0} << (word + 1));
        const auto next = static_cast<std::size_t>(std::countr_zero(after != 0 ? after : summary_));
        return next * 64 + static_cast<std::size_t>(std::countr_zero(words_[next]));
    }

    std::uint64_t now_ = 0;  // the time last taken; the ring holds times up to kSpan after it
    std::array<std::uint64_t, kSpan> slots_{};
    std::array<std::uint64_t, kSpan / 64> words_{};
    std::uint64_t summary_ = 0;
    std::array<std::uint64_t, 64> far_{};
    std::uint64_t farSources_ = 0;
    std::uint64_t farMin_ = kDone;
};

// The deltaTime of the first event at a time, and of the others at the same time.
struct Stamp {
    std::uint32_t first;
    std::uint32_t rest;
};

// Stamps each time with the ticks since the time before: the deltaTime of a merged track.
struct Deltas {
    std::uint64_t previous = 0;
    Stamp operator()(std::uint64_t t) {
        // A delta within one track is at most 28 bits, and so is the step to the time before.
        const Stamp stamp{static_cast<std::uint32_t>(t - previous), 0};
        previous = t;
        return stamp;
    }
};

// Merges sources whose events each come in time order: by time, then source order, then order
// within the source. stampAt(time) is asked once for each time, in ascending order. Up to 64
// sources wait for their turn in NextTimes, all those at one time together; more in a heap that
// stays with a source while it stays first.
template <typename Source, typename StampAt>
void MergeByTime(std::vector<Source>& sources, StampAt&& stampAt) {
    if (sources.size() <= 64) {
        NextTimes next;
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (sources[i].Start()) next.Put(i, sources[i].time);
        std::uint64_t t = 0;
        std::uint64_t at = 0;
        while (next.Take(t, at)) {
            Stamp stamp = stampAt(t);
            for (; at != 0; at &= at - 1) {
                const auto i = static_cast<std::size_t>(std::countr_zero(at));
                const std::uint64_t n = sources[i].Take(stamp.first, stamp.rest);
                stamp.first = stamp.rest;
                if (n != kDone) next.Put(i, n);
            }
        }
        return;
    }
    using Key = std::pair<std::uint64_t, std::size_t>;
    const std::greater<Key> later;
    std::vector<Key> heap;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i].Start()) heap.push_back({sources[i].time, i});
    std::make_heap(heap.begin(), heap.end(), later);
    std::uint64_t stamped = kDone;
    Stamp stamp{};
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        Key key = heap.back();
        heap.pop_back();
        for (;;) {
            if (key.first != stamped) stamp = stampAt(stamped = key.first);
            key.first = sources[key.second].Take(stamp.first, stamp.rest);
            stamp.first = stamp.rest;
            if (key.first == kDone) break;
            if (!heap.empty() && later(key, heap.front())) {
                heap.push_back(key);
                std::push_heap(heap.begin(), heap.end(), later);
                break;
            }
        }
    }
}

// Reads a checked chunk into its track. Out of line, so that its few values stay in registers.
[[gnu::noinline]] void ReadTrack(const Chunk& chunk, MidiTrack& track, MidiTexts* pool) {
    Reserve(track.MidiEvents, chunk.survey.events);
    TrackBytes<false> bytes(chunk.data);
    EventMaker make{&track.MidiEvents, &track, pool, nullptr, chunk.index};
    std::uint64_t total = 0;
    for (std::size_t n = chunk.survey.events; n > 0; --n) {
        make.deltaTime = bytes.Delta();
        total += make.deltaTime;
        bytes.Event(make);
    }
    track.TotalTime = total;
    track.NotesPlayed = make.notes;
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
    } catch (const MidiLoadError&) {
        tracks.clear();
        *pool_ = {};
        throw;  // the clock's own refusal
    } catch (const std::exception& e) {
        tracks.clear();
        *pool_ = {};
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
    // A cut track is read whole when its End_of_Track comes before the file ends.
    if (!chunks.empty() && chunks.back().cut) {
        bool whole = false;
        try {
            chunks.back().survey = SurveyTrack(chunks.back().data);
            whole = chunks.back().survey.ended;
        } catch (const std::out_of_range&) {
        }
        if (!whole && !options.leaveOutCutTracks) throw std::out_of_range("Track cut short by the end of the file");
        if (!whole) chunks.pop_back();
    }
    tracksLeftOut_ = trackCount - static_cast<int>(chunks.size());
    if (trackCount > 0 && chunks.empty()) throw std::runtime_error("No track read whole");
    // Every byte is checked before anything is stored; the reading below goes over them again.
    std::size_t total = 0;
    std::size_t texts = 0;
    std::size_t textBytes = 0;
    for (Chunk& c : chunks) {
        if (!c.cut) c.survey = SurveyTrack(c.data);
        total += c.survey.events;
        texts += c.survey.texts;
        textBytes += c.survey.textBytes;
    }
    if (options.clock) options.clock->Start(*this);

    MidiTexts* pool = options.keepTexts ? pool_.get() : nullptr;
    if (pool) {
        pool->chars.reserve(textBytes);
        pool->texts.reserve(texts);
    }
    std::vector<MidiTrack> read(chunks.size());
    for (auto& t : read) t.Programs = t.DrumPrograms = {0};
    if ((options.combine || options.clock) && !chunks.empty()) {
        MidiTrack merged;
        Reserve(merged.MidiEvents, total);
        std::vector<MergedTrack> sources;
        for (std::size_t k = 0; k < chunks.size(); ++k)
            sources.push_back({TrackBytes<false>(chunks[k].data),
                               {&merged.MidiEvents, &read[k], pool, options.clock, chunks[k].index},
                               chunks[k].survey.events});
        Deltas deltas;
        if (options.clock) {
            MergeByTime(sources, [&deltas, clock = options.clock](std::uint64_t t) {
                deltas.previous = t;
                const std::uint32_t at = clock->At(t);
                return Stamp{at, at};
            });
        } else {
            MergeByTime(sources, deltas);
        }
        for (std::size_t k = 0; k < chunks.size(); ++k) read[k].NotesPlayed = sources[k].make.notes;
        merged.TotalTime = deltas.previous;
        MergeTotals(read, merged);
        tracks.push_back(std::move(merged));
        return;
    }
    for (std::size_t k = 0; k < chunks.size(); ++k) ReadTrack(chunks[k], read[k], pool);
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
    // With no text kept no event points at one.
    if (!pool_->texts.empty())
        for (MidiEvent& e : events) Fields::DropData(e);
    return events;
}

void MidiFile::CombineTracks() {
    if (tracks.size() < 2) return;
    MidiTrack merged;
    std::size_t total = 0;
    for (const auto& t : tracks) total += t.MidiEvents.size();
    Reserve(merged.MidiEvents, total);
    std::vector<StoredTrack> sources;
    for (const auto& t : tracks) sources.push_back({&t.MidiEvents, &merged.MidiEvents});
    Deltas deltas;
    MergeByTime(sources, deltas);
    merged.TotalTime = deltas.previous;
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
