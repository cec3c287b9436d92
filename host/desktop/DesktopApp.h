#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/FontLibrary.h"
#include "host/desktop/ScreenRenderer.h"

struct SDL_Window;
union SDL_Event;

namespace engine {
class World;
}

namespace host::desktop {

// Command line of the desktop app.
struct Options {
    struct Tap {
        bool byName = false;
        std::string object;  // byName: the centre of this shown object
        float x = 0, y = 0;  // else picture pixels from the top-left corner
        long frame = 1;
    };
    struct Message {
        std::string object, method, text;
        long frame = 1;
    };

    std::string file;        // the file the app is opened with
    std::string screenshot;  // offscreen: write the picture here and stop
    long frames = 30;
    int width = 1500, height = 800;
    bool sizeGiven = false;
    std::vector<Tap> taps;
    std::vector<Message> messages;
    std::string config;
    std::vector<std::pair<std::string, std::string>> settings;
    bool help = false;
};

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string* error);
std::string Usage();

// Turns pointer events (mouse, fingers, scripted taps) into the engine's touches, one frame at a time.
// A quick press that goes down and up within one frame is still seen as began, then ended.
class TouchTracker {
public:
    void Down(long key, engine::Vec2 position);
    void Move(long key, engine::Vec2 position);
    void Up(long key, engine::Vec2 position);
    bool Has(long key) const;
    // The touches of the next frame.
    std::vector<engine::Touch> Frame();
    // The fingers down now, for the ticks between frames: a finger that went up is gone, unless no
    // frame has seen it yet (a quick tap still presses).
    std::vector<engine::Touch> Now() const;

private:
    struct Finger {
        long key;
        int id;
        engine::Vec2 position;
        bool beganPending = true;
        bool moved = false;
        bool ended = false;
    };
    std::vector<Finger> fingers_;
};

// The desktop app around a world: a window (or an offscreen picture), the frame loop, the host.
class DesktopApp {
public:
    explicit DesktopApp(Options options);
    ~DesktopApp();

    // Opens the window (or prepares the offscreen picture); false with a reason when there is no display.
    bool Open(std::string* error);
    // Makes the host the activity and the renderer the world's.
    void Attach(engine::World& world);
    // Runs until the window closes or the app quits (offscreen: the frames, then the PNG). Exit status.
    int Run();

    DesktopHost* host() { return host_.get(); }
    ScreenRenderer& renderer() { return *renderer_; }

private:
    int RunWindow();
    int RunOffscreen();
    // Frames per second: the app's frame rate, else the display's, else 60.
    int FrameRate() const;
    void HandleEvent(const SDL_Event& e, bool& quit);
    void PointerDown(long key, engine::Vec2 p);
    void PointerMove(long key, engine::Vec2 p);
    void PointerUp(long key, engine::Vec2 p);
    // Input that arrives between frames reaches the app at once.
    void PublishInput();
    void Finish();

    Options options_;
    engine::World* world_ = nullptr;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<ScreenRenderer> renderer_;
    std::unique_ptr<DesktopHost> host_;
    TouchTracker touches_;
    std::set<long> dialogKeys_;
    engine::Vec2 mouse_{};
    bool mouseDown_ = false;

    bool sdlVideo_ = false;
    SDL_Window* window_ = nullptr;
    std::uint32_t wakeEvent_ = 0;  // pushed by host threads to wake the main loop
};

}  // namespace host::desktop
