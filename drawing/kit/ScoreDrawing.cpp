/*
 * Records lines, curves, glyphs and labels in one ordered list and later replays it into the
 * scene. Each recording call checks its coordinates before appending, so a refused item throws and
 * leaves the list as it was. Replaying reads the list without changing it and passes each item to
 * ScoreGlyphs, which finds parents and templates.
 */
#include "drawing/kit/ScoreDrawing.h"

#include <cmath>
#include <sstream>

#include "drawing/kit/DrawError.h"
#include "drawing/kit/ScoreGlyphs.h"

namespace drawing {

namespace {
// NaN and infinity fail the first test; a finite value passes up to and including 1e9 on either
// side of zero.
bool Drawable(float v) { return std::isfinite(v) && std::fabs(v) <= ScoreDrawing::coordinateLimit; }
}  // namespace

void ScoreDrawing::Check(engine::Vec2 p, const std::string& what) const {
    if (Drawable(p.x) && Drawable(p.y)) return;
    std::ostringstream message;
    // Indexes are 0-based, so index 4 is reported as measure 5, and -1 leaves the prefix out.
    if (measure_ >= 0) message << "measure " << measure_ + 1 << ": ";
    message << what << " at (" << p.x << ", " << p.y << "): coordinates must be finite";
    throw DrawError(message.str());
}

void ScoreDrawing::Line(engine::Vec2 start, engine::Vec2 end, float width, const std::string& name, bool addParent) {
    Check(start, "line " + name);
    Check(end, "line " + name);
    items_.emplace_back(ScoreLine{name, {start, end}, width, engine::LineType::Discrete, addParent});
}

void ScoreDrawing::Arc(engine::Vec2 anchor1, engine::Vec2 control1, engine::Vec2 anchor2, engine::Vec2 control2,
                       int points, float width) {
    // The control points are checked as well as the ends, since the curve is computed from all
    // four.
    for (engine::Vec2 p : {anchor1, control1, anchor2, control2}) Check(p, "curve");
    items_.emplace_back(ScoreLine{"Curve", engine::CubicBezier(anchor1, control1, anchor2, control2, points), width,
                                  engine::LineType::Continuous, true});
}

void ScoreDrawing::Glyph(const std::string& content, float x, float y, engine::Vec3 scale, const std::string& name,
                         const std::string& parentNode) {
    Check({x, y}, "glyph " + content);
    // A scale goes through the same check as a position, with its x and y in place of coordinates.
    Check({scale.x, scale.y}, "the scale of glyph " + content);
    items_.emplace_back(ScoreGlyph{content, {x, y}, scale, name, parentNode});
}

void ScoreDrawing::Label(const std::string& text, engine::Vec2 position, int fontSize) {
    Check(position, "label " + text);
    items_.emplace_back(ScoreLabel{text, position, fontSize});
}

// The order matters: the line root is itself a recorded line and has to exist before any line that
// is placed under it, or ScoreGlyphs::Draw throws.
void ScoreDrawing::Place() const {
    ScoreGlyphs::BeginDrawing();
    for (const Item& item : items_) {
        if (const auto* line = std::get_if<ScoreLine>(&item)) {
            auto* drawn = engine::LineRenderer::Create(line->name, line->points, engine::Color::black(), line->width,
                                                       line->type);
            ScoreGlyphs::Draw(*drawn, line->addParent);
        } else if (const auto* glyph = std::get_if<ScoreGlyph>(&item)) {
            ScoreGlyphs::MakeString(glyph->content, glyph->position.x, glyph->position.y, glyph->scale, glyph->name,
                                    glyph->parentNode);
        } else if (const auto* label = std::get_if<ScoreLabel>(&item)) {
            ScoreGlyphs::DrawText(label->text, label->position, label->fontSize);
        }
    }
}

}  // namespace drawing
