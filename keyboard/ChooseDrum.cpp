/*
 * Lists the drum files of a folder and hands the clicked one to the KeyBoard together with the
 * current slot. GetStylesPath fills paths and shows one row for each; the row callback then turns
 * a row index back into a path and binds the row's choose and delete buttons. SetDanqianchord and
 * SetBianzou set the slot that a later click uses.
 */
#include "keyboard/ChooseDrum.h"

#include <filesystem>

#include "core/InterfaceSound.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "keyboard/ChooseStyle.h"
#include "keyboard/FileList.h"
#include "keyboard/KeyBoard.h"
#include "library/RecyclingListView.h"

void ChooseDrum::GetStylesPath() {
    paths = FilesNewestFirst(ScenePublicVar::drumPath, ".drum");
    ScenePublicVar::style = paths;
    ChooseStyle::ShowRows(UI_VerticalScrol, static_cast<int>(paths.size()),
                          [this](engine::GameObject* row, int index, bool isUpdate) {
                              UI_VerticalScroll_NormalCallBack(row, index, isUpdate);
                          });
}

void ChooseDrum::SetDanqianchord(int bianzounbe) {
    // Without files the slot stays as it was and the user is told to download some first.
    if (paths.empty()) {
        InterfaceSound::DialogMessage("您还没有下载鼓类型，请在“曲谱教程”里面下载！");
        return;
    }
    bianzouMber = bianzounbe;
}

void ChooseDrum::Hideit() { gameObject()->SetActive(false); }

void ChooseDrum::ObjSetActive(engine::GameObject* obj, bool active) {
    if (obj) obj->SetActive(active);
}

std::string ChooseDrum::GetName(const std::string& p) {
    std::string s = p;
    if (auto pos = s.find_last_of("/\\"); pos != std::string::npos) s = s.substr(pos + 1);
    // Each ".drum" found is cut out, not just the ending: "drums/rock.drum" gives "rock".
    for (auto pos = s.find(".drum"); pos != std::string::npos; pos = s.find(".drum", pos)) s.erase(pos, 5);
    return s;
}

void ChooseDrum::UI_VerticalScroll_NormalCallBack(engine::GameObject* row, int index, bool) {
    if (!row || index < 0 || static_cast<std::size_t>(index) >= paths.size()) return;
    const std::string path = paths[static_cast<std::size_t>(index)];
    if (engine::GameObject* holder = row->FindChild("Text"))
        if (auto* label = holder->GetComponent<engine::Text>()) label->text = GetName(path);
    row->SetName(std::to_string(index));
    if (auto* button = row->GetComponent<engine::Button>()) {
        button->onClick.RemoveAllListeners();
        // The path is copied into the listener, so it does not depend on later changes to paths;
        // bianzouMber is read at the click, so the slot is the one set by then.
        button->onClick.AddListener([this, path] {
            if (KeyBoard::keyBoard) KeyBoard::keyBoard->SetDrumleixin(path, bianzouMber);
        });
    }
    if (engine::GameObject* del = row->FindChild("Button"))
        if (auto* button = del->GetComponent<engine::Button>()) {
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([this, path] {
                // The list is refilled only after a successful deletion, which binds the rows to
                // the remaining files.
                if (DeleteListedFile(path)) GetStylesPath();
            });
        }
}
