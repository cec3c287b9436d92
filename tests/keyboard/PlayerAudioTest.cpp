/*
 * Plays the built-in accompaniment styles through a real FluidSynth instance and checks both the
 * timing of the notes and the sound they make. The player's messages leave through the scripted
 * host, whose callbacks pass them to the synthesizer; after each player tick, 10 ms of audio is
 * rendered and appended to one sample buffer. Tick numbers therefore index the messages and the
 * audio alike, which lets the test measure the loudness of a single beat. Each variation's
 * rendering is also saved as a WAV file.
 */
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/InterfaceSound.h"
#include "engine/Application.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "host/scripted/ScriptedHost.h"
#include "keyboard/BianZou1234.h"

namespace {

constexpr int kRate = 44100;
// 44100 / 100 is exactly 441 frames, or 882 interleaved floats, so tick positions in the buffer
// never drift.
constexpr int kTickFrames = kRate / 100;  // one 10 ms tick
const char* const kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

const std::vector<std::string> kStyles = {"default1 4-4 +y", "default2 4-4 +y", "default3 4-4", "default4 4-4 +y"};
const std::vector<std::string> kFills = {"defaultdrum1 4-4", "defaultdrum2 4-4"};

// A FluidSynth instance fed with the player's messages, rendering 10 ms of stereo samples a tick.
class Synth {
public:
    Synth() {
        settings_ = new_fluid_settings();
        // Settings have to be in place before the synthesizer is created from them. Reverb and
        // chorus are off so that no effect tail outlasts the notes when silence is measured after
        // the stop.
        fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
        fluid_settings_setint(settings_, "synth.reverb.active", 0);
        fluid_settings_setint(settings_, "synth.chorus.active", 0);
        synth_ = new_fluid_synth(settings_);
        sfont_ = fluid_synth_sfload(synth_, kSoundFont, 1);
    }
    ~Synth() {
        // The synthesizer uses the settings object, so it is deleted first.
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    bool ok() const { return synth_ && sfont_ != FLUID_FAILED; }

    void Midi(int status, int d1, int d2) {
        const int ch = status & 0x0F;
        switch (status & 0xF0) {
            case 0x90:
                // In MIDI a note-on of velocity 0 means note-off, hence the fall-through.
                if (d2 > 0) {
                    fluid_synth_noteon(synth_, ch, d1, d2);
                    break;
                }
                [[fallthrough]];
            case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
            case 0xB0: fluid_synth_cc(synth_, ch, d1, d2); break;
            // The bend is a 14-bit value with the low seven bits first: data bytes 0 and 64 give
            // 64 << 7 = 8192, the centre.
            case 0xE0: fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7)); break;
            default: break;
        }
    }
    void Program(int channel, int /*bank*/, int program) { fluid_synth_program_change(synth_, channel, program); }

    void Render(std::vector<float>& out) {
        const std::size_t at = out.size();
        out.resize(at + 2 * kTickFrames);
        // The data pointer is taken after the resize, which may move the buffer. Left fills the
        // even offsets and right the odd ones.
        fluid_synth_write_float(synth_, kTickFrames, out.data() + at, 0, 2, out.data() + at, 1, 2);
    }

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    int sfont_ = FLUID_FAILED;
};

void WriteWav(const std::filesystem::path& path, const std::vector<float>& stereo) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // Each float becomes one 16-bit sample, so two bytes per element; the 36 added below is the
    // rest of the 44-byte header after the RIFF size field.
    const std::uint32_t bytes = static_cast<std::uint32_t>(stereo.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // Clamping comes before the scaling, because a peak above 1.0 would otherwise overflow 16 bits
    // and wrap.
    for (float s : stereo) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
}

// Root mean square over both channels of a tick range: from tick 2 for 3 ticks covers elements
// 1764 to 4409. The range is cut at the end of the buffer, and an empty one gives 0.
double Rms(const std::vector<float>& stereo, std::size_t fromTick, std::size_t ticks) {
    double sum = 0;
    const std::size_t a = fromTick * 2 * kTickFrames, b = std::min(stereo.size(), (fromTick + ticks) * 2 * kTickFrames);
    for (std::size_t i = a; i < b; ++i) sum += double(stereo[i]) * stereo[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

class PlayerAudio : public ::testing::Test {
protected:
    engine::World world;
    host::ScriptedHost host{world};

    void SetUp() override {
        InterfaceSound::SetActivity(&host);
        engine::Resources::ClearRoots();
        engine::Resources::AddRoot(VELTO_BINARY_DIR "/assets");
    }
    void TearDown() override {
        // The callbacks hold references to locals of the test body. A failed ASSERT there returns
        // before its own clean-up, so they are dropped here too.
        host.onMidi = nullptr;
        host.onProgram = nullptr;
        InterfaceSound::SetActivity(nullptr);
        engine::Resources::ClearRoots();
    }

    static std::vector<std::uint8_t> Resource(const std::string& name) {
        auto bytes = engine::Resources::Load("style/" + name);
        // A missing file is recorded as a failure but does not stop the test; the caller gets an
        // empty vector.
        if (!bytes) ADD_FAILURE() << "no resource style/" << name;
        return bytes.value_or(std::vector<std::uint8_t>{});
    }
    // The built-in 4/4 set and fills at a quarter note of `beat` ticks, variation `slot` selected.
    void LoadSet(BianZou1234& player, int beat, int slot, bool retime) {
        for (int i = 0; i < 4; ++i) player.IntiBianZou1234(i);
        for (int i = 0; i < 4; ++i) {
            if (retime) {
                // Reload takes no style bytes, so a retime relies on an earlier call having loaded
                // the same slots.
                ASSERT_TRUE(player.Reload(i, beat));
            } else {
                ASSERT_TRUE(player.PasureChord2(Resource(kStyles[i]), kStyles[i], beat, 4, i));
            }
        }
        // Fills are numbered from 1, and are loaded from their bytes again even on a retime.
        for (int n = 1; n <= 2; ++n) player.LoadDrum(Resource(kFills[n - 1]), beat, 4, n);
        player.SetBianZou0(slot);
    }
};

// Eight bars of each variation: four at speed 70 (84-tick quarter notes), then four at speed 120 (52),
// a chord change every two bars. Every note-on falls on the sixteenth grid of the tempo in force,
// every beat has a note-on on it, and every beat sounds.
TEST_F(PlayerAudio, EightBarsOfEachVariationSoundOnTheBeatGrid) {
    if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no General MIDI sound font";
    const std::vector<std::string> chords = {"C", "Am", "F", "G7"};
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(kStyles[slot]);
        Synth synth;
        ASSERT_TRUE(synth.ok());
        // Loading already sends set-up messages, so the synthesizer is connected before LoadSet;
        // the counting callback replaces this one once the beat list exists.
        host.onMidi = [&](int s, int d1, int d2) { synth.Midi(s, d1, d2); };
        host.onProgram = [&](int ch, int bank, int program) { synth.Program(ch, bank, program); };

        BianZou1234 player;
        LoadSet(player, 84, slot, false);
        std::vector<float> samples;
        struct Beat {
            std::size_t tick;  // first tick of the beat in the rendering
            int length;
            bool onset = false;
        };
        std::vector<Beat> beats;
        std::size_t tick = 0;
        int onsetsOffGrid = 0, onsets = 0;
        int beat = 84;
        // `beat` is captured by reference, so the grid follows the tempo change: a sixteenth is 84
        // / 4 = 21 ticks at first, then 52 / 4 = 13.
        host.onMidi = [&](int s, int d1, int d2) {
            synth.Midi(s, d1, d2);
            if ((s & 0xF0) != 0x90 || d2 == 0) return;
            ++onsets;
            const int within = player.tickNber;
            if (within % (beat / 4) != 0) ++onsetsOffGrid;
            if (within % beat == 0) beats[beats.size() - 1].onset = true;
        };
        for (int bar = 0; bar < 8; ++bar) {
            // The tempo changes exactly on a bar line; in mid-bar a reload would rescale the
            // player's position.
            if (bar == 4) {
                beat = 52;
                ASSERT_EQ(player.tickNber, 0);
                LoadSet(player, beat, slot, true);
            }
            // Bars 0, 2, 4 and 6 take chords 0 to 3. The first press also starts the
            // accompaniment, which is silent until then.
            if (bar % 2 == 0) player.ChordKeyDown(chords[bar / 2], 0);
            const int barTicks = player.styleBytes[slot]->paiziTickCount;
            ASSERT_EQ(barTicks, 4 * beat);
            for (int t = 0; t < barTicks; ++t, ++tick) {
                // The beat is added before PlayMidi because the callback marks the last entry of
                // the list. Rendering follows the messages, so a note is heard within its own
                // tick.
                if (t % beat == 0) beats.push_back({tick, beat});
                player.PlayMidi();
                synth.Render(samples);
            }
        }
        player.JingYin0();
        // Half a second of tail: 40 ticks let the released notes die away, and the last 10 are
        // measured for silence.
        for (int t = 0; t < 50; ++t) synth.Render(samples);

        EXPECT_GT(onsets, 100);
        EXPECT_EQ(onsetsOffGrid, 0);
        ASSERT_EQ(beats.size(), 32u);
        EXPECT_GT(Rms(samples, 0, tick), 0.003);
        for (std::size_t b = 0; b < beats.size(); ++b) {
            EXPECT_TRUE(beats[b].onset) << "beat " << b;
            EXPECT_GT(Rms(samples, beats[b].tick, static_cast<std::size_t>(beats[b].length)), 0.002) << "beat " << b;
        }
        // The stop leaves nothing sounding.
        EXPECT_LT(Rms(samples, tick + 40, 10), 1e-4);
        // Failed EXPECTs do not end the test, so the file is still written for listening when a
        // level or grid check fails.
        WriteWav(std::filesystem::path(VELTO_BINARY_DIR) / "player-audio" / ("variation" + std::to_string(slot + 1) + ".wav"),
                 samples);
        host.onMidi = nullptr;
        host.onProgram = nullptr;
    }
}

}  // namespace
