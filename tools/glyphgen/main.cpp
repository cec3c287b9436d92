// Renders the score drawing's glyph templates: PNG images (white ink, coverage in alpha) with
// their import settings, as "Sprite/Sprite_<name>.png" and "Sprite/Sprite_<name>.sprite.txt"; a
// music glyph's settings also name its code point.
//
//   glyphgen OUTPUT_DIR MUSIC_FONT DIGIT_FONT LETTER_FONT
//
// Music glyphs come from a SMuFL font (Bravura) by code point, digits and letters from text
// fonts. Each template is sized so that it has its intended size when drawn at the scale the
// drawings ask for it at (one unit is one screen pixel), rendered at `pixelsPerUnit` texels per
// unit for that scale, cropped to its ink with a one-texel margin, so its pivot is the centre
// of the ink; a clef's pivot is instead its glyph origin's height (on the staff line it names),
// at the centre of its ink across.
#include <SDL.h>
#include <SDL_ttf.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

enum class Face { Music, Digits, Letters, Bar };

// How big a glyph is: the ink height of `reference` (in the same face) in units at scale 1, or,
// when `reference` is empty, the font's em in units (SMuFL: an em is four staff spaces).
struct Size {
    std::string reference;
    float units;
};

struct Glyph {
    std::string name;
    Face face;
    std::string text;  // UTF-8; a bar is `units` wide and `height` high instead
    Size size;
    int pixelsPerUnit;
    float barHeight = 0;
    std::string degree;  // a digit set into the head
    bool hollow = false;  // the digit inked, the head cut back around it; else cut out of the head
    bool pivotOnOrigin = false;  // the pivot at the height of the glyph's origin (its baseline)
    char32_t code = 0;           // a music glyph's code point
};

std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// A staff space is 12 px at scale 1 (the drawings' LineSpace), so the staff font's em is 48 px;
// a glyph drawn at scale s is rendered at 48 / s to reach staff size.
constexpr float kStaffEm = 48;
Size Staff(float drawnAtScale) { return {"", kStaffEm / drawnAtScale}; }

Glyph Music(std::string name, char32_t code, Size size, int ppu = 2) {
    Glyph g{std::move(name), Face::Music, Utf8(code), std::move(size), ppu};
    g.code = code;
    return g;
}

// A clef at staff size for scale 3, finely enough rendered for its origin to lie within a texel.
Glyph Clef(std::string name, char32_t code) {
    Glyph g = Music(std::move(name), code, Staff(3), 4);
    g.pivotOnOrigin = true;
    return g;
}

// The glyphs the score drawings ask for, by template name.
std::vector<Glyph> Table() {
    std::vector<Glyph> t;
    // Numbered notation: digits 12 px high at scale 1 (drawn at 0.8 to 2); the denominators that
    // time signatures ask for as one glyph.
    const Size digit{"0", 12};
    for (const char* d : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "16", "32", "64"})
        t.push_back({d, Face::Digits, d, digit, 2});
    // Duration dash: a bar the width of a digit at scale 2.
    t.push_back({"ThickLines", Face::Bar, "", {"", 16}, 4, 2.5f});
    // Dots: 3 px at scale 1 (octave and augmentation dots are drawn at 1.5 to 1.6, 6 px apart).
    t.push_back(Music("Dot", U'\uE1E7', {"\uE1E7", 3}, 4));
    // Brace: about 35 px high at scale 1; drawn at (6, 4.8) it spans both tracks.
    t.push_back(Music("Brace", U'\uE000', {"\uE000", 35}, 4));
    // Accidentals: sized beside digits drawn at scale 2 (a sharp 13 px high at scale 1).
    const Size accidental{"\uE262", 13};
    t.push_back(Music("Sharp", U'\uE262', accidental, 3));
    t.push_back(Music("Flat", U'\uE260', accidental, 3));
    t.push_back(Music("Reduction", U'\uE261', accidental, 3));
    t.push_back(Music("DoubleSharps", U'\uE263', accidental, 3));
    t.push_back(Music("DoubleFlat", U'\uE264', accidental, 3));
    // Repeat marks, drawn at scale 2: a segno 12 px high at scale 1, the others at its size.
    const Size mark{"\uE047", 12};
    t.push_back(Music("Segno", U'\uE047', mark));
    t.push_back(Music("Coda", U'\uE048', mark));
    t.push_back(Music("DS", U'\uE045', mark));
    t.push_back(Music("DC", U'\uE046', mark));
    t.push_back({"Fine", Face::Letters, "Fine", {"F", 8}, 2});

    // Staff notation, at staff size for the scale each is drawn at.
    t.push_back(Music("WholeNote", U'\uE0A2', Staff(1)));
    t.push_back(Music("HalfNote", U'\uE0A3', Staff(1)));
    t.push_back(Music("BlackNote", U'\uE0A4', Staff(1)));
    // The heads of the modes that label each head with its degree ("BlackNote_3"), finer grained
    // so that the digit stays legible.
    struct Head {
        const char* name;
        char32_t code;
        bool hollow;
    };
    for (const Head& head :
         {Head{"WholeNote", U'\uE0A2', true}, {"HalfNote", U'\uE0A3', true}, {"BlackNote", U'\uE0A4', false}})
        for (char d = '1'; d <= '7'; ++d) {
            Glyph g = Music(std::string(head.name) + "_" + d, head.code, Staff(1), 6);
            g.degree = std::string(1, d);
            g.hollow = head.hollow;
            t.push_back(g);
        }
    t.push_back(Music("QuarterRest", U'\uE4E5', Staff(1)));
    t.push_back(Music("EightRest", U'\uE4E6', Staff(1)));
    t.push_back(Music("16thRest", U'\uE4E7', Staff(1)));
    t.push_back(Music("32thRest", U'\uE4E8', Staff(1)));
    t.push_back(Music("64thRest", U'\uE4E9', Staff(1)));
    t.push_back(Music("128thRest", U'\uE4EA', Staff(1)));
    t.push_back(Music("256thRest", U'\uE4EB', Staff(1)));
    t.push_back(Music("8thTail", U'\uE240', Staff(2)));
    t.push_back(Music("16thTail", U'\uE242', Staff(2)));
    t.push_back(Music("32thTail", U'\uE244', Staff(2)));
    t.push_back(Music("64thTail", U'\uE246', Staff(2)));
    t.push_back(Music("128thTail", U'\uE248', Staff(2)));
    t.push_back(Music("256thTail", U'\uE24A', Staff(2)));
    // Clefs, each with its origin on the line it names: G clefs on the second line, F clefs on the
    // fourth, the C clef on the line its kind names (the drawing places it), percussion and TAB
    // clefs on the middle line; the TAB clef is the one as high as a five-line staff.
    t.push_back(Clef("TrebleClef", U'\uE050'));
    t.push_back(Clef("Treble8vaClef", U'\uE053'));
    t.push_back(Clef("Treble8vbClef", U'\uE052'));
    t.push_back(Clef("BassClef", U'\uE062'));
    t.push_back(Clef("Bass8vaClef", U'\uE065'));
    t.push_back(Clef("Bass8vbClef", U'\uE064'));
    t.push_back(Clef("CClef", U'\uE05C'));
    t.push_back(Clef("PercussionClef1", U'\uE069'));
    t.push_back(Clef("PercussionClef2", U'\uE06A'));
    t.push_back(Clef("TabClef", U'\uE06E'));
    // Octave labels and the trill sign at cue size: the dashes of an octave line start 15 px in.
    t.push_back(Music("8va", U'\uE511', Staff(2)));
    t.push_back(Music("8vb", U'\uE51C', Staff(2)));
    t.push_back(Music("tr", U'\uE566', Staff(1.5f)));
    // The inverted mordents without the vertical stroke, the mordent with it.
    t.push_back(Music("mordent", U'\uE56C', Staff(1.5f)));
    t.push_back(Music("Short_Mordent", U'\uE56D', Staff(1.5f)));
    t.push_back(Music("turn", U'\uE567', Staff(1.5f)));
    t.push_back(Music("Accent", U'\uE4A0', Staff(1)));
    t.push_back(Music("MarcatoDot", U'\uE4B0', Staff(2)));
    t.push_back(Music("Staccatissimo", U'\uE4A6', Staff(2)));
    t.push_back(Music("Fermata", U'\uE4C0', Staff(2)));
    t.push_back(Music("PedalDown", U'\uE650', Staff(2)));
    t.push_back(Music("PedalUp", U'\uE655', Staff(2)));
    // Dynamics letters, drawn at scale 2, 15 px apart: an f 7 px high at scale 1.
    for (const char* letter : {"p", "m", "f"}) t.push_back({letter, Face::Letters, letter, {"f", 7}, 2});
    return t;
}

struct Ink {
    int x0, y0, x1, y1;  // inclusive, rows from the top
    bool empty() const { return x1 < x0; }
};

// Renders `text` at `pixels` px; the surface is ARGB8888 with coverage in alpha. `baseline`, when
// given, receives the row edge the glyphs stand on.
SDL_Surface* Render(const std::string& fontFile, int pixels, const std::string& text, int* baseline = nullptr) {
    TTF_Font* font = TTF_OpenFont(fontFile.c_str(), pixels);
    if (!font) return nullptr;
    if (baseline) *baseline = TTF_FontAscent(font);
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    TTF_CloseFont(font);
    if (!raw) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return argb;
}

std::uint8_t Alpha(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    std::uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return static_cast<std::uint8_t>(v >> 24);
}

Ink InkOf(const SDL_Surface* s) {
    Ink ink{s->w, s->h, -1, -1};
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (Alpha(s, x, y) > 0) {
                ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
            }
    return ink;
}

// `pivotY` from the bottom, as a share of the height.
bool WriteTemplate(const std::filesystem::path& folder, const Glyph& g, int width, int height,
                   const std::vector<std::uint8_t>& alpha, float pivotY = 0.5f) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    for (std::size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
    const std::string png = (folder / ("Sprite_" + g.name + ".png")).string();
    if (!stbi_write_png(png.c_str(), width, height, 4, rgba.data(), width * 4)) return false;
    std::ofstream settings(folder / ("Sprite_" + g.name + ".sprite.txt"));
    settings << "pivot 0.5 " << pivotY << "\npixelsPerUnit " << g.pixelsPerUnit << "\n";
    if (g.code != 0) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(g.code));
        settings << "codepoint " << code << "\n";
    }
    return static_cast<bool>(settings);
}

// The glyph cropped to its ink with a one-texel margin on every side.
bool WriteRendered(const std::filesystem::path& folder, const Glyph& g, const std::string& fontFile) {
    int pixels = 0;
    const float wanted = g.size.units * static_cast<float>(g.pixelsPerUnit);
    if (g.size.reference.empty()) {
        pixels = static_cast<int>(std::lround(wanted));
    } else {
        constexpr int probe = 400;
        SDL_Surface* s = Render(fontFile, probe, g.size.reference);
        if (!s) return false;
        const Ink ink = InkOf(s);
        SDL_FreeSurface(s);
        if (ink.empty()) return false;
        pixels = static_cast<int>(std::lround(probe * wanted / static_cast<float>(ink.y1 - ink.y0 + 1)));
    }
    int baseline = 0;
    SDL_Surface* s = Render(fontFile, std::max(pixels, 1), g.text, &baseline);
    if (!s) return false;
    const Ink ink = InkOf(s);
    if (ink.empty()) {
        SDL_FreeSurface(s);
        return false;
    }
    const int w = ink.x1 - ink.x0 + 3, h = ink.y1 - ink.y0 + 3;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int y = ink.y0; y <= ink.y1; ++y)
        for (int x = ink.x0; x <= ink.x1; ++x)
            alpha[static_cast<std::size_t>((y - ink.y0 + 1) * w + (x - ink.x0 + 1))] = Alpha(s, x, y);
    SDL_FreeSurface(s);
    // The template's top row is the surface's row ink.y0 - 1.
    const float pivotY = g.pivotOnOrigin ? static_cast<float>(h - (baseline - ink.y0 + 1)) / static_cast<float>(h) : 0.5f;
    return WriteTemplate(folder, g, w, h, alpha, pivotY);
}

// A head with its degree digit centred on the head's ink, 0.7 of its height: cut out of a black
// head; inked in a hollow head, whose ring is cut back around the digit's strokes.
bool WriteDegreeHead(const std::filesystem::path& folder, const Glyph& g, const std::string& musicFont,
                     const std::string& digitFont) {
    const int pixels = static_cast<int>(std::lround(g.size.units * static_cast<float>(g.pixelsPerUnit)));
    SDL_Surface* head = Render(musicFont, std::max(pixels, 1), g.text);
    if (!head) return false;
    const Ink ink = InkOf(head);
    constexpr int probe = 400;
    SDL_Surface* sample = Render(digitFont, probe, g.degree);
    const Ink sampleInk = sample ? InkOf(sample) : Ink{0, 0, -1, -1};
    if (sample) SDL_FreeSurface(sample);
    if (ink.empty() || sampleInk.empty()) {
        SDL_FreeSurface(head);
        return false;
    }
    const float wanted = 0.7f * static_cast<float>(ink.y1 - ink.y0 + 1);
    const float sampleHeight = static_cast<float>(sampleInk.y1 - sampleInk.y0 + 1);
    SDL_Surface* digit = Render(digitFont, static_cast<int>(std::lround(probe * wanted / sampleHeight)), g.degree);
    const Ink digitInk = digit ? InkOf(digit) : Ink{0, 0, -1, -1};
    if (digitInk.empty()) {
        if (digit) SDL_FreeSurface(digit);
        SDL_FreeSurface(head);
        return false;
    }
    const int w = ink.x1 - ink.x0 + 3, h = ink.y1 - ink.y0 + 3;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int y = ink.y0; y <= ink.y1; ++y)
        for (int x = ink.x0; x <= ink.x1; ++x)
            alpha[static_cast<std::size_t>((y - ink.y0 + 1) * w + (x - ink.x0 + 1))] = Alpha(head, x, y);
    // Centre of the digit's ink on the centre of the head's ink, both in the template's texels.
    const int dx = (w - (digitInk.x1 - digitInk.x0 + 1)) / 2 - digitInk.x0;
    const int dy = (h - (digitInk.y1 - digitInk.y0 + 1)) / 2 - digitInk.y0;
    std::vector<int> d(alpha.size(), 0);  // the digit's coverage in the template's texels
    for (int y = digitInk.y0; y <= digitInk.y1; ++y)
        for (int x = digitInk.x0; x <= digitInk.x1; ++x) {
            const int tx = x + dx, ty = y + dy;
            if (tx >= 0 && ty >= 0 && tx < w && ty < h) d[static_cast<std::size_t>(ty * w + tx)] = Alpha(digit, x, y);
        }
    SDL_FreeSurface(digit);
    constexpr int halo = 3;  // texels of the ring cut away around the digit
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            if (!g.hollow) {
                alpha[i] = static_cast<std::uint8_t>(std::max(0, alpha[i] - d[i]));
                continue;
            }
            int near = 0;
            for (int v = std::max(0, y - halo); v <= std::min(h - 1, y + halo); ++v)
                for (int u = std::max(0, x - halo); u <= std::min(w - 1, x + halo); ++u)
                    near = std::max(near, d[static_cast<std::size_t>(v * w + u)]);
            alpha[i] = static_cast<std::uint8_t>(std::max(alpha[i] * (255 - near) / 255, d[i]));
        }
    SDL_FreeSurface(head);
    return WriteTemplate(folder, g, w, h, alpha);
}

bool WriteBar(const std::filesystem::path& folder, const Glyph& g) {
    const int inkW = static_cast<int>(std::lround(g.size.units * static_cast<float>(g.pixelsPerUnit)));
    const int inkH = static_cast<int>(std::lround(g.barHeight * static_cast<float>(g.pixelsPerUnit)));
    const int w = inkW + 2, h = inkH + 2;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int y = 1; y <= inkH; ++y)
        for (int x = 1; x <= inkW; ++x) alpha[static_cast<std::size_t>(y * w + x)] = 255;
    return WriteTemplate(folder, g, w, h, alpha);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: glyphgen OUTPUT_DIR MUSIC_FONT DIGIT_FONT LETTER_FONT\n";
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Sprite";
    const std::map<Face, std::string> fonts{{Face::Music, argv[2]}, {Face::Digits, argv[3]}, {Face::Letters, argv[4]}};
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (TTF_Init() != 0) {
        std::cerr << "glyphgen: cannot start SDL_ttf: " << TTF_GetError() << "\n";
        return 1;
    }
    int failed = 0;
    for (const Glyph& g : Table()) {
        bool ok = false;
        if (g.face == Face::Bar) ok = WriteBar(folder, g);
        else if (!g.degree.empty()) ok = WriteDegreeHead(folder, g, fonts.at(Face::Music), fonts.at(Face::Digits));
        else ok = WriteRendered(folder, g, fonts.at(g.face));
        if (!ok) {
            std::cerr << "glyphgen: cannot make " << g.name << ": " << TTF_GetError() << "\n";
            ++failed;
        }
    }
    TTF_Quit();
    return failed == 0 ? 0 : 1;
}
