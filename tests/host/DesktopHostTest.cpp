#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/Settings.h"
#include "engine/World.h"
#include "host/desktop/DesktopApp.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/MidiPorts.h"
#include "host/desktop/TickTimer.h"
#include "tests/support/AppHarness.h"

using host::desktop::DesktopHost;
namespace fs = std::filesystem;

namespace {

// Records every message a named object receives.
struct Inbox {
    std::vector<std::string> lines;
    void Listen(engine::World& w, const std::string& object, std::initializer_list<const char*> methods) {
        auto* c = w.CreateObject(object)->AddComponent<engine::Component>();
        for (const char* m : methods)
            c->RegisterMessage(m, [this, m](const std::string& text) { lines.push_back(std::string(m) + " " + text); });
    }
};

}  // namespace

TEST(DesktopHost, OnlyWebAddressesGoToTheBrowserAsOneArgument) {
    testing_support::AppHarness app;
    DesktopHost host(app.world(), {});
    std::vector<std::vector<std::string>> spawned;
    host.spawn = [&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    };
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/score?id=3&x=1", true},
        {"HTTP://example.org/", true},
        {"http://127.0.0.1:8080/a;b$(c)", true},  // passed as one argument, never through a shell
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nx", false},
        {"", false},
    };
    for (const auto& c : cases) {
        spawned.clear();
        EXPECT_EQ(host.OpenInBrowser(c.url), c.opened) << c.url;
        if (c.opened) EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{"xdg-open", c.url}}));
        else EXPECT_TRUE(spawned.empty()) << c.url;
    }

    // Pushes to the web view open nothing (the app opens what the user asks for); the store page
    // comes from the setting "market".
    spawned.clear();
    host.updateWebView("https://example.org/page", true, true, 0, 0, 10, 10);
    host.updateWebView("https://example.org/page", true, true, 0, 0, 10, 10);
    host.updateWebView("https://example.org/other", false, true, 0, 0, 10, 10);
    host.GotoMarket();
    Settings::Override("market", "https://example.org/store");
    host.GotoMarket();
    host.ReLoad();
    EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.org/store"}}));

    // Sharing opens the file's folder.
    spawned.clear();
    const fs::path file = app.dataFolder() / "song.vt";
    std::ofstream(file) << "x";
    host.shareFile(file.string());
    host.shareFile((app.dataFolder() / "missing.vt").string());
    EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{"xdg-open", app.dataFolder().string()}}));
}

TEST(DesktopHost, OpenFileReturnsTheCommandLineFile) {
    testing_support::AppHarness app;
    const fs::path file = app.dataFolder() / "temp.vt";
    std::ofstream(file, std::ios::binary) << std::string("ab\0c", 4);
    DesktopHost::Options o;
    o.openedFile = file.string();
    DesktopHost opened(app.world(), o);
    EXPECT_EQ(opened.OpenFile(), (std::vector<std::uint8_t>{'a', 'b', 0, 'c'}));
    EXPECT_EQ(opened.OpenFile().size(), 4u);  // every time it is asked
    DesktopHost none(app.world(), {});
    EXPECT_TRUE(none.OpenFile().empty());
    o.openedFile = (app.dataFolder() / "gone.vt").string();
    DesktopHost gone(app.world(), o);
    EXPECT_TRUE(gone.OpenFile().empty());
}

TEST(DesktopHost, PadLayoutFollowsTheWindowShapeUnlessSet) {
    testing_support::AppHarness app;
    EXPECT_TRUE(DesktopHost::PadLayout(1024, 768));
    EXPECT_TRUE(DesktopHost::PadLayout(1200, 800));
    EXPECT_FALSE(DesktopHost::PadLayout(1920, 1080));
    EXPECT_FALSE(DesktopHost::PadLayout(1500, 800));
    Settings::Override("pad", "yes");
    EXPECT_TRUE(DesktopHost::PadLayout(1920, 1080));
    Settings::Override("pad", "0");
    EXPECT_FALSE(DesktopHost::PadLayout(1024, 768));
}

TEST(DesktopHost, WithoutASequencerThereAreNoDevicesAndItIsSaidOnce) {
    testing_support::AppHarness app;
    host::desktop::MidiPorts probe([](const std::string&, const std::string&) {});
    if (probe.Open()) GTEST_SKIP() << "this machine has an ALSA sequencer";
    Inbox ble;
    ble.Listen(app.world(), "Ble", {"BleDeviceADD", "IsConnected", "NotConnected"});
    DesktopHost host(app.world(), {});
    host.starBle();
    host.starBle();
    host.connectBle("20:0");
    host.sendData({0x90, 60, 100});
    app.StepFrames(1);
    EXPECT_EQ(ble.lines, (std::vector<std::string>{"NotConnected 20:0"}));
    int said = 0;
    for (const auto& line : app.engineLog()) said += line.find("midi:") != std::string::npos;
    EXPECT_EQ(said, 1);
}

TEST(DesktopHost, MidiBytesAsHexText) {
    const std::uint8_t bytes[] = {0xF0, 0x12, 0x34, 0x01, 0x02, 0x15, 0xF7};
    EXPECT_EQ(host::desktop::MidiPorts::Hex(bytes, 7), "F0 12 34 01 02 15 F7");
    EXPECT_EQ(host::desktop::MidiPorts::Hex(bytes, 0), "");
}

TEST(TickTimer, LateTicksAreDeliveredNotDropped) {
    using namespace std::chrono;
    std::atomic<int> calls{0};
    host::desktop::TickTimer timer([&] {
        // The third tick stalls for five periods.
        if (++calls == 3) std::this_thread::sleep_for(milliseconds(55));
    });
    const auto start = steady_clock::now();
    timer.Start();
    timer.WaitForTicks(20);
    const auto stats = timer.stats();
    timer.Stop();
    const double elapsed = duration<double>(stats.last - start).count();
    // Every deadline up to the last call was called: none was skipped after the stall.
    EXPECT_GE(stats.ticks, static_cast<long>(elapsed / 0.010) - 1);
    EXPECT_GE(stats.worstLateness, milliseconds(40));  // the ticks caught up after the stall came late
}

TEST(DesktopHost, TheTickPostsDrumToTheKeyboardBetweenFrames) {
    testing_support::AppHarness app;
    int drums = 0;
    bool inFrame = false;
    struct FrameFlag : engine::Component {
        bool* flag;
        explicit FrameFlag(bool* f) : flag(f) {}
        void Update() override { *flag = true; }
        void OnGUI() override { *flag = false; }
    };
    auto* keyboard = app.world().CreateObject("Main Camera");
    keyboard->AddComponent<FrameFlag>(&inFrame);
    keyboard->AddComponent<engine::Component>()->RegisterMessage("Drum", [&](const std::string&) {
        EXPECT_FALSE(inFrame);
        ++drums;
    });
    DesktopHost host(app.world(), {});
    host.StartTicks();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (drums < 10 && std::chrono::steady_clock::now() < until) {
        if (host.WaitForPost(std::chrono::steady_clock::now() + std::chrono::milliseconds(50))) app.world().DeliverMessages();
        app.StepFrames(1);
    }
    host.StopTicks();
    EXPECT_GE(drums, 10);
}

TEST(DesktopOptions, CommandLine) {
    host::desktop::Options o;
    std::string error;
    ASSERT_TRUE(host::desktop::ParseOptions({"--screenshot", "a.png", "--frames", "12", "--size", "800x600", "--tap",
                                             "10,20@3", "--tap", "chord0", "--message", "Main Camera:RcvMsg:a:b@5",
                                             "--message", "Ble:NotConnected", "--set", "pad=1", "song.vt"},
                                            o, &error))
        << error;
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.frames, 12);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    ASSERT_EQ(o.taps.size(), 2u);
    EXPECT_FALSE(o.taps[0].byName);
    EXPECT_EQ(o.taps[0].x, 10);
    EXPECT_EQ(o.taps[0].y, 20);
    EXPECT_EQ(o.taps[0].frame, 3);
    EXPECT_TRUE(o.taps[1].byName);
    EXPECT_EQ(o.taps[1].object, "chord0");
    EXPECT_EQ(o.taps[1].frame, 1);
    ASSERT_EQ(o.messages.size(), 2u);
    EXPECT_EQ(o.messages[0].object, "Main Camera");
    EXPECT_EQ(o.messages[0].method, "RcvMsg");
    EXPECT_EQ(o.messages[0].text, "a:b");
    EXPECT_EQ(o.messages[0].frame, 5);
    EXPECT_EQ(o.messages[1].method, "NotConnected");
    EXPECT_EQ(o.messages[1].text, "");
    EXPECT_EQ(o.settings, (std::vector<std::pair<std::string, std::string>>{{"pad", "1"}}));
    EXPECT_EQ(o.file, "song.vt");

    const std::vector<std::vector<std::string>> bad = {
        {"--screenshot"}, {"--frames", "0"}, {"--frames", "x"}, {"--size", "800"}, {"--size", "0x0"},
        {"--size", "99999x10"}, {"--message", "NoMethod"}, {"--message", ":M:t"}, {"--set", "novalue"},
        {"--bogus"}, {"a.vt", "b.vt"},
    };
    for (const auto& args : bad) {
        host::desktop::Options b;
        EXPECT_FALSE(host::desktop::ParseOptions(args, b, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}
