// The top row of every keyboard layout as the window draws it: no label wraps or stands out of
// its control, with the meter's longest spelling and the widest voice names on the preset buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "host/desktop/DrawList.h"
#include "keyboard/KeyBoard.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace {

using engine::GameObject;
using host::desktop::DrawCommand;

// The voice names that draw widest, widest first.
std::vector<std::string> WidestVoices(host::desktop::FontLibrary& fonts, std::size_t count) {
    std::vector<std::string> names;
    for (const std::string& name : ScenePublicVar::instruments) names.push_back(ScenePublicVar::ShownName(name));
    // Every name is measured at the same size, 20 and not bold, so only the relative widths matter
    // here. Names of equal width keep their order in the instruments list, which makes the pick
    // repeatable.
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return fonts.Measure(a, 20, false) > fonts.Measure(b, 20, false);
    });
    names.resize(count);
    return names;
}

// Each pass lays the keyboard out, builds the draw commands and finds a label's command by
// position, because a command carries no link back to its label.
TEST(TopBar, NoLabelWrapsOrStandsOutOfItsControlInAnyLayout) {
    struct Layout {
        const char* mode;
        bool tablet;
    };
    const Layout layouts[] = {{"duzouboard", false}, {"bantanboard", false}, {"chakanqupu", false},
                              {"duzouboard", true},  {"bantanboard", true},  {"chakanqupu", true}};
    host::desktop::FontLibrary fonts;
    ASSERT_TRUE(fonts.ok());
    const std::vector<std::string> voices = WidestVoices(fonts, 2);
    for (const Layout& l : layouts) {
        for (const char* meter : {"4/4", "节拍：4/4", "节拍：6/8"}) {
            const std::string what = std::string(l.mode) + (l.tablet ? " on a tablet" : "") + ", " + meter;
            // A new keyboard per pass, 18 in total (6 layouts by 3 meters), keeps the mode and
            // label texts of one pass out of the next.
            keyboard_test::KeyboardApp t(l.tablet);
            engine::Screen::width = l.tablet ? 1200 : 1500;
            engine::Screen::height = l.tablet ? 900 : 800;
            t.StartMode(l.mode);
            KeyBoard::SetLabel(t.kb->jiepaibtn, meter);
            KeyBoard::SetLabel(GameObject::Find("yuzhi00"), voices[0]);
            KeyBoard::SetLabel(GameObject::Find("yuzhi11"), voices[1]);
            host::desktop::DrawListBuilder builder(fonts, nullptr);
            host::desktop::DrawList list;
            // The list is a snapshot, so the meter and voice names have to be set before this
            // call.
            builder.Build(t.app.world(), engine::Screen::width, engine::Screen::height, engine::Color::black(), list);

            // The falling-notes board takes precedence over the phone or tablet one.
            GameObject* board = t.kb->pubuliu ? t.kb->keyboardPubuliu : l.tablet ? t.kb->ipadkeyboard : t.kb->iphonekeyboard;
            std::vector<engine::Text*> labels = board->FindChild("kongzhi")->GetComponentsInChildren<engine::Text>();
            for (engine::Text* more : board->FindChild("shezhi")->GetComponentsInChildren<engine::Text>()) labels.push_back(more);
            // Without this floor, a board with few or no labels would pass the loop below
            // unchecked.
            ASSERT_GE(labels.size(), 17u) << what;
            for (const engine::Text* label : labels) {
                const std::string& text = label->text;
                if (text.empty()) continue;
                // Picture pixels (y down) of the label's rectangle and of the control it names.
                const auto pixels = [&](const GameObject& o) {
                    // Flips y: at height 800, a rectangle with y 700 and height 60 reaches up to
                    // 760, so its top becomes 40.
                    const engine::Rect r = engine::ScreenRectOf(o);
                    const float h = static_cast<float>(engine::Screen::height);
                    return engine::Rect{r.x, h - r.yMax(), r.width, r.height};
                };
                const engine::Rect box = pixels(*label->gameObject());
                const GameObject* control = label->gameObject()->parent();
                // A label sitting directly in the row has no control of its own, so its own
                // rectangle is the limit.
                const engine::Rect outer = control->name() == "kongzhi" ? box : pixels(*control);
                std::vector<const DrawCommand*> lines;
                // The 60 pixels of vertical slack let wrapped lines above or below the label be
                // counted too, while sideways only 1 pixel is allowed. A wrapped label then gives
                // two or more lines, and one sticking out sideways gives none; both fail the
                // count.
                for (const DrawCommand& c : list.commands)
                    if (c.kind == DrawCommand::Kind::Text && c.rect.x0 >= box.x - 1 && c.rect.x1 <= box.xMax() + 1 &&
                        c.rect.y0 >= box.y - 60 && c.rect.y1 <= box.yMax() + 60)
                        lines.push_back(&c);
                ASSERT_EQ(lines.size(), 1u) << what << ": \"" << text << "\" drawn in " << lines.size() << " lines";
                const DrawCommand& c = *lines.front();
                EXPECT_EQ(list.texts[c.item], text) << what;
                // Measured at the size and weight actually drawn, which may differ from the
                // label's own font size.
                const int width = fonts.Measure(text, c.pixelSize, c.bold);
                EXPECT_LE(width, c.rect.x1 - c.rect.x0) << what << ": \"" << text << "\" wider than its label";
                EXPECT_GE(static_cast<float>(c.rect.y0), outer.y - 1) << what << ": \"" << text << "\" above its control";
                EXPECT_LE(static_cast<float>(c.rect.y1), outer.yMax() + 1) << what << ": \"" << text << "\" below its control";
                // Keeps a label from passing the fit checks merely by being drawn tiny.
                EXPECT_GE(c.pixelSize, 8) << what << ": \"" << text << "\" too small to read";
            }
        }
    }
}

}  // namespace
