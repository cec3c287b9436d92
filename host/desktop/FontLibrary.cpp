/*
 * Rasterises and measures lines of text from one font file through SDL_ttf. The constructor
 * settles the file by opening it at 16 pixels; afterwards FontAt opens that same file once for
 * each size and weight asked for and keeps the handle until the destructor. Measuring, line height
 * and rendering go through FontAt, so without a font they answer 0, the pixel size and false. A
 * lookup may add to the map and takes no lock, so one instance needs its calls made one at a time.
 */
#include "host/desktop/FontLibrary.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "core/Settings.h"
#include "engine/Application.h"

namespace host::desktop {

namespace {
constexpr int kMinSize = 4;
constexpr int kMaxSize = 400;
}  // namespace

std::string FontLibrary::FindFontFile() {
    const std::vector<std::string> candidates = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
    };
    for (const auto& c : candidates) {
        // The error code overload keeps an unreadable path from throwing; it just counts as not
        // found.
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec)) return c;
    }
    return {};
}

FontLibrary::FontLibrary() {
    // SDL_ttf may already be running for someone else, so only a start made here is paired with
    // TTF_Quit in the destructor.
    if (TTF_WasInit() == 0) {
        if (TTF_Init() != 0) {
            engine::Debug::LogWarning(std::string("font: cannot start SDL_ttf: ") + TTF_GetError());
            return;
        }
        ttfStarted_ = true;
    }
    const auto open = [this](const std::string& file, std::string& why) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            why = "no such file";
            return false;
        }
        TTF_Font* probe = TTF_OpenFont(file.c_str(), 16);
        if (!probe) {
            why = TTF_GetError();
            return false;
        }
        // The probe becomes the cached regular font of 16 pixels, so the destructor closes it like
        // the others.
        fonts_[{16, false}] = probe;
        path_ = file;
        ok_ = true;
        return true;
    };
    std::string why;
    const std::string setting = Settings::Get("font", "");
    if (!setting.empty() && open(setting, why)) return;
    // Built before the fallback is tried, because that second open may overwrite why.
    const std::string settingProblem = setting.empty() ? "" : "font: \"" + setting + "\" is not a usable font (" + why + ")";
    const std::string fallback = FindFontFile();
    if (!fallback.empty() && open(fallback, why)) {
        if (!settingProblem.empty()) engine::Debug::LogWarning(settingProblem + "; using " + fallback);
        return;
    }
    engine::Debug::LogWarning((settingProblem.empty() ? std::string("font: ") : settingProblem + "; ") +
                              (fallback.empty() ? "no CJK font found (install fonts-wqy-microhei or set \"font\")"
                                                : "cannot open " + fallback + " (" + why + ")") +
                              "; text is not drawn");
}

FontLibrary::~FontLibrary() {
    // Fonts have to be closed while SDL_ttf is still running, hence before TTF_Quit.
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* FontLibrary::FontAt(int pixelSize, bool bold) {
    if (!ok_) return nullptr;
    // Clamped before the lookup, so sizes 1 and 4 share one entry, as do 400 and 1000.
    pixelSize = std::clamp(pixelSize, kMinSize, kMaxSize);
    auto it = fonts_.find({pixelSize, bold});
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path_.c_str(), pixelSize);
    if (font && bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    // A failed open is stored as null too, so the file is not tried again on every call.
    fonts_[{pixelSize, bold}] = font;
    return font;
}

int FontLibrary::Measure(const std::string& utf8, int pixelSize, bool bold) {
    TTF_Font* font = FontAt(pixelSize, bold);
    int w = 0, h = 0;
    if (!font || utf8.empty() || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

int FontLibrary::LineHeight(int pixelSize, bool bold) {
    TTF_Font* font = FontAt(pixelSize, bold);
    return font ? TTF_FontLineSkip(font) : pixelSize;
}

bool FontLibrary::Line(const std::string& utf8, int pixelSize, bool bold, AlphaMask& out) {
    if (utf8.empty()) return false;
    TTF_Font* font = FontAt(pixelSize, bold);
    if (!font) return false;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return false;
    // RGBA32 means bytes in the order r, g, b, a on any machine, which puts the coverage at x * 4
    // + 3 below.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return false;
    out.width = surface->w;
    out.height = surface->h;
    out.alpha.resize(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        // Rows are stepped by pitch because a surface may pad them; the mask is packed without
        // gaps.
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x)
            out.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->w) + static_cast<std::size_t>(x)] =
                row[x * 4 + 3];
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace host::desktop
