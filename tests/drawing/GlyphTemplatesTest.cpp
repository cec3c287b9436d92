// The built glyph templates of the music font: each shows its SMuFL glyph, at the size it is drawn
// at, with its pivot where the drawings place it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Texture.h"
#include "tests/drawing/GlyphBoxes.h"
#include "tests/score/OveReference.h"

using drawing_test::GlyphBox;
using drawing_test::kGlyphBoxes;

namespace {

struct Settings {
    float pivotY = NAN, pixelsPerUnit = NAN;
    std::string codepoint;
};

Settings ReadSettings(const std::string& file) {
    Settings s;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        float x = 0;
        if (key == "pivot") words >> x >> s.pivotY;
        if (key == "pixelsPerUnit") words >> s.pixelsPerUnit;
        if (key == "codepoint") words >> s.codepoint;
    }
    return s;
}

}  // namespace

TEST(GlyphTemplates, EachShowsItsSmuflGlyphAtItsDrawnSizeWithItsPivot) {
    const std::string folder = std::string(VELTO_BINARY_DIR) + "/assets/Sprite/Sprite_";
    for (const GlyphBox& e : kGlyphBoxes) {
        SCOPED_TRACE(e.name);
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", e.code);
        const Settings s = ReadSettings(folder + e.name + ".sprite.txt");
        EXPECT_EQ(s.codepoint, code);
        const auto texture = engine::Texture::Decode(ovefixtures::ReadBytes(folder + e.name + ".png"));
        ASSERT_TRUE(texture && s.pixelsPerUnit > 0);
        // The ink: texels at least half covered, rows counted from the bottom.
        int x0 = texture->width, x1 = -1, y0 = texture->height, y1 = -1;
        for (int y = 0; y < texture->height; ++y)
            for (int x = 0; x < texture->width; ++x)
                if (texture->rgba[(static_cast<std::size_t>(y) * texture->width + x) * 4 + 3] >= 128) {
                    const int up = texture->height - 1 - y;
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, up), y1 = std::max(y1, up);
                }
        ASSERT_GE(x1, x0);
        const float px = e.scale / s.pixelsPerUnit;  // one texel, drawn
        const float space = e.space * e.scale;  // a staff space, drawn
        const float tolerance = px + 0.5f;
        EXPECT_NEAR((x1 - x0 + 1) * px, e.width * space, tolerance);
        EXPECT_NEAR((y1 - y0 + 1) * px, e.height * space, tolerance);
        // The pivot: on a clef's origin, else at the centre of the ink.
        const float pivot = s.pivotY * static_cast<float>(texture->height) - static_cast<float>(y0);
        const float wanted = e.origin >= 0 ? e.origin / e.height * static_cast<float>(y1 - y0 + 1)
                                           : static_cast<float>(y1 - y0 + 1) / 2;
        EXPECT_NEAR(pivot * px, wanted * px, tolerance);
    }
}
