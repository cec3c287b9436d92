// Reads an OVE score with a full-score reader, draws it as the app does, lets one frame go by so
// that the drawn lines merge, and writes a PNG of the drawing, of one of its pages, or of a
// rectangle of it, on white:
//
//   scoreshot [options] FILE.ove OUT.png
//
// The reader variants are listed in kReaders: a name, and how the variant reads the score and
// draws it through its own DrawMusic.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/ScenePublicVar.h"
#include "core/Settings.h"
#include "drawing/page/PageDrawMusic.h"
#include "engine/Application.h"
#include "engine/Mesh.h"
#include "engine/ScreenLayer.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "host/desktop/FontLibrary.h"
#include "host/desktop/LayerPicture.h"
#include "score/OveData.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"
#include "scenes/ScoreLayerScene.h"

namespace fs = std::filesystem;
using E = Overture::OveEnum;

namespace {

struct Rectangle {
    int x = 0, y = 0, width = 0, height = 0;  // screen pixels, y up; (x, y) the lower-left pixel
};

// One way of reading and drawing a score: `load` reads the bytes, which draws them through the
// reader's DrawMusic, and says why it failed. A page reader's picture is one page.
struct Reader {
    // Matched against the value of --reader; the text after it is shown beside it in the usage.
    const char* name;
    const char* what;
    // Taken when --mode is not given.
    E::JwpNote defaultMode;
    std::function<bool(const std::vector<std::uint8_t>&, std::string&)> load;
    // Allows --page, and makes one page the picture's area when no --rect is given.
    bool pages = false;
};

// Gives readers of unrelated types one signature for the table. R needs a default constructor,
// OveFile2(bytes) and lastError. The reader is gone when this returns, so main works on from the
// world and the static OveData instead.
template <class R>
bool LoadWith(const std::vector<std::uint8_t>& bytes, std::string& error) {
    R reader;
    if (reader.OveFile2(bytes)) return true;
    error = reader.lastError;
    return false;
}

// The first entry is the one main starts with, and the usage text names it as the default, so
// moving it means changing that text too.
const Reader kReaders[] = {
    {"numbered", "the numbered-notation strip (OveParse3)", E::JwpNote::ShouDiaoJianPu, LoadWith<Overture::OveParse3>},
    {"staff", "the staff-notation strip (OveParse)", E::JwpNote::WuXianPu, LoadWith<Overture::OveParse>},
    {"staff-pages", "the staff-notation pages (OveParse2)", E::JwpNote::WuXianPu, LoadWith<Overture::OveParse2>,
     true},
    {"numbered-pages", "the numbered-notation pages (OveParse4)", E::JwpNote::ShouDiaoJianPu,
     LoadWith<Overture::OveParse4>, true},
};

// Lists the variants from kReaders, so a new entry shows up by itself. The option defaults and
// ranges are plain text here and have to be kept in step with main.
std::string Usage() {
    std::string s =
        "usage: scoreshot [options] FILE.ove OUT.png\n"
        "  --reader NAME      the reader variant (default numbered):\n";
    for (const Reader& r : kReaders) s += std::string("                       ") + r.name + ": " + r.what + "\n";
    s += "  --mode N           the notation mode, 0 to 4: 0 staff, 1 staff with movable-do degrees, 2 with\n"
         "                     fixed-do degrees, 3 movable-do numbers, 4 fixed-do numbers (default: the reader's)\n"
         "  --screen WxH       the screen the score is laid out for (default 1920x1080)\n"
         "  --page N           the page a page reader's picture shows, from 1 (default 1): the page whole,\n"
         "                     at its size\n"
         "  --rect X,Y,W,H     only this rectangle of the drawing: screen pixels, y up from the bottom,\n"
         "                     (X, Y) its lower-left pixel (default: the whole drawing and a margin, or the\n"
         "                     page)\n"
         "  --margin N         white pixels around the whole drawing (default 10)\n"
         "  --assets DIR       the asset folder (default: every \"assets\" folder above the program)\n";
    return s;
}

// Splits text into exactly `count` decimal numbers. The last part takes the whole rest, so a
// surplus separator fails: "1,2,3" with count 2 leaves "2,3", where strtol stops at the comma. On
// failure `out` may hold the numbers read before the bad one.
bool ParseInts(const std::string& text, char separator, std::vector<long>& out, std::size_t count) {
    out.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t end = i + 1 < count ? text.find(separator, start) : text.size();
        if (end == std::string::npos) return false;
        const std::string part = text.substr(start, end - start);
        char* stop = nullptr;
        const long v = std::strtol(part.c_str(), &stop, 10);
        // strtol reads an empty part as 0 without complaint, hence the separate test. The bound
        // lets callers cast to int, and also rejects the extreme values strtol returns on
        // overflow.
        if (part.empty() || *stop != '\0' || v < -1000000000L || v > 1000000000L) return false;
        out.push_back(v);
        start = end + 1;
    }
    return true;
}

// A given folder is the sole root added. Otherwise the walk goes from the program's folder up to
// the file system's root, nearest first: a program in /a/bin tries /a/bin/assets, /a/assets and
// /assets.
void AddAssetRoots(const std::string& setting, const char* argv0) {
    if (!setting.empty()) {
        engine::Resources::AddRoot(setting);
        return;
    }
    std::error_code ec;
    fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // Where the /proc link cannot be read, the path the program was started with stands in for it.
    if (ec) dir = fs::absolute(argv0).parent_path();
    for (; !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_directory(dir / "assets", ec)) engine::Resources::AddRoot((dir / "assets").string());
        // The root folder is its own parent, so without this the loop would not end.
        if (dir == dir.parent_path()) break;
    }
}

// The whole pixels around a rectangle of the layer, and a margin.
Rectangle Around(const engine::Rect& r, int margin) {
    // Casting a float that is not finite or does not fit an int is undefined, so such values
    // become 0 or are held to 1e8, which also leaves room for the margin and the subtraction
    // below.
    const auto whole = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e8f, 1e8f)) : 0; };
    // Both corners are inclusive pixels, hence the + 1 in the sizes. For x from 2.3 to 12.3 and
    // margin 10, x0 is 2 - 10 = -8, x1 is 13 + 10 = 23, and the width is 32.
    const int x0 = whole(std::floor(r.x)) - margin, y0 = whole(std::floor(r.y)) - margin;
    const int x1 = whole(std::ceil(r.xMax())) + margin, y1 = whole(std::ceil(r.yMax())) + margin;
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Page `page` (from 1) of the pages the last load published: the pages lie side by side from x 0,
// each from y 0 up to its height.
std::optional<Rectangle> PageArea(int page, std::string& error) {
    // Filled by the load, so this has to be called after it. `page` must be at least 1, which main
    // checks while parsing; with no pages published even page 1 is refused here.
    const auto& pages = Overture::OveData::pageData.vec();
    if (page > static_cast<int>(pages.size())) {
        error = "the score has " + std::to_string(pages.size()) + (pages.size() == 1 ? " page" : " pages");
        return std::nullopt;
    }
    // Adds up the widths of the pages before this one: with pages 800 wide, page 3 starts at 1600.
    // The sum is wider than int because it is checked against its limit only afterwards.
    long long x = 0;
    for (int i = 0; i + 1 < page; ++i) x += pages[static_cast<std::size_t>(i)].pageWidth;
    const Overture::Page& p = pages[static_cast<std::size_t>(page - 1)];
    // Bounds the picture's size before it is painted, and keeps x small enough for the cast to
    // int.
    if (p.pageWidth < 1 || p.pageHeight < 1 || p.pageWidth > 16384 || p.pageHeight > 16384 || x > 1000000000LL) {
        error = "page " + std::to_string(page) + " is " + std::to_string(p.pageWidth) + " x " +
                std::to_string(p.pageHeight) + " pixels";
        return std::nullopt;
    }
    return Rectangle{static_cast<int>(x), 0, p.pageWidth, p.pageHeight};
}

}  // namespace

// Returns 0 on success or for --help, 2 for a wrong command line, and 1 when reading, drawing or
// writing fails. The steps depend on their order: the engine's static state and the layer come
// first, then the load, which already draws, then one step of the world, and only then the
// picture.
int main(int argc, char** argv) {
    std::vector<std::string> files;
    const Reader* reader = &kReaders[0];
    // Optional, since 0 is a valid mode and "not given" must stay distinct from it. The same goes
    // for the page, which strip readers refuse when it is given.
    std::optional<int> mode;
    std::optional<Rectangle> rect;
    std::optional<int> page;
    int screenWidth = 1920, screenHeight = 1080, margin = 10;
    std::string assets;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // Only a look ahead: a branch that accepts the value moves i past it.
        const std::string value = hasValue ? argv[i + 1] : "";
        std::vector<long> n;
        // Prints the reason and the usage, and gives back the exit code for main to return.
        auto fail = [&](const std::string& why) {
            std::cerr << "scoreshot: " << why << "\n" << Usage();
            return 2;
        };
        if (a == "-h" || a == "--help") {
            std::cout << Usage();
            return 0;
        } else if (a == "--reader") {
            const auto* found = std::find_if(std::begin(kReaders), std::end(kReaders), [&](const Reader& r) { return value == r.name; });
            // Tested before `found` is stored, as it may be the end of the table.
            if (!hasValue || found == std::end(kReaders)) return fail("--reader needs one of the variants below");
            reader = found;
            ++i;
        } else if (a == "--mode") {
            if (!hasValue || !ParseInts(value, ',', n, 1) || n[0] < 0 || n[0] > 4) return fail("--mode needs 0 to 4");
            mode = static_cast<int>(n[0]);
            ++i;
        } else if (a == "--screen") {
            if (!hasValue || !ParseInts(value, 'x', n, 2) || n[0] < 16 || n[1] < 16 || n[0] > 16384 || n[1] > 16384)
                return fail("--screen needs WIDTHxHEIGHT (16 to 16384)");
            screenWidth = static_cast<int>(n[0]);
            screenHeight = static_cast<int>(n[1]);
            ++i;
        } else if (a == "--rect") {
            // Only the size is limited here: X and Y may be negative, for an area that starts left
            // of or below the layer's origin.
            if (!hasValue || !ParseInts(value, ',', n, 4) || n[2] < 1 || n[3] < 1 || n[2] > 100000 || n[3] > 16384)
                return fail("--rect needs X,Y,WIDTH,HEIGHT (up to 100000 x 16384)");
            rect = Rectangle{static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]), static_cast<int>(n[3])};
            ++i;
        } else if (a == "--page") {
            if (!hasValue || !ParseInts(value, ',', n, 1) || n[0] < 1 || n[0] > 100000) return fail("--page needs 1 or more");
            page = static_cast<int>(n[0]);
            ++i;
        } else if (a == "--margin") {
            if (!hasValue || !ParseInts(value, ',', n, 1) || n[0] < 0 || n[0] > 1000) return fail("--margin needs 0 to 1000");
            margin = static_cast<int>(n[0]);
            ++i;
        } else if (a == "--assets") {
            if (!hasValue) return fail("--assets needs a folder");
            assets = value;
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not get here and counts as a file name.
            return fail("unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        std::cerr << Usage();
        return 2;
    }
    // Checked after the loop because --page may stand before the --reader it belongs to.
    if (page && !reader->pages) {
        std::cerr << "scoreshot: --page is for the page readers\n" << Usage();
        return 2;
    }

    std::ifstream in(files[0], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The iterators read the stream's buffer directly and leave the stream's state alone, so this
    // catches a file that did not open. An empty file passes and is left to the reader to judge.
    if (!in.good() && !in.eof()) {
        std::cerr << "scoreshot: cannot read " << files[0] << "\n";
        return 1;
    }

    // The app's score layer and its references, the readers drawing as the app installs them.
    engine::Screen::width = screenWidth;
    // The screen size must be set before the load, which lays the score out for it.
    engine::Screen::height = screenHeight;
    engine::Application::isPlaying = true;
    ScenePublicVar::Reset();
    AddAssetRoots(assets, argv[0]);
    engine::World world;
    scenes::BuildScoreLayer(world);
    ScenePublicVar::NoteData = engine::GameObject::Find("NoteData");
    ScenePublicVar::Finger = engine::GameObject::Find("Finger");
    // Has to come before the load, since the readers draw while they read.
    drawing::InstallScoreDrawings();

    // The cast relies on the 0 to 4 check made while parsing --mode.
    Overture::OveData::jwp = static_cast<E::JwpNote>(mode.value_or(static_cast<int>(reader->defaultMode)));
    std::string error;
    if (!reader->load(bytes, error)) {
        std::cerr << "scoreshot: " << files[0] << ": " << error << "\n";
        return 1;
    }
    world.Step(1.0f / 60);  // the old drawing goes; the lines merge

    const engine::GameObject* layer = engine::ScreenLayer::Find(world);
    if (!layer) {
        std::cerr << "scoreshot: no score layer\n";
        return 1;
    }
    const auto picture = host::desktop::LayerPicture::Of(*layer);
    // Without this, an empty drawing would still give a white picture of the margins.
    if (picture->bounds().width <= 0) {
        std::cerr << "scoreshot: " << files[0] << ": nothing was drawn\n";
        return 1;
    }
    // A --rect wins over --page, which then has no effect. Page readers with neither show page 1,
    // and strip readers go on to the whole drawing with its margin.
    if (reader->pages && !rect) {
        rect = PageArea(page.value_or(1), error);
        if (!rect) {
            std::cerr << "scoreshot: " << files[0] << ": " << error << "\n";
            return 1;
        }
    }
    const Rectangle area = rect.value_or(Around(picture->bounds(), margin));
    host::desktop::FontLibrary fonts;
    // Rectangles have y up from their lowest row, while the painter is handed the top row: y 100
    // and height 50 give 149.
    const host::desktop::PixelBuffer png =
        host::desktop::PaintOnWhite(*picture, fonts, area.x, area.y + area.height - 1, area.width, area.height);
    if (!png.SavePng(files[1], &error)) {
        std::cerr << "scoreshot: " << error << "\n";
        return 1;
    }
    // Reports the area in the units --rect takes, so a picture of the whole drawing tells where to
    // cut a smaller one.
    std::cout << "scoreshot: wrote " << files[1] << " (" << area.width << "x" << area.height << ", from " << area.x << ","
              << area.y << ")\n";
    return 0;
}
