#include "keyboard/ChordKeyNames.h"

#include "keyboard/ChordTable.h"

namespace {

using Roots = std::array<std::string, 12>;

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

const std::array<std::string, 12>* ChordRootNames(int diao) { return ChordTable::RootsOfKey(diao); }

std::optional<std::array<std::string, 15>> DefaultChordKeyNames(int diao) {
    const Roots* roots = ChordRootNames(diao);
    if (!roots) return std::nullopt;
    std::array<std::string, 15> names = DefaultChordKeyNames();
    for (std::string& name : names) {
        const std::string root = RootOf(name);
        std::size_t position = 0;
        const Roots& inC = *ChordTable::RootsOfKey(0);
        while (position < inC.size() && inC[position] != root) ++position;
        // The labels in C use only the roots of C, and no type suffix holds a root name.
        name = (*roots)[position] + name.substr(root.size());
    }
    return names;
}
