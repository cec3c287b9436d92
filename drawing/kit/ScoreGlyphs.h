#pragma once

#include <set>
#include <string>

#include "engine/LineRenderer.h"
#include "engine/Math.h"
#include "engine/Ref.h"

// The score drawing's placement of lines, glyph sprites and text labels in the scene.
class ScoreGlyphs {
public:
    // Remembered scene objects, looked up by name when unset or destroyed.
    static inline engine::Ref parentLine;       // "Vector ParentLine"
    static inline engine::Ref parentFingerObj;  // "Finger"
    static inline engine::Ref parentObj;        // the first other parent node asked for ("NoteData")

    // The kit's draw of one line; with bAddParent the line's object goes under the line root.
    static void Draw(engine::LineRenderer& line, bool bAddParent);
    // One glyph copied from the template "Sprite/Sprite_" + content, black, at (x, y) with the given
    // scale, named szSpriteName (when not empty), under "Finger" or the other parent node.
    static void MakeString(const std::string& content, float xPosition, float yPosition, engine::Vec3 scales,
                           const std::string& szSpriteName, const std::string& ParentNode);
    // One black label copied from the text template "font", centred on pos, under "NoteData".
    static void DrawText(const std::string& str, engine::Vec2 pos, int fontSize);

    // The parent a glyph asked under ParentNode gets; nullptr when no such object is shown.
    static engine::GameObject* Parent(const std::string& ParentNode);
    // Starts a drawing: a missing glyph template is logged once per name per drawing.
    static void BeginDrawing() { reported_.clear(); }

private:
    static inline std::set<std::string, std::less<>> reported_;
};
