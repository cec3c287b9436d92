// velto-seed: builds the content server's folder from the repository's files.
//   velto-seed --source REPO --styles STYLEDIR --out DIR [--demo-password TEXT] [--iterations N]
//              [--scramble-table TABLE] [--generated N]
// (N: PBKDF2 rounds of the demo users' password hashes, 200000 unless given; TABLE: the 16
// characters the scores are scrambled with, written to DIR/velto.conf as the app's "scramble";
// --generated N adds N generated scores, a catalogue of a size to measure)
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/contentserver/Seed.h"

int main(int argc, char** argv) {
    contentserver::Seed::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--source" && hasValue) options.source = argv[++i];
        else if (a == "--styles" && hasValue) options.styles = argv[++i];
        else if (a == "--out" && hasValue) options.out = argv[++i];
        else if (a == "--demo-password" && hasValue) options.demoPassword = argv[++i];
        else if (a == "--iterations" && hasValue) options.iterations = std::max(1, std::atoi(argv[++i]));
        else if (a == "--scramble-table" && hasValue) options.scrambleTable = argv[++i];
        else if (a == "--generated" && hasValue) options.generated = std::max(0, std::atoi(argv[++i]));
        else {
            std::cerr << "usage: velto-seed --source REPO --styles STYLEDIR --out DIR [--demo-password TEXT] [--iterations N]"
                         " [--scramble-table TABLE] [--generated N]\n";
            return 2;
        }
    }
    if (options.source.empty() || options.styles.empty() || options.out.empty()) {
        std::cerr << "velto-seed: --source, --styles and --out are needed\n";
        return 2;
    }
    try {
        contentserver::Seed(options).Run();
    } catch (const std::exception& e) {
        std::cerr << "velto-seed: " << e.what() << "\n";
        return 1;
    }
    std::cout << "velto-seed: wrote " << options.out.string() << "\n";
    return 0;
}
