#pragma once

#include <memory>
#include <string>

#include "engine/Renderer.h"
#include "host/desktop/Bitmap.h"
#include "host/desktop/DrawList.h"
#include "host/desktop/Painter.h"

struct SDL_Renderer;
struct SDL_Window;

namespace host::desktop {

// Draws the shown UI tree after each frame, for the window and for the offscreen picture alike:
// the frame's draw list is built, and painted only when it differs from the last picture painted,
// so an unchanged screen costs the list and nothing more; and the list is not even built while
// nothing it is made of has changed (the scene's change count, the dialogs, the screen). A window paints through SDL's
// accelerated renderer where the machine has one; otherwise, and offscreen, the list is painted
// into a bitmap in memory (the same picture every run), which a window then shows.
class ScreenRenderer : public engine::Renderer {
public:
    static std::unique_ptr<ScreenRenderer> ForWindow(SDL_Window* window, FontLibrary& fonts, MessageBox* dialogs = nullptr);
    static std::unique_ptr<ScreenRenderer> Offscreen(FontLibrary& fonts, MessageBox* dialogs = nullptr);
    ~ScreenRenderer() override;
    ScreenRenderer(const ScreenRenderer&) = delete;
    ScreenRenderer& operator=(const ScreenRenderer&) = delete;

    // The host's dialogs, drawn over the app.
    void SetDialogs(MessageBox* dialogs) { builder_.SetDialogs(dialogs); }
    void Render(engine::World& world) override;
    // The next Render paints even when nothing changed (the window was uncovered, say).
    void Invalidate() { invalid_ = true; }

    // Pictures painted, and draw lists built, so far.
    long pictures() const { return pictures_; }
    long lists() const { return lists_; }
    // The last picture painted (not with an accelerated renderer); false when there is none.
    bool ReadPicture(PixelBuffer& out) const;
    // How it paints: the SDL renderer's name ("opengl", ...), or "bitmap".
    std::string backend() const;

    engine::Color background = engine::Color::black();

private:
    ScreenRenderer(FontLibrary& fonts, MessageBox* dialogs) : builder_(fonts, dialogs) {}
    void ShowBitmap();

    DrawListBuilder builder_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    Bitmap bitmap_;
    std::unique_ptr<Painter> painter_;
    DrawList shown_, next_;
    DrawListBuilder::Sources built_;  // what next_ was last built from
    bool invalid_ = true;
    long pictures_ = 0;
    long lists_ = 0;
};

}  // namespace host::desktop
