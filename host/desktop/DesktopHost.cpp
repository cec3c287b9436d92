/*
 * Connects the app's activity calls to the machine: sound, MIDI ports, dialogs, files and the
 * browser. Results go back through Post, which queues a message on the world and wakes the main
 * loop sleeping in WaitForPost; wakeLock_ guards the flag and the callback they share. Sound and
 * MIDI open at first use, are tried once, and leave the app running when they fail. Shutdown stops
 * whatever may still post before the members it uses go away.
 */
#include "host/desktop/DesktopHost.h"

#include "core/WebAddress.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "core/HandedFile.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/World.h"

extern char** environ;

namespace host::desktop {

namespace {

// Case does not matter, so "YES" and "On" count; other text, the empty string included, is false.
// The unsigned char cast keeps bytes above 127 from reaching tolower as negative values, which is
// undefined.
bool Truthy(const std::string& v) {
    std::string s;
    for (char c : v) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "1" || s == "true" || s == "yes" || s == "on";
}

}  // namespace

bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // The pointers lead into argv's own strings, so argv must outlive the spawn call. The list
    // needs its closing null pointer.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // A finished child stays a zombie until it is waited for. The thread does that without holding
    // up the caller, and takes pid by value because this function returns first.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

DesktopHost::DesktopHost(engine::World& world, Options options)
    : spawn(SpawnDetached), world_(world), options_(std::move(options)) {}

DesktopHost::~DesktopHost() { Shutdown(); }

// The message is queued before the flag is set, so a woken loop finds it. onPost_ runs with
// wakeLock_ held: it must not call Post, SetOnPost or WaitForPost, which would deadlock. In
// return, no old callback is still running once SetOnPost returns.
void DesktopHost::Post(const std::string& object, const std::string& method, const std::string& text) {
    world_.SendMessage(object, method, text);
    std::lock_guard guard(wakeLock_);
    posted_ = true;
    wake_.notify_all();
    if (onPost_) onPost_();
}

void DesktopHost::SetOnPost(std::function<void()> onPost) {
    std::lock_guard guard(wakeLock_);
    onPost_ = std::move(onPost);
}

bool DesktopHost::WaitForPost(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock guard(wakeLock_);
    // A post made before the wait began has already set the flag, so it returns at once. Clearing
    // it folds several posts into one wake; the caller must then handle all queued messages.
    const bool woken = wake_.wait_until(guard, deadline, [&] { return posted_; });
    posted_ = false;
    return woken;
}

void DesktopHost::StartTicks() {
    if (ticks_) return;
    ticks_ = std::make_unique<TickTimer>([this] {
        synth_.Pump();
        Post(options_.keyboardObject, "Drum", "");
    });
    ticks_->Start();
}

void DesktopHost::StopTicks() {
    if (ticks_) ticks_->Stop();
    ticks_.reset();
}

// Ticks stop first because their callback uses the synthesizer and Post. synthTried_ and
// midiTried_ stay set, so sound or MIDI that was tried before is not opened again afterwards.
void DesktopHost::Shutdown() {
    StopTicks();
    reachability_.Stop();
    midi_.reset();
    std::string error;
    if (!synth_.Stop(&error)) engine::Debug::LogWarning("sound: " + error);
}

// ---- synthesizer ----

void DesktopHost::IntiFluid() {
    if (!synthTried_) {
        synthTried_ = true;
        Synthesizer::Options o;
        // The setting "wav" wins over sound being off: a file is still written then.
        const auto wav = Settings::Get("wav");
        if (wav && !wav->empty()) {
            o.output = Synthesizer::Output::Wav;
            o.wavPath = *wav;
            o.followClock = !options_.simulatedClock;
        } else if (!options_.sound) {
            o.output = Synthesizer::Output::None;
        }
        std::string error;
        if (!options_.sound && o.output != Synthesizer::Output::Wav) {
            engine::Debug::Log("sound: off");
        } else if (!synth_.Start(o, &error)) {
            engine::Debug::LogWarning("sound: " + error + "; running silent");
        } else if (synth_.output() == Synthesizer::Output::Wav) {
            engine::Debug::Log("sound: writing " + o.wavPath);
        } else if (synth_.output() == Synthesizer::Output::None) {
            engine::Debug::LogWarning("sound: no audio device; running silent");
        }
    }
    // Posted on each call, even when the synthesizer failed or is off, so the keyboard object goes
    // on without sound.
    Post(options_.keyboardObject, "SoundOK", "");
}

void DesktopHost::SendMidi(int status, int data1, int data2) {
    if (midiObserver) midiObserver(status, data1, data2);
    // A program change goes through ProgramSelect so that it carries a bank: status 0xC3 with
    // data1 5 and data2 0 selects program 5 of bank 0 on channel 3.
    if ((status & 0xF0) == 0xC0) {
        SetProgramSelect(status & 0x0F, data2, data1);
        return;
    }
    synth_.Midi(status, data1, data2);
}

void DesktopHost::SetProgramSelect(int channel, int bank, int program) { synth_.ProgramSelect(channel, bank, program); }

// ---- window and dialogs ----

void DesktopHost::dialogMessage(const std::string& text) {
    engine::Debug::Log("dialog: " + text);
    dialogs_.Show(text);
}

// The setting decides whatever the size. Without it 1200 x 800 (1.5) is a tablet and 1500 x 800
// (1.875) is not; the height test avoids dividing by zero.
bool DesktopHost::PadLayout(int width, int height) {
    if (auto setting = Settings::Get("pad")) return Truthy(*setting);
    return height > 0 && static_cast<double>(width) / height <= 1.5;
}

bool DesktopHost::isPad1() { return isPad2(); }
bool DesktopHost::isPad2() { return PadLayout(engine::Screen::width, engine::Screen::height); }

// ---- MIDI keyboards ----

bool DesktopHost::OpenMidi() {
    if (midi_ && midi_->isOpen()) return true;
    // One attempt per host: after a failure later calls return false without a second warning.
    if (midiTried_) return false;
    midiTried_ = true;
    midi_ = std::make_unique<MidiPorts>(
        [this](const std::string& method, const std::string& text) { Post(options_.bleObject, method, text); });
    std::string error;
    if (!midi_->Open(&error)) {
        engine::Debug::LogWarning("midi: " + error + "; no MIDI keyboards");
        midi_.reset();
        return false;
    }
    return true;
}

void DesktopHost::starBle() {
    if (!OpenMidi()) return;
    for (const auto& port : midi_->List()) Post(options_.bleObject, "BleDeviceADD", port.entry());
}

void DesktopHost::scanLeDevice() { starBle(); }

void DesktopHost::connectBle(const std::string& address) {
    // Filled in by Connect, so the success message names the port found, while the failure message
    // repeats the address asked for.
    MidiPorts::Port port;
    if (OpenMidi() && midi_->Connect(address, &port)) Post(options_.bleObject, "IsConnected", port.entry());
    else Post(options_.bleObject, "NotConnected", address);
}

void DesktopHost::disconnectBle() {
    if (midi_) midi_->Disconnect();
}

void DesktopHost::sendData(const std::vector<std::uint8_t>& message) {
    if (midi_) midi_->Send(message);
}

// ---- files and the browser ----


bool DesktopHost::OpenInBrowser(const std::string& url) {
    if (!IsWebAddress(url)) {
        engine::Debug::LogWarning("browser: not opening \"" + url + "\" (only http and https addresses)");
        return false;
    }
    engine::Debug::Log("browser: " + url);
    // The address is one argument of its own, so no shell splits or expands it. True means
    // xdg-open was started, not that a page appeared.
    if (!spawn || !spawn({"xdg-open", url})) {
        engine::Debug::LogWarning("browser: cannot start xdg-open for " + url);
        return false;
    }
    return true;
}

void DesktopHost::GotoMarket() {
    if (auto page = Settings::Get("market"); page && !page->empty()) OpenInBrowser(*page);
    else engine::Debug::Log("store page: none set (setting \"market\")");
}

std::vector<std::uint8_t> DesktopHost::OpenFile() {
    if (options_.openedFile.empty() || fileHanded_) return {};
    // A file that cannot be taken is said once and then forgotten; nothing of it is read.
    if (const std::string problem = HandedFileProblem(options_.openedFile); !problem.empty()) {
        // Forgetting the path also empties OpenFileName and keeps the next call from showing the
        // dialog again.
        options_.openedFile.clear();
        dialogMessage(problem);
        return {};
    }
    std::ifstream in(options_.openedFile, std::ios::binary);
    std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    if (!in && !in.eof()) {
        dialogMessage("不能读取文件：" + options_.openedFile);
        options_.openedFile.clear();
        return {};
    }
    // The path stays, so OpenFileName still answers; OpenWith resets this flag for a new file.
    fileHanded_ = true;
    return bytes;
}

void DesktopHost::shareFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Made absolute because a bare name such as "song.mid" has an empty parent path. The folder is
    // opened, not the file.
    const fs::path file = fs::absolute(path, ec);
    if (ec || !fs::exists(file, ec)) {
        engine::Debug::LogWarning("share: no file " + path);
        return;
    }
    const fs::path folder = fs::is_directory(file, ec) ? file : file.parent_path();
    engine::Debug::Log("share: " + file.string());
    if (!spawn || !spawn({"xdg-open", folder.string()})) engine::Debug::LogWarning("share: cannot start xdg-open");
}

void DesktopHost::updateWebView(const std::string&, bool, bool, int, int, int, int) {
    // No web view inside the window: the app opens the pages the user asks for in the browser
    // itself, and a page loaded for the view alone (the start page beside a score) opens nothing.
}

// The browser reloads its own pages.
void DesktopHost::ReLoad() {}

void DesktopHost::GoBack() {}
void DesktopHost::makeTransparentWebViewBackground() {}
void DesktopHost::starWeb() {}

}  // namespace host::desktop
