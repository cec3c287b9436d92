#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>

#include "core/HttpHelper.h"
#include "core/IConstantInterface.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/World.h"
#include "host/desktop/DesktopApp.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/FontLibrary.h"
#include "host/desktop/MidiPorts.h"
#include "host/desktop/TickTimer.h"
#include "tests/support/AppHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    EXPECT_TRUE(opened.OpenFile().empty());  // once: a restored window does not open it again
    EXPECT_EQ(opened.OpenFileName(), file.string());
    opened.OpenWith(file.string());  // dropped on the window again
    EXPECT_EQ(opened.OpenFile().size(), 4u);
    DesktopHost none(app.world(), {});
    EXPECT_TRUE(none.OpenFile().empty());
}

// A file given to the app that cannot be a recording is refused with a message, once, and
// nothing of it is read.
TEST(DesktopHost, AFileThatCannotBeOpenedIsSaidOnce) {
    testing_support::AppHarness app;
    const fs::path empty = app.dataFolder() / "empty.vt";
    std::ofstream(empty).close();
    const fs::path large = app.dataFolder() / "large.vt";
    std::ofstream(large).close();
    fs::resize_file(large, (32u << 20) + 1);  // sparse: nothing to read but its size
    struct Case {
        fs::path file;
        const char* says;
    };
    const Case cases[] = {
        {app.dataFolder() / "gone.vt", "文件不存在"},
        {app.dataFolder(), "文件夹"},
        {empty, "文件是空的"},
        {large, "文件太大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        DesktopHost::Options o;
        o.openedFile = c.file.string();
        DesktopHost host(app.world(), o);
        EXPECT_TRUE(host.OpenFile().empty());
        const auto shown = host.dialogs().Current();
        ASSERT_TRUE(shown.has_value());
        EXPECT_NE(shown->find(c.says), std::string::npos) << *shown;
        EXPECT_NE(shown->find(c.file.filename().string()), std::string::npos) << *shown;
        host.dialogs().Dismiss();
        EXPECT_TRUE(host.OpenFile().empty());
        EXPECT_FALSE(host.dialogs().Current().has_value());
    }
}

// A "font" setting that names no usable font falls back to the default font, said in one line.
TEST(FontLibrary, ASettingThatNamesNoUsableFontFallsBackToTheDefault) {
    testing_support::AppHarness app;
    const std::string fallback = host::desktop::FontLibrary().path();
    if (fallback.empty()) GTEST_SKIP() << "no default font (fonts-wqy-microhei)";
    const fs::path notAFont = app.dataFolder() / "notes.ttf";
    std::ofstream(notAFont) << "not a font";
    for (const std::string& setting : {(app.dataFolder() / "missing.ttf").string(), app.dataFolder().string(),
                                       notAFont.string()}) {
        SCOPED_TRACE(setting);
        Settings::Override("font", setting);
        const std::size_t before = app.engineLog().size();
        host::desktop::FontLibrary fonts;
        EXPECT_TRUE(fonts.ok());
        EXPECT_EQ(fonts.path(), fallback);
        EXPECT_GT(fonts.Measure("设置", 40, false), 0);
        ASSERT_EQ(app.engineLog().size(), before + 1);
        EXPECT_NE(app.engineLog().back().find(setting), std::string::npos) << app.engineLog().back();
    }
    // A usable font given by the setting is the one used, without a word.
    Settings::Override("font", fallback);
    const std::size_t before = app.engineLog().size();
    EXPECT_EQ(host::desktop::FontLibrary().path(), fallback);
    EXPECT_EQ(app.engineLog().size(), before);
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

TEST(DesktopReachability, TheHostAndPortOfAnAddress) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        const char* port;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8765", true, "127.0.0.1", "8765"},
        {"https://example.org/a?b=1", true, "example.org", "443"},
        {"HTTP://example.org", true, "example.org", "80"},
        {"http://user:secret@h.example:81/x", true, "h.example", "81"},
        {"http://[::1]:99/", true, "::1", "99"},
        {"http://[::1]/", true, "::1", "80"},
        {"http://host:/", true, "host", "80"},
        {"http://[::1", false, "", ""},
        {"http:///x", false, "", ""},
        {"ftp://example.org", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string host, port;
        EXPECT_EQ(host::desktop::Reachability::HostAndPort(c.url, host, port), c.ok) << c.url;
        if (c.ok) {
            EXPECT_EQ(host + " " + port, std::string(c.host) + " " + c.port) << c.url;
        }
    }
}

TEST(DesktopReachability, AServerThatIsDownIsStillReachableAndNoRouteIsNoNetwork) {
    testing_support::AppHarness app;
    // A port nothing listens on.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
    close(s);
    Settings::Override("homeurl", "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)));

    host::desktop::Options o;
    o.screenshot = (app.dataFolder() / "unused.png").string();
    host::desktop::DesktopApp desktop(o);
    std::string error;
    ASSERT_TRUE(desktop.Open(&error)) << error;
    desktop.Attach(app.world());
    auto& reachability = desktop.host()->reachability();
    ASSERT_TRUE(reachability.Check(std::chrono::seconds(10)));
    EXPECT_EQ(engine::Application::internetReachability(), engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    HttpHelper http;
    EXPECT_EQ(http.GetAndGetHtml(IConstantInterface::HOMEURL() + "/plugin.php?id=velto_down", "", "", true), HttpHelper::NoWeb);
    EXPECT_TRUE(HttpHelper::TestInternet());
    EXPECT_FALSE(desktop.host()->dialogs().visible());

    // The host finds no route: no network, and the dialog says so.
    reachability.SetProbe([](const std::string&) { return false; });
    ASSERT_TRUE(reachability.Check(std::chrono::seconds(10)));
    EXPECT_EQ(engine::Application::internetReachability(), engine::NetworkReachability::NotReachable);
    EXPECT_EQ(http.GetAndGetHtml(IConstantInterface::HOMEURL() + "/plugin.php?id=velto_down", "", "", true), "");
    EXPECT_FALSE(HttpHelper::TestInternet());
    const auto shown = desktop.host()->dialogs().Current();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->rfind("没有网络！", 0), 0u) << *shown;
}

TEST(DesktopWindow, InputAndHostMessagesReachTheAppBetweenFramesAsTheyArrive) {
    // A window of SDL's dummy video driver, two frames a second: whatever comes between two frames
    // must be handled before the second.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string previous = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing_support::AppHarness app;
    engine::Application::targetFrameRate = 2;
    struct Probe : engine::Component {
        std::atomic<long> frames{0};
        std::vector<std::pair<long, std::size_t>> ticks;  // frame and touches at each probe
        void Awake() override {
            RegisterMessage("Drum", [](const std::string&) {});  // the host's own tick
            RegisterMessage("Probe", [this](const std::string&) {
                ticks.push_back({frames.load(), engine::World::Current()->input().touches().size()});
            });
        }
        void Update() override { ++frames; }
    };
    auto* probe = app.world().CreateObject("Main Camera")->AddComponent<Probe>();
    {
        host::desktop::DesktopApp desktop(host::desktop::Options{});
        std::string error;
        ASSERT_TRUE(desktop.Open(&error)) << error;
        desktop.Attach(app.world());
        long frameAtPress = -1, frameAtRelease = -1;
        std::thread feeder([&] {
            auto finger = [](Uint32 type) {
                SDL_Event e{};
                e.type = type;
                e.tfinger.fingerId = 7;
                e.tfinger.x = e.tfinger.y = 0.5f;
                SDL_PushEvent(&e);
            };
            // Just after a frame: the finger goes down, then a message comes.
            auto afterFrame = [&](long n) {
                while (probe->frames < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return probe->frames.load();
            };
            frameAtPress = afterFrame(2);
            finger(SDL_FINGERDOWN);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            desktop.host()->Post("Main Camera", "Probe", "");
            // A frame later the finger goes up.
            frameAtRelease = afterFrame(frameAtPress + 1);
            finger(SDL_FINGERUP);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            desktop.host()->Post("Main Camera", "Probe", "");
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
        EXPECT_EQ(desktop.Run(), 0);
        feeder.join();
        using Probed = std::vector<std::pair<long, std::size_t>>;
        EXPECT_EQ(probe->ticks, (Probed{{frameAtPress, 1}, {frameAtRelease, 0}}))
            << "a finger going down or up is seen by the next message, before the next frame";
    }
    engine::Application::targetFrameRate = 60;
    if (previous.empty()) unsetenv("SDL_VIDEODRIVER");
    else setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
}
