#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The host activity's methods, by the names the app calls them. The desktop host and the
// scripted test host implement it; InterfaceSound is the app's only caller.
// The activity answers by host messages (engine::World::SendMessage): SoundOK, Drum, RicvData,
// RcvMsg, BleDeviceADD, IsConnected, NotConnected, ReceiveBleSysEx, ReceiveBleMidi.
class Activity {
public:
    virtual ~Activity() = default;

    virtual void IntiFluid() = 0;
    virtual void SendMidi(int status, int data1, int data2) = 0;
    virtual void SetProgramSelect(int channel, int bank, int program) = 0;
    virtual void dialogMessage(const std::string& text) = 0;
    virtual bool isPad1() = 0;
    virtual bool isPad2() = 0;
    virtual void starBle() = 0;
    virtual void scanLeDevice() = 0;
    virtual void connectBle(const std::string& address) = 0;
    virtual void disconnectBle() = 0;
    virtual void sendData(const std::vector<std::uint8_t>& message) = 0;
    virtual void GotoMarket() = 0;
    // The file the app was opened with; empty when none.
    virtual std::vector<std::uint8_t> OpenFile() = 0;
    // The name of that file (its type is the end of the name); "" when the host does not say.
    virtual std::string OpenFileName() { return ""; }
    virtual void shareFile(const std::string& path) = 0;
    virtual void updateWebView(const std::string& url, bool load, bool visible, int left, int top, int right,
                               int bottom) = 0;
    virtual void ReLoad() = 0;
    virtual void GoBack() = 0;
    virtual void makeTransparentWebViewBackground() = 0;
    virtual void starWeb() = 0;
    // Whether updateWebView shows pages inside the app; without one they open in the system browser.
    virtual bool hasWebView() { return false; }
};
