/*
 * Runs the app's world either in an SDL window or offscreen for a fixed number of frames that end
 * in a PNG; an empty screenshot path selects the window. Open must come before Attach, which ties
 * the host and renderer to the world, and Attach before Run. Presses from mouse, fingers and
 * scripted taps share one path: a dialog that is up takes them, otherwise TouchTracker holds them
 * until a frame reports their phases. The window loop delivers input and host messages between
 * frames, while the offscreen loop works out ticks and sound from the frame time, so its runs
 * repeat.
 */
#include "host/desktop/DesktopApp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <memory>

#include <SDL.h>

#include "core/IConstantInterface.h"
#include "core/InterfaceSound.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace host::desktop {

using Clock = std::chrono::steady_clock;

// ---- command line ----

namespace {

// Digits only, so a sign, a space or an empty string is refused. The limit of nine digits keeps
// stol from overflowing even a 32-bit long (999999999 is below 2147483647). On refusal out keeps
// its old value.
bool ParseLong(const std::string& s, long& out) {
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out = std::stol(s);
    return true;
}

// The whole string must be used up, so "12px" fails, and the finite test refuses "inf" and "nan",
// which strtof accepts. Unlike ParseLong this writes out even when it fails.
bool ParseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// "ARG@FRAME" or "ARG" (frame 1).
std::string SplitFrame(const std::string& s, long& frame) {
    frame = 1;
    // The last '@' counts, and only when a number from 1 follows: "a@b@5" gives "a@b" in frame 5,
    // while "a@b" and "a@0" stay whole with frame 1.
    const std::size_t at = s.rfind('@');
    long f = 0;
    if (at != std::string::npos && ParseLong(s.substr(at + 1), f) && f >= 1) {
        frame = f;
        return s.substr(0, at);
    }
    return s;
}

}  // namespace

std::string Usage() {
    return "usage: velto [options] [FILE]\n"
           "  FILE                        the file the app is opened with\n"
           "  --screenshot PNG            draw offscreen (no display needed), write the picture, stop\n"
           "  --frames N                  frames before the screenshot (default 30, at the app's frame rate)\n"
           "  --size WxH                  screen size in pixels (default 1500x800)\n"
           "  --tap X,Y[@FRAME]           touch the point (picture pixels from the top-left) in that frame\n"
           "  --tap NAME[@FRAME]          touch the centre of the shown object NAME in that frame\n"
           "  --message OBJ:METHOD:TEXT[@FRAME]  send a host message before that frame\n"
           "  --set KEY=VALUE             a setting for this run (font, soundfont, wav, pad, data, log=debug, ...)\n"
           "  --config FILE               read settings from FILE\n";
}

// Options are stored as they are read, so after a failure out already holds those before the bad
// one. Taps, messages and settings may be repeated and keep their order; for the other options
// that take a value the last one wins.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop doesn't
        // read it again as an option or a file.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            out.help = true;
        } else if (a == "--screenshot") {
            // An empty name is refused because an empty screenshot path is what selects the
            // window.
            if (!value(v) || v.empty()) return fail("--screenshot needs a file");
            out.screenshot = v;
        } else if (a == "--frames") {
            if (!value(v) || !ParseLong(v, out.frames) || out.frames < 1) return fail("--frames needs a number from 1");
        } else if (a == "--size") {
            // A missing value becomes npos and fails with the same message as a missing 'x'. In
            // "800x600x2" the height part is "600x2", which ParseLong refuses.
            const std::size_t x = value(v) ? v.find('x') : std::string::npos;
            long w = 0, h = 0;
            if (x == std::string::npos || !ParseLong(v.substr(0, x), w) || !ParseLong(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 16384 || h > 16384)
                return fail("--size needs WIDTHxHEIGHT (16 to 16384 pixels)");
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
            out.sizeGiven = true;
        } else if (a == "--tap") {
            if (!value(v)) return fail("--tap needs X,Y or an object name");
            Options::Tap tap;
            const std::string arg = SplitFrame(v, tap.frame);
            const std::size_t comma = arg.find(',');
            // Both halves must be numbers for a point; "10,20" is one, while "Key,a" falls through
            // and is taken as an object name. A failed parse may have changed tap.x, which a tap
            // by name doesn't use.
            if (comma != std::string::npos && ParseFloat(arg.substr(0, comma), tap.x) &&
                ParseFloat(arg.substr(comma + 1), tap.y)) {
                tap.byName = false;
            } else if (!arg.empty()) {
                tap.byName = true;
                tap.object = arg;
            } else {
                return fail("--tap needs X,Y or an object name");
            }
            out.taps.push_back(tap);
        } else if (a == "--message") {
            if (!value(v)) return fail("--message needs OBJECT:METHOD:TEXT");
            Options::Message m;
            const std::string arg = SplitFrame(v, m.frame);
            // Only the first two colons separate, so "A:B:c:d" sends the text "c:d", and "A:B"
            // sends an empty text. The frame was split off before this, so a text ending in "@5"
            // loses that ending.
            const std::size_t c1 = arg.find(':');
            const std::size_t c2 = c1 == std::string::npos ? c1 : arg.find(':', c1 + 1);
            if (c1 == std::string::npos || c1 == 0 || c2 == c1 + 1) return fail("--message needs OBJECT:METHOD:TEXT");
            m.object = arg.substr(0, c1);
            m.method = c2 == std::string::npos ? arg.substr(c1 + 1) : arg.substr(c1 + 1, c2 - c1 - 1);
            m.text = c2 == std::string::npos ? "" : arg.substr(c2 + 1);
            out.messages.push_back(m);
        } else if (a == "--set") {
            // The first '=' separates, so the value may hold more of them or be empty, but the key
            // may not be empty.
            const std::size_t eq = value(v) ? v.find('=') : std::string::npos;
            if (eq == std::string::npos || eq == 0) return fail("--set needs KEY=VALUE");
            out.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--config") {
            if (!value(v)) return fail("--config needs a file");
            out.config = v;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short to be an option and is taken as the file.
            return fail("unknown option " + a);
        } else if (out.file.empty()) {
            out.file = a;
        } else {
            return fail("more than one file given: " + a);
        }
    }
    return true;
}

// ---- touches ----

void TouchTracker::Down(long key, engine::Vec2 p) {
    // A second press of a key that is still down is ignored.
    if (Has(key)) return;
    // The smallest id not in the list: with 0 and 2 taken, the new finger gets 1. A lifted finger
    // keeps its id until Frame has reported the lift, so two fingers in one report never share an
    // id.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; })) ++id;
    fingers_.push_back({key, id, p});
}

// An event that repeats the old position doesn't count as a move, so the finger stays Stationary
// in the next report.
void TouchTracker::Move(long key, engine::Vec2 p) {
    for (auto& f : fingers_)
        if (f.key == key && !f.ended && !(f.position == p)) {
            f.position = p;
            f.moved = true;
        }
}

// The finger is only marked here; Frame removes it after reporting Ended, so a lift between two
// frames isn't lost.
void TouchTracker::Up(long key, engine::Vec2 p) {
    for (auto& f : fingers_)
        if (f.key == key && !f.ended) {
            f.position = p;
            f.ended = true;
        }
}

// A lifted finger doesn't count even while it waits to be reported, so its key can go down again
// at once as a separate finger.
bool TouchTracker::Has(long key) const {
    return std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.key == key && !f.ended; });
}

// The step that uses up the marks, to be called once per frame. Each finger gets one phase, with
// Began before Ended and Ended before Moved: a tap pressed and lifted between two frames is Began
// in the first and Ended in the next.
std::vector<engine::Touch> TouchTracker::Frame() {
    std::vector<engine::Touch> out;
    for (auto& f : fingers_) {
        engine::TouchPhase phase = engine::TouchPhase::Stationary;
        if (f.beganPending) phase = engine::TouchPhase::Began;
        else if (f.ended) phase = engine::TouchPhase::Ended;
        else if (f.moved) phase = engine::TouchPhase::Moved;
        out.push_back({f.id, f.position, phase});
        // The end is used up only in a call that didn't report Began. LONG_MIN marks the entry for
        // removal, so no caller may use it as a key.
        if (f.beganPending) f.beganPending = false;
        else if (f.ended) f.key = LONG_MIN;  // reported; dropped below
        f.moved = false;
    }
    std::erase_if(fingers_, [](const Finger& f) { return f.key == LONG_MIN; });
    return out;
}

// The fingers as they are between frames. Nothing is used up, so Frame still reports each phase
// later. A lifted finger is left out at once, unless its Began hasn't been reported yet.
std::vector<engine::Touch> TouchTracker::Now() const {
    std::vector<engine::Touch> out;
    for (const auto& f : fingers_) {
        if (f.ended && !f.beganPending) continue;
        const engine::TouchPhase phase = f.beganPending ? engine::TouchPhase::Began
                                         : f.moved      ? engine::TouchPhase::Moved
                                                        : engine::TouchPhase::Stationary;
        out.push_back({f.id, f.position, phase});
    }
    return out;
}

// ---- the app ----

DesktopApp::DesktopApp(Options options) : options_(std::move(options)) {}

DesktopApp::~DesktopApp() {
    // Finish comes first because the world may still point to the renderer. The renderer was made
    // from the window and the fonts, so it goes before both, and SDL closes last.
    Finish();
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    fonts_.reset();
    if (sdlVideo_) SDL_Quit();
}

bool DesktopApp::Open(std::string* error) {
    engine::Screen::width = options_.width;
    engine::Screen::height = options_.height;
    if (options_.screenshot.empty()) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if ((!display || !*display) && (!wayland || !*wayland) && (!driver || !*driver)) {
            if (error)
                *error = "no display: DISPLAY and WAYLAND_DISPLAY are not set, so no window can open.\n"
                         "Run it on a desktop session (or under xvfb-run), or draw offscreen with --screenshot FILE.PNG";
            return false;
        }
        // Without these two hints SDL would also send a mouse event for a touch and a touch for a
        // mouse press, and one press would count twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            if (error) *error = std::string("cannot open the display: ") + SDL_GetError();
            return false;
        }
        // Set before the window is made, so the destructor closes SDL even when the window fails.
        sdlVideo_ = true;
        window_ = SDL_CreateWindow("velto", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                                   options_.height, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        // The window may not get the size asked for, so the screen takes the size it really has.
        SDL_GetWindowSize(window_, &engine::Screen::width, &engine::Screen::height);
        SDL_StartTextInput();
    }
    fonts_ = std::make_unique<FontLibrary>();
    renderer_ = window_ ? ScreenRenderer::ForWindow(window_, *fonts_) : ScreenRenderer::Offscreen(*fonts_);
    engine::Debug::LogDebug("drawing: " + renderer_->backend() + (window_ ? "" : " (offscreen)"));
    return true;
}

// Needs a successful Open, since the renderer is used here. The world must outlive this object,
// because the destructor calls Finish, which uses it again.
void DesktopApp::Attach(engine::World& world) {
    world_ = &world;
    DesktopHost::Options o;
    o.openedFile = options_.file;
    // A screenshot run is silent and its clock is moved by RunOffscreen rather than by real time.
    o.sound = options_.screenshot.empty();
    o.simulatedClock = !options_.screenshot.empty();
    host_ = std::make_unique<DesktopHost>(world, o);
    InterfaceSound::SetActivity(host_.get());
    // The hooks hold this object and its host, so Finish has to clear them before either goes.
    engine::Application::openUrlHook = [this](const std::string& url) { host_->OpenInBrowser(url); };
    host_->reachability().Start(IConstantInterface::HOMEURL());
    engine::Application::reachabilityHook = [host = host_.get()] { return host->reachability().Current(); };
    renderer_->SetDialogs(&host_->dialogs());
    // Offscreen the world gets its renderer only for the last frame.
    if (window_) world.SetRenderer(renderer_.get());
}

// Runs at the end of Run and again in the destructor, perhaps with no host or world if Attach was
// never reached, so each step must bear being repeated. The activity is cleared only while it is
// still this host.
void DesktopApp::Finish() {
    if (host_) host_->Shutdown();
    if (world_) world_->SetRenderer(nullptr);
    if (InterfaceSound::activity() == host_.get()) InterfaceSound::SetActivity(nullptr);
    engine::Application::openUrlHook = nullptr;
    engine::Application::reachabilityHook = nullptr;
}

int DesktopApp::Run() {
    if (!world_) return 1;
    const int status = window_ ? RunWindow() : RunOffscreen();
    // The world hears of the quit while the host and hooks are still in place; Finish takes them
    // away afterwards.
    world_->BroadcastQuit();
    Finish();
    return status;
}

void DesktopApp::PointerDown(long key, engine::Vec2 p) {
    // A press that starts while a dialog is up belongs to the dialog.
    if (host_->dialogs().visible()) {
        // The key is remembered, so the rest of this press stays away from the app even if the
        // dialog closes before the lift.
        dialogKeys_.insert(key);
        host_->dialogs().PointerDown(p, engine::Screen::width, engine::Screen::height);
        return;
    }
    touches_.Down(key, p);
}

void DesktopApp::PointerMove(long key, engine::Vec2 p) {
    if (!dialogKeys_.count(key)) touches_.Move(key, p);
}

void DesktopApp::PointerUp(long key, engine::Vec2 p) {
    // erase both asks whether the press belonged to a dialog and forgets it. A press that began in
    // the app still ends there, even if a dialog has come up since.
    if (dialogKeys_.erase(key)) {
        host_->dialogs().PointerUp(p, engine::Screen::width, engine::Screen::height);
        return;
    }
    touches_.Up(key, p);
}

int DesktopApp::RunOffscreen() {
    engine::World& world = *world_;
    // Every frame has the same length, whatever the machine's speed.
    const float dt = 1.0f / static_cast<float>(FrameRate());
    double nextTick = 0.01;
    constexpr long kTapKey = 1000;
    for (long f = 1; f <= options_.frames; ++f) {
        for (std::size_t i = 0; i < options_.taps.size(); ++i) {
            const auto& tap = options_.taps[i];
            const long key = kTapKey + static_cast<long>(i);
            // A tap takes two frames: down in its own, up in the one after. A tap in the last
            // frame is therefore never lifted.
            if (tap.frame != f && tap.frame + 1 != f) continue;
            // Taps count y from the top, touches from the bottom: on a screen 800 high, y 50
            // becomes 750.
            engine::Vec2 p{tap.x, static_cast<float>(engine::Screen::height) - tap.y};
            if (tap.byName) {
                const engine::GameObject* o = world.Find(tap.object);
                if (!o) {
                    std::cerr << "velto: no shown object \"" << tap.object << "\" to tap in frame " << f << "\n";
                    return 1;
                }
                // The name is looked up again for the lift, so the finger lifts at the object's
                // centre as it is then, and the object must be found in both frames.
                p = engine::ScreenRectOf(*o).center();
            }
            if (tap.frame == f) PointerDown(key, p);
            else PointerUp(key, p);
        }
        for (const auto& m : options_.messages)
            if (m.frame == f) world.SendMessage(m.object, m.method, m.text);
        world.input().SetTouches(touches_.Frame());
        // The tick follows the frames' clock here, so every run draws the same picture; each tick
        // comes at its own time, and so does the sound of what it plays.
        const double frameTime = world.time() + dt;
        // The small margin lets in a tick that falls on the frame's time but is rounded just past
        // it. At 60 frames a second from time 0, the first frame gets the tick at 0.01 and the
        // second those at 0.02 and 0.03.
        while (nextTick <= frameTime + 1e-6) {
            host_->AdvanceAudio(nextTick);
            world.SendMessage(host_->options().keyboardObject, "Drum", "");
            // Delivered before the audio moves on, so what the tick plays starts at the tick's own
            // time.
            world.DeliverMessages();
            nextTick += 0.01;
        }
        host_->AdvanceAudio(frameTime);
        // Set just before the last step, so the earlier frames run without drawing.
        if (f == options_.frames) world.SetRenderer(renderer_.get());
        world.Step(dt);
        // The app comes to the front once it has started, as the activity resumes: the file it
        // was opened with is read then.
        if (world.frameCount() == 1) world.BroadcastPause(false);
        if (engine::Application::quitRequested) break;
    }
    // If the app quit before the last frame, no picture exists yet, so the world is drawn once as
    // it stands.
    if (renderer_->pictures() == 0) renderer_->Render(world);
    PixelBuffer picture;
    // This text is shown when ReadPicture fails; SavePng is given the same string for its own
    // reason.
    std::string error = "nothing was drawn";
    if (!renderer_->ReadPicture(picture) || !picture.SavePng(options_.screenshot, &error)) {
        std::cerr << "velto: " << error << "\n";
        return 1;
    }
    std::cout << "velto: wrote " << options_.screenshot << " (" << picture.width() << "x" << picture.height() << ", "
              << world.frameCount() << " frames)\n";
    return 0;
}

void DesktopApp::HandleEvent(const SDL_Event& e, bool& quit) {
    const float H = static_cast<float>(engine::Screen::height);
    const float W = static_cast<float>(engine::Screen::width);
    // One above LONG_MIN, which TouchTracker uses for removal, and negative, so it can't meet a
    // finger's key.
    constexpr long kMouseKey = LONG_MIN + 1;
    switch (e.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // At least 1, so later arithmetic with the screen size never meets zero.
                engine::Screen::width = std::max(1, e.window.data1);
                engine::Screen::height = std::max(1, e.window.data2);
                renderer_->Invalidate();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                renderer_->Invalidate();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                world_->BroadcastFocus(true);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                world_->BroadcastFocus(false);
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                world_->BroadcastPause(true);
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                world_->BroadcastPause(false);
            }
            break;
        case SDL_DROPFILE:
            // A file dropped on the window opens as one the app was opened with.
            if (e.drop.file) {
                host_->OpenWith(e.drop.file);
                // SDL leaves the name to the receiver, so it is freed once OpenWith has returned.
                SDL_free(e.drop.file);
                world_->BroadcastPause(false);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events that SDL makes from touches are skipped, since the finger events
            // already bring them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouse_ = {static_cast<float>(e.button.x), H - static_cast<float>(e.button.y)};
            mouseDown_ = true;
            PointerDown(kMouseKey, mouse_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouse_ = {static_cast<float>(e.motion.x), H - static_cast<float>(e.motion.y)};
            // Without the button held, a motion only updates the position that is later given to
            // the world.
            if (mouseDown_) PointerMove(kMouseKey, mouse_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouse_ = {static_cast<float>(e.button.x), H - static_cast<float>(e.button.y)};
            mouseDown_ = false;
            PointerUp(kMouseKey, mouse_);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A flipped wheel reports its steps with the opposite sign, which is undone here.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            world_->input().AddMouseScroll({static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions run from 0 to 1 with y downwards: at 1500x800, (0.5, 0.25) becomes
            // (750, 600).
            const engine::Vec2 p{e.tfinger.x * W, (1 - e.tfinger.y) * H};
            // The low 30 bits fit a long on every platform and are never negative. Down, motion
            // and up carry the same finger id, so they give the same key.
            const long key = static_cast<long>(e.tfinger.fingerId & 0x3FFFFFFF);
            if (e.type == SDL_FINGERDOWN) PointerDown(key, p);
            else if (e.type == SDL_FINGERMOTION) PointerMove(key, p);
            else PointerUp(key, p);
            break;
        }
        case SDL_TEXTINPUT:
            if (auto* o = world_->eventSystem().currentSelectedGameObject())
                if (auto* field = o->GetComponent<engine::InputField>()) field->TypeText(e.text.text);
            break;
        case SDL_KEYDOWN: {
            const auto key = e.key.keysym.sym;
            // A dialog takes these keys first, so Return closes it without also ending the edit in
            // the selected field.
            if (host_->dialogs().visible() && (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE)) {
                host_->dialogs().Dismiss();
                break;
            }
            auto* o = world_->eventSystem().currentSelectedGameObject();
            auto* field = o ? o->GetComponent<engine::InputField>() : nullptr;
            if (field && key == SDLK_BACKSPACE) field->Backspace();
            else if (field && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) field->EndEdit();
            break;
        }
        default: break;
    }
}

void DesktopApp::PublishInput() {
    std::vector<engine::Touch> now = touches_.Now();
    const auto& before = world_->input().touches();
    // Compared before SetTouches replaces the old list that before refers to. Only ids and
    // positions count, so a change of phase alone sends nothing; lists of different length are
    // never equal.
    const bool changed = !std::equal(now.begin(), now.end(), before.begin(), before.end(), [](const auto& a, const auto& b) {
        return a.fingerId == b.fingerId && a.position == b.position;
    });
    world_->input().SetTouches(std::move(now));
    world_->input().SetMouse(mouse_, mouseDown_);
    // A finger went down, moved or lifted: the keys are scanned at once, not at the next tick.
    if (changed) world_->SendMessage(host_->options().keyboardObject, "TouchesChanged", "");
}

int DesktopApp::RunWindow() {
    engine::World& world = *world_;
    // Host threads wake the loop through SDL's queue, so one wait covers input and messages.
    wakeEvent_ = SDL_RegisterEvents(1);
    // Shared with the callback, which may run on another thread, so the flag lives as long as
    // either holds it.
    auto wakePending = std::make_shared<std::atomic<bool>>(false);
    host_->SetOnPost([type = wakeEvent_, wakePending] {
        // While one wake event is waiting, further posts add none, so a burst of messages can't
        // fill SDL's queue. If SDL had no event number left, nothing is pushed and messages wait
        // until the loop next comes round.
        if (type == static_cast<std::uint32_t>(-1) || wakePending->exchange(true)) return;
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    });
    host_->StartTicks();
    Clock::time_point last = Clock::now();
    Clock::time_point next = last;
    bool quit = false;
    // Made different from the current value, so the first frame applies the screen saver setting.
    int sleepTimeout = engine::Screen::sleepTimeout + 1;
    auto handle = [&](const SDL_Event& e) {
        if (e.type == wakeEvent_) {
            // Cleared before the messages are delivered: a post that comes after this pushes a new
            // event and isn't missed.
            wakePending->store(false);
            return;
        }
        HandleEvent(e, quit);
    };
    while (!quit && !engine::Application::quitRequested) {
        // Between frames: input and host messages (the tick, MIDI keyboards) as soon as they
        // arrive, until the next frame is due.
        for (;;) {
            SDL_Event e;
            bool input = false;
            while (SDL_PollEvent(&e)) {
                input = input || e.type != wakeEvent_;
                handle(e);
            }
            // Once for all the events polled together, and before DeliverMessages, so the scan of
            // the keys it asks for can happen in this round.
            if (input) PublishInput();
            world.DeliverMessages();
            const Clock::time_point now = Clock::now();
            if (quit || engine::Application::quitRequested || now >= next) break;
            // Rounded up, since a remainder of 0.4 ms would otherwise become a wait of 0 and the
            // loop would spin until the frame is due.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
            if (SDL_WaitEventTimeout(&e, static_cast<int>(wait))) {
                handle(e);
                // A wake event needs nothing here; the next round delivers its messages.
                if (e.type != wakeEvent_) PublishInput();
            }
        }
        if (quit || engine::Application::quitRequested) break;

        if (sleepTimeout != engine::Screen::sleepTimeout) {
            sleepTimeout = engine::Screen::sleepTimeout;
            if (sleepTimeout == engine::Screen::NeverSleep) SDL_DisableScreenSaver();
            else SDL_EnableScreenSaver();
        }
        // Between frames the world was given Now's list; this one carries the phases, each
        // reported once, and must come right before the step.
        world.input().SetTouches(touches_.Frame());
        world.input().SetMouse(mouse_, mouseDown_);
        const Clock::time_point now = Clock::now();
        // After a long stall, such as 3 seconds, the world moves on by only 0.25 seconds.
        const float dt = std::min(0.25f, std::chrono::duration<float>(now - last).count());
        last = now;
        world.Step(dt);
        if (world.frameCount() == 1) world.BroadcastPause(false);  // resumed: reads the opened file

        // Frames keep their own steady pace; one that came late moves the next ones, never bunches them.
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / FrameRate()));
        if (next < Clock::now()) next = Clock::now();
    }
    // The ticks stop before the callback they may use is taken away.
    host_->StopTicks();
    host_->SetOnPost(nullptr);
    return 0;
}

// The app's own rate comes first, then that of the window's display, then 60. Offscreen no display
// is asked, so the rate doesn't depend on the machine.
int DesktopApp::FrameRate() const {
    if (engine::Application::targetFrameRate > 0) return engine::Application::targetFrameRate;
    SDL_DisplayMode mode{};
    if (window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}

}  // namespace host::desktop
