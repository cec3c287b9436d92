#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "host/desktop/Bitmap.h"
#include "host/desktop/FontLibrary.h"
#include "host/desktop/LayerPicture.h"
#include "host/desktop/PixelBuffer.h"

namespace host::desktop {

class MessageBox;

// One thing to draw, in picture pixels (y down), inside a clip rectangle. Plain data, so that two
// lists compare quickly.
struct DrawCommand {
    enum class Kind : std::uint8_t { Fill, Texture, Text, Tile };
    Kind kind = Kind::Fill;
    bool flipX = false, flipY = false;  // Texture: mirrored
    bool bold = false;                  // Text
    std::uint8_t column = 0;            // Text: 0 left, 1 centre, 2 right in rect
    Rgba8 color;                        // the fill, the texture's tint, or the text's colour
    PixelRect rect;                     // Fill, Texture: where. Text: the box a line is aligned in, from its top.
    PixelRect clip;
    PixelRect source;                   // Texture: the region of the texture, scaled into rect
    int pixelSize = 0;                  // Text
    std::uint32_t item = 0;             // Texture: index in the list's textures; Text: in its texts; Tile: in its tiles

    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

// A square of a screen layer's picture, kTileSize pixels wide: the pixels centred on layer points
// (column x kTileSize + c, row x kTileSize + r) for c, r below kTileSize. Painted once for the
// picture and kept as a texture.
struct LayerTile {
    static constexpr int kTileSize = 256;
    std::shared_ptr<const LayerPicture> picture;
    int column = 0, row = 0;
    friend bool operator==(const LayerTile& a, const LayerTile& b) {
        return a.picture == b.picture && a.column == b.column && a.row == b.row;
    }
};

// A whole picture: the background, then the commands in order. Textures are engine textures, whose
// pixels never change once drawn; a line of text is drawn in white, tinted with its colour.
struct DrawList {
    int width = 0, height = 0;
    Rgba8 background;
    std::vector<DrawCommand> commands;
    std::vector<std::shared_ptr<engine::Texture>> textures;
    std::vector<std::string> texts;
    std::vector<LayerTile> tiles;
    friend bool operator==(const DrawList&, const DrawList&) = default;
};

// Turns the shown UI tree into a draw list: layout rectangles in their colours, sprites, control
// tints, wrapped text; then the screen layer (the score's drawing) as the tiles of it that lie on
// the screen, gathered again only when the layer's revision changes; then the host's dialog box.
// An object that clips (a scroll view) shows its children only inside itself; what a later opaque
// panel covers whole is left out. Nothing here draws, so building and comparing lists tells
// whether a frame changed.
class DrawListBuilder {
public:
    DrawListBuilder(FontLibrary& fonts, MessageBox* dialogs) : fonts_(fonts), dialogs_(dialogs) {}

    void SetDialogs(MessageBox* dialogs) { dialogs_ = dialogs; }
    // The picture of the world on a screen of width x height pixels.
    void Build(const engine::World& world, int width, int height, engine::Color background, DrawList& out);
    // What a list is built from, as counters: while they stay the same, so does the list.
    struct Sources {
        const engine::World* world = nullptr;
        std::uint64_t sceneChanges = 0;
        std::uint64_t dialogChanges = 0;
        int width = 0, height = 0;
        engine::Color background;
        friend bool operator==(const Sources&, const Sources&) = default;
    };
    Sources SourcesOf(const engine::World& world, int width, int height, engine::Color background) const;

    // Rich-text tags (<b>, <i>, <color=...>, <size=...>) removed.
    static std::string StripTags(const std::string& text);
    // Lines of a text, its rich-text tags removed, broken to fit a width: at newlines, at blanks, and
    // anywhere between CJK characters. Kept until a few builds go by without it.
    const std::vector<std::string>& Wrap(const std::string& text, int pixelSize, bool bold, int maxWidth);
    // An object whose children are drawn only inside its own rectangle.
    static bool ClipsChildren(const engine::GameObject& object);

private:
    struct CanvasMap;
    void AddObject(const engine::GameObject& o, const engine::Placement& place, const CanvasMap& canvas,
                   const PixelRect& clip);
    void AddFill(const PixelRect& r, engine::Color color, const PixelRect& clip);
    template <typename TintOf>
    void AddImage(const engine::Image& image, const PixelRect& box, const TintOf& tintOf, const PixelRect& clip);
    // fitDownTo > 0: the size shrinks, not below it, until no line wraps and a line fits the height.
    void AddText(const std::string& text, const engine::Rect& screen, int pixelSize, bool bold,
                 engine::TextAnchor anchor, engine::Color color, const PixelRect& clip, int fitDownTo = 0);
    void AddSlider(const engine::Slider& slider, const PixelRect& box, const PixelRect& clip);
    void AddField(const engine::InputField& field, const engine::Rect& screen, const PixelRect& clip);
    void AddScreenLayer(const engine::World& world);
    void AddDialog();
    // Screen rectangle (pixels, y up from the bottom) to picture pixels.
    PixelRect FromScreen(const engine::Rect& screen) const;

    FontLibrary& fonts_;
    MessageBox* dialogs_;
    // The screen layer's picture as last gathered, and what it was gathered from.
    std::shared_ptr<const LayerPicture> layer_;
    engine::Ref layerRoot_;
    std::uint64_t layerRevision_ = 0;
    DrawList* out_ = nullptr;
    long builds_ = 0;
    struct WrapKey {
        std::string_view text;  // the entry's own copy, or the text being looked up
        int pixelSize;
        bool bold;
        int maxWidth;
        friend bool operator<(const WrapKey& a, const WrapKey& b) {
            return std::tie(a.text, a.pixelSize, a.bold, a.maxWidth) < std::tie(b.text, b.pixelSize, b.bold, b.maxWidth);
        }
    };
    struct Wrapped {
        std::unique_ptr<std::string> text;  // what the key's view points at
        std::vector<std::string> lines;
        long lastUse = 0;
    };
    std::map<WrapKey, Wrapped> wraps_;
};

}  // namespace host::desktop
