#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"

class RecyclingListView;
class TestScrollDemo;

// The store's search panel: an input and the earlier searches, newest first, without repeats,
// kept in "sousuo.txt" of the data folder (written whole after every change, at most 50).
class SearchMusic : public engine::Component {
public:
    static constexpr std::size_t kMaxHistory = 50;

    RecyclingListView* UI_VerticalScrol = nullptr;
    TestScrollDemo* web = nullptr;
    engine::InputField* inputSearch = nullptr;
    std::vector<std::string> musicNameList;
    std::string sousuoPath;

    void Start() override;

    // The panel's search button: searches for the typed words.
    void SearchMusic0();
    // The panel's back button.
    void BackWEB();
    // Opened by the store's search button.
    void Show();
    void Pick(int index);
    void Delete(int index);

private:
    void Search(std::string words);
    void Remember(const std::string& words);
    void ShowHistory();
    void Save();
};
