/*
 * Shows the UI tree in a window or keeps it in a bitmap, painting as seldom as it can. The
 * factories pick the painter's target: an accelerated SDL renderer, or bitmap_, which ShowBitmap
 * copies to the window. Render then passes two gates before painting: whether the sources changed,
 * and whether the new draw list differs from the one last painted.
 */
#include "host/desktop/ScreenRenderer.h"

#include <SDL.h>

#include "engine/Application.h"

namespace host::desktop {

namespace {

// OpenGL drawn by the processor (Mesa's llvmpipe, say, on a machine without a graphics card) costs
// more than the bitmap painter.
bool DrawnBySoftware(const SDL_RendererInfo& info) {
    if (SDL_strcmp(info.name, "software") == 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) return true;
    // glGetString needs a current OpenGL context; without one the renderer is taken as it is.
    if (SDL_strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(0x1F01 /* GL_RENDERER */)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (SDL_strstr(name, software)) return true;
    return false;
}

}  // namespace

std::unique_ptr<ScreenRenderer> ScreenRenderer::ForWindow(SDL_Window* window, FontLibrary& fonts, MessageBox* dialogs) {
    std::unique_ptr<ScreenRenderer> r(new ScreenRenderer(fonts, dialogs));
    r->window_ = window;
    r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info{};
    if (r->renderer_ && (SDL_GetRendererInfo(r->renderer_, &info) != 0 || DrawnBySoftware(info))) {
        SDL_DestroyRenderer(r->renderer_);
        r->renderer_ = nullptr;
    }
    if (r->renderer_) {
        r->painter_ = std::make_unique<Painter>(r->renderer_, fonts);
    } else {
        // The window's own pixels, not a texture of a (software) renderer behind them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r->painter_ = std::make_unique<Painter>(r->bitmap_, fonts);
    }
    return r;
}

std::unique_ptr<ScreenRenderer> ScreenRenderer::Offscreen(FontLibrary& fonts, MessageBox* dialogs) {
    std::unique_ptr<ScreenRenderer> r(new ScreenRenderer(fonts, dialogs));
    r->painter_ = std::make_unique<Painter>(r->bitmap_, fonts);
    return r;
}

ScreenRenderer::~ScreenRenderer() {
    painter_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

void ScreenRenderer::ShowBitmap() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    // The surface and the bitmap can differ in size, so only the part they share is copied.
    const int w = std::min(surface->w, bitmap_.width), h = std::min(surface->h, bitmap_.height);
    if (SDL_LockSurface(surface) != 0) return;
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, bitmap_.argb.data(), bitmap_.width * 4, surface->format->format,
                      surface->pixels, surface->pitch);
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
}

void ScreenRenderer::Render(engine::World& world) {
    const int w = std::max(1, engine::Screen::width), h = std::max(1, engine::Screen::height);
    const DrawListBuilder::Sources sources = builder_.SourcesOf(world, w, h, background);
    if (!invalid_ && sources == built_) return;
    builder_.Build(world, w, h, background, next_);
    built_ = sources;
    ++lists_;
    // A change in the sources may still give the same commands; lists_ then rises while pictures_
    // stays.
    if (!invalid_ && next_ == shown_) return;
    painter_->Paint(next_);
    if (renderer_) SDL_RenderPresent(renderer_);
    else if (window_) ShowBitmap();
    // shown_ must hold what was really painted, as the next comparison relies on it. Swapping also
    // hands the old list back to Build as next_.
    std::swap(shown_, next_);
    invalid_ = false;
    ++pictures_;
}

bool ScreenRenderer::ReadPicture(PixelBuffer& out) const {
    // With an SDL renderer bitmap_ is never painted, so there is nothing to read.
    if (renderer_ || pictures_ == 0) return false;
    bitmap_.CopyTo(out);
    return true;
}

std::string ScreenRenderer::backend() const {
    SDL_RendererInfo info{};
    if (!renderer_) return "bitmap";
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

}  // namespace host::desktop
