#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "host/desktop/WavWriter.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

namespace host::desktop {

// FluidSynth with a General MIDI soundfont, played through the audio device, or rendered into a WAV
// file (following the wall clock, or block by block for tests), or silent.
class Synthesizer {
public:
    enum class Output { Device, Wav, None };
    struct Options {
        std::string soundfont;  // "" : the setting "soundfont", else the Debian soundfont
        Output output = Output::Device;
        std::string wavPath;
        bool followClock = true;  // Wav: render in step with the wall clock (false: only Render does)
        int sampleRate = 44100;
        double gain = 0.6;
    };

    Synthesizer() = default;
    ~Synthesizer();
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    static std::string FindSoundFont();

    bool Start(const Options& options, std::string* error = nullptr);
    bool started() const { return synth_ != nullptr; }
    // Sound reaches a device or a file.
    Output output() const { return output_; }

    // One channel message; program changes select a voice, system messages are ignored.
    void Midi(int status, int data1, int data2);
    // Voice selection; channel 9 always plays the drum bank.
    void ProgramSelect(int channel, int bank, int program);
    // Bank and program a channel plays now.
    std::pair<int, int> Program(int channel) const;

    // Wav output: renders this many frames now.
    void Render(std::size_t frames);
    // Wav output on a simulated clock: renders up to this many seconds of sound in all (time before
    // the start is silence); nothing when the file is already that long.
    void RenderUntil(double seconds);
    // Wav output following the clock: renders the frames due by now.
    void Pump();
    // Ends the output; the WAV file is complete after this.
    bool Stop(std::string* error = nullptr);

    static constexpr int kDrumChannel = 9;
    static constexpr int kDrumBank = 128;

private:
    void RenderLocked(std::size_t frames);
    void CatchUpLocked();

    mutable std::mutex lock_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    int soundfontId_ = -1;
    Output output_ = Output::None;
    bool followClock_ = true;
    int sampleRate_ = 44100;
    WavWriter wav_;
    std::chrono::steady_clock::time_point started_{};
    std::uint64_t rendered_ = 0;
};

}  // namespace host::desktop
