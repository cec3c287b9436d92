#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"

class RecyclingListView;

// The recordings list: the ".vt" files of the recordings folder, newest first, each row opening,
// deleting or sharing its file.
class MyMusic : public engine::Component {
public:
    static inline MyMusic* myMusicFile = nullptr;

    RecyclingListView* UI_VerticalScrol = nullptr;
    std::vector<std::string> mybanzou;         // names shown, in row order
    std::vector<std::string> paths;            // the file of each row, as listed
    std::string shanchuPath;                   // file the confirmation panel deletes
    engine::GameObject* shanchuObj = nullptr;  // confirmation panel with "shanchu" and "back"

    void Start() override;
    void OnDestroy() override;

    void OpenMyMusic();
    void UI_VerticalScroll_NormalCallBack(engine::GameObject* row, int index, bool isUpdate);
    void ShanchuBtn();

    // The "*.vt" files of a folder, newest first.
    static std::vector<std::string> ListRecordings(const std::string& folder);
};
