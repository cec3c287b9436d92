/*
 * Lists the style files of a folder, with a hint for the current meter, and gives the clicked one
 * to the KeyBoard. GetStylesPath(int) remembers the meter, fills paths and marks the list as in
 * use; Hideit takes that mark away, and the overload without a parameter then does nothing. A
 * click on a row first updates the panel's label through SetDanqianchord and then passes the path
 * on. ShowRows also serves the other choosers.
 */
#include "keyboard/ChooseStyle.h"

#include <algorithm>
#include <filesystem>

#include "core/InterfaceSound.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "keyboard/FileList.h"
#include "keyboard/KeyBoard.h"
#include "library/RecyclingListView.h"

namespace {

void SetText(engine::GameObject* holder, const std::string& text) {
    if (auto* label = holder ? holder->GetComponent<engine::Text>() : nullptr) label->text = text;
}

}  // namespace


void ChooseStyle::ShowRows(RecyclingListView* list, int rows,
                           std::function<void(engine::GameObject*, int, bool)> callBack) {
    // A null list is skipped; otherwise the callback is installed before ShowList asks for rows.
    if (!list) return;
    list->Init(std::move(callBack), 2, 5, 5, nullptr, nullptr);
    list->moveTop = false;
    list->ShowList(rows);
}

void ChooseStyle::SetPanelLabel(const std::string& name, const std::string& text) {
    engine::GameObject* holder = gameObject()->FindDescendant(name);
    // The named object may hold the text itself or in a child named "Text"; SetText does nothing
    // when neither is found.
    if (holder && !holder->GetComponent<engine::Text>()) holder = holder->FindChild("Text");
    SetText(holder, text);
}

void ChooseStyle::GetStylesPath(int pai) {
    paizi = pai;
    paths = FilesNewestFirst(ScenePublicVar::stylePath, ".stl");
    // The shared list holds the rows of the chooser filled last; the rows themselves use paths.
    ScenePublicVar::style = paths;
    ShowRows(UI_VerticalScrol, static_cast<int>(paths.size()),
             [this](engine::GameObject* row, int index, bool isUpdate) { UI_VerticalScroll_NormalCallBack(row, index, isUpdate); });
    // A meter other than 3, 4 or 6 leaves the hint empty, which clears the text of an earlier
    // meter.
    std::string hint;
    if (pai == 3) hint = "提示：当前节奏为3/4拍，建议选择3/4拍类型，或者在设置里面更改节拍类型！";
    else if (pai == 4) hint = "提示：当前节奏为4/4拍，建议选择4/4拍类型，或者在设置里面更改节拍类型！";
    else if (pai == 6) hint = "提示：当前节奏为6/8拍，建议选择6/8拍类型，或者在设置里面更改节拍类型！";
    SetPanelLabel("tishi", hint);
    show = true;
}

void ChooseStyle::GetStylesPath() {
    if (show) GetStylesPath(paizi);
}

void ChooseStyle::SetDanqianchord(int bianzounbe, const std::string& bianzouname) {
    if (paths.empty()) {
        SetPanelLabel("danqianchord", "您还没有下载节奏类型！");
        InterfaceSound::DialogMessage("您还没有下载节奏类型，请在“曲谱教程”里面下载节奏类型！");
        return;
    }
    // An empty name only shows the prompt; bianzouMber changes only when there are files and a
    // name is given.
    if (bianzouname.empty()) {
        SetPanelLabel("danqianchord", "设置变奏");
        return;
    }
    bianzouMber = bianzounbe;
    static const char* kSlots[] = {"当前设置变奏一：", "当前设置变奏二：", "当前设置变奏三：", "当前设置变奏四："};
    SetPanelLabel("danqianchord",
                  bianzounbe >= 1 && bianzounbe <= 4 ? kSlots[bianzounbe - 1] + GetName(bianzouname) : std::string());
}

void ChooseStyle::Hideit() {
    gameObject()->SetActive(false);
    show = false;
}

void ChooseStyle::ObjSetActive(engine::GameObject* obj, bool active) {
    if (obj) obj->SetActive(active);
}

std::string ChooseStyle::GetName(const std::string& p) {
    std::string s = p;
    std::replace(s.begin(), s.end(), '/', '\\');
    if (auto pos = s.rfind('\\'); pos != std::string::npos) s = s.substr(pos + 1);
    // Drops the last four characters, the length of ".stl"; a shorter name becomes empty.
    s = s.size() >= 4 ? s.substr(0, s.size() - 4) : std::string();
    // File names write the meter with a dash: "Waltz 3-4.stl" is shown as "Waltz 3/4". The folder
    // has to be cut off first, or this slash would be taken for a separator.
    if (auto pos = s.rfind('-'); pos != std::string::npos) s[pos] = '/';
    return s;
}

void ChooseStyle::UI_VerticalScroll_NormalCallBack(engine::GameObject* row, int index, bool) {
    if (!row || index < 0 || static_cast<std::size_t>(index) >= paths.size()) return;
    const std::string path = paths[static_cast<std::size_t>(index)];
    SetText(row->FindChild("Text"), GetName(path));
    row->SetName(std::to_string(index));
    if (auto* button = row->GetComponent<engine::Button>()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this, path] {
            SetDanqianchord(bianzouMber, path);
            if (KeyBoard::keyBoard) KeyBoard::keyBoard->Setjiezouleixin(path);
        });
    }
    if (engine::GameObject* del = row->FindChild("Button"))
        if (auto* button = del->GetComponent<engine::Button>()) {
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([this, path] {
                // The remembered meter is passed on, so the refill does not depend on show and the
                // hint stays the same.
                if (DeleteListedFile(path)) GetStylesPath(paizi);
            });
        }
}
