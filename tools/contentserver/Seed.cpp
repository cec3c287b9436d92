/*
 * Builds a demo catalogue in memory from repository fixtures, then writes it out as a site folder,
 * a settings file and a database. Gather fills scores_, lists_ and files_; Write turns them into
 * files and rows, so entries added between the two calls are written as well. A score's place in
 * scores_ plus one becomes its sid, which names its files and fixes its dates and counts, so the
 * order of gathering matters. Sorted folders, fixed salts and a fixed generator state keep the
 * result the same from run to run.
 */
#include "tools/contentserver/Seed.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "library/ScoreScramble.h"
#include "tools/contentserver/Database.h"
#include "tools/contentserver/ScorePackage.h"
#include "tools/contentserver/Secrets.h"

namespace fs = std::filesystem;

namespace contentserver {

namespace {

// Serves both as a folder below "site/" and as the start of the picture addresses stored in the
// database, so the two stay in step.
const char* const kPlugin = "source/plugin/velto_down";

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("seed: cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check for the whole write: a failed open or write leaves the stream in a failed state,
    // and flush brings out errors of data still buffered.
    if (!out.flush()) throw std::runtime_error("seed: cannot write " + path.string());
}

void WriteText(const fs::path& path, const std::string& text) { WriteBytes(path, Bytes(text)); }

// Directory iteration has no fixed order. Sorting keeps the numbers given to scores and packages
// stable between runs.
std::vector<fs::path> Sorted(const fs::path& folder, const std::string& ext) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Takes the encoded bytes from stb's write callback in Picture; adding at the end keeps them in
// order if they come in several pieces.
void Append(std::vector<std::uint8_t>* out, void* data, int size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// Title and body go in as HTML, as given; the title appears twice, in the head and as the heading.
std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head>\n<body style=\"font-family:sans-serif;margin:2em\">\n<h1>" + title + "</h1>\n" + body +
           "\n</body></html>\n";
}

// One paragraph for a line; empty lines are dropped, as the paragraphs already bring their own
// spacing.
std::string Paragraphs(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out += "<p>" + line + "</p>\n";
    return out;
}

}  // namespace

Seed::Seed(Options options) : options_(std::move(options)) {}

void Seed::Run() {
    Gather();
    Write();
}

void Seed::GatherPackages() {
    // Checked before the casts to a byte below, which would quietly turn 256 into 0 and pack with
    // another offset than the one written to velto.conf.
    if (options_.zipMima < 0 || options_.zipMima > 255 || options_.oveMima < 0 || options_.oveMima > 255)
        throw std::runtime_error("seed: the package offsets are bytes, 0 to 255");
    std::string index;
    int n = 0;
    for (const fs::path& p : Sorted(options_.source / "tests/score/fixtures/ove", ".ove")) {
        // rfind with position 0 is a test for a prefix. Gather filters the same sorted folder the
        // same way, so package NN holds the same fixture as the NNth ".evo" score; change both
        // together.
        if (p.filename().string().rfind("[ove3]", 0) == 0) continue;
        // Counts after the filter, so skipped files leave no gaps: the first packed file is "01",
        // the tenth "10".
        ++n;
        const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
        const std::string header = "维拓琴坊曲谱包\r\n" + p.stem().string();
        files_.push_back({"package/" + number + ".ovepack",
                          PackScore(ReadBytes(p), p.filename().string(), header, static_cast<std::uint8_t>(options_.zipMima),
                                    static_cast<std::uint8_t>(options_.oveMima))});
        index += number + ".ovepack|" + p.filename().string() + "\n";
    }
    files_.push_back({"package/index.txt", Bytes(index)});
}

// Appends to scores_ and files_, so a second call would double the catalogue. Book and category
// ids in the scores' lists refer to the table of lists set here.
void Seed::Gather() {
    const fs::path& src = options_.source;
    // Checked before the first text is scrambled, since Write hands the same table to the app in
    // velto.conf.
    if (!score_scramble::ValidTable(options_.scrambleTable))
        throw std::runtime_error("seed: the scramble table must be 16 distinct printable characters");
    // Each entry is lid, name and group. Ids 4 to 9 must remain the categories without a gap,
    // because GenerateScores computes its list ids from that range.
    lists_ = {{1, "入门曲集", 0}, {2, "五线谱练习", 0}, {3, "节奏与鼓", 0},   {4, "简谱", 1},
              {5, "五线谱", 1},   {6, "MIDI 曲库", 1},  {7, "节奏", 1},      {8, "鼓", 1},
              {9, "录音与视频", 1}};

    // Numbered-notation texts, scrambled as the library delivers them.
    struct Tune {
        const char* file;
        const char* title;
        const char* author;
    };
    const Tune tunes[] = {{"ode_to_joy.txt", "欢乐颂", "贝多芬"},
                          {"amazing_grace.txt", "奇异恩典", "英国民歌"},
                          {"greensleeves.txt", "绿袖子: 英国民歌, 6/8 拍", "英国民歌"}};
    for (const Tune& t : tunes) {
        const auto text = ReadBytes(src / "tests/practice/fixtures" / t.file);
        // The file is read as bytes, scrambled as text and stored as bytes again. The lists {1, 4}
        // put the tune in a book and in its category.
        Score s{t.title, ".velto", Bytes(score_scramble::Scramble(std::string(text.begin(), text.end()), options_.scrambleTable)), {1, 4}};
        s.author = t.author;
        s.cate = "简谱";
        s.recommended = true;
        scores_.push_back(std::move(s));
    }
    // The tunes must be the first entries for these indices to hold. The "sid=1" in the video
    // address is index 0 plus one, and the demo comments hang on sid 1 as well.
    scores_[0].pictures = 2;
    scores_[0].video = "app/velto/video.html?sid=1&btnname=视频教学";
    scores_[1].pictures = 3;

    Score recording{"欢乐颂（我的录音）", ".music", ReadBytes(src / "docs/samples/ode-to-joy.vt"), {1, 9}};
    recording.cate = "录音";
    recording.recommended = true;
    scores_.push_back(std::move(recording));
    Score piano{"钢琴视频课", ".piano", Bytes("velto piano lesson\n"), {9}};
    piano.cate = "视频";
    // Not "cover", so Write stores the empty value and draws no cover file.
    piano.pic = "";
    scores_.push_back(std::move(piano));

    // Version-4 OVE scores as ".evo".
    int n = 0;
    for (const fs::path& p : Sorted(src / "tests/score/fixtures/ove", ".ove")) {
        if (p.filename().string().rfind("[ove3]", 0) == 0) continue;
        Score s{"五线谱练习 " + p.stem().string(), ".evo", ReadBytes(p), {5}};
        // The first 12 are in book 2 as well, inserted in front so that the book precedes the
        // category in the score's lists.
        if (n < 12) s.lists.insert(s.lists.begin(), 2);
        s.cate = "五线谱";
        s.author = "OVE 示例";
        s.yuyan = "英文";
        s.recommended = n < 10;
        if (n == 3) s.pic = "x";  // a cover value too short to be an address
        scores_.push_back(std::move(s));
        ++n;
    }

    // MIDI files that read: 45 of them make the long category (pages of 20, 20 and 5).
    n = 0;
    for (const fs::path& p : Sorted(src / "tests/keyboard/fixtures/midi", ".mid")) {
        const std::string name = p.stem().string();
        bool broken = false;
        // The fixtures include files made to fail in a MIDI reader; these words in their names
        // keep them out of the catalogue.
        for (const char* word : {"corrupt", "not-a-midi", "empty", "illegal", "non-midi", "smpte"})
            if (name.find(word) != std::string::npos) broken = true;
        if (broken || n == 45) continue;
        // Drops a leading "test-", five characters, from the title: "test-abc" becomes "MIDI abc".
        Score s{"MIDI " + name.substr(name.rfind("test-", 0) == 0 ? 5 : 0), ".mid", ReadBytes(p), {6}};
        s.cate = "MIDI";
        s.author = "MIDI 示例";
        s.yuyan = "英文";
        s.recommended = n < 8;
        scores_.push_back(std::move(s));
        ++n;
    }
    // Fewer fixtures would shorten the last page, so a shortfall stops the seed instead of
    // changing the paging.
    if (n != 45) throw std::runtime_error("seed: fewer than 45 MIDI fixtures");

    // The generated styles and fills, named with their meter.
    struct Style {
        const char* file;
        const char* title;
    };
    const Style styles[] = {{"default1 4-4 +y", "流行 4-4"},   {"default2 4-4 +y", "放克 4-4"},
                            {"default3 4-4", "波萨诺瓦 4-4"},  {"default4 4-4 +y", "分解和弦 4-4"},
                            {"default1 3-4", "华尔兹 3-4"},    {"default2 3-4", "快华尔兹 3-4"},
                            {"default3 3-4", "爵士华尔兹 3-4"}, {"default4 3-4", "分解和弦 3-4"},
                            {"default1 6-8", "抒情 6-8"},      {"default2 6-8", "快板 6-8"},
                            {"default3 6-8", "切分 6-8"},      {"default4 6-8", "分解和弦 6-8"}};
    // The first `inBook` of each kind are in the book "节奏与鼓" too; the first two are recommended.
    const auto generated = [&](const auto& items, const char* ext, int list, const char* cate, int inBook) {
        // k is the place within this kind and decides both the book and the recommendation.
        // `items` is taken by reference to an array, so the loop knows its length for 12 styles as
        // well as for 6 fills.
        int k = 0;
        for (const Style& st : items) {
            // The source files are MIDI for styles and fills alike; `ext` changes the name they
            // are stored under, not their bytes.
            Score s{st.title, ext, ReadBytes(options_.styles / (std::string(st.file) + ".mid")), {list}};
            if (k < inBook) s.lists.insert(s.lists.begin(), 3);
            s.cate = cate;
            s.recommended = k < 2;
            scores_.push_back(std::move(s));
            ++k;
        }
    };
    generated(styles, ".stl", 7, "节奏", 4);
    const Style drums[] = {{"defaultdrum1 4-4", "军鼓加花 4-4"}, {"defaultdrum2 4-4", "通鼓加花 4-4"},
                           {"defaultdrum1 3-4", "军鼓加花 3-4"}, {"defaultdrum2 3-4", "通鼓加花 3-4"},
                           {"defaultdrum1 6-8", "军鼓加花 6-8"}, {"defaultdrum2 6-8", "通鼓加花 6-8"}};
    generated(drums, ".drum", 8, "鼓", 2);

    GatherPackages();
}

// Fills an RGB buffer pixel by pixel and encodes it as PNG in memory. Width and height must be
// above zero. The result depends on the arguments alone, so a caller gets another picture by
// passing another seed.
std::vector<std::uint8_t> Seed::Picture(int w, int h, int seed, bool page) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    // Steps of 47 degrees put neighbouring seeds at clearly different hues: seed 1 gives 47, seed
    // 2 gives 94, seed 8 gives 376 % 360 = 16.
    const float hue = static_cast<float>((seed * 47) % 360);
    const auto channel = [&](float shift) {
        const float k = std::fmod(hue / 60 + shift, 6.0f);
        // The usual HSV conversion, with results from 0.20 to 0.55. For hue 0 the shifts 5, 3 and
        // 1 give k = 5, 3 and 1, hence 0.55, 0.20 and 0.20: a dark red.
        return 0.55f - 0.35f * std::max(0.0f, std::min({k, 4 - k, 1.0f}));
    };
    const float base[3] = {channel(5), channel(3), channel(1)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The offset is computed in size_t so that a large picture cannot overflow int.
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3];
            if (page) {
                // A page of staves: five lines every 10 % of the height.
                const int band = y * 10 / h;
                const int inBand = y - band * h / 10;
                // Bands 0 and 9 stay blank as margins, like a twelfth of the width on either side.
                // At h = 594 the line spacing is 594 / 80 + 1 = 8 pixels and the staff ends below
                // 40. The + 1 keeps the modulo from dividing by zero when h is under 80.
                const bool line = x > w / 12 && x < w - w / 12 && band >= 1 && band <= 8 && inBand % (h / 80 + 1) == 0 &&
                                  inBand < 5 * (h / 80 + 1);
                // Note columns repeat every w / 7 + 1 pixels and are w / 40 wide: 61 and 10 at w =
                // 420. The seed shifts the columns and, with the column number, picks one of five
                // heights a line spacing apart, so pages differ.
                const bool note = band >= 1 && band <= 8 && ((x + seed * 13) % (w / 7 + 1)) < w / 40 &&
                                  std::abs(inBand - ((x / (w / 7 + 1) + seed) % 5) * (h / 80 + 1)) < h / 120 + 2;
                const std::uint8_t v = line || note ? 40 : 252;
                p[0] = p[1] = p[2] = v;
                continue;
            }
            const float shade = 1.0f - 0.35f * static_cast<float>(y) / static_cast<float>(h);
            // Shade falls from 1 at the top to about 0.65 at the bottom. With the 0.25 added,
            // channels run from about 0.38 to 0.80, or 97 to 204, which leaves the note's 250
            // clearly brighter.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(255 * std::clamp(base[c] * shade + 0.25f, 0.0f, 1.0f));
            // A white note: an oval head and a stem.
            const float dx = (static_cast<float>(x) - w * 0.42f) / (w * 0.16f);
            const float dy = (static_cast<float>(y) - h * 0.68f) / (h * 0.11f);
            const bool head = dx * dx + dy * dy < 1;
            // The head reaches 0.42 + 0.16 = 0.58 of the width, so a stem from 0.56 to 0.60
            // overlaps it and the two join.
            const bool stem = x > w * 0.56f && x < w * 0.6f && y > h * 0.2f && y < h * 0.68f;
            if (head || stem) p[0] = p[1] = p[2] = 250;
        }
    std::vector<std::uint8_t> png;
    // The last argument is the bytes from one row to the next; the rows are packed without
    // padding. A failure to encode leaves png empty, which is checked next.
    stbi_write_png_to_func([](void* ctx, void* data, int size) { Append(static_cast<std::vector<std::uint8_t>*>(ctx), data, size); },
                           &png, w, h, 3, rgb.data(), w * 3);
    if (png.empty()) throw std::runtime_error("seed: cannot make a picture");
    return png;
}

// Adds rows straight to the database, with sids following the gathered scores. Must run after
// Write has inserted those, and before its COMMIT. `recommended` is the last rank given out, and
// the ranks here go on from it.
void Seed::GenerateScores(Database& db, int recommended) {
    static const char* const words[] = {"春天", "小河", "月光", "练习曲", "圆舞曲", "小夜曲", "摇篮曲", "进行曲", "奏鸣曲",
                                        "童谣", "民歌", "山歌", "晚风", "星空", "雪花", "海浪", "故乡", "花园",
                                        "Etude", "Waltz", "Nocturne", "Prelude", "Sonatina", "Minuet", "Canon", "Blues"};
    const std::int64_t words_n = static_cast<std::int64_t>(std::size(words));
    std::string file;
    for (std::size_t i = 0; i < scores_.size() && file.empty(); ++i)
        if (scores_[i].ext == ".mid") file = "data/" + std::to_string(i + 1) + ".mid";
    if (options_.generated > 0 && file.empty()) throw std::runtime_error("seed: no MIDI score for the generated ones");
    std::map<int, int> positions;
    // Picks up where the stored lists end, so that new rows follow the existing ones. A list
    // without rows is missing here and starts at 0 when first used.
    for (const auto& r : db.Query("SELECT lid, COUNT(*) FROM list_scores GROUP BY lid")) positions[static_cast<int>(r.Int(0))] = static_cast<int>(r.Int(1));
    std::uint64_t state = 12345;
    const auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // A linear congruential generator modulo 2^64. Its low bits repeat quickly, so the upper
        // 31 are used; they also fit a signed value without becoming negative.
        return static_cast<std::int64_t>(state >> 33);
    };
    for (int k = 0; k < options_.generated; ++k) {
        const auto sid = static_cast<std::int64_t>(scores_.size()) + k + 1;
        // The sid at the end keeps titles distinct when a pair of words comes up again.
        const std::string title = std::string(words[next() % words_n]) + words[next() % words_n] + " " + std::to_string(sid);
        // Goes through the categories 4 to 9 in turn: k = 0 gives 4, k = 5 gives 9, k = 6 gives 4
        // again.
        const int lid = 4 + k % 6;
        // The empty pic spares a cover file for each row. Ranks go to k = 0, 50, 100 and so on;
        // the other rows store 0, meaning not recommended.
        db.Query("INSERT INTO scores (sid, title, author, yuyan, pic, cate, file, did, view, down, dateline, recommended) "
                 "VALUES (?, ?, '维拓琴坊', '中文', '', '生成', ?, ?, ?, ?, '2024-01-01', ?)",
                 {sid, title, file, sid * 7 + 1000, next() % 1000, next() % 100, std::int64_t{k % 50 == 0 ? ++recommended : 0}});
        db.Query("INSERT INTO list_scores (lid, sid, pos) VALUES (?, ?, ?)", {std::int64_t{lid}, sid, std::int64_t{positions[lid]++}});
    }
}

void Seed::Write() {
    const fs::path out = options_.out;
    const fs::path site = out / "site";
    std::error_code ec;
    // The old site and database go first, so no stale file remains and the fixed ids below are
    // inserted into a new database.
    fs::remove_all(site, ec);
    fs::remove(out / "velto.db", ec);
    fs::create_directories(site);
    WriteText(out / "velto.conf", "# Settings of the app for the data of this server.\nscramble = " + options_.scrambleTable +
                                      "\nzipMima = " + std::to_string(options_.zipMima) +
                                      "\noveMima = " + std::to_string(options_.oveMima) + "\n");
    for (const PlainFile& f : files_) WriteBytes(site / f.path, f.bytes);

    Database db((out / "velto.db").string());
    db.CreateSchema();
    // One transaction spans the inserts down to COMMIT, including those of GenerateScores, which
    // spares a commit for each row. An exception on the way leaves them uncommitted.
    db.Exec("BEGIN");
    for (const List& l : lists_) db.Query("INSERT INTO lists (lid, name, kind) VALUES (?, ?, ?)", {std::int64_t{l.lid}, l.name, std::string(l.group == 0 ? "book" : "category")});

    // The next free place in each list, counted apart because a score may be in several lists. A
    // new lid starts at 0.
    std::map<int, int> positions;
    int recommended = 0;
    for (std::size_t i = 0; i < scores_.size(); ++i) {
        const Score& s = scores_[i];
        const auto sid = static_cast<std::int64_t>(i + 1);
        const std::string file = "data/" + std::to_string(sid) + s.ext;
        WriteBytes(site / file, s.bytes);
        std::string pic = s.pic;
        // "cover" is a marker, replaced by the address of a picture drawn here with the sid as its
        // seed; other values are stored as they are.
        if (pic == "cover") {
            pic = std::string(kPlugin) + "/cover/" + std::to_string(sid) + ".png";
            WriteBytes(site / pic, Picture(240, 240, static_cast<int>(sid)));
        }
        std::string pictures;
        for (int p = 1; p <= s.pictures; ++p) {
            const std::string name = std::string(kPlugin) + "/pic/" + std::to_string(sid) + "-" + std::to_string(p) + ".png";
            // The seed sid * 10 + p makes the pages of one score differ: page 2 of sid 1 uses 12.
            WriteBytes(site / name, Picture(420, 594, static_cast<int>(sid) * 10 + p, true));
            // The addresses are joined by "|" without one at either end, so a score without
            // pictures stores an empty text.
            pictures += (pictures.empty() ? "" : "|") + name;
        }
        // Month and day come from the index: 0 gives 2024-01-01, 9 gives 2024-10-10, 28 gives
        // 2024-05-01. Days stop at 28, so the date exists in each month.
        const std::string dateline = "2024-" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "-" +
                                     std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
        // Counts are derived from the index too: i = 1 gives 57 views and 13 downloads. A
        // recommended score gets the next rank from 1 up, the others 0.
        db.Query("INSERT INTO scores (sid, title, author, yuyan, pic, cate, file, did, video, pictures, view, down, dateline, "
                 "recommended) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {sid, s.title, s.author, s.yuyan, pic, s.cate, file, sid * 7 + 1000, s.video, pictures,
                  std::int64_t{static_cast<std::int64_t>((i * 37) % 500 + 20)}, std::int64_t{static_cast<std::int64_t>((i * 13) % 90)},
                  dateline, std::int64_t{s.recommended ? ++recommended : 0}});
        for (int lid : s.lists)
            db.Query("INSERT INTO list_scores (lid, sid, pos) VALUES (?, ?, ?)", {std::int64_t{lid}, sid, std::int64_t{positions[lid]++}});
    }

    GenerateScores(db, recommended);

    // Two demo users; their salts come from their phone numbers so the data is the same every run.
    const std::string password = options_.demoPassword;
    // The uids are given explicitly because the comments below refer to 1 and 2.
    db.Query("INSERT INTO users (uid, name, phone, hash, grp) VALUES (1, 'demo', '13800000000', ?, '钢琴会员')",
             {HashPassword(password, options_.iterations, "seed13800000000")});
    db.Query("INSERT INTO users (uid, name, phone, hash) VALUES (2, '乐乐', '13900000000', ?)",
             {HashPassword(password, options_.iterations, "seed13900000000")});
    // 25 comments on the first score: pages of 10, 10 and 5.
    for (int i = 1; i <= 25; ++i) {
        // Every third comment is by the second user: 8 of the 25, the other 17 by demo. The dates
        // rise with i, one a day.
        const bool demo = i % 3 != 0;
        db.Query("INSERT INTO comments (sid, uid, author, message, dateline) VALUES (1, ?, ?, ?, ?)",
                 {std::int64_t{demo ? 1 : 2}, std::string(demo ? "demo" : "乐乐"),
                  "第 " + std::to_string(i) + " 条评论: 这首曲子很好听, 适合初学者练习。",
                  "2024-05-" + std::string(i < 10 ? "0" : "") + std::to_string(i)});
    }
    db.Exec("COMMIT");
    // Comes after the gathered and the generated scores are both stored.
    db.IndexTitles();

    // The book list: group 0 the strip, group 1 the grid, closed by a last group line.
    std::string books;
    // Two passes over lists_ put the lines of a group under its heading, whatever the order of the
    // entries.
    for (int group = 0; group < 2; ++group) {
        books += group == 0 ? "fenlei推荐书本\n" : "fenlei曲谱分类\n";
        for (const List& l : lists_) {
            if (l.group != group) continue;
            const std::string cover = "book" + std::to_string(l.lid) + ".png";
            WriteBytes(site / kPlugin / "fenlei/book" / cover, Picture(300, 300, l.lid * 5 + 3));
            // A line is address|cover|name, such as "plugin.php?id=velto_down&lid=4|book4.png|简谱".
            // The cover is a bare file name, while the picture itself lies in the "book" folder
            // beside book.txt.
            books += "plugin.php?id=velto_down&lid=" + std::to_string(l.lid) + "|" + cover + "|" + l.name + "\n";
        }
    }
    books += "fenlei\n";
    WriteText(site / kPlugin / "fenlei/book.txt", books);

    // The pages the app opens.
    std::string agreement = "用户协议与隐私政策";
    const fs::path xieyi = options_.source / "assets/xieyi.txt";
    const fs::path yinsi = options_.source / "assets/yinsi.txt";
    const auto text = [](const fs::path& p) {
        auto b = ReadBytes(p);
        return std::string(b.begin(), b.end());
    };
    WriteText(site / "app/sarnelxieyi.html", Page(agreement, Paragraphs(text(xieyi)) + Paragraphs(text(yinsi))));
    WriteText(site / "app/veltojiaochen.html",
              Page("使用教程", "<p>在曲谱教程里打开曲库，选择曲谱后点击下载，即可跟弹。</p>\n"
                               "<p>节奏下载后长按变奏按钮选择，鼓点下载后长按插入按钮选择。</p>"));
    WriteText(site / "app/update.html", Page("版本更新", "<p>当前已是最新版本。</p>"));
    WriteText(site / "app/velto/video.html", Page("视频教学", "<p>本地服务器没有视频，这里是视频页面的位置。</p>"));
    // The script takes the picture's name from the query: "?img=1-2.png" shows page 2 of score 1.
    // The name is decoded and encoded again, so a "/" in it becomes %2F and remains part of one
    // name. The paragraph stands before the script because the script looks it up at once.
    WriteText(site / "app/velto/musicimg.html",
              Page("图片曲谱", "<p id=\"p\"></p>\n<script>var m=/[?&]img=([^&]*)/.exec(location.search);"
                               "if(m){var i=document.createElement('img');i.src='/" + std::string(kPlugin) +
                                   "/pic/'+encodeURIComponent(decodeURIComponent(m[1]));"
                                   "document.getElementById('p').appendChild(i);}</script>"));
    WriteText(site / kPlugin / "guanggao/index.html", Page("维拓琴坊", "<p>欢迎来到维拓琴坊曲库。</p>"));
    WriteBytes(site / kPlugin / "guanggao/ad.png", Picture(600, 150, 11));
}

}  // namespace contentserver
