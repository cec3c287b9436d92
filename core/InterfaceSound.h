#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Activity;

// Static bridge to the host activity. Without an activity every call does nothing
// (queries answer false or empty).
class InterfaceSound {
public:
    static void SetActivity(Activity* activity);
    static Activity* activity();

    static void IntiFluid();
    // One MIDI message to the synthesizer; a program change (0xC0-0xCF) goes as a voice
    // selection: channel = status & 0x0F, bank = data2, program = data1.
    static void SendMessageSynth(int status, int data1, int data2);
    static void SetProgramSelect(int channel, int bank, int program);
    // Shows a dialog and returns at once; the button text is not passed on.
    static void DialogMessage(const std::string& text, const std::string& button = "确定");
    static bool IsPad1();
    static bool IsPad2();
    static void StarBle();
    static void ScanLeDevice();
    static void ConnectBle(const std::string& address);
    static void DisconnectBle();
    // Sends one MIDI message to the connected device; only the bytes are passed on.
    static void SendDataToBle(const std::vector<std::uint8_t>& bytes, int length, const std::string& address);
    static void GotoMarket();
    static std::vector<std::uint8_t> OpenFile();
    static std::string OpenFileName();
    static void ShareFile(const std::string& path);
    static void UpdateWebView(const std::string& url, bool load, bool visible, int left, int top, int right, int bottom);
    static void ReLoad();
    static void GoBack();
    static void MakeTransparentWebViewBackground();
    static void StarWeb();
    // The activity shows web pages inside the app (else they open in the system browser).
    static bool HasWebView();
    // Opens an address in the system browser through the engine.
    static void OpenUrl(const std::string& url);
    static void AutoMidiDivce() {}
};
