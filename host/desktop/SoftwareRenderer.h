#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"
#include "engine/UI.h"
#include "host/desktop/FontLibrary.h"
#include "host/desktop/MessageBox.h"
#include "host/desktop/PixelBuffer.h"

namespace host::desktop {

// Draws the shown UI tree into an RGBA picture of the screen's size: layout rectangles in their
// colours, sprites, control tints, text; then the host's dialog box on top. The window shows the
// picture; the offscreen mode writes it as a PNG.
class SoftwareRenderer : public engine::Renderer {
public:
    SoftwareRenderer(FontLibrary& fonts, MessageBox* dialogs = nullptr) : fonts_(fonts), dialogs_(dialogs) {}

    void Render(engine::World& world) override;
    const PixelBuffer& picture() const { return picture_; }
    long pictures() const { return pictures_; }

    // Called after each picture (the window uploads it).
    std::function<void(const PixelBuffer&)> onPicture;

    engine::Color background = engine::Color::black();

    // Rich-text tags (<b>, <i>, <color=...>, <size=...>) removed.
    static std::string StripTags(const std::string& text);
    // Lines of a text broken to fit a width: at newlines, at blanks, and anywhere between CJK characters.
    std::vector<std::string> Wrap(const std::string& text, int pixelSize, bool bold, int maxWidth);

private:
    void DrawObject(const engine::GameObject& o, const engine::Canvas& canvas, const PixelRect& clip);
    void DrawText(const std::string& text, const engine::Rect& screen, int pixelSize, bool bold,
                  engine::TextAnchor anchor, engine::Color color, const PixelRect& clip);
    void DrawDialog();
    engine::Color TintOf(const engine::Graphic* g) const;

    FontLibrary& fonts_;
    MessageBox* dialogs_;
    PixelBuffer picture_;
    long pictures_ = 0;
    std::unordered_map<const engine::Graphic*, const engine::Selectable*> tints_;
    std::map<std::tuple<std::string, int, bool, int>, std::pair<std::vector<std::string>, long>> wraps_;
};

}  // namespace host::desktop
