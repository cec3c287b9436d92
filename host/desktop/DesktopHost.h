#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Activity.h"
#include "host/desktop/MessageBox.h"
#include "host/desktop/MidiPorts.h"
#include "host/desktop/Reachability.h"
#include "host/desktop/Synthesizer.h"
#include "host/desktop/TickTimer.h"

namespace engine {
class World;
}

namespace host::desktop {

// The activity on the desktop: FluidSynth, the 10 ms tick, MIDI keyboards through the ALSA
// sequencer, dialogs in the window, the file from the command line, and the system browser.
class DesktopHost : public Activity {
public:
    struct Options {
        std::string openedFile;          // the file the app was opened with
        bool sound = true;               // false: no synthesizer unless the setting "wav" asks for a file
        bool simulatedClock = false;     // the sound follows AdvanceAudio, not the wall clock (offscreen)
        std::string keyboardObject = "Main Camera";
        std::string bleObject = "Ble";   // the device panel's object
    };

    DesktopHost(engine::World& world, Options options);
    ~DesktopHost() override;

    // Host messages from any thread: queued on the world and the main loop woken.
    void Post(const std::string& object, const std::string& method, const std::string& text);
    // Called after each post, on the posting thread (the window's loop wakes up with it).
    void SetOnPost(std::function<void()> onPost);
    // Main loop: waits until the deadline or until a message was posted; true when woken by a post.
    bool WaitForPost(std::chrono::steady_clock::time_point deadline);

    // On the simulated clock: the sound reaches this time (seconds since the clock's start).
    void AdvanceAudio(double seconds) { synth_.RenderUntil(seconds); }

    // The real-time tick (posts "Drum" to the keyboard every 10 ms).
    void StartTicks();
    void StopTicks();
    // Ends sound, ticks and MIDI input; a WAV file is complete after this.
    void Shutdown();

    MessageBox& dialogs() { return dialogs_; }
    // Whether the content server's host has a route (the app's network reachability).
    Reachability& reachability() { return reachability_; }
    Synthesizer& synthesizer() { return synth_; }
    const Options& options() const { return options_; }

    // Sees every channel message on its way to the synthesizer (the latency benchmark times them).
    std::function<void(int status, int data1, int data2)> midiObserver;
    // The running tick, if any.
    const TickTimer* ticks() const { return ticks_.get(); }

    // Starts a program with an argument vector (no shell); replaceable for tests.
    std::function<bool(const std::vector<std::string>&)> spawn;
    // Opens an address in the system browser; only http and https addresses are opened.
    bool OpenInBrowser(const std::string& url);
    // Tablet layout: the setting "pad", else a window no wider than 3:2.
    static bool PadLayout(int width, int height);

    void IntiFluid() override;
    void SendMidi(int status, int data1, int data2) override;
    void SetProgramSelect(int channel, int bank, int program) override;
    void dialogMessage(const std::string& text) override;
    bool isPad1() override;
    bool isPad2() override;
    void starBle() override;
    void scanLeDevice() override;
    void connectBle(const std::string& address) override;
    void disconnectBle() override;
    void sendData(const std::vector<std::uint8_t>& message) override;
    void GotoMarket() override;
    // The file the app was opened with, handed over once: a window restored later does not open
    // it again (that would restart its play-along or store it again).
    std::vector<std::uint8_t> OpenFile() override;
    std::string OpenFileName() override { return options_.openedFile; }
    // A file dropped on the window: handed over at the next resume.
    void OpenWith(const std::string& path) {
        options_.openedFile = path;
        fileHanded_ = false;
    }
    void shareFile(const std::string& path) override;
    void updateWebView(const std::string& url, bool load, bool visible, int left, int top, int right, int bottom) override;
    void ReLoad() override;
    void GoBack() override;
    void makeTransparentWebViewBackground() override;
    void starWeb() override;

private:
    bool OpenMidi();

    engine::World& world_;
    Options options_;
    bool fileHanded_ = false;
    Synthesizer synth_;
    bool synthTried_ = false;
    MessageBox dialogs_;
    Reachability reachability_;
    std::unique_ptr<MidiPorts> midi_;
    bool midiTried_ = false;
    std::unique_ptr<TickTimer> ticks_;

    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool posted_ = false;
    std::function<void()> onPost_;
};

// Starts a program from PATH with the given arguments and reaps it in the background.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace host::desktop
