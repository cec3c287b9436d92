/*
 * Puts lines, copied glyphs and copied text labels into the scene under named parent objects.
 * Found parents are kept in static references shared by all calls, so a name is searched for again
 * only when its reference is empty. Failures take two routes: for lines and glyphs a missing
 * camera, and for glyphs a missing template, is logged and the item skipped, while a missing
 * parent, line root or text template throws DrawError.
 */
#include "drawing/kit/ScoreGlyphs.h"

#include "core/IConstantInterface.h"
#include "drawing/kit/DrawError.h"
#include "engine/Application.h"
#include "engine/SpriteRenderer.h"
#include "engine/Templates.h"
#include "engine/WorldText.h"

namespace {

const std::string kRootName = std::string(IConstantInterface::VECTORNAME) + IConstantInterface::PARENTLINENAME;

// The name counts only while ref is empty: a live object is returned whatever name is passed. A
// failed search leaves ref empty, so the next call searches again.
engine::GameObject* Remembered(engine::Ref& ref, const std::string& name) {
    if (!ref) ref = engine::GameObject::Find(name);
    return ref.get();
}

// The kit needs its layer ("camera") before it places anything.
bool HaveCamera() {
    // SetCamera runs only when no camera is set yet; its result decides whether drawing can go on.
    if (engine::LineKit::Camera() || engine::LineKit::SetCamera()) return true;
    engine::Debug::LogError("the line kit has no camera to draw in");
    return false;
}

engine::GameObject* RequiredParent(const std::string& node) {
    engine::GameObject* parent = ScoreGlyphs::Parent(node);
    if (!parent) throw drawing::DrawError("no scene object named \"" + node + "\" to place the score under");
    return parent;
}

}  // namespace

engine::GameObject* ScoreGlyphs::Parent(const std::string& ParentNode) {
    if (ParentNode == IConstantInterface::Finger) return Remembered(parentFingerObj, ParentNode);
    return Remembered(parentObj, ParentNode);
}

void ScoreGlyphs::Draw(engine::LineRenderer& line, bool bAddParent) {
    if (!HaveCamera()) return;
    engine::GameObject* object = line.gameObject();
    // The root line is left out because the lookup below would find the line itself and make it
    // its own parent.
    if (bAddParent && object->name() != kRootName) {
        engine::GameObject* root = Remembered(parentLine, kRootName);
        if (!root) throw drawing::DrawError("no line root \"" + kRootName + "\" for line " + line.lineName);
        object->SetParent(root, true);
    }
    line.Draw();
}

void ScoreGlyphs::MakeString(const std::string& content, float xPosition, float yPosition, engine::Vec3 scales,
                             const std::string& szSpriteName, const std::string& ParentNode) {
    if (!HaveCamera()) return;
    const std::string path = IConstantInterface::SPRITEDIR + content;
    const engine::GameObject* original = engine::Templates::Load(path);
    if (!original) {
        // The insert succeeds only the first time a path is missing in a drawing, so a glyph used
        // a hundred times gives one log entry.
        if (reported_.insert(path).second) engine::Debug::LogError("Load " + path + " error!");
        return;
    }
    // Resolved before the copy is made, so a missing parent throws without leaving a stray copy in
    // the scene.
    engine::GameObject* parent = RequiredParent(ParentNode);
    engine::GameObject* copy = engine::GameObject::Instantiate(original);
    // An empty name keeps the one the engine gave the copy.
    if (!szSpriteName.empty()) copy->SetName(szSpriteName);
    copy->transform().anchoredPosition = {xPosition, yPosition};
    copy->transform().z = engine::LineKit::depth;
    copy->transform().localScale = scales;
    // A template without a sprite on its top object is still placed, with its own colours.
    if (auto* sprite = copy->GetComponent<engine::SpriteRenderer>()) sprite->color = engine::Color::black();
    copy->SetParent(parent, true);
}

void ScoreGlyphs::DrawText(const std::string& str, engine::Vec2 pos, int fontSize) {
    const engine::GameObject* original = engine::Templates::Load("font");
    if (!original) throw drawing::DrawError("no text template \"font\"");
    engine::GameObject* parent = RequiredParent(IConstantInterface::NoteData);
    engine::GameObject* copy = engine::GameObject::Instantiate(original);
    copy->SetName("Text");
    copy->transform().anchoredPosition = pos;
    copy->transform().z = engine::LineKit::depth;
    auto* text = copy->GetComponent<engine::WorldText>();
    if (!text) throw drawing::DrawError("the text template \"font\" has no text");
    text->color = engine::Color::black();
    text->anchor = engine::TextAnchor::MiddleCenter;
    text->fontSize = fontSize;
    text->text = str;
    copy->SetParent(parent, true);
}
