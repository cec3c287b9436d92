/*
 * Keeps past search words in memory and in a text file, draws them as clickable cells, and hands
 * the chosen words to the store page. Start has to run first, since it sets the path that Save
 * writes to. Typed words and picked rows both end in Search, which updates the history, redraws
 * it, starts the web search and hides the panel. Deleting a row saves and redraws but leaves the
 * panel open.
 */
#include "library/SearchMusic.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/FileWrite.h"
#include "engine/Application.h"
#include "library/RecyclingListView.h"
#include "library/TestScrollDemo.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

constexpr std::uintmax_t kMaxFile = 1 << 20;

// One line of the history: line breaks removed, blanks at the ends trimmed.
std::string OneLine(const std::string& words) {
    std::string out;
    for (char ch : words)
        if (ch != '\n' && ch != '\r') out += ch;
    return library_text::Trim(out);
}

void Replace(GameObject* o, std::function<void()> action) {
    auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    // Without this, a cell filled for a second index would also run the action bound for the first
    // one.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

}  // namespace

void SearchMusic::Start() {
    sousuoPath = (fs::path(engine::Application::persistentDataPath) / "sousuo.txt").string();
    std::error_code ec;
    // A file above 1 MiB is neither read nor replaced here: the history starts empty and the file
    // stays until the next Save. Only a path where nothing exists gets a new, empty file.
    if (fs::is_regular_file(sousuoPath, ec) && fs::file_size(sousuoPath, ec) <= kMaxFile) {
        std::ifstream in(sousuoPath, std::ios::binary);
        for (std::string line; std::getline(in, line) && musicNameList.size() < kMaxHistory;) {
            line = OneLine(line);
            if (!line.empty()) musicNameList.push_back(line);
        }
    } else if (!fs::exists(sousuoPath, ec)) {
        Save();
    }
    ShowHistory();
    gameObject()->SetActive(false);
}

void SearchMusic::ShowHistory() {
    if (!UI_VerticalScrol) return;
    UI_VerticalScrol->Init(
        [this](GameObject* cell, int index, bool) {
            if (index < 0 || index >= static_cast<int>(musicNameList.size())) return;
            if (GameObject* text = cell->FindChild("Text"))
                if (auto* label = text->GetComponent<engine::Text>()) label->text = musicNameList[static_cast<std::size_t>(index)];
            cell->SetName(std::to_string(index));
            Replace(cell, [this, index] { Pick(index); });
            Replace(cell->FindChild("Button"), [this, index] { Delete(index); });
        },
        1, 5, 5, nullptr, nullptr);
    UI_VerticalScrol->moveTop = false;
    UI_VerticalScrol->ShowList(static_cast<int>(musicNameList.size()));
}

// Moves known words to the front instead of adding them twice: with a, b, c kept, searching b
// gives b, a, c. A 51st entry pushes out the oldest.
void SearchMusic::Remember(const std::string& words) {
    auto it = std::find(musicNameList.begin(), musicNameList.end(), words);
    if (it != musicNameList.end()) musicNameList.erase(it);
    musicNameList.insert(musicNameList.begin(), words);
    if (musicNameList.size() > kMaxHistory) musicNameList.resize(kMaxHistory);
    Save();
}

void SearchMusic::Save() {
    std::string text;
    for (const std::string& words : musicNameList) text += words + "\n";
    if (const std::string error = WriteFileAtomically(sousuoPath, text); !error.empty())
        engine::Debug::LogError("search history: " + error);
}

void SearchMusic::SearchMusic0() {
    const std::string words = OneLine(inputSearch ? inputSearch->text() : std::string());
    if (!words.empty()) Search(words);
}

void SearchMusic::Pick(int index) {
    if (index >= 0 && index < static_cast<int>(musicNameList.size())) Search(musicNameList[static_cast<std::size_t>(index)]);
}

// The words are taken by value because Pick passes an element of musicNameList, and Remember
// erases from and inserts into that same vector. A reference would refer to other words by the
// time web is called.
void SearchMusic::Search(std::string words) {
    Remember(words);
    ShowHistory();
    if (web) web->SearchMusic(words);
    gameObject()->SetActive(false);
}

void SearchMusic::Delete(int index) {
    if (index < 0 || index >= static_cast<int>(musicNameList.size())) return;
    musicNameList.erase(musicNameList.begin() + index);
    Save();
    ShowHistory();
}

void SearchMusic::BackWEB() { gameObject()->SetActive(false); }

void SearchMusic::Show() {
    gameObject()->SetActive(true);
    ShowHistory();
}
