/*
 * Loads accompaniment styles and drum fills into the player and sends a style's instrument set-up.
 * The style loads each build a fresh StyleBytes and hand it to Install, which parses it first and
 * swaps the slot only on success, so a refused style leaves the slot's old one. Because the raw
 * bytes stay in the slot, Reload can parse the same style again at another beat length. Drum fills
 * bypass the slots: LoadDrum turns their events into tick positions within one bar.
 */
#include "keyboard/BianZou1234.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/InterfaceSound.h"
#include "engine/Application.h"
#include "keyboard/MidiFile.h"

namespace {
constexpr int kFirstStyleChannel = 3;
constexpr int kLastStyleChannel = 15;

// Calls InterfaceSound directly instead of Send, so sounding_ is not updated here. Channels 0 to 2
// are left alone.
void ControllerOnStyleChannels(int controller, int value) {
    for (int ch = kFirstStyleChannel; ch <= kLastStyleChannel; ++ch)
        InterfaceSound::SendMessageSynth(0xB0 + ch, controller, value);
}

// A bar of 6 lasts three quarter notes. Applying this twice is harmless, since 3 stays 3.
int QuarterNotes(int paizi) { return paizi == 6 ? 3 : paizi; }
}  // namespace

void BianZou1234::SoundOffStyleChannels() { ControllerOnStyleChannels(120, 0); }

std::int32_t BianZou1234::toUnsignedInt(std::span<const std::uint8_t> bytes, std::size_t index, std::size_t length) {
    // Comparing length with the bytes left, rather than adding index and length, cannot wrap
    // around; the first test keeps the subtraction from going below zero.
    if (index > bytes.size() || length > bytes.size() - index) throw std::out_of_range("toUnsignedInt past the end");
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < length; ++k) value = (value << 8) | bytes[index + k];
    // Four bytes with the top bit set come out negative, which PasureChord refuses. 00 00 01 2C
    // gives 300.
    return static_cast<std::int32_t>(value);
}

// Only one digit is read: "Waltz3-90.stl" gives 3, "a6-1.stl" gives 3 as well, and "a-b.stl" gives
// 0.
int BianZou1234::MeterFromPath(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dash = name.rfind('-');
    if (dash == std::string::npos || dash == 0) return 0;
    const char beats = name[dash - 1];
    if (beats < '1' || beats > '9') return 0;
    return QuarterNotes(beats - '0');
}

// The sound stops even when i is no valid slot. styleBytes[i] is kept, so Reload can still fill
// the slot again.
void BianZou1234::IntiBianZou1234(int i) {
    SoundOff();
    if (!ValidSlot(i)) return;
    if (midiSequencers[i]) midiSequencers[i]->DisPose();
    midiSequencers[i] = std::make_unique<MidiSequencer>();
}

bool BianZou1234::PasureChord(const std::string& file, int onePaiTick, int bianzouI) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        InterfaceSound::DialogMessage("文件不存在，请重新下载！", "确定");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int pai = MeterFromPath(file);
    std::int32_t n = -1;
    // The file opens with a big-endian length n and a block of n bytes; the MIDI data follows, so
    // n = 300 puts it at offset 304. A file under four bytes keeps n at -1 and is refused below.
    if (bytes.size() >= 4) n = toUnsignedInt(bytes, 0, 4);
    if (n < 0 || static_cast<std::uint64_t>(n) + 4 > bytes.size() || !SaneMeter(pai) || !SaneBeat(onePaiTick) ||
        !ValidSlot(bianzouI)) {
        InterfaceSound::DialogMessage("加载出错！", "确定");
        return false;
    }
    auto style = std::make_unique<StyleBytes>();
    style->onePaiTick = onePaiTick;
    style->pai = pai;
    style->bianhuaABCD = file.find("+y") != std::string::npos;
    style->paiziTickCount = pai * onePaiTick;
    style->bytes.assign(bytes.begin() + 4 + n, bytes.end());
    if (!Install(bianzouI, std::move(style))) {
        InterfaceSound::DialogMessage("加载出错！", "确定");
        return false;
    }
    // Sets up the current variation, danqinBianzouI, which need not be the slot just loaded.
    SetYueqi();
    return true;
}

bool BianZou1234::PasureChord2(std::span<const std::uint8_t> bytes, const std::string& file, int onePaiTick,
                               int paizi, int bianzouI) {
    if (!ValidSlot(bianzouI)) return false;
    if (!SaneMeter(paizi) || !SaneBeat(onePaiTick)) {
        engine::Debug::Log("Style " + file + " refused: meter " + std::to_string(paizi) + ", beat " +
                           std::to_string(onePaiTick) + " ticks");
        return false;
    }
    auto style = std::make_unique<StyleBytes>();
    style->bytes.assign(bytes.begin(), bytes.end());
    style->pai = QuarterNotes(paizi);
    style->onePaiTick = onePaiTick;
    // Comes after the checks but before the parse: a refused meter or beat leaves the sound
    // running, while a style that fails to parse has already silenced it.
    SoundOff();
    style->bianhuaABCD = file.find("+y") != std::string::npos;
    style->paiziTickCount = style->pai * onePaiTick;
    return Install(bianzouI, std::move(style));
}

bool BianZou1234::Reload(int bianzouI, int onePaiTick) {
    SoundOff();
    if (!ValidSlot(bianzouI) || !styleBytes[bianzouI]) return false;
    if (!SaneBeat(onePaiTick)) {
        engine::Debug::Log("Style refused: beat " + std::to_string(onePaiTick) + " ticks");
        return false;
    }
    // Works on a copy, so the slot stays intact if Install fails. pai already counts quarter notes
    // and needs no conversion.
    auto style = std::make_unique<StyleBytes>(*styleBytes[bianzouI]);
    style->onePaiTick = onePaiTick;
    style->paiziTickCount = style->pai * onePaiTick;
    return Install(bianzouI, std::move(style));
}

bool BianZou1234::Install(int i, std::unique_ptr<StyleBytes> style) {
    auto sequencer = std::make_unique<MidiSequencer>();
    try {
        sequencer->LoadMidi(style->bytes, style->onePaiTick, style->pai);
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("Error Loading Midi:\n") + e.what());
        return false;
    }
    // Both values describe the outgoing style and must be taken before the moves below. A reload
    // from beat 50 to 60 in 4/4 gives oldBar 200 and a new bar of 240, with sameEvents true.
    const int oldBar = styleBytes[i] ? styleBytes[i]->paiziTickCount : 0;
    const bool sameEvents = styleBytes[i] && styleBytes[i]->bytes == style->bytes && styleBytes[i]->pai == style->pai;
    styleBytes[i] = std::move(style);
    midiSequencers[i] = std::move(sequencer);
    Retime(i, oldBar, sameEvents);
    return true;
}

bool BianZou1234::Loads(std::span<const std::uint8_t> bytes, bool style, const std::string& name) {
    try {
        if (style) {
            const int pai = MeterFromPath(name);
            MidiSequencer().LoadMidi(bytes, kShortestBeat, pai > 0 ? pai : 4);
        } else {
            MidiFile file(bytes, {.combine = true});
        }
        return true;
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("Error Loading Midi:\n") + e.what());
        return false;
    }
}

void BianZou1234::LoadDrum(std::span<const std::uint8_t> bytes, int onePaiTick, int paizi, int gumber) {
    try {
        const int pai = QuarterNotes(paizi);
        // Throwing here lands in the catch below, so a bad meter or beat is logged like a parse
        // error and no fill changes.
        if (!SaneMeter(paizi)) throw MidiLoadError("Meter of " + std::to_string(paizi) + " beats");
        if (!SaneBeat(onePaiTick)) throw MidiLoadError("Beat of " + std::to_string(onePaiTick) + " ticks");
        MidiFile file(bytes, {.combine = true});
        std::vector<MidiEvent> events = file.TakeEvents(0);
        // The fill starts at its first note-on.
        std::size_t firstOn = 0;
        while (firstOn < events.size() && events[firstOn].midiChannelEvent != MidiHelper::MidiChannelEvent::Note_On)
            ++firstOn;
        // Set-up events before that note move to tick 0 with it. Without any note-on the times
        // stay as they are.
        if (firstOn < events.size())
            for (std::size_t k = 0; k <= firstOn; ++k) events[k].deltaTime = 0;

        const std::uint64_t D = static_cast<std::uint64_t>(file.mheader.DeltaTiming);
        const std::uint64_t barTicks = D * static_cast<std::uint64_t>(pai);
        std::vector<MidiEvent> fill;
        std::uint64_t t = 0;
        for (auto& e : events) {
            t += e.deltaTime;
            if (t / barTicks != 0) break;  // only the first bar; later bars are dropped
            // deltaTime turns from a gap into a tick within the bar: with D = 480 and a beat of
            // 50, t = 720 becomes 75. Gaps of events on other channels are already in t, so
            // dropping those events shifts nothing.
            e.deltaTime = static_cast<std::uint32_t>(t * static_cast<std::uint64_t>(onePaiTick) / D);
            if ((e.channel & 0x0F) == MidiHelper::Drum_Channel) fill.push_back(e);
        }
        if (gumber == 1) midiDrum1 = std::move(fill);
        if (gumber == 2) midiDrum2 = std::move(fill);
        // Whichever fill was loaded, the next one to play is reset to fill 1.
        midiDrum = midiDrum1;
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("Error Loading Midi:\n") + e.what());
    }
}

void BianZou1234::SetYueqi() {
    SoundOff();
    // Controller 64 is the sustain pedal; at 0 it lets go of notes still held by it.
    ControllerOnStyleChannels(64, 0);
    if (ValidSlot(danqinBianzouI) && midiSequencers[danqinBianzouI]) {
        for (const MidiEvent& e : midiSequencers[danqinBianzouI]->chordMidi.C.A) {
            const int status = e.channel;
            if (status < 0x80 || status >= 0xF0) continue;
            // Skips note-off and note-on (0x80 to 0x9F), so set-up starts no notes; controllers,
            // program changes and pitch bends pass.
            if (status <= 0x9F) continue;
            if ((status & 0x0F) == MidiHelper::Drum_Channel) continue;
            Send(status, e.parameter1, e.parameter2);
        }
    }
    abcd = 0;
}
