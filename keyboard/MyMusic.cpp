/*
 * Shows the recordings as a scrolling list and deletes one after confirmation. OpenMyMusic fills
 * paths and the shown names together, and the list then calls back per row to set its title and
 * buttons. A row's delete button only notes the path and opens the panel; ShanchuBtn does the
 * deleting and queues a fresh listing.
 */
#include "keyboard/MyMusic.h"

#include "keyboard/FileList.h"

#include <algorithm>
#include <filesystem>

#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/KeyBoard.h"
#include "library/RecyclingListView.h"

namespace {

namespace fs = std::filesystem;

std::string SelectedName() {
    engine::World* world = engine::World::Current();
    engine::GameObject* selected = world ? world->eventSystem().currentSelectedGameObject() : nullptr;
    return selected ? selected->name() : "";
}

// Removes each ".vt", wherever it stands: "a.vt.b.vt" becomes "a.b". The result is for display;
// files are opened through paths.
std::string WithoutVt(std::string name) {
    for (std::size_t at; (at = name.find(".vt")) != std::string::npos;) name.erase(at, 3);
    return name;
}

// Old listeners go first because a row object can be bound again for another index; otherwise one
// tap would also act on the earlier file.
void Rebind(engine::GameObject* obj, std::function<void()> action) {
    if (!obj) return;
    if (auto* button = obj->GetComponent<engine::Button>()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(std::move(action));
    }
}

}  // namespace

void MyMusic::Start() {
    myMusicFile = this;
    if (UI_VerticalScrol) {
        UI_VerticalScrol->moveTop = false;
        UI_VerticalScrol->Init([this](engine::GameObject* row, int index,
                                      bool isUpdate) { UI_VerticalScroll_NormalCallBack(row, index, isUpdate); },
                               1, 5, 5, nullptr, nullptr);
    }
    if (shanchuObj) shanchuObj->SetActive(false);
    gameObject()->SetActive(false);
}

void MyMusic::OnDestroy() {
    // Clears the shared pointer only if it is still this object, so a later instance stays
    // registered.
    if (myMusicFile == this) myMusicFile = nullptr;
}

std::vector<std::string> MyMusic::ListRecordings(const std::string& folder) { return FilesNewestFirst(folder, ".vt"); }

void MyMusic::OpenMyMusic() {
    paths = ListRecordings(ScenePublicVar::myMusicPath);
    mybanzou.clear();
    for (const std::string& p : paths) mybanzou.push_back(WithoutVt(fs::path(p).filename().string()));
    if (UI_VerticalScrol) UI_VerticalScrol->ShowList(static_cast<int>(mybanzou.size()));
}

void MyMusic::UI_VerticalScroll_NormalCallBack(engine::GameObject* row, int index, bool /*isUpdate*/) {
    if (!row || index < 0 || index >= static_cast<int>(paths.size())) return;
    // The actions below capture a copy of the path, so they keep their file even after OpenMyMusic
    // replaces the list.
    const std::string path = paths[static_cast<std::size_t>(index)];
    if (engine::GameObject* title = row->FindChild("title"))
        if (auto* text = title->GetComponent<engine::Text>()) text->text = mybanzou[static_cast<std::size_t>(index)];
    Rebind(row, [path] {
        if (KeyBoard::keyBoard) KeyBoard::keyBoard->OpenMyMusic(path);
    });
    Rebind(row->FindChild("shanchu"), [this, path] {
        shanchuPath = path;
        if (shanchuObj) shanchuObj->SetActive(true);
    });
    Rebind(row->FindChild("share"), [path] { InterfaceSound::ShareFile(path); });
}

void MyMusic::ShanchuBtn() {
    // The panel's buttons are told apart by the name of the selected object; with another name, or
    // nothing selected, the panel just closes.
    if (SelectedName() == "shanchu") {
        std::error_code ec;
        // With the error code passed in, a file that has vanished gives false here instead of an
        // exception.
        if (!shanchuPath.empty() && fs::is_regular_file(shanchuPath, ec)) {
            fs::remove(shanchuPath, ec);
            if (ec) engine::Debug::LogError("cannot delete " + shanchuPath + ": " + ec.message());
            // Queued after a failed removal too, so the rows again show what the folder holds.
            Loom::QueueOnMainThread([this] { OpenMyMusic(); });
        }
    }
    if (shanchuObj) shanchuObj->SetActive(false);
}
