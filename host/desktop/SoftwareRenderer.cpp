/*
 * Draws the world's canvases straight into picture_ on the processor. Render gathers the tints of
 * selectable controls first, sorts the canvases, and lets DrawObject walk each tree, parents
 * before children, with a clip that narrows on the way down. Text goes through DrawText, which
 * strips markup, wraps with a cache and places line masks by anchor. The dialog comes last, over
 * everything. pictures_ serves as the clock that ages the wrap cache.
 */
#include "host/desktop/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/World.h"

namespace host::desktop {

using engine::Color;
using engine::GameObject;
using engine::Rect;

namespace {

// Length of the UTF-8 sequence starting with byte c (1 for stray bytes).
std::size_t Utf8Length(unsigned char c) {
    // 0xE4 starts a three-byte sequence. Continuation bytes and values from 0xF8 up count as
    // single bytes, so a walk over broken text still moves forward.
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

// Three or more UTF-8 bytes means U+0800 and above, which takes in Chinese and Japanese
// characters, where a line may break without a space.
bool IsWide(const std::string& ch) { return ch.size() >= 3; }

const GameObject* FirstGraphicOwner(const engine::Selectable& s) {
    return s.gameObject();
}

// Maps each graphic to the control that tints it: the control's targetGraphic, or else a Graphic
// on its own object. If two controls share a graphic, the one visited later wins.
void CollectTints(const GameObject& o, std::unordered_map<const engine::Graphic*, const engine::Selectable*>& out) {
    for (const auto& c : o.components()) {
        const auto* s = dynamic_cast<const engine::Selectable*>(c.get());
        if (!s || !s->enabled()) continue;
        const engine::Graphic* target = s->targetGraphic;
        if (!target) target = FirstGraphicOwner(*s)->GetComponent<engine::Graphic>();
        if (target) out[target] = s;
    }
    for (const auto& child : o.children()) CollectTints(*child, out);
}

// A placeholder gives way as soon as the input field on its parent holds text.
bool IsInputPlaceholder(const GameObject& o) {
    if (o.name() != "Placeholder" || !o.parent()) return false;
    const auto* field = o.parent()->GetComponent<engine::InputField>();
    return field && !field->text().empty();
}

}  // namespace

// Removes just the four known tags, opening or closing, with or without a value.
// "<color=red>Hi</color> <3" becomes "Hi <3", since a bracket that starts no known tag is kept as
// text.
std::string SoftwareRenderer::StripTags(const std::string& text) {
    static const char* tags[] = {"b", "i", "color", "size"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string name = text.substr(i + 1, close - i - 1);
                if (!name.empty() && name[0] == '/') name.erase(0, 1);
                name = name.substr(0, name.find('='));
                if (std::find(std::begin(tags), std::end(tags), name) != std::end(tags)) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

// Each newline starts a new paragraph and an empty paragraph still gives a line, so "a\n" yields
// "a" and "". Results are cached by text, size, weight and width.
std::vector<std::string> SoftwareRenderer::Wrap(const std::string& text, int pixelSize, bool bold, int maxWidth) {
    const auto key = std::make_tuple(text, pixelSize, bold, maxWidth);
    if (auto it = wraps_.find(key); it != wraps_.end()) {
        // Marks the entry as used in this picture, which keeps Render from dropping it.
        it->second.second = pictures_;
        return it->second.first;
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string para = text.substr(start, end - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        // Greedy breaking: remember the last place a line may break.
        std::string line;
        std::size_t lastBreak = std::string::npos;  // index in line where a break may happen
        for (std::size_t i = 0; i < para.size();) {
            const std::size_t n = std::min(Utf8Length(static_cast<unsigned char>(para[i])), para.size() - i);
            const std::string ch = para.substr(i, n);
            std::string candidate = line + ch;
            // An empty line accepts any character, so a box narrower than one glyph still gets one
            // per line. A maxWidth of zero or less turns wrapping off.
            if (!line.empty() && maxWidth > 0 && fonts_.Measure(candidate, pixelSize, bold) > maxWidth) {
                // A space that does not fit ends the line and is dropped, so the next line does
                // not begin with it.
                if (ch == " ") {
                    lines.push_back(line);
                    line.clear();
                    lastBreak = std::string::npos;
                    i += n;
                    continue;
                }
                if (IsWide(ch) || lastBreak == std::string::npos) {
                    lines.push_back(line);
                    line = ch;
                    lastBreak = std::string::npos;
                } else {
                    // Breaks at the last space and carries the rest over: "hello wor" plus "l"
                    // with lastBreak 5 gives "hello" and a new line "worl".
                    lines.push_back(line.substr(0, lastBreak));
                    std::string rest = line.substr(lastBreak);
                    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
                    line = rest + ch;
                    lastBreak = std::string::npos;
                }
            } else {
                line = std::move(candidate);
            }
            // After a space the break index points at the space itself, so it can be cut; after a
            // wide character it points just past it. "ab " gives 2.
            if (ch == " " || IsWide(ch)) lastBreak = line.size() - (ch == " " ? 1 : 0);
            i += n;
        }
        lines.push_back(line);
        if (end == text.size()) break;
        start = end + 1;
    }
    wraps_[key] = {lines, pictures_};
    return lines;
}

Color SoftwareRenderer::TintOf(const engine::Graphic* g) const {
    const auto it = tints_.find(g);
    // White leaves a colour unchanged when multiplied, so graphics without a control keep their
    // own.
    return it == tints_.end() ? Color::white() : it->second->CurrentTint();
}

void SoftwareRenderer::DrawText(const std::string& raw, const Rect& screen, int pixelSize, bool bold,
                                engine::TextAnchor anchor, Color color, const PixelRect& clip) {
    if (raw.empty() || pixelSize <= 0 || color.a <= 0 || !fonts_.ok()) return;
    const PixelRect box = picture_.FromScreen(screen);
    const auto lines = Wrap(StripTags(raw), pixelSize, bold, box.x1 - box.x0);
    const int lineHeight = fonts_.LineHeight(pixelSize, bold);
    const int total = lineHeight * static_cast<int>(lines.size());
    const int a = static_cast<int>(anchor);
    // The anchor is read as a three by three grid, row by row: 4 gives column 1 and row 1, the
    // centre.
    const int column = a % 3, row = a / 3;
    // Centred text taller than its box sticks out equally at both ends: 60 pixels of lines in a
    // box from 0 to 40 start at -10, and the clip decides what shows.
    int y = row == 0 ? box.y0 : row == 1 ? (box.y0 + box.y1 - total) / 2 : box.y1 - total;
    for (const auto& line : lines) {
        if (const AlphaMask* mask = fonts_.Line(line, pixelSize, bold)) {
            const int x = column == 0 ? box.x0 : column == 1 ? (box.x0 + box.x1 - mask->width) / 2 : box.x1 - mask->width;
            picture_.DrawMask(*mask, x, y, color, clip);
        }
        // Moves on even when a line has no mask, so the lines below keep their places.
        y += lineHeight;
    }
}

// Paints the object's own components in order, then its children on top. An early return leaves
// out the whole subtree, not just this object.
void SoftwareRenderer::DrawObject(const GameObject& o, const engine::Canvas& canvas, const PixelRect& parentClip) {
    if (!o.activeSelf() || o.destroyed() || IsInputPlaceholder(o)) return;
    const Rect screen = canvas.ScreenRect(o);
    const PixelRect box = picture_.FromScreen(screen);
    const float scale = canvas.ScaleFactor() * std::abs(o.WorldScale().y);
    if (const auto* toggle = o.parent() ? o.parent()->GetComponent<engine::Toggle>() : nullptr;
        toggle && o.name() == "Checkmark" && !toggle->isOn())
        return;

    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (const auto* image = dynamic_cast<const engine::Image*>(c.get())) {
            const Color color = image->color * TintOf(image);
            const auto& sprite = image->sprite;
            // An image without a usable sprite is drawn as a flat rectangle in its colour.
            if (sprite && sprite->texture && sprite->rect.width > 0 && sprite->rect.height > 0) {
                PixelRect target = box;
                if (image->preserveAspect) {
                    const float w = static_cast<float>(box.x1 - box.x0), h = static_cast<float>(box.y1 - box.y0);
                    // The smaller ratio makes the whole sprite fit: a 50 x 50 sprite in a 200 x
                    // 100 box gets k = 2, so it is drawn 100 x 100, 50 pixels in from the left.
                    const float k = std::min(w / sprite->rect.width, h / sprite->rect.height);
                    const int sw = static_cast<int>(std::lround(sprite->rect.width * k));
                    const int sh = static_cast<int>(std::lround(sprite->rect.height * k));
                    target = {box.x0 + (box.x1 - box.x0 - sw) / 2, box.y0 + (box.y1 - box.y0 - sh) / 2, 0, 0};
                    target.x1 = target.x0 + sw;
                    target.y1 = target.y0 + sh;
                }
                picture_.DrawTexture(*sprite->texture, sprite->rect, target, color, parentClip);
            } else {
                picture_.FillRect(box, color, parentClip);
            }
        } else if (const auto* text = dynamic_cast<const engine::Text*>(c.get())) {
            // Font sizes follow the canvas scale and the object's vertical scale, whose sign is
            // dropped so that a mirrored object keeps a positive size.
            const int px = static_cast<int>(std::lround(text->fontSize * scale));
            DrawText(text->text, screen, px, text->bold, text->alignment, text->color * TintOf(text), parentClip);
        } else if (const auto* slider = dynamic_cast<const engine::Slider*>(c.get()); slider && o.childCount() == 0) {
            // A bare slider shows its value as a filled part.
            PixelRect fill = box;
            const float t = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
            const int w = box.x1 - box.x0, h = box.y1 - box.y0;
            // The fill grows from the edge where the direction starts. In a box from x 0 to 200 a
            // value of 0.25 covers 0 to 50 left to right, or 150 to 200 right to left.
            switch (slider->direction) {
                case engine::Slider::Direction::LeftToRight: fill.x1 = box.x0 + static_cast<int>(w * t); break;
                case engine::Slider::Direction::RightToLeft: fill.x0 = box.x1 - static_cast<int>(w * t); break;
                case engine::Slider::Direction::BottomToTop: fill.y0 = box.y1 - static_cast<int>(h * t); break;
                case engine::Slider::Direction::TopToBottom: fill.y1 = box.y0 + static_cast<int>(h * t); break;
            }
            picture_.FillRect(fill, Color::rgb255(70, 130, 220), parentClip);
        } else if (const auto* field = dynamic_cast<const engine::InputField*>(c.get()); field && !field->text().empty()) {
            const std::string shown = field->isPassword ? std::string(field->text().size(), '*') : field->text();
            // The margins and font follow the field's height: at 40 pixels, 8 are left free on
            // either side and the text is 20 high.
            const Rect inner{screen.x + screen.height * 0.2f, screen.y, screen.width - screen.height * 0.4f, screen.height};
            DrawText(shown, inner, static_cast<int>(std::lround(screen.height * 0.5f)), false,
                     engine::TextAnchor::MiddleLeft, Color::black(), parentClip);
        }
    }

    // A scroll view, or any object with a RectMask2D, shows its children only inside itself.
    PixelRect clip = parentClip;
    // Intersecting with the inherited clip means a nested view can narrow the visible area but
    // never widen it.
    if (engine::ClipsChildren(o)) clip = clip.Intersect(box);
    for (const auto& child : o.children()) DrawObject(*child, canvas, clip);
}

void SoftwareRenderer::DrawDialog() {
    if (!dialogs_) return;
    const auto text = dialogs_->Current();
    if (!text) return;
    const auto l = MessageBox::LayoutFor(picture_.width(), picture_.height());
    const PixelRect all{0, 0, picture_.width(), picture_.height()};
    picture_.FillRect(picture_.FromScreen(l.veil), {0, 0, 0, 0.45f}, all);
    const PixelRect box = picture_.FromScreen(l.box);
    // The grey rectangle reaches two pixels beyond the box on each side; the white one drawn over
    // it leaves a thin frame.
    picture_.FillRect({box.x0 - 2, box.y0 - 2, box.x1 + 2, box.y1 + 2}, Color::rgb255(120, 120, 120), all);
    picture_.FillRect(box, Color::white(), all);
    // The font is 11 percent of the box height, at least 8: a box 200 high gives 22.
    const int px = std::max(8, static_cast<int>(l.box.height * 0.11f));
    DrawText(*text, l.text, px, false, engine::TextAnchor::MiddleCenter, Color::rgb255(20, 20, 20), all);
    const Color ok = dialogs_->okPressed() ? Color::rgb255(40, 100, 190) : Color::rgb255(60, 130, 230);
    picture_.FillRect(picture_.FromScreen(l.ok), ok, all);
    DrawText(MessageBox::kOkLabel, l.ok, px, true, engine::TextAnchor::MiddleCenter, Color::white(), all);
}

void SoftwareRenderer::Render(engine::World& world) {
    if (picture_.width() != engine::Screen::width || picture_.height() != engine::Screen::height)
        picture_.Resize(engine::Screen::width, engine::Screen::height);
    picture_.Clear(background);

    std::vector<std::pair<const engine::Canvas*, const GameObject*>> canvases;
    // The map holds plain pointers into the scene, so it is rebuilt for each picture and an object
    // removed since then leaves no entry behind.
    tints_.clear();
    for (const auto& root : world.roots()) {
        if (!root->activeSelf() || root->destroyed()) continue;
        CollectTints(*root, tints_);
        // Only a canvas on a root object is collected here; its tree is then drawn from that root.
        if (const auto* c = root->GetComponent<engine::Canvas>(); c && c->enabled()) canvases.emplace_back(c, root.get());
    }
    // A stable sort keeps canvases of equal sortingOrder in root order, so overlaps do not change
    // from picture to picture.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.first->sortingOrder < b.first->sortingOrder; });
    const PixelRect all{0, 0, picture_.width(), picture_.height()};
    for (const auto& [canvas, root] : canvases) DrawObject(*root, *canvas, all);
    DrawDialog();

    ++pictures_;
    fonts_.EndPicture();
    // Drops wraps unused for more than 120 pictures: one last used at count 10 goes when the count
    // reaches 131.
    std::erase_if(wraps_, [&](const auto& e) { return pictures_ - e.second.second > 120; });
    // Runs last, so the callback gets the finished picture with the dialog on it.
    if (onPicture) onPicture(picture_);
}

}  // namespace host::desktop
