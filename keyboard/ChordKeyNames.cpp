#include "keyboard/ChordKeyNames.h"

namespace {

using Roots = std::array<std::string, 12>;

const Roots kRootsC{"C", "bD", "D", "bE", "E", "F", "#F", "G", "bA", "A", "bB", "B"};
const Roots kRootsbD{"bD", "D", "bE", "E", "F", "bG", "G", "bA", "A", "bB", "B", "C"};
const Roots kRootsD{"D", "bE", "E", "F", "#F", "G", "bA", "A", "bB", "B", "C", "#C"};
const Roots kRootsbE{"bE", "E", "F", "#F", "G", "bA", "A", "bB", "B", "C", "#C", "D"};
const Roots kRootsE{"E", "F", "#F", "G", "#G", "A", "bB", "B", "C", "#C", "D", "#D"};
const Roots kRootsF{"F", "#F", "G", "#G", "A", "bB", "B", "C", "#C", "D", "#D", "E"};
const Roots kRootsSF{"#F", "G", "#G", "A", "#A", "B", "C", "#C", "D", "#D", "E", "F"};
const Roots kRootsG{"G", "#G", "A", "#A", "B", "C", "#C", "D", "#D", "E", "F", "#F"};
const Roots kRootsbA{"bA", "A", "bB", "B", "C", "bD", "D", "bE", "E", "F", "bG", "G"};
const Roots kRootsA{"A", "bB", "B", "C", "#C", "D", "bE", "E", "F", "#F", "G", "#G"};
const Roots kRootsbB{"bB", "B", "C", "#C", "D", "bE", "E", "F", "#F", "G", "#G", "A"};
const Roots kRootsB{"B", "C", "#C", "D", "#D", "E", "F", "#F", "G", "#G", "A", "#A"};

// The root of a label: its accidental and letter.
std::string RootOf(const std::string& label) {
    if (label.size() >= 2 && (label[0] == '#' || label[0] == 'b')) return label.substr(0, 2);
    return label.substr(0, 1);
}

}  // namespace

const std::array<std::string, 15>& DefaultChordKeyNames() {
    static const std::array<std::string, 15> names{"C", "Dm", "Em", "F", "G",  "Am", "E", "E7",
                                                   "G7", "D", "D7", "C7", "Fm", "A",  "A7"};
    return names;
}

const std::array<std::string, 12>* ChordRootNames(int diao) {
    switch (diao) {
    case 0: return &kRootsC;
    case 1: return &kRootsbD;
    case 2: return &kRootsD;
    case 3: return &kRootsbE;
    case 4: return &kRootsE;
    case 5: return &kRootsF;
    case 6: return &kRootsSF;
    case -5: return &kRootsG;
    case -4: return &kRootsbA;
    case -3: return &kRootsA;
    case -2: return &kRootsbB;
    case -1: return &kRootsB;
    default: return nullptr;
    }
}

std::optional<std::array<std::string, 15>> DefaultChordKeyNames(int diao) {
    const Roots* roots = ChordRootNames(diao);
    if (!roots) return std::nullopt;
    std::array<std::string, 15> names = DefaultChordKeyNames();
    for (std::string& name : names) {
        const std::string root = RootOf(name);
        std::size_t position = 0;
        while (position < kRootsC.size() && kRootsC[position] != root) ++position;
        // The labels in C use only the roots of C, and no type suffix holds a root name.
        name = (*roots)[position] + name.substr(root.size());
    }
    return names;
}
