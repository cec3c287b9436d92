/*
 * Turns a draw list into pixels along one of two paths, chosen by which constructor ran: SDL calls
 * on renderer_, or integer drawing into target_. Paint resets the clip state, lays down the
 * background, then walks the commands in list order, so later ones land on top. Fill and
 * DrawTexture first drop work that would show nothing, then branch on target_. Text and tiles
 * become cached textures and go through DrawTexture like images do.
 */
#include "host/desktop/Painter.h"

#include <SDL.h>

#include <string>

namespace host::desktop {

namespace {
// SDL wants a corner and a size where PixelRect holds two corners: {10, 20, 30, 50} becomes x 10,
// y 20, w 20, h 30.
SDL_Rect ToSdl(const PixelRect& r) { return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}; }
}  // namespace

// Remembers the last rectangle sent, so a run of commands with the same clip costs one SDL call.
// Code that sets the renderer's clip by another route must also clear clipSet_, or the next equal
// clip is skipped.
void Painter::Clip(const PixelRect& clip) {
    if (clipSet_ && clip == clip_) return;
    const SDL_Rect r = ToSdl(clip);
    SDL_RenderSetClipRect(renderer_, &r);
    clip_ = clip;
    clipSet_ = true;
}

void Painter::Fill(const PixelRect& rect, Rgba8 color, const PixelRect& clip) {
    if (rect.Intersect(clip).empty() || color.a == 0) return;
    if (target_) {
        target_->Fill(rect, color, clip);
        return;
    }
    Clip(clip);
    // An opaque colour can overwrite the pixels, so blending is kept for partial alpha.
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    const SDL_Rect r = ToSdl(rect);
    SDL_RenderFillRect(renderer_, &r);
}

void Painter::DrawTexture(const TextureCache::Entry& t, const PixelRect& source, const PixelRect& dest, Rgba8 tint,
                          bool flipX, bool flipY, const PixelRect& clip) {
    if (dest.empty() || source.empty() || dest.Intersect(clip).empty() || tint.a == 0) return;
    if (target_) {
        target_->Draw(t.bitmap, t.opaque, source, dest, tint, flipX, flipY, clip);
        return;
    }
    Clip(clip);
    // The colour and alpha modifiers stay on the texture, which is cached and shared between
    // commands, so they are set again before each copy.
    SDL_SetTextureColorMod(t.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t.texture, tint.a);
    SDL_SetTextureBlendMode(t.texture, t.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const SDL_Rect src = ToSdl(source), dst = ToSdl(dest);
    if (!flipX && !flipY) {
        SDL_RenderCopy(renderer_, t.texture, &src, &dst);
        return;
    }
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyEx(renderer_, t.texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void Painter::Paint(const DrawList& list) {
    if (target_ && (target_->width != list.width || target_->height != list.height))
        target_->Resize(list.width, list.height);
    // Drops the clip left from the last picture. With clipSet_ false, the first Clip call sends
    // its rectangle even if it equals the old clip_.
    if (renderer_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipSet_ = false;
    // The background, unless the first thing drawn covers it all.
    const bool covered = !list.commands.empty() && list.commands.front().kind == DrawCommand::Kind::Fill &&
                         list.commands.front().color.a == 255 &&
                         list.commands.front().rect == PixelRect{0, 0, list.width, list.height};
    if (!covered) {
        const Rgba8 bg{list.background.r, list.background.g, list.background.b, 255};
        if (target_) {
            target_->Fill({0, 0, list.width, list.height}, bg, {0, 0, list.width, list.height});
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
            SDL_RenderClear(renderer_);
        }
    }
    for (const DrawCommand& c : list.commands) {
        switch (c.kind) {
            case DrawCommand::Kind::Fill: Fill(c.rect, c.color, c.clip); break;
            case DrawCommand::Kind::Texture:
                if (const auto* t = textures_.Image(list.textures[c.item]))
                    DrawTexture(*t, c.source, c.rect, c.color, c.flipX, c.flipY, c.clip);
                break;
            case DrawCommand::Kind::Text:
                if (const auto* t = textures_.Text(list.texts[c.item], c.pixelSize, c.bold)) {
                    const int x = c.column == 0   ? c.rect.x0
                                  : c.column == 1 ? (c.rect.x0 + c.rect.x1 - t->width) / 2
                                                  : c.rect.x1 - t->width;
                    DrawTexture(*t, {0, 0, t->width, t->height}, {x, c.rect.y0, x + t->width, c.rect.y0 + t->height},
                                c.color, false, false, c.clip);
                }
                break;
            case DrawCommand::Kind::Tile: {
                const LayerTile& tile = list.tiles[c.item];
                // The spaces keep the numbers apart; without them column 1, row 23 and column 12,
                // row 3 would share a key.
                const std::string key = "tile " + std::to_string(tile.picture->id()) + " " + std::to_string(tile.column) + " " +
                                        std::to_string(tile.row);
                constexpr int T = LayerTile::kTileSize;
                const auto* t = textures_.Content(key, [&](ImagePatch& pixels) {
                    return tile.picture->Paint(fonts_, tile.column * T, (tile.row + 1) * T - 1, T, T, pixels);
                });
                // Only the part of the tile that shows anything is kept.
                if (t) {
                    // left and top say where the kept part sits in the tile: with the tile at x
                    // 100, left 5 and width 20, it covers x 105 to 125.
                    const PixelRect at{c.rect.x0 + t->left, c.rect.y0 + t->top, c.rect.x0 + t->left + t->width,
                                       c.rect.y0 + t->top + t->height};
                    DrawTexture(*t, {0, 0, t->width, t->height}, at, c.color, false, false, c.clip);
                }
                break;
            }
        }
    }
    textures_.EndPicture();
}

}  // namespace host::desktop
