#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace contentserver {

class Database;

// Builds a content server's folder from files of the repository, the same every time:
// "site/" (book list, covers, picture pages, score files, pages, score packages), "velto.db", and
// "velto.conf" with the settings an app needs for this data (the descrambling table, the score
// packages' offsets).
class Seed {
public:
    struct Options {
        std::filesystem::path source;  // the repository (fixtures, samples, assets)
        std::filesystem::path styles;  // the generated built-in styles (the build's assets/style)
        std::filesystem::path out;     // replaced whole
        std::string demoPassword = "demo1234";  // of the demo users 13800000000 (demo) and 13900000000
        int iterations = 200000;
        // The table the numbered-notation texts are scrambled with; written for the app as its
        // setting "scramble" into "velto.conf" beside the data.
        std::string scrambleTable = "kqxmzpwjrtunysvh";
        // The offsets the score packages are scrambled with (0-255); written for the app as its
        // settings "zipMima" and "oveMima".
        int zipMima = 83;
        int oveMima = 211;
        // Generated scores added after the repository's (a catalogue of a size to measure): titles
        // of words and a number, in the categories in turn, every 50th recommended, all naming
        // the file of the first MIDI score.
        int generated = 0;
    };

    // One score of the catalogue. Lists are the list ids it appears in, in order.
    struct Score {
        std::string title;
        std::string ext;  // ".velto", ".evo", ".mid", ".stl", ".drum", ".music", ".piano"
        std::vector<std::uint8_t> bytes;
        std::vector<int> lists;
        std::string author = "维拓琴坊";
        std::string yuyan = "中文";
        std::string cate;
        std::string pic = "cover";  // "cover": a generated cover; else the value as stored ("" or one character)
        int pictures = 0;           // generated picture pages
        std::string video;          // relative to the base address
        bool recommended = false;
    };

    struct List {
        int lid;
        std::string name;
        int group;  // 0 the book strip, 1 the category grid
    };

    explicit Seed(Options options);
    // Gathers the catalogue from the repository, then writes it. Throws on a missing input.
    void Run();

    // A file of "site/" outside the catalogue, served as it is.
    struct PlainFile {
        std::string path;  // relative to "site/"
        std::vector<std::uint8_t> bytes;
    };

    // The catalogue as gathered (a packer of another score kind adds its entries before Write).
    void Gather();
    void Write();
    std::vector<Score>& scores() { return scores_; }
    std::vector<List>& lists() { return lists_; }
    std::vector<PlainFile>& files() { return files_; }

    // The score packages of the version-4 OVE fixtures: "package/NN.ovepack" in the order of the
    // fixtures' names, and "package/index.txt" with a line "NN.ovepack|fixture name" for each.
    void GatherPackages();

    // A PNG picture of w x h: a colour field with a pattern drawn from `seed`.
    static std::vector<std::uint8_t> Picture(int w, int h, int seed, bool page = false);

private:
    void GenerateScores(Database& db, int recommended);

    Options options_;
    std::vector<Score> scores_;
    std::vector<List> lists_;
    std::vector<PlainFile> files_;
};

}  // namespace contentserver
