/*
 * Plays MIDI messages into WAV files and measures what comes back: loudness by RMS, pitch by
 * autocorrelation, and the times at which sound starts. The fixture's tests drive a Synthesizer by
 * hand: Start opens the file, Midi and Render alternate to place events in time, and Finish stops
 * the synthesizer before the file is read. The DesktopSound tests reach the synthesizer through
 * the desktop host or app instead, with settings overrides choosing the output. Levels are mostly
 * judged against loose limits or each other, since they depend on the soundfont.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/InterfaceSound.h"
#include "core/Settings.h"
#include "engine/World.h"
#include "host/desktop/DesktopApp.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/Synthesizer.h"
#include "host/desktop/WavWriter.h"
#include "tests/support/AppHarness.h"

using host::desktop::ReadWav;
using host::desktop::Synthesizer;
using host::desktop::WavData;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;

// The process id keeps test runs going on side by side out of each other's files; the name
// separates the tests within one process.
fs::path TempWav(const std::string& name) {
    return fs::temp_directory_path() / ("velto-synth-" + std::to_string(getpid()) + "-" + name + ".wav");
}

// Left channel of frames [from, to) of a stereo file.
std::vector<float> Left(const WavData& w, double fromSeconds, double toSeconds) {
    std::vector<float> out;
    // Seconds become frame numbers, so 0.5 s at 44100 is frame 22050. The end is cut to the frames
    // the file has, and a window wholly past it comes back empty.
    const auto a = static_cast<std::size_t>(fromSeconds * w.sampleRate);
    const auto b = std::min(static_cast<std::size_t>(toSeconds * w.sampleRate), w.samples.size() / 2);
    // Samples are interleaved, so frame i has its left sample at 2 * i; the division brings 16-bit
    // values into -1 to 1.
    for (std::size_t i = a; i < b; ++i) out.push_back(w.samples[2 * i] / 32768.0f);
    return out;
}

// Root mean square of the window; an empty one counts as silence instead of dividing by zero.
float Rms(const std::vector<float>& x) {
    double s = 0;
    for (float v : x) s += static_cast<double>(v) * v;
    return x.empty() ? 0 : static_cast<float>(std::sqrt(s / static_cast<double>(x.size())));
}

// Autocorrelation pitch: the first lag whose correlation comes close to the best one, refined by a parabola.
double Pitch(const std::vector<float>& x, int rate) {
    // The lags searched cover 2000 Hz down to 40 Hz: at 44100 that is 22 to 1102 samples.
    const int minLag = rate / 2000, maxLag = rate / 40;
    const std::size_t n = x.size() - static_cast<std::size_t>(maxLag);
    std::vector<double> r(static_cast<std::size_t>(maxLag) + 2, 0);
    double energy = 0;
    for (std::size_t i = 0; i < n; ++i) energy += static_cast<double>(x[i]) * x[i];
    // Silence has no pitch: 0 is returned before the correlations are divided by the energy.
    if (energy <= 0) return 0;
    double best = 0;
    for (int lag = minLag; lag <= maxLag + 1; ++lag) {
        double s = 0;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<double>(x[i]) * x[i + static_cast<std::size_t>(lag)];
        r[static_cast<std::size_t>(lag)] = s / energy;
        if (lag <= maxLag) best = std::max(best, r[static_cast<std::size_t>(lag)]);
    }
    for (int lag = minLag + 1; lag <= maxLag; ++lag) {
        const auto l = static_cast<std::size_t>(lag);
        // A periodic sound correlates almost as well at two or three periods as at one, so taking
        // the best lag could answer an octave too low. At 44100, 440 Hz peaks near lags 100, 200
        // and 301; the first local peak within a tenth of the best is the 100.
        if (r[l] >= 0.9 * best && r[l] >= r[l - 1] && r[l] >= r[l + 1]) {
            const double den = r[l - 1] - 2 * r[l] + r[l + 1];
            // The top of a parabola through the three points gives the fraction of a lag.
            // Neighbours 0.90 and 0.96 around 1.00 give den -0.14 and a shift of about 0.21
            // towards the higher side.
            const double shift = den != 0 ? 0.5 * (r[l - 1] - r[l + 1]) / den : 0;
            return rate / (lag + shift);
        }
    }
    return 0;
}

// Equal temperament from note 69 at 440 Hz: twelve notes down, 57, is 220 Hz, and twelve up, 81,
// is 880 Hz.
double NoteFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

class SynthesizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a machine without a
        // soundfont gets this one message.
        ASSERT_FALSE(Synthesizer::FindSoundFont().empty()) << "no General MIDI soundfont (fluid-soundfont-gm)";
    }
    void TearDown() override {
        // The error code form does not throw for a file that was never written, which can happen
        // when a test failed early.
        std::error_code ec;
        for (const auto& p : files_) fs::remove(p, ec);
    }
    // A synthesizer that renders into a fresh WAV file by hand.
    fs::path Start(Synthesizer& synth, const std::string& name) {
        const fs::path path = TempWav(name);
        files_.push_back(path);
        Synthesizer::Options o;
        o.output = Synthesizer::Output::Wav;
        o.wavPath = path.string();
        // Time moves only with the Render calls, so the file's length is exactly the frames the
        // test asked for.
        o.followClock = false;
        o.sampleRate = kRate;
        std::string error;
        EXPECT_TRUE(synth.Start(o, &error)) << error;
        return path;
    }
    // The synthesizer has to be stopped before the file is read. Failures are recorded with EXPECT
    // because gtest's ASSERT cannot be used in a function that returns a value; the caller then
    // gets whatever was read.
    WavData Finish(Synthesizer& synth, const fs::path& path) {
        std::string error;
        EXPECT_TRUE(synth.Stop(&error)) << error;
        WavData w;
        EXPECT_TRUE(ReadWav(path.string(), w, &error)) << error;
        return w;
    }
    std::vector<fs::path> files_;
};

}  // namespace

TEST_F(SynthesizerTest, NotesSoundAtTheirPitch) {
    Synthesizer synth;
    const fs::path path = Start(synth, "pitch");
    struct Case { int program, note; };
    const Case cases[] = {{73, 57}, {73, 69}, {73, 81}, {0, 60}, {19, 64}};  // flute, piano, organ
    for (const auto& c : cases) {
        // The high half of the status byte is the message (0xC0 program change, 0x90 note on, 0x80
        // note off, 0xB0 controller), the low half the channel.
        synth.Midi(0xC0, c.program, 0);
        synth.Midi(0x90, c.note, 100);
        // Each case takes one second, 26460 frames held and 17640 of release, so case i starts at
        // second i of the file.
        synth.Render(kRate * 6 / 10);
        synth.Midi(0x80, c.note, 0);
        synth.Render(kRate * 4 / 10);  // release
    }
    const WavData w = Finish(synth, path);
    ASSERT_EQ(w.sampleRate, kRate);
    ASSERT_EQ(w.channels, 2);
    ASSERT_EQ(w.samples.size(), std::size(cases) * kRate * 2u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("program " + std::to_string(cases[i].program) + " note " + std::to_string(cases[i].note));
        // The window skips the attack and ends before the note-off at 0.6 s.
        const auto part = Left(w, static_cast<double>(i) + 0.15, static_cast<double>(i) + 0.55);
        EXPECT_GT(Rms(part), 0.01f);
        const double f = Pitch(part, kRate);
        ASSERT_GT(f, 0);
        // The distance is in semitones: 450 Hz for note 69 is off by 0.39 and passes, 470 Hz by
        // 1.14 and fails.
        EXPECT_LT(std::abs(12 * std::log2(f / NoteFrequency(cases[i].note))), 1.0) << f << " Hz";
    }
}

TEST_F(SynthesizerTest, ControllersActOnTheSynthesizer) {
    Synthesizer synth;
    const fs::path path = Start(synth, "controllers");
    // Each part lasts half a second.
    std::size_t parts = 0, rendered = 0;
    auto render = [&](std::size_t frames) {
        synth.Render(frames);
        rendered += frames;
    };
    auto part = [&](auto&& play) {
        play();
        // Fills the part up to the next half second whatever play rendered itself: the first part
        // renders 4410 frames, so 17640 are added to reach 22050.
        render(++parts * kRate / 2 - rendered);
    };
    synth.Midi(0xB0, 91, 0);  // no reverb send: nothing rings on after the voices stop
    synth.Midi(0xB0, 93, 0);
    // 0: sustain holds a released note.
    part([&] {
        synth.Midi(0xB0, 64, 127);
        synth.Midi(0x90, 60, 100);
        render(kRate / 10);
        synth.Midi(0x80, 60, 0);
    });
    // 0.5: all sound off silences it at once, pedal or not.
    part([&] { synth.Midi(0xB0, 120, 0); });
    // 1.0: volume 0 keeps a note silent.
    part([&] {
        // The pedal from part 0 is still down and has to come up here, or it would go on holding
        // released notes.
        synth.Midi(0xB0, 64, 0);
        synth.Midi(0xB0, 7, 0);
        synth.Midi(0x90, 62, 110);
    });
    // 1.5: volume back up: heard.
    part([&] {
        // Note 62 was never released, so it may be heard again beside the new one.
        synth.Midi(0xB0, 7, 100);
        synth.Midi(0x90, 64, 110);
    });
    // 2.0: with full reverb send, the room rings on after all sound off.
    part([&] {
        // Ends the notes of the earlier parts first, so that the reverb is fed by note 67.
        synth.Midi(0xB0, 120, 0);
        synth.Midi(0xB0, 91, 127);
        synth.Midi(0x90, 67, 120);
    });
    part([&] { synth.Midi(0xB0, 120, 0); });
    const WavData w = Finish(synth, path);
    const float held = Rms(Left(w, 0.3, 0.5));  // held by the pedal after the note-off at 0.1 s
    const float dry = Rms(Left(w, 0.6, 1.0));   // all sound off, little reverb: only a faint room
    const float muted = Rms(Left(w, 1.05, 1.5));
    const float heard = Rms(Left(w, 1.6, 2.0));
    const float wet = Rms(Left(w, 2.6, 3.0));   // all sound off, full reverb send
    EXPECT_GT(held, 0.005f);
    EXPECT_LT(dry, held * 0.05f);
    EXPECT_LT(muted, 0.0002f);
    EXPECT_GT(heard, 0.005f);
    EXPECT_GT(wet, dry * 3);
}

TEST_F(SynthesizerTest, ProgramChangeOnChannelNineSelectsTheDrumBank) {
    Synthesizer synth;
    const fs::path path = Start(synth, "drums");
    // Channels count from 0, so 9 is General MIDI's percussion channel; soundfonts keep drum kits
    // in bank 128.
    synth.Midi(0xC9, 25, 0);        // program change: channel 9, program 25
    EXPECT_EQ(synth.Program(9), (std::pair<int, int>{128, 25}));
    synth.ProgramSelect(9, 0, 0);   // a melodic bank asked for on channel 9 is still the drums
    EXPECT_EQ(synth.Program(9).first, 128);
    synth.Midi(0xC2, 40, 0);        // a melodic channel: bank 0, violin
    EXPECT_EQ(synth.Program(2), (std::pair<int, int>{0, 40}));
    synth.ProgramSelect(3, 77, 5);  // a bank the soundfont lacks falls back to General MIDI
    EXPECT_EQ(synth.Program(3), (std::pair<int, int>{0, 5}));
    synth.Midi(0x99, 38, 120);      // snare
    synth.Render(kRate / 4);
    const WavData w = Finish(synth, path);
    EXPECT_GT(Rms(Left(w, 0.0, 0.2)), 0.01f);
}

TEST(DesktopSound, IntiFluidAnswersSoundOKAndTheSettingWavRecordsWhatWasPlayed) {
    testing_support::AppHarness app;
    const fs::path wav = TempWav("host");
    Settings::Override("wav", wav.string());
    int soundOk = 0;
    // The answer is a message to the object named "Main Camera", so the listener is in place
    // before IntiFluid is called.
    app.world().CreateObject("Main Camera")->AddComponent<engine::Component>()->RegisterMessage(
        "SoundOK", [&](const std::string&) { ++soundOk; });
    {
        host::desktop::DesktopHost host(app.world(), {});
        InterfaceSound::SetActivity(&host);
        InterfaceSound::IntiFluid();
        app.StepFrames(1);
        EXPECT_EQ(soundOk, 1);
        EXPECT_EQ(host.synthesizer().output(), Synthesizer::Output::Wav);
        InterfaceSound::SendMessageSynth(0xC0, 73, 0);  // goes as a voice selection
        EXPECT_EQ(host.synthesizer().Program(0), (std::pair<int, int>{0, 73}));
        InterfaceSound::SendMessageSynth(0x90, 69, 100);
        host.synthesizer().Render(kRate / 2);
        // InterfaceSound holds a pointer to the host, which has to be taken back before the host
        // leaves its scope.
        InterfaceSound::SetActivity(nullptr);
        host.Shutdown();
    }
    WavData w;
    std::string error;
    ASSERT_TRUE(ReadWav(wav.string(), w, &error)) << error;
    const auto part = Left(w, 0.1, 0.45);
    EXPECT_GT(Rms(part), 0.01f);
    EXPECT_LT(std::abs(12 * std::log2(Pitch(part, w.sampleRate) / 440.0)), 1.0);
    fs::remove(wav);
}

namespace {

// Where the sound starts after a silence: the first 1 ms block louder than the threshold.
std::vector<double> Onsets(const WavData& w, float threshold = 0.01f) {
    std::vector<double> out;
    const auto all = Left(w, 0, static_cast<double>(w.samples.size() / 2) / w.sampleRate);
    // One millisecond is 44 frames at 44100, which is also how finely an onset is placed.
    const std::size_t block = static_cast<std::size_t>(w.sampleRate) / 1000;
    bool sounding = false;
    int quiet = 0;
    for (std::size_t i = 0; i + block <= all.size(); i += block) {
        const float level = Rms({all.begin() + static_cast<long>(i), all.begin() + static_cast<long>(i + block)});
        if (!sounding && level > threshold) {
            out.push_back(static_cast<double>(i) / w.sampleRate);
            sounding = true;
        }
        // A note counts as over only after more than 50 blocks in a row below a quarter of the
        // threshold. A 1 ms block is less than half a cycle of 440 Hz, so its level swings within
        // a note, and a single limit would report false onsets.
        quiet = level < threshold / 4 ? quiet + 1 : 0;
        if (quiet > 50) sounding = false;
    }
    return out;
}

}  // namespace

TEST(DesktopSound, OffscreenFramesGiveTheirTimeInSoundWithNotesWhereTheyWerePlayed) {
    testing_support::AppHarness app;
    const fs::path wav = TempWav("offscreen");
    Settings::Override("wav", wav.string());
    // Notes at frames 60, 150 and 240 (1.0, 2.5 and 4.0 s at 60 frames a second), and one at the
    // tick of 3.33 s, between two frames; each sounds for a tenth of a second.
    struct Player : engine::Component {
        long ticks = 0;
        std::vector<long> offAt;
        void Awake() override {
            // The 333rd message stands for 3.33 s, which at 60 frames a second falls between
            // frames 199 and 200.
            RegisterMessage("Drum", [this](const std::string&) {
                if (++ticks == 333) Play();
            });
        }
        void Start() override { InterfaceSound::IntiFluid(); }
        void Update() override {
            const long f = engine::World::Current()->frameCount();
            if (f == 60 || f == 150 || f == 240) Play();
            // std::erase returns how many entries it removed, so the note-off goes out only on a
            // frame where one is due.
            if (std::erase(offAt, f)) InterfaceSound::SendMessageSynth(0x80, 69, 0);
        }
        void Play() {
            InterfaceSound::SendMessageSynth(0x90, 69, 110);
            offAt.push_back(engine::World::Current()->frameCount() + 6);
        }
    };
    app.world().CreateObject("Main Camera")->AddComponent<Player>();
    host::desktop::Options o;
    o.screenshot = TempWav("offscreen-picture").replace_extension(".png").string();
    // 300 frames at 60 a second are the 5 seconds the file has to last.
    o.frames = 300;
    {
        host::desktop::DesktopApp desktop(o);
        std::string error;
        ASSERT_TRUE(desktop.Open(&error)) << error;
        desktop.Attach(app.world());
        ASSERT_EQ(desktop.Run(), 0);
    }
    WavData w;
    std::string error;
    ASSERT_TRUE(ReadWav(wav.string(), w, &error)) << error;
    const double frame = 1.0 / 60;
    EXPECT_NEAR(static_cast<double>(w.samples.size() / 2) / w.sampleRate, 5.0, frame);
    const std::vector<double> onsets = Onsets(w);
    ASSERT_EQ(onsets.size(), 4u);
    EXPECT_NEAR(onsets[0], 1.0, frame);
    EXPECT_NEAR(onsets[1], 2.5, frame);
    EXPECT_NEAR(onsets[2], 3.33, 0.004) << "at its tick, not at a frame";
    EXPECT_NEAR(onsets[3], 4.0, frame);
    fs::remove(wav);
    fs::remove(o.screenshot);
}

TEST(DesktopSound, WithoutASoundDeviceTheAppSaysSoOnceAndTheSynthesizersOwnWordsAreDebugLines) {
    testing_support::AppHarness app;
    Settings::Override("audio-driver", "no-such-driver");
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    engine::Debug::sink = [&](engine::LogLevel level, const std::string& text) { lines.push_back({level, text}); };
    {
        host::desktop::DesktopHost host(app.world(), {});
        host.IntiFluid();
        host.IntiFluid();  // a second start says nothing more
        EXPECT_EQ(host.synthesizer().output(), Synthesizer::Output::None);
        host.SendMidi(0x90, 60, 100);  // silent, and no complaint
        host.Shutdown();
    }
    // The sink refers to the local lines and must not outlive them.
    engine::Debug::sink = nullptr;
    std::vector<std::string> shown, debug;
    for (const auto& [level, text] : lines) (level == engine::LogLevel::Debug ? debug : shown).push_back(text);
    // Comparing the whole list shows both the wording and that nothing else was logged above debug
    // level.
    EXPECT_EQ(shown, (std::vector<std::string>{"sound: no audio device; running silent"}));
    EXPECT_FALSE(debug.empty()) << "FluidSynth's own message about the driver";
    for (const auto& text : debug) EXPECT_EQ(text.rfind("fluidsynth: ", 0), 0u) << text;
}
