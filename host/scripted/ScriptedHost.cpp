/*
 * Stands in for the device by writing activity calls to log_ as text and answering queries from
 * public fields that a test sets beforehand. Calls come in from the program and end in Record,
 * while Send and the SoundOK reply go the other way, into world_. The log and the last web view
 * state share lock_, which is held only for short copies and updates and never while a callback or
 * the world runs.
 */
#include "host/scripted/ScriptedHost.h"

#include "engine/World.h"

namespace host {

// Takes lock_ itself, and std::mutex is not recursive, so a caller must not hold it already.
void ScriptedHost::Record(std::string line) {
    std::lock_guard guard(lock_);
    log_.push_back(std::move(line));
}

std::vector<std::string> ScriptedHost::log() const {
    std::lock_guard guard(lock_);
    return log_;
}

std::vector<std::string> ScriptedHost::log(const std::string& prefix) const {
    std::lock_guard guard(lock_);
    std::vector<std::string> out;
    for (const auto& line : log_)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

void ScriptedHost::ClearLog() {
    std::lock_guard guard(lock_);
    log_.clear();
}

void ScriptedHost::Send(const std::string& object, const std::string& method, const std::string& argument) {
    world_.SendMessage(object, method, argument);
}

void ScriptedHost::IntiFluid() {
    // Recorded before the reply, so this line precedes whatever SoundOK sets off.
    Record("IntiFluid");
    if (answerSoundOK) world_.SendMessage(keyboardObject, "SoundOK", "");
}

void ScriptedHost::SendMidi(int status, int data1, int data2) {
    Record("SendMidi " + std::to_string(status) + " " + std::to_string(data1) + " " + std::to_string(data2));
    // Runs after Record has released the lock, so the callback may read or clear the log.
    if (onMidi) onMidi(status, data1, data2);
}

void ScriptedHost::SetProgramSelect(int channel, int bank, int program) {
    Record("SetProgramSelect " + std::to_string(channel) + " " + std::to_string(bank) + " " + std::to_string(program));
    if (onProgram) onProgram(channel, bank, program);
}

void ScriptedHost::dialogMessage(const std::string& text) { Record("dialogMessage " + text); }
bool ScriptedHost::isPad1() { return false; }
bool ScriptedHost::isPad2() { return pad; }
void ScriptedHost::starBle() { Record("starBle"); }
void ScriptedHost::scanLeDevice() { Record("scanLeDevice"); }
void ScriptedHost::connectBle(const std::string& address) { Record("connectBle " + address); }
void ScriptedHost::disconnectBle() { Record("disconnectBle"); }

void ScriptedHost::sendData(const std::vector<std::uint8_t>& message) {
    std::string line = "sendData";
    // Bytes are written in decimal: 0x90 0x3C 0x64 becomes "sendData 144 60 100".
    for (auto b : message) line += " " + std::to_string(b);
    Record(line);
}

void ScriptedHost::GotoMarket() { Record("GotoMarket"); }
// Hands out a copy of the preset bytes and, like the pad queries, leaves no line in the log.
std::vector<std::uint8_t> ScriptedHost::OpenFile() { return openedFile; }
void ScriptedHost::shareFile(const std::string& path) { Record("shareFile " + path); }

void ScriptedHost::updateWebView(const std::string& url, bool load, bool visible, int left, int top, int right,
                                 int bottom) {
    // The web view is pushed every frame: only a load or a change of place or visibility is recorded.
    const std::string state = url + " " + (visible ? "1" : "0") + " " + std::to_string(left) + " " + std::to_string(top) +
                              " " + std::to_string(right) + " " + std::to_string(bottom);
    {
        // The block ends the lock before Record below takes it again; holding it across that call
        // would deadlock.
        std::lock_guard guard(lock_);
        // load is not part of state: a load is recorded even at an unchanged place, and the same
        // push without load on the next frame is then dropped.
        if (!load && state == webViewState_) return;
        webViewState_ = state;
    }
    Record("updateWebView " + url + " " + (load ? "1" : "0") + " " + (visible ? "1" : "0") + " " +
           std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " + std::to_string(bottom));
}

void ScriptedHost::ReLoad() { Record("ReLoad"); }
void ScriptedHost::GoBack() { Record("GoBack"); }
void ScriptedHost::makeTransparentWebViewBackground() { Record("makeTransparentWebViewBackground"); }
void ScriptedHost::starWeb() { Record("starWeb"); }

}  // namespace host
