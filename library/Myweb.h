#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Routine.h"

class Jianpu;
class RecyclingListView;

// The online numbered-notation list: one text file of the content server names scores, one a
// line ("name|address of the scrambled text|picture page"); a row reads its score and opens the
// play-along panel. Everything is fetched with the engine's web loader, without cookies.
class Myweb : public engine::Component {
public:
    static constexpr const char* kError = "发生错误，重新打开试试！";
    static constexpr std::size_t kMaxListBytes = 1u << 20;
    static constexpr std::size_t kMaxScoreBytes = 8u << 20;

    RecyclingListView* UI_VerticalScrol = nullptr;
    std::shared_ptr<Jianpu> jianpu;       // the reader of the score opened last
    std::vector<std::string> musicList;   // the list's lines that name a score
    engine::GameObject* bofangObj = nullptr;
    engine::GameObject* jiepaisudu = nullptr;  // the list's tempo slider
    std::string danqianqupu;

    // The control that opens the list shows its object first.
    void StartGetGetMusicList();
    // The list's and the panel's buttons, by the name of the control pressed: "guanbi", "img", "play".
    void BottonTuch();
    void UI_VerticalScroll_NormalCallBack(engine::GameObject* cell, int index, bool isUpdate);
    void ShowMusicList();
    engine::Routine OnGetMusicList(std::string url);
    engine::Routine OnGetMusic(std::string line);
    static std::optional<std::string> DecryptDES(const std::string& scrambled);

    // The lines of a list file that name a score: carriage returns dropped; blank lines, lines of
    // fewer than two "|" fields and lines without an address left out.
    static std::vector<std::string> ReadList(const std::string& text);
    bool loading() const { return loading_; }

private:
    void Failed(const std::string& what);
    bool loading_ = false;
};
