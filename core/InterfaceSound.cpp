/*
 * Forwards static calls to one registered activity, held in g_activity. Each forwarding method
 * tests that pointer first, so callers need no check of their own. The pointer is not owned:
 * nothing here deletes the activity, and SetActivity(nullptr) must come before its destruction, or
 * later calls would use a dead object. No lock guards the pointer. OpenUrl is the exception to
 * this path, as it goes to the engine and works without an activity.
 */
#include "core/InterfaceSound.h"

#include "core/Activity.h"
#include "engine/Application.h"

namespace {
Activity* g_activity = nullptr;
}

void InterfaceSound::SetActivity(Activity* activity) { g_activity = activity; }
Activity* InterfaceSound::activity() { return g_activity; }

void InterfaceSound::IntiFluid() {
    if (g_activity) g_activity->IntiFluid();
}

void InterfaceSound::SendMessageSynth(int status, int data1, int data2) {
    if (!g_activity) return;
    // A MIDI program change has a single data byte, which leaves data2 free to carry the bank. The
    // bank goes before the program in the call, hence data2 before data1: status 0xC3, data1 40,
    // data2 0 becomes SetProgramSelect(3, 0, 40).
    if (status >= 0xC0 && status <= 0xCF) {
        g_activity->SetProgramSelect(status & 0x0F, data2, data1);
        return;
    }
    g_activity->SendMidi(status, data1, data2);
}

void InterfaceSound::SetProgramSelect(int channel, int bank, int program) {
    if (g_activity) g_activity->SetProgramSelect(channel, bank, program);
}

void InterfaceSound::DialogMessage(const std::string& text, const std::string&) {
    if (g_activity) g_activity->dialogMessage(text);
}

bool InterfaceSound::IsPad1() { return g_activity && g_activity->isPad1(); }
bool InterfaceSound::IsPad2() { return g_activity && g_activity->isPad2(); }

void InterfaceSound::StarBle() {
    if (g_activity) g_activity->starBle();
}
void InterfaceSound::ScanLeDevice() {
    if (g_activity) g_activity->scanLeDevice();
}
void InterfaceSound::ConnectBle(const std::string& address) {
    if (g_activity) g_activity->connectBle(address);
}
void InterfaceSound::DisconnectBle() {
    if (g_activity) g_activity->disconnectBle();
}
// The length is ignored and the whole vector goes out, so it must hold exactly the bytes of the
// message.
void InterfaceSound::SendDataToBle(const std::vector<std::uint8_t>& bytes, int, const std::string&) {
    if (g_activity) g_activity->sendData(bytes);
}
void InterfaceSound::GotoMarket() {
    if (g_activity) g_activity->GotoMarket();
}
// Without an activity the result is an empty vector, the same as from an activity that returns no
// bytes.
std::vector<std::uint8_t> InterfaceSound::OpenFile() { return g_activity ? g_activity->OpenFile() : std::vector<std::uint8_t>{}; }
std::string InterfaceSound::OpenFileName() { return g_activity ? g_activity->OpenFileName() : std::string(); }
void InterfaceSound::ShareFile(const std::string& path) {
    if (g_activity) g_activity->shareFile(path);
}
void InterfaceSound::UpdateWebView(const std::string& url, bool load, bool visible, int left, int top, int right,
                                   int bottom) {
    if (g_activity) g_activity->updateWebView(url, load, visible, left, top, right, bottom);
}
void InterfaceSound::ReLoad() {
    if (g_activity) g_activity->ReLoad();
}
void InterfaceSound::GoBack() {
    if (g_activity) g_activity->GoBack();
}
void InterfaceSound::MakeTransparentWebViewBackground() {
    if (g_activity) g_activity->makeTransparentWebViewBackground();
}
void InterfaceSound::StarWeb() {
    if (g_activity) g_activity->starWeb();
}
bool InterfaceSound::HasWebView() { return g_activity && g_activity->hasWebView(); }
void InterfaceSound::OpenUrl(const std::string& url) { engine::Application::OpenURL(url); }
