#include "keyboard/MidiFile.h"

#include <algorithm>
#include <cstring>

namespace {

using MCE = MidiHelper::MidiChannelEvent;
using MME = MidiHelper::MidiMetaEvent;

// Reads big-endian numbers from a bounded view; any read past its end throws std::out_of_range.
struct Cursor {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;

    std::size_t left() const { return data.size() - pos; }
    void need(std::size_t n) const {
        if (n > left()) throw std::out_of_range("Read past the end of the data");
    }
    std::uint8_t peek() const {
        need(1);
        return data[pos];
    }
    std::uint8_t u8() {
        need(1);
        return data[pos++];
    }
    std::uint32_t be(int n) {
        need(static_cast<std::size_t>(n));
        std::uint32_t v = 0;
        for (int k = 0; k < n; ++k) v = (v << 8) | data[pos++];
        return v;
    }
    std::span<const std::uint8_t> take(std::size_t n) {
        need(n);
        auto s = data.subspan(pos, n);
        pos += n;
        return s;
    }
    std::uint32_t vlq() { return MidiFile::GetTime(data, pos); }
};

std::string Text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

void AddOnce(std::vector<std::uint8_t>& list, std::uint8_t value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

void ReadMeta(Cursor& c, MidiEvent& e) {
    const std::uint8_t type = c.u8();
    // The length is a variable-length number, so long texts keep the track in step.
    const std::uint32_t length = c.vlq();
    const auto body = c.take(length);
    const auto len8 = static_cast<std::uint8_t>(std::min<std::uint32_t>(length, 255));
    switch (type) {
        case 0x00: e.midiMetaEvent = MME::Sequence_Number; break;
        case 0x01:
        case 0x02:
        case 0x03:
            e.midiMetaEvent = type == 0x01 ? MME::Text_Event : type == 0x02 ? MME::Copyright_Notice : MME::Sequence_Or_Track_Name;
            e.parameter1 = len8;
            e.Parameters[0] = len8;
            e.Parameters[1] = Text(body);
            break;
        case 0x04:
        case 0x05:
        case 0x06:
        case 0x07:
            e.midiMetaEvent = type == 0x04 ? MME::Instrument_Name
                              : type == 0x05 ? MME::Lyric_Text
                              : type == 0x06 ? MME::Marker_Text
                                             : MME::Cue_Point;
            e.Parameters[0] = Text(body);
            break;
        case 0x20:
            e.midiMetaEvent = MME::Midi_Channel_Prefix_Assignment;
            e.parameter1 = len8;
            e.Parameters[0] = len8;
            e.Parameters[1] = static_cast<std::uint8_t>(body.empty() ? 0 : body[0]);
            break;
        case 0x2F: e.midiMetaEvent = MME::End_of_Track; break;
        case 0x51: {
            e.midiMetaEvent = MME::Tempo;
            e.Parameters[4] = len8;
            std::uint32_t mpqn = 0;
            for (std::size_t k = 0; k < std::min<std::size_t>(body.size(), 3); ++k) mpqn = (mpqn << 8) | body[k];
            e.Parameters[0] = mpqn;
            break;
        }
        case 0x54:
        case 0x58:
        case 0x59:
            e.midiMetaEvent = type == 0x54 ? MME::Smpte_Offset : type == 0x58 ? MME::Time_Signature : MME::Key_Signature;
            for (std::size_t k = 0; k < std::min<std::size_t>(body.size(), 4); ++k) e.Parameters[k] = body[k];
            break;
        case 0x7F:
            e.midiMetaEvent = MME::Sequencer_Specific_Event;
            e.Parameters[4] = len8;
            e.Parameters[0] = std::vector<std::uint8_t>(body.begin(), body.end());
            break;
        default: break;
    }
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

void ReadChannel(Cursor& c, std::uint8_t s, int trackIndex, MidiTrack& track, MidiEvent& e) {
    const std::uint8_t kind = s & 0xF0;
    const bool twoBytes = kind != 0xC0 && kind != 0xD0;
    const std::uint8_t d1 = c.u8();
    const std::uint8_t d2 = twoBytes ? c.u8() : 0;
    e.channel = s;
    e.parameter1 = d1;
    e.Parameters[0] = s;
    switch (kind) {
        case 0x80:
        case 0x90:
            e.midiChannelEvent = (kind == 0x90 && d2 != 0) ? MCE::Note_On : MCE::Note_Off;
            if (kind == 0x90) ++track.NotesPlayed;
            e.parameter2 = d2;
            e.Parameters[1] = d1;
            e.Parameters[2] = d2;
            e.Parameters[4] = static_cast<std::int32_t>(trackIndex);
            break;
        case 0xA0:
            e.midiChannelEvent = MCE::Note_Aftertouch;
            e.parameter2 = d2;
            break;
        case 0xB0:
            e.midiChannelEvent = MCE::Controller;
            e.parameter2 = d2;
            e.Parameters[1] = d1;
            e.Parameters[2] = d2;
            // The drum channel's volume is fixed.
            if (s == 0xB9 && d1 == 7) {
                e.parameter2 = 100;
                e.Parameters[2] = std::int32_t{100};
            }
            break;
        case 0xC0:
            e.midiChannelEvent = MCE::Program_Change;
            e.Parameters[1] = d1;
            if ((s & 0x0F) == MidiHelper::Drum_Channel) {
                e.parameter1 = 127;
                AddOnce(track.DrumPrograms, 127);
            } else {
                AddOnce(track.Programs, d1);
            }
            break;
        case 0xD0: e.midiChannelEvent = MCE::Channel_Aftertouch; break;
        default:
            e.midiChannelEvent = MCE::Pitch_Bend;
            e.parameter2 = d2;
            e.Parameters[1] = ((d2 * 128.0 + d1) - 8192.0) / 8192.0;
            break;
    }
}

// Parses one track's data; a track cut short by the end of the file ends at its last whole event.
void ReadTrack(std::span<const std::uint8_t> data, bool cutShort, int trackIndex, MidiTrack& track) {
    track.Programs = {0};
    track.DrumPrograms = {0};
    Cursor c{data};
    std::uint8_t runningStatus = 0;
    while (c.pos < data.size()) {
        const std::size_t start = c.pos;
        try {
            MidiEvent e;
            e.deltaTime = c.vlq();
            std::uint8_t s = c.peek();
            if (s & 0x80) {
                c.pos++;
            } else if (runningStatus != 0) {
                s = runningStatus;
            } else {
                throw std::runtime_error("Data byte without a status byte");
            }
            if (s < 0xF0) {
                // Meta and system-exclusive events leave the running status in force.
                runningStatus = s;
                ReadChannel(c, s, trackIndex, track, e);
            } else if (s == 0xFF) {
                ReadMeta(c, e);
            } else if (s == 0xF0 || s == 0xF7) {
                c.take(c.vlq());
            } else {
                c.take(SystemDataBytes(s));
            }
            track.TotalTime += e.deltaTime;
            track.MidiEvents.push_back(std::move(e));
        } catch (const std::out_of_range&) {
            if (!cutShort) throw;
            c.pos = start;
            break;
        }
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

MidiFile::MidiFile(std::span<const std::uint8_t> bytes) {
    try {
        loadStream(bytes);
    } catch (const std::exception& e) {
        tracks.clear();
        throw MidiLoadError(e.what());
    }
}

void MidiFile::loadStream(std::span<const std::uint8_t> bytes) {
    Cursor c{bytes};
    const auto tag = c.take(4);
    if (std::memcmp(tag.data(), "MThd", 4) != 0) throw std::runtime_error("Not a valid midi file!");
    c.be(4);  // the header is taken to be 6 bytes whatever its length says
    mheader.setMidiFormat(static_cast<int>(c.be(2)));
    const auto trackCount = static_cast<std::int16_t>(c.be(2));
    if (trackCount < 0) throw std::runtime_error("Negative track count");
    const std::uint32_t division = c.be(2);
    mheader.DeltaTiming = static_cast<std::int32_t>(division & 0x7FFF);
    mheader.TimeFormat = (division & 0x8000) ? MidiHelper::MidiTimeFormat::FamesPerSecond
                                             : MidiHelper::MidiTimeFormat::TicksPerBeat;
    if (mheader.DeltaTiming == 0) throw std::runtime_error("Division of 0 ticks per quarter note");
    // Tracks are added as they are read, never allocated from the declared count.
    for (int i = 0; i < trackCount; ++i) {
        const auto trackTag = c.take(4);
        if (std::memcmp(trackTag.data(), "MTrk", 4) != 0) throw std::runtime_error("Invalid track!");
        const std::uint32_t declared = c.be(4);
        const bool cutShort = declared > c.left();
        const auto data = c.take(cutShort ? c.left() : declared);
        MidiTrack track;
        ReadTrack(data, cutShort, i, track);
        tracks.push_back(std::move(track));
    }
}

void MidiFile::BeatsPerMinute(std::uint32_t value) {
    BPM = value;
    MPQN = value == 0 ? 0 : MidiHelper::MicroSecondsPerMinute / value;
}

void MidiFile::MicroSecondsPerQuarterNote(std::uint32_t value) {
    MPQN = value;
    BPM = value == 0 ? 0 : MidiHelper::MicroSecondsPerMinute / value;
}

void MidiFile::CombineTracks() {
    if (tracks.size() < 2) return;
    struct Timed {
        std::uint64_t time;
        MidiEvent* event;
    };
    std::vector<Timed> timed;
    std::size_t total = 0;
    for (const auto& t : tracks) total += t.MidiEvents.size();
    timed.reserve(total);
    MidiTrack merged;
    for (auto& t : tracks) {
        merged.NotesPlayed += t.NotesPlayed;
        for (auto p : t.Programs) AddOnce(merged.Programs, p);
        for (auto p : t.DrumPrograms) AddOnce(merged.DrumPrograms, p);
        std::uint64_t time = 0;
        for (auto& e : t.MidiEvents) {
            time += e.deltaTime;
            timed.push_back({time, &e});
        }
    }
    // Stable: equal times keep track order, then file order.
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) { return a.time < b.time; });
    merged.MidiEvents.reserve(total);
    std::uint64_t previous = 0;
    for (auto& t : timed) {
        t.event->deltaTime = static_cast<std::uint32_t>(t.time - previous);
        merged.TotalTime += t.event->deltaTime;
        previous = t.time;
        merged.MidiEvents.push_back(std::move(*t.event));
    }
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
