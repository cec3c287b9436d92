/*
 * Turns channel messages into sound through one FluidSynth instance, whose output is pulled by an
 * audio driver, written to a WAV file, or absent. Start builds settings, synth and output in that
 * order, and Stop tears them down again. Public calls that touch the synth take lock_; helpers
 * ending in Locked expect it to be held already. For a WAV that follows the clock, the file is
 * first brought up to the present before a message changes the synth, so each change lands at its
 * own moment in the file.
 */
#include "host/desktop/Synthesizer.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <fluidsynth.h>

#include "core/Settings.h"
#include "engine/Application.h"
#include "host/desktop/MidiPorts.h"

namespace host::desktop {

namespace {

// FluidSynth's own chatter goes to the log's debug lines; failures are reported by the host once.
void FluidLog(int level, const char* message, void*) {
    // Lower FluidSynth levels are more severe, so this passes panic, error and warning.
    if (level <= FLUID_WARN) engine::Debug::LogDebug(std::string("fluidsynth: ") + (message ? message : ""));
}

// The log functions are global to the FluidSynth library, hence once per process however many
// synthesizers start.
void QuietFluid() {
    static std::once_flag once;
    std::call_once(once, [] {
        RouteAlsaMessagesToLog();  // FluidSynth's ALSA driver
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN}) fluid_set_log_function(level, FluidLog, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

}  // namespace

// The setting wins without a check that the file exists, so a wrong path shows up as a load
// failure in Start. An empty result means nothing was found.
std::string Synthesizer::FindSoundFont() {
    if (auto setting = Settings::Get("soundfont")) return *setting;
    for (const char* c : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec)) return c;
    }
    return {};
}

Synthesizer::~Synthesizer() { Stop(); }

// Stop runs before the lock is taken because it locks the same non-recursive mutex. A restart
// therefore closes the earlier output first.
bool Synthesizer::Start(const Options& o, std::string* error) {
    Stop();
    std::lock_guard guard(lock_);
    // Undoes a partial start. The synth goes before the settings it was built from, and both
    // pointers return to null so that started() reports false.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        if (synth_) delete_fluid_synth(synth_);
        if (settings_) delete_fluid_settings(settings_);
        synth_ = nullptr;
        settings_ = nullptr;
        return false;
    };
    QuietFluid();
    const std::string soundfont = o.soundfont.empty() ? FindSoundFont() : o.soundfont;
    if (soundfont.empty()) return fail("no soundfont (install fluid-soundfont-gm or set \"soundfont\")");

    settings_ = new_fluid_settings();
    if (!settings_) return fail("cannot create synthesizer settings");
    sampleRate_ = o.sampleRate > 0 ? o.sampleRate : 44100;
    fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate_);
    fluid_settings_setnum(settings_, "synth.gain", o.gain);
    // The audio driver renders on its own thread, which doesn't take lock_, so FluidSynth has to
    // guard its own state.
    fluid_settings_setint(settings_, "synth.threadsafe-api", 1);
    synth_ = new_fluid_synth(settings_);
    if (!synth_) return fail("cannot create the synthesizer");
    soundfontId_ = fluid_synth_sfload(synth_, soundfont.c_str(), 1);
    if (soundfontId_ == FLUID_FAILED) return fail("cannot load soundfont " + soundfont);
    // Channel 9 gets its drum kit here, so it plays drums even if no program change ever arrives.
    fluid_synth_program_select(synth_, kDrumChannel, soundfontId_, kDrumBank, 0);

    output_ = Output::None;
    followClock_ = o.followClock;
    rendered_ = 0;
    if (o.output == Output::Wav) {
        std::string why;
        if (!wav_.Open(o.wavPath, sampleRate_, 2, &why)) return fail(why);
        output_ = Output::Wav;
        started_ = std::chrono::steady_clock::now();
    } else if (o.output == Output::Device) {
        // An empty name leaves the driver setting untouched, so FluidSynth's default is tried
        // first and the named ones after it. If none opens, output_ stays None and Start still
        // succeeds: the synth accepts messages but is silent.
        std::vector<std::string> drivers;
        if (auto setting = Settings::Get("audio-driver")) drivers.push_back(*setting);
        else drivers = {"", "pulseaudio", "pipewire", "alsa"};
        for (const auto& name : drivers) {
            if (!name.empty()) fluid_settings_setstr(settings_, "audio.driver", name.c_str());
            driver_ = new_fluid_audio_driver(settings_, synth_);
            if (driver_) break;
        }
        if (driver_) output_ = Output::Device;
    }
    return true;
}

// Renders in blocks of at most 4096 frames to bound the buffer: 10000 frames become 4096, 4096 and
// 1808. Left and right share one interleaved buffer, starting at offsets 0 and 1 with a step of 2.
void Synthesizer::RenderLocked(std::size_t frames) {
    if (!synth_ || output_ != Output::Wav) return;
    std::vector<std::int16_t> block;
    while (frames > 0) {
        const std::size_t n = std::min<std::size_t>(frames, 4096);
        block.resize(n * 2);
        fluid_synth_write_s16(synth_, static_cast<int>(n), block.data(), 0, 2, block.data(), 1, 2);
        wav_.Write(block.data(), n);
        rendered_ += n;
        frames -= n;
    }
}

// The amount due is computed from the start time, not from the last call, so rounding never adds
// up. At 44100 Hz, 0.5 s after the start 22050 frames are due; with 20000 already rendered, 2050
// follow.
void Synthesizer::CatchUpLocked() {
    if (output_ != Output::Wav || !followClock_) return;
    const auto elapsed = std::chrono::steady_clock::now() - started_;
    const auto due = static_cast<std::uint64_t>(std::chrono::duration<double>(elapsed).count() * sampleRate_);
    if (due > rendered_) RenderLocked(due - rendered_);
}

void Synthesizer::Render(std::size_t frames) {
    std::lock_guard guard(lock_);
    RenderLocked(frames);
}

void Synthesizer::RenderUntil(double seconds) {
    std::lock_guard guard(lock_);
    // The negated comparison turns away NaN as well as zero and negative times, before the
    // conversion to an unsigned count.
    if (output_ != Output::Wav || followClock_ || !(seconds > 0)) return;
    const auto due = static_cast<std::uint64_t>(seconds * sampleRate_ + 0.5);
    if (due > rendered_) RenderLocked(due - rendered_);
}

void Synthesizer::Pump() {
    std::lock_guard guard(lock_);
    CatchUpLocked();
}

// The low four bits of the status are the channel and the high four the kind of message. Data
// bytes are clamped to 0..127 rather than rejected.
void Synthesizer::Midi(int status, int data1, int data2) {
    if (status < 0x80 || status > 0xEF) return;
    const int channel = status & 0x0F;
    data1 = std::clamp(data1, 0, 127);
    data2 = std::clamp(data2, 0, 127);
    if ((status & 0xF0) == 0xC0) {
        // For a program change data2 carries the bank. This must come before the lock below, since
        // ProgramSelect takes it itself.
        ProgramSelect(channel, data2, data1);
        return;
    }
    std::lock_guard guard(lock_);
    if (!synth_) return;
    CatchUpLocked();
    switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth_, channel, data1); break;
        case 0x90: fluid_synth_noteon(synth_, channel, data1, data2); break;  // velocity 0 is a note-off
        case 0xA0: fluid_synth_key_pressure(synth_, channel, data1, data2); break;
        case 0xB0: fluid_synth_cc(synth_, channel, data1, data2); break;
        case 0xD0: fluid_synth_channel_pressure(synth_, channel, data1); break;
        // Two 7-bit halves form a 14-bit value, low half first: 0 and 64 give 8192, the centre
        // position.
        case 0xE0: fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7)); break;
        default: break;
    }
}

// The fallback keeps the program and drops the bank: if bank 8 program 4 is absent, bank 0 program
// 4 is tried. The drum channel falls back to program 0 of its own bank.
void Synthesizer::ProgramSelect(int channel, int bank, int program) {
    if (channel < 0 || channel > 15) return;
    program = std::clamp(program, 0, 127);
    if (channel == kDrumChannel) bank = kDrumBank;
    std::lock_guard guard(lock_);
    if (!synth_) return;
    CatchUpLocked();
    // A voice the soundfont lacks falls back to the bank's first voice or to the General MIDI voice.
    if (fluid_synth_program_select(synth_, channel, soundfontId_, bank, program) == FLUID_OK) return;
    if (channel == kDrumChannel) {
        fluid_synth_program_select(synth_, channel, soundfontId_, kDrumBank, 0);
        return;
    }
    fluid_synth_program_select(synth_, channel, soundfontId_, 0, program);
}

// Gives {-1, -1} when no synth is running or FluidSynth can't answer for the channel.
std::pair<int, int> Synthesizer::Program(int channel) const {
    std::lock_guard guard(lock_);
    if (!synth_) return {-1, -1};
    int sfont = 0, bank = 0, program = 0;
    if (fluid_synth_get_program(synth_, channel, &sfont, &bank, &program) != FLUID_OK) return {-1, -1};
    return {bank, program};
}

// The driver goes first because its thread pulls sound from the synth. A WAV is then caught up
// while the synth still exists, so the sound up to this moment is in the file before it closes.
// Repeated calls are harmless, and the result is false only when closing the WAV fails.
bool Synthesizer::Stop(std::string* error) {
    std::lock_guard guard(lock_);
    bool ok = true;
    if (driver_) delete_fluid_audio_driver(driver_);
    driver_ = nullptr;
    if (output_ == Output::Wav) {
        CatchUpLocked();
        ok = wav_.Close(error);
    }
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
    output_ = Output::None;
    return ok;
}

}  // namespace host::desktop
