#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/Activity.h"

namespace engine {
class World;
}

namespace host {

// The host for tests: records every activity call as a line of text, answers IntiFluid with
// SoundOK, and lets a test send any host message.
//   "SendMidi 144 60 100", "SetProgramSelect 0 0 5", "dialogMessage 加载出错！", "sendData 144 60 100",
//   "updateWebView URL LOAD VISIBLE LEFT TOP RIGHT BOTTOM" (pushed every frame; recorded when it
//   loads a page or its place or visibility changes)
class ScriptedHost : public Activity {
public:
    explicit ScriptedHost(engine::World& world) : world_(world) {}

    // Object that receives SoundOK and the other keyboard messages.
    std::string keyboardObject = "Main Camera";
    bool pad = false;
    bool answerSoundOK = true;
    std::vector<std::uint8_t> openedFile;
    std::string openedFileName;
    // Answers hasWebView: pages shown inside the app, as on a phone.
    bool webView = false;
    // Called for every synthesizer message (status, data1, data2), e.g. to render through a synthesizer.
    std::function<void(int, int, int)> onMidi;
    std::function<void(int, int, int)> onProgram;

    void Send(const std::string& object, const std::string& method, const std::string& argument = "");

    std::vector<std::string> log() const;
    // Lines of the log that start with the given prefix (for example "SendMidi").
    std::vector<std::string> log(const std::string& prefix) const;
    void ClearLog();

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
    std::vector<std::uint8_t> OpenFile() override;
    std::string OpenFileName() override { return openedFileName; }
    void shareFile(const std::string& path) override;
    void updateWebView(const std::string& url, bool load, bool visible, int left, int top, int right, int bottom) override;
    void ReLoad() override;
    void GoBack() override;
    void makeTransparentWebViewBackground() override;
    void starWeb() override;
    bool hasWebView() override { return webView; }

private:
    void Record(std::string line);

    engine::World& world_;
    mutable std::mutex lock_;
    std::vector<std::string> log_;
    std::string webViewState_;  // of the last web-view push recorded
};

}  // namespace host
