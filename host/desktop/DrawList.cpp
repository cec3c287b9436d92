/*
 * Turns a world's active canvases, its score layer and the open dialog into a flat list of draw
 * commands that are painted in order, later ones over earlier ones. Build points out_ at the
 * caller's list, and the Add methods append to it until Build clears the pointer, so they work
 * only inside a Build call. Commands hold an index (item) into the list's textures, texts or
 * tiles. The scene measures y upwards and the picture downwards; FromScreen does the flip. Wrapped
 * texts, component kinds and the layer picture are kept between builds, because finding them again
 * would cost more than the drawing.
 */
#include "host/desktop/DrawList.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/GameObject.h"
#include "engine/ScreenLayer.h"
#include "engine/World.h"
#include "host/desktop/MessageBox.h"

namespace host::desktop {

using engine::Color;
using engine::GameObject;
using engine::Rect;

namespace {

constexpr long kKeepWraps = 120;  // builds a wrapped text is kept without being used

// std::lround for the floats of a picture, without the library call: halves away from zero. Far
// beyond any screen, coordinates stop at a billion pixels.
int Round(float v) {
    // The clamp keeps the cast to int defined, and NaN, which clamp would pass through, becomes 0.
    const double d = std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), -1e9, 1e9);
    // A cast cuts towards zero, so negative values are mirrored first: 2.5 gives 3 and -2.5 gives
    // -3.
    return d >= 0 ? static_cast<int>(d + 0.5) : -static_cast<int>(0.5 - d);
}

// Values outside 0 to 1 are clamped, so the result fits a byte: 0.5 gives 127.5, which rounds to
// 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Round(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Rgba8 ToRgba8(Color c) {
    // Most things on a screen share a few colours.
    static thread_local Color last = Color::clear();
    // Must be the conversion of the starting value of last, as the first call may already hit the
    // cache.
    static thread_local Rgba8 lastRgba{0, 0, 0, 0};
    if (!(c == last)) {
        last = c;
        lastRgba = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    }
    return lastRgba;
}

// What drawing needs to know of a component's type, found once per type: dynamic casts would
// cost more than the rest of an object's drawing.
struct ComponentKind {
    enum class Draw : std::uint8_t { Nothing, Image, Text, Slider, Field };
    Draw draw = Draw::Nothing;
    bool graphic = false;
    bool selectable = false;
    bool clips = false;  // its object shows its children only inside itself
};

// Open addressing keyed by the address of the type_info, with linear probing. The table is per
// thread, so it needs no lock. A hit costs one typeid and usually one comparison; a miss pays for
// the dynamic casts once.
ComponentKind KindOf(const engine::Component& c) {
    // A small table by type: the app has a few dozen component types.
    struct Known {
        const std::type_info* type = nullptr;
        ComponentKind kind;
    };
    // The size never changes after this, and at most half the slots are filled, so the probing
    // loop below always meets either the type or an empty slot.
    static thread_local std::vector<Known> known(256);
    static thread_local std::size_t used = 0;
    const std::type_info* type = &typeid(c);
    // The lowest address bits hardly differ between aligned objects, so they are shifted out
    // before the remainder is taken.
    std::size_t slot = (reinterpret_cast<std::uintptr_t>(type) >> 4) % known.size();
    while (known[slot].type && known[slot].type != type) slot = (slot + 1) % known.size();
    if (known[slot].type) return known[slot].kind;
    ComponentKind kind;
    kind.graphic = dynamic_cast<const engine::Graphic*>(&c) != nullptr;
    kind.selectable = dynamic_cast<const engine::Selectable*>(&c) != nullptr;
    kind.clips = engine::ClipsChildren(c);
    // The first match wins, so a component gets one way of being drawn. A graphic that is none of
    // these keeps Nothing and is skipped by the drawing switch.
    if (dynamic_cast<const engine::Image*>(&c)) kind.draw = ComponentKind::Draw::Image;
    else if (dynamic_cast<const engine::Text*>(&c)) kind.draw = ComponentKind::Draw::Text;
    else if (dynamic_cast<const engine::Slider*>(&c)) kind.draw = ComponentKind::Draw::Slider;
    else if (dynamic_cast<const engine::InputField*>(&c)) kind.draw = ComponentKind::Draw::Field;
    // Types beyond half the table are looked up the slow way, never lost.
    if (used < known.size() / 2) {
        known[slot] = {type, kind};
        ++used;
    }
    return kind;
}

// Length of the UTF-8 sequence starting with byte c (1 for stray bytes).
std::size_t Utf8Length(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8) return 4;
    // Bytes from 0xF8 up also arrive here and count as single bytes, while 0xE2, for example,
    // starts a sequence of 3.
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

// Judged by UTF-8 length alone: characters of three or four bytes, such as Chinese or Japanese
// ones, let a line break beside them without a space.
bool IsWide(const std::string& ch) { return ch.size() >= 3; }

// A field's hint disappears as soon as the field has text. Only the direct parent is asked, and
// AddObject then skips the hint with all its children.
bool IsInputPlaceholder(const GameObject& o) {
    if (!o.parent() || o.name() != "Placeholder") return false;
    const auto* field = o.parent()->GetComponent<engine::InputField>();
    return field && !field->text().empty();
}

// The tick of a toggle that is off stays active in the scene, so it has to be left out here.
// Without a Toggle on the direct parent, the object is drawn as usual.
bool IsHiddenCheckmark(const GameObject& o) {
    if (!o.parent() || o.name() != "Checkmark") return false;
    const auto* toggle = o.parent()->GetComponent<engine::Toggle>();
    return toggle && !toggle->isOn();
}

// Shared edges count as inside, so a rectangle contains itself and a panel hides another of
// exactly the same size.
bool Contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// Where a command may paint. A line of text may stand out of its box: sideways anywhere in its
// clip, and a line's height above and below.
PixelRect Extent(const DrawCommand& c) {
    switch (c.kind) {
        // AddFill has already cut the rectangle to its clip; the other kinds keep the uncut one
        // and are cut here.
        case DrawCommand::Kind::Fill: return c.rect;
        case DrawCommand::Kind::Texture:
        case DrawCommand::Kind::Tile: return c.rect.Intersect(c.clip);
        case DrawCommand::Kind::Text: {
            const int h = c.rect.y1 - c.rect.y0;
            // A line at rows 100 to 120 may touch rows 80 to 140. Too small an extent would let
            // DropCovered remove text that still shows beside a panel.
            return PixelRect{c.clip.x0, c.rect.y0 - h, c.clip.x1, c.rect.y1 + h}.Intersect(c.clip);
        }
    }
    return c.clip;
}

// Drops what a later opaque fill covers whole: a screen stacks a few panels of the full size, and
// a picture then paints each covered area once.
void DropCovered(std::vector<DrawCommand>& commands, int width, int height) {
    constexpr std::size_t kMaxCovers = 16;
    // Fills below a sixteenth of the picture are not worth testing against: at 1500 by 800 a cover
    // needs 75000 pixels.
    const long big = static_cast<long>(width) * height / 16;
    std::vector<PixelRect> covers;
    std::vector<bool> covered(commands.size(), false);
    bool any = false;
    // Runs from the last command to the first, so covers holds only fills that are painted after
    // the command being tested.
    for (std::size_t i = commands.size(); i-- > 0;) {
        const DrawCommand& c = commands[i];
        const PixelRect extent = Extent(c);
        // One cover must hold the whole extent. Two panels that hide a command only together do
        // not drop it, which costs some painting but never changes the picture.
        if (std::any_of(covers.begin(), covers.end(), [&](const PixelRect& r) { return Contains(r, extent); })) {
            covered[i] = any = true;
            // A covered fill need not become a cover itself: whatever it would hide is hidden by
            // the larger one too.
            continue;
        }
        const long area = static_cast<long>(c.rect.x1 - c.rect.x0) * (c.rect.y1 - c.rect.y0);
        // Only full opacity hides what lies below. The limit on covers bounds the work to 16
        // comparisons per command.
        if (c.kind == DrawCommand::Kind::Fill && c.color.a == 255 && area >= big && covers.size() < kMaxCovers)
            covers.push_back(c.rect);
    }
    if (!any) return;
    // Closes the gaps in place and keeps the painting order. The textures, texts and tiles of
    // dropped commands stay in their lists, so the item indexes of the kept commands remain right.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (!covered[i]) {
            if (kept != i) commands[kept] = std::move(commands[i]);
            ++kept;
        }
    commands.resize(kept);
}

}  // namespace

// Where a canvas puts its units on the screen (as engine::Canvas::ScreenRect computes it).
struct DrawListBuilder::CanvasMap {
    engine::Vec2 offset;
    float scale;
    explicit CanvasMap(const engine::Canvas& c) : offset(c.ScreenOffset()), scale(c.ScaleFactor()) {}
    Rect Screen(const Rect& r) const {
        // With offset (10, 20) and scale 2, the canvas rectangle (5, 5, 100, 50) becomes (20, 30,
        // 200, 100) on the screen, y still upwards.
        const engine::Vec2 min = offset + engine::Vec2{r.x, r.y} * scale;
        return {min.x, min.y, r.width * scale, r.height * scale};
    }
};

// Removes opening and closing forms of the four tags and ignores their values:
// "<color=red>Hi</color>" becomes "Hi". Other text in angle brackets stays as written.
std::string DrawListBuilder::StripTags(const std::string& text) {
    static const char* tags[] = {"b", "i", "color", "size"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string name = text.substr(i + 1, close - i - 1);
                if (!name.empty() && name[0] == '/') name.erase(0, 1);
                // Without an equals sign find gives npos, and substr then keeps the whole name.
                name = name.substr(0, name.find('='));
                if (std::find(std::begin(tags), std::end(tags), name) != std::end(tags)) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unknown or unclosed bracket costs one character, not the whole span, so in "1 < 2
        // <b>x" the real tag after the stray bracket is still found.
        out += text[i++];
    }
    return out;
}

// Returns the lines of a text for one size, weight and width, from the cache when possible. The
// reference points into the cache entry; entries are erased only at the end of Build, so it must
// not be kept beyond the build.
const std::vector<std::string>& DrawListBuilder::Wrap(const std::string& raw, int pixelSize, bool bold, int maxWidth) {
    if (auto it = wraps_.find({raw, pixelSize, bold, maxWidth}); it != wraps_.end()) {
        // Marks the entry as used in this build, which saves it from the sweep in Build.
        it->second.lastUse = builds_;
        return it->second.lines;
    }
    const std::string text = StripTags(raw);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The comparison includes the end, so an empty text gives one empty line and "a\n" gives two
    // lines, the second empty.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string para = text.substr(start, end - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        // Greedy breaking: remember the last place a line may break.
        std::string line;
        std::size_t lastBreak = std::string::npos;  // index in line where a break may happen
        for (std::size_t i = 0; i < para.size();) {
            // A sequence cut off at the end of the text is taken as far as it goes, so i never
            // passes the end.
            const std::size_t n = std::min(Utf8Length(static_cast<unsigned char>(para[i])), para.size() - i);
            const std::string ch = para.substr(i, n);
            std::string candidate = line + ch;
            // A line takes at least one character even if that alone is too wide, or the loop
            // would produce empty lines. A width of zero or less turns wrapping off.
            if (!line.empty() && maxWidth > 0 && fonts_.Measure(candidate, pixelSize, bold) > maxWidth) {
                // A space that no longer fits is used up as the line break and does not start the
                // next line.
                if (ch == " ") {
                    lines.push_back(line);
                    line.clear();
                    lastBreak = std::string::npos;
                    i += n;
                    continue;
                }
                // A wide character may start a line anywhere, and a word longer than the whole
                // line has no better place to break.
                if (IsWide(ch) || lastBreak == std::string::npos) {
                    lines.push_back(line);
                    line = ch;
                    lastBreak = std::string::npos;
                } else {
                    // Goes back to the last break: if "hello wor" is full when "l" comes, the
                    // break at 5 gives the line "hello", and " wor" loses its space and goes on as
                    // "worl".
                    lines.push_back(line.substr(0, lastBreak));
                    std::string rest = line.substr(lastBreak);
                    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
                    line = rest + ch;
                    lastBreak = std::string::npos;
                }
            } else {
                line = std::move(candidate);
            }
            // Before a space, so that the space falls to the carried part and is removed there;
            // after a wide character, which stays on its line.
            if (ch == " " || IsWide(ch)) lastBreak = line.size() - (ch == " " ? 1 : 0);
            i += n;
        }
        lines.push_back(line);
        if (end == text.size()) break;
        start = end + 1;
    }
    // The text sits on the heap, so its address survives moving the entry into the map, and the
    // key below can be built from it first.
    Wrapped entry{std::make_unique<std::string>(raw), std::move(lines), builds_};
    const WrapKey key{*entry.text, pixelSize, bold, maxWidth};
    return wraps_.emplace(key, std::move(entry)).first->second.lines;
}

bool DrawListBuilder::ClipsChildren(const GameObject& o) {
    return std::any_of(o.components().begin(), o.components().end(), [](const auto& c) { return KindOf(*c).clips; });
}

// Flips y: in a picture 800 high, y 100 with height 50 becomes rows 650 to 700. Edges are rounded
// rather than sizes, so boxes that share an edge still meet without a gap.
PixelRect DrawListBuilder::FromScreen(const Rect& s) const {
    const int h = out_->height;
    return {Round(s.x), Round(h - (s.y + s.height)), Round(s.x + s.width), Round(h - s.y)};
}

void DrawListBuilder::AddFill(const PixelRect& r, Color color, const PixelRect& clip) {
    const PixelRect rect = r.Intersect(clip);
    const Rgba8 rgba = ToRgba8(color);
    // Callers may pass rectangles that are empty or wholly outside the clip; they leave no
    // command.
    if (rect.empty() || rgba.a == 0) return;
    DrawCommand& c = out_->commands.emplace_back();
    c.rect = rect;
    c.clip = clip;
    c.color = rgba;
}

// Wraps the text to the box width and adds one command per visible line. A fitDownTo above 0
// allows smaller sizes down to that one; 0 keeps the size given.
void DrawListBuilder::AddText(const std::string& raw, const Rect& screen, int pixelSize, bool bold,
                              engine::TextAnchor anchor, Color color, const PixelRect& clip, int fitDownTo) {
    const Rgba8 rgba = ToRgba8(color);
    if (raw.empty() || pixelSize <= 0 || rgba.a == 0 || clip.empty() || !fonts_.ok()) return;
    const PixelRect box = FromScreen(screen);
    if (fitDownTo > 0) {
        const auto paragraphs = static_cast<std::size_t>(1 + std::count(raw.begin(), raw.end(), '\n'));
        // Shrinks until no paragraph wraps and one line is no taller than the box. A text with one
        // newline has two paragraphs, so three lines mean something wrapped. At fitDownTo it
        // stops, whether the text fits or not.
        while (pixelSize > fitDownTo && (Wrap(raw, pixelSize, bold, box.x1 - box.x0).size() > paragraphs ||
                                         fonts_.LineHeight(pixelSize, bold) > box.y1 - box.y0))
            --pixelSize;
    }
    const auto& lines = Wrap(raw, pixelSize, bold, box.x1 - box.x0);
    const int lineHeight = fonts_.LineHeight(pixelSize, bold);
    const int total = lineHeight * static_cast<int>(lines.size());
    // The anchors count through a grid of three by three, row by row: 4 is row 1, column 1, the
    // centre.
    const int a = static_cast<int>(anchor);
    const int row = a / 3;
    // A block taller than its box sticks out at both ends when centred, and upwards when set to
    // the bottom.
    int y = row == 0 ? box.y0 : row == 1 ? (box.y0 + box.y1 - total) / 2 : box.y1 - total;
    for (const auto& line : lines) {
        // A line may stand a little taller than its spacing; one line's height of margin keeps it.
        if (!line.empty() && y + 2 * lineHeight > clip.y0 && y - lineHeight < clip.y1) {
            DrawCommand& c = out_->commands.emplace_back();
            c.kind = DrawCommand::Kind::Text;
            c.rect = {box.x0, y, box.x1, y + lineHeight};
            c.clip = clip;
            c.color = rgba;
            c.item = static_cast<std::uint32_t>(out_->texts.size());
            out_->texts.push_back(line);
            c.pixelSize = pixelSize;
            c.bold = bold;
            c.column = static_cast<std::uint8_t>(a % 3);
        }
        // Empty and clipped lines advance too, or the lines after them would move up.
        y += lineHeight;
    }
}

// Draws the sprite into the box, or fills the box with the tinted colour when there is no usable
// sprite. A texture with fewer than four bytes per pixel draws nothing, so nobody reads past its
// data.
template <typename TintOf>
void DrawListBuilder::AddImage(const engine::Image& image, const PixelRect& box, const TintOf& tintOf, const PixelRect& clip) {
    const Color color = image.color * tintOf(&image);
    const auto& sprite = image.sprite.value();
    if (!sprite || !sprite->texture || sprite->rect.width <= 0 || sprite->rect.height <= 0) {
        AddFill(box, color, clip);
        return;
    }
    const engine::Texture& t = *sprite->texture;
    if (t.width <= 0 || t.height <= 0 || t.rgba.size() < static_cast<std::size_t>(t.width) * t.height * 4) return;
    PixelRect target = box;
    if (image.preserveAspect) {
        const float w = static_cast<float>(box.x1 - box.x0), h = static_cast<float>(box.y1 - box.y0);
        // The smaller ratio fits both ways: a 50 by 50 sprite in a 200 by 100 box gets k = 2 and
        // is drawn 100 by 100, 50 pixels in from the left.
        const float k = std::min(w / sprite->rect.width, h / sprite->rect.height);
        const int sw = Round(sprite->rect.width * k);
        const int sh = Round(sprite->rect.height * k);
        target = {box.x0 + (box.x1 - box.x0 - sw) / 2, box.y0 + (box.y1 - box.y0 - sh) / 2, 0, 0};
        target.x1 = target.x0 + sw;
        target.y1 = target.y0 + sh;
    }
    const Rgba8 rgba = ToRgba8(color);
    if (target.empty() || target.Intersect(clip).empty() || rgba.a == 0) return;
    const Rect& s = sprite->rect;
    DrawCommand& d = out_->commands.emplace_back();
    d.kind = DrawCommand::Kind::Texture;
    // Left uncut, unlike a fill: source maps onto the whole target, and cutting one without the
    // other would stretch the image.
    d.rect = target;
    d.clip = clip;
    d.color = rgba;
    d.item = static_cast<std::uint32_t>(out_->textures.size());
    out_->textures.push_back(sprite->texture);
    d.source = {Round(s.x), Round(s.y), Round(s.x + s.width), Round(s.y + s.height)};
}

// Draws an object's components in their order, then its children, so children lie over their
// parent. Placement and clip are handed down through the recursion.
void DrawListBuilder::AddObject(const GameObject& o, const engine::Placement& place, const CanvasMap& map,
                                const PixelRect& parentClip) {
    // Returning here leaves out the whole subtree, not just the object.
    if (!o.activeSelf() || o.destroyed() || IsInputPlaceholder(o) || IsHiddenCheckmark(o)) return;
    const Rect screen = map.Screen(place.rect());
    const PixelRect box = FromScreen(screen);

    // A control tints its target graphic: the one it names on this object, or the object's own.
    const auto& components = o.components();
    const engine::Selectable* tinter = nullptr;
    const engine::Graphic* tinted = nullptr;
    const engine::Graphic* firstGraphic = nullptr;
    bool clips = false;
    for (const auto& c : components) {
        const ComponentKind kind = KindOf(*c);
        clips = clips || kind.clips;
        // The static casts here and below rely on KindOf having confirmed the type. This one takes
        // a disabled graphic as well, while a selectable must be enabled to tint.
        if (kind.graphic && !firstGraphic) firstGraphic = static_cast<const engine::Graphic*>(c.get());
        if (kind.selectable && c->enabled()) tinter = static_cast<const engine::Selectable*>(c.get());
    }
    if (tinter) tinted = tinter->targetGraphic ? tinter->targetGraphic : firstGraphic;
    // With no tinter, tinted stays null and no real graphic equals it, so the null tinter is never
    // followed.
    auto tintOf = [&](const engine::Graphic* g) { return g == tinted ? tinter->CurrentTint() : Color::white(); };

    for (const auto& c : components) {
        if (!c->enabled()) continue;
        switch (KindOf(*c).draw) {
            case ComponentKind::Draw::Image: AddImage(static_cast<const engine::Image&>(*c), box, tintOf, parentClip); break;
            case ComponentKind::Draw::Text: {
                const auto& text = static_cast<const engine::Text&>(*c);
                // The absolute value keeps the text size positive on an object mirrored by a
                // negative scale.
                const float scale = map.scale * std::abs(o.WorldScale().y);
                const int px = Round(static_cast<float>(text.fontSize) * scale);
                // At least 1, because AddText takes 0 to mean no fitting.
                const int fit = text.bestFit ? std::max(1, Round(static_cast<float>(text.minFontSize) * scale)) : 0;
                AddText(text.text, screen, px, text.bold, text.alignment, text.color * tintOf(&text), parentClip, fit);
                break;
            }
            case ComponentKind::Draw::Slider:
                AddSlider(static_cast<const engine::Slider&>(*c), box, parentClip);
                break;
            case ComponentKind::Draw::Field:
                AddField(static_cast<const engine::InputField&>(*c), screen, parentClip);
                break;
            case ComponentKind::Draw::Nothing: break;
        }
    }

    // Clipping affects the children only; the object's own components were drawn with the parent's
    // clip. Nested clips can only shrink, and an empty one ends the descent.
    const PixelRect clip = clips ? parentClip.Intersect(box) : parentClip;
    if (clip.empty()) return;
    for (const auto& child : o.children()) AddObject(*child, place.OfChild(*child), map, clip);
}

void DrawListBuilder::AddSlider(const engine::Slider& slider, const PixelRect& box, const PixelRect& clip) {
    // The track is the slider's own image; over it the part up to the value, and a thumb at the
    // value standing a little out of the track. A label of the slider is drawn after them.
    const float t = std::clamp(slider.normalizedValue(), 0.0f, 1.0f);
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    const bool across = slider.direction == engine::Slider::Direction::LeftToRight ||
                        slider.direction == engine::Slider::Direction::RightToLeft;
    // A 200 by 40 slider from left to right at half value gets a thumb of 8 pixels: the fill ends
    // at 100, and the knob spans 96 to 104 across and -4 to 44 down, relative to the box.
    const int thumb = std::max(6, (across ? h : w) / 5);
    PixelRect fill = box;
    PixelRect knob = box;
    switch (slider.direction) {
        case engine::Slider::Direction::LeftToRight: fill.x1 = box.x0 + Round(static_cast<float>(w) * t); break;
        case engine::Slider::Direction::RightToLeft: fill.x0 = box.x1 - Round(static_cast<float>(w) * t); break;
        // Picture rows grow downwards, so a slider filling upwards moves its top edge.
        case engine::Slider::Direction::BottomToTop: fill.y0 = box.y1 - Round(static_cast<float>(h) * t); break;
        case engine::Slider::Direction::TopToBottom: fill.y1 = box.y0 + Round(static_cast<float>(h) * t); break;
    }
    if (across) {
        const int at = slider.direction == engine::Slider::Direction::LeftToRight ? fill.x1 : fill.x0;
        // Keeps the knob within the track at both ends. The inner max covers a track shorter than
        // the thumb, where clamp would otherwise get an upper bound below the lower one.
        const int x0 = std::clamp(at - thumb / 2, box.x0, std::max(box.x0, box.x1 - thumb));
        knob = {x0, box.y0 - h / 10, x0 + thumb, box.y1 + h / 10};
    } else {
        const int at = slider.direction == engine::Slider::Direction::BottomToTop ? fill.y0 : fill.y1;
        const int y0 = std::clamp(at - thumb / 2, box.y0, std::max(box.y0, box.y1 - thumb));
        knob = {box.x0 - w / 10, y0, box.x1 + w / 10, y0 + thumb};
    }
    const bool live = slider.interactable;
    AddFill(fill, live ? Color::rgb255(70, 130, 220) : Color::rgb255(120, 128, 140), clip);
    // A light rim round a dark body: it shows on the fill and on the track, and a light label
    // drawn over it stays readable.
    AddFill(knob, Color::rgb255(245, 246, 250), clip);
    AddFill({knob.x0 + 2, knob.y0 + 2, knob.x1 - 2, knob.y1 - 2},
            slider.pressed ? Color::rgb255(40, 80, 150) : Color::rgb255(30, 34, 42), clip);
}

void DrawListBuilder::AddField(const engine::InputField& field, const Rect& screen, const PixelRect& clip) {
    const std::string shown = field.isPassword ? std::string(field.text().size(), '*') : field.text();
    // Leaves a fifth of the height free on both sides: 8 pixels in a field 40 high, whose text is
    // then 20 pixels.
    const Rect inner{screen.x + screen.height * 0.2f, screen.y, screen.width - screen.height * 0.4f, screen.height};
    const int px = Round(screen.height * 0.5f);
    const bool focused = field.focused();
    if (shown.empty() && !focused) return;
    // Where the text's last line ends: the caret stands there, and a selection covers the lines.
    const PixelRect box = FromScreen(inner);
    // AddText below wraps with the same text, size, weight and width, so it finds this very entry
    // and the caret and selection match the drawn lines. An empty text still gives one line, which
    // places the caret.
    const auto& lines = Wrap(shown, px, false, box.x1 - box.x0);
    const int lineHeight = fonts_.ok() ? fonts_.LineHeight(px, false) : px;
    // The same centring as AddText uses for a middle anchor; the two must stay alike.
    const int top = (box.y0 + box.y1 - lineHeight * static_cast<int>(lines.size())) / 2;
    // Painted before the text so the letters lie on top of the highlight. The caret is left out
    // while everything is selected.
    if (field.allSelected()) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int width = fonts_.ok() ? fonts_.Measure(lines[i], px, false) : 0;
            const int y = top + lineHeight * static_cast<int>(i);
            AddFill({box.x0, y, std::min(box.x1, box.x0 + width), y + lineHeight}, Color::rgb255(160, 200, 255), clip);
        }
    }
    if (!shown.empty()) AddText(shown, inner, px, false, engine::TextAnchor::MiddleLeft, Color::black(), clip);
    if (focused && !field.allSelected()) {
        const int width = fonts_.ok() && !lines.empty() ? fonts_.Measure(lines.back(), px, false) : 0;
        // A text wider than the field leaves the caret at the right edge instead of outside it.
        const int x = std::min(box.x1, box.x0 + width + 1);
        const int y = top + lineHeight * static_cast<int>(lines.size() - 1);
        AddFill({x, y + lineHeight / 8, x + std::max(2, px / 14), y + lineHeight - lineHeight / 8}, Color::black(), clip);
    }
}

void DrawListBuilder::AddScreenLayer(const engine::World& world) {
    GameObject* root = engine::ScreenLayer::Find(world);
    const auto* layer = root ? root->GetComponent<engine::ScreenLayer>() : nullptr;
    if (!layer || !layer->enabled()) return;
    // The layer picture is taken anew only for another root or a new revision, so changes to the
    // layer show once its revision moves on.
    if (!layer_ || layerRoot_.get() != root || layerRevision_ != layer->revision) {
        layer_ = LayerPicture::Of(*root);
        layerRoot_ = root;
        layerRevision_ = layer->revision;
    }
    // The tiles over the drawing's bounds and the screen's pixels (centres 0 to width - 1, and
    // 0 to height - 1 upwards).
    const Rect& b = layer_->bounds();
    if (b.width <= 0 || b.height <= 0) return;
    constexpr int T = LayerTile::kTileSize;
    const int w = out_->width, h = out_->height;
    const auto tiles = [](float lo, float hi, int screen) {
        const float first = std::max(lo, 0.0f), last = std::min(hi, static_cast<float>(screen - 1));
        // Written as a negation so that NaN bounds fail too. The range 0 to -1 makes the loops
        // below run zero times.
        if (!(first <= last)) return std::pair{0, -1};
        const auto tile = [&](float v) { return static_cast<int>(std::clamp(std::floor(v / T), 0.0f, static_cast<float>(screen / T))); };
        return std::pair{tile(first), tile(last)};
    };
    const auto [c0, c1] = tiles(b.x, b.xMax(), w);
    const auto [r0, r1] = tiles(b.y, b.yMax(), h);
    const PixelRect all{0, 0, w, h};
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column) {
            DrawCommand& c = out_->commands.emplace_back();
            c.kind = DrawCommand::Kind::Tile;
            // Layer y grows upwards from the bottom row's centre; picture rows go down from the top.
            c.rect = {column * T, h - (row + 1) * T, (column + 1) * T, h - row * T};
            // Tiles at the top and right may reach past the picture, even to negative rows; the
            // clip cuts them.
            c.clip = all;
            c.source = {0, 0, T, T};
            c.color = {255, 255, 255, 255};
            c.item = static_cast<std::uint32_t>(out_->tiles.size());
            out_->tiles.push_back({layer_, column, row});
        }
}

// Added after all canvases so it lies over them. The layout is in screen coordinates with y
// upwards, so its parts go through FromScreen.
void DrawListBuilder::AddDialog() {
    if (!dialogs_) return;
    const auto text = dialogs_->Current();
    if (!text) return;
    const auto l = MessageBox::LayoutFor(out_->width, out_->height);
    const PixelRect all{0, 0, out_->width, out_->height};
    // Black at 0.45 (byte 115) dims the screens without hiding them; not being opaque, it never
    // counts as a cover in DropCovered.
    AddFill(FromScreen(l.veil), {0, 0, 0, 0.45f}, all);
    const PixelRect box = FromScreen(l.box);
    // The border is a grey box two pixels larger on each side, mostly painted over by the white
    // one.
    AddFill({box.x0 - 2, box.y0 - 2, box.x1 + 2, box.y1 + 2}, Color::rgb255(120, 120, 120), all);
    AddFill(box, Color::white(), all);
    // A box 250 high gives 27 pixels; small boxes stop at 8.
    const int px = std::max(8, static_cast<int>(l.box.height * 0.11f));
    AddText(*text, l.text, px, false, engine::TextAnchor::MiddleCenter, Color::rgb255(20, 20, 20), all);
    const Color ok = dialogs_->okPressed() ? Color::rgb255(40, 100, 190) : Color::rgb255(60, 130, 230);
    AddFill(FromScreen(l.ok), ok, all);
    AddText(MessageBox::kOkLabel, l.ok, px, true, engine::TextAnchor::MiddleCenter, Color::white(), all);
}

// Collects what a built list depends on, with counters standing for the scene and the dialog, so
// that two states can be compared without building. Without dialogs their counter is 0.
DrawListBuilder::Sources DrawListBuilder::SourcesOf(const engine::World& world, int width, int height,
                                                    Color background) const {
    return {&world, engine::SceneChanges::count(), dialogs_ ? dialogs_->changes() : 0, width, height, background};
}

void DrawListBuilder::Build(const engine::World& world, int width, int height, Color background, DrawList& out) {
    out_ = &out;
    out.width = width;
    out.height = height;
    // The background is made opaque whatever alpha the caller gives.
    out.background = ToRgba8({background.r, background.g, background.b, 1});
    out.commands.clear();
    out.textures.clear();
    out.texts.clear();
    out.tiles.clear();

    std::vector<std::pair<const engine::Canvas*, const GameObject*>> canvases;
    // Only canvases on root objects start a drawing pass; one deeper in the tree is walked as an
    // ordinary object of its root's canvas.
    for (const auto& root : world.roots()) {
        if (!root->activeSelf() || root->destroyed()) continue;
        if (const auto* c = root->GetComponent<engine::Canvas>(); c && c->enabled()) canvases.emplace_back(c, root.get());
    }
    // Higher orders are painted later. Stable, so canvases of equal order keep the order of the
    // world's roots.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.first->sortingOrder < b.first->sortingOrder; });
    const PixelRect all{0, 0, width, height};
    // The score layer lies under the screens, as a scene behind an overlay interface: it shows
    // where no panel covers it.
    AddScreenLayer(world);
    for (const auto& [canvas, root] : canvases) AddObject(*root, engine::Placement::OfRoot(*root), CanvasMap(*canvas), all);
    AddDialog();
    // Has to come last: what is covered depends on the full, final order, dialog included.
    DropCovered(out.commands, width, height);

    // A sweep every 64 builds is cheap enough. A text last used in build 70 survives the sweep at
    // 128 (58 builds old) and goes at 192 (122, over the limit of 120).
    if (++builds_ % 64 == 0)
        std::erase_if(wraps_, [&](const auto& e) { return builds_ - e.second.lastUse > kKeepWraps; });
    out_ = nullptr;
}

}  // namespace host::desktop
