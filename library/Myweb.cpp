/*
 * Fetches a text list of scores, shows it in a recycling list, and turns a pressed row into a
 * loaded score with the play-along panel open. StartGetGetMusicList resets the shared state and
 * starts OnGetMusicList, whose lines ShowMusicList hands to the row callback; a press starts
 * OnGetMusic. Both downloads are routines tied to this object, so they need it active and end when
 * it is hidden. The loading_ flag keeps row presses from overlapping, and danqianqupu remembers
 * the row pressed last for the picture button.
 */
#include "library/Myweb.h"

#include "core/HttpHelper.h"
#include "core/IConstantInterface.h"
#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "core/WebAddress.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/WebLoader.h"
#include "engine/World.h"
#include "keyboard/KeyBoard.h"
#include "library/LibraryText.h"
#include "library/MusicViewUI.h"
#include "library/PlayAlongPanel.h"
#include "library/RecyclingListView.h"
#include "practice/Jianpu.h"

using engine::GameObject;

namespace {

// There is always at least one field, even for an empty line, so index 0 is valid for any input.
// Empty fields are kept: "a| b |" gives "a", "b" and "".
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find('|', start);
        out.push_back(library_text::Trim(line.substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

}  // namespace

std::optional<std::string> Myweb::DecryptDES(const std::string& scrambled) { return MusicViewUI::DecryptDES(scrambled); }

std::vector<std::string> Myweb::ReadList(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    // The whole line is kept rather than its fields, so rows and presses split it again. "Song|"
    // is dropped for its empty address, while "Song|x" stays; whether x is a web address is
    // checked only on a press.
    const auto take = [&] {
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() >= 2 && !fields[1].empty()) lines.push_back(line);
        line.clear();
    };
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') take();
        else line += c;
    }
    // The last line may lack a newline and would be lost without this call. After a final newline
    // it sees an empty line and adds nothing.
    take();
    return lines;
}

void Myweb::StartGetGetMusicList() {
    Loom::clearAction = true;
    // Hiding the list can stop a download before it clears the flag. Without this reset no row
    // would respond after the list is reopened.
    loading_ = false;
    // An empty reader replaces the last score here and on the keyboard, so "play" does not start a
    // score from an earlier visit.
    jianpu = std::make_shared<Jianpu>();
    if (KeyBoard* kb = KeyBoard::keyBoard) kb->SetJianpu(jianpu);
    play_along_panel::Reset(bofangObj, jiepaisudu);
    engine::World* world = engine::World::Current();
    if (world && gameObject()->activeInHierarchy())
        world->StartRoutine(this, OnGetMusicList(IConstantInterface::BaseUrl() + "app/velto/veltomusiclist.txt"));
    if (bofangObj) bofangObj->SetActive(false);
}

void Myweb::Failed(const std::string& what) {
    engine::Debug::LogWarning("php请求错误: 代码为" + what);
    InterfaceSound::DialogMessage(kError, "确定");
}

// The address is taken by value because the routine outlives the call that starts it; a reference
// to the caller's temporary would dangle after the first wait.
engine::Routine Myweb::OnGetMusicList(std::string url) {
    engine::WebRequest request;
    request.url = url;
    request.maxBytes = kMaxListBytes;
    engine::LoadGuard load(engine::WebLoader::Get(request));
    co_await engine::AwaitLoad{load.get()};
    if (!load->error().empty()) {
        Failed(load->error() + " (" + url + ")");
        co_return;
    }
    const auto& bytes = load->bytes();
    // The list is replaced only after a successful download, so a failed one leaves the earlier
    // lines in place.
    musicList = ReadList(HttpHelper::DecodeUtf8(std::string(bytes.begin(), bytes.end())));
    ShowMusicList();
}

void Myweb::ShowMusicList() {
    if (!UI_VerticalScrol) return;
    // The callback has to be set before ShowList, which relies on it to fill the cells.
    UI_VerticalScrol->Init([this](GameObject* cell, int index, bool isUpdate) { UI_VerticalScroll_NormalCallBack(cell, index, isUpdate); },
                           1, 5, 5, nullptr, nullptr);
    UI_VerticalScrol->moveTop = false;
    UI_VerticalScrol->ShowList(static_cast<int>(musicList.size()));
}

void Myweb::UI_VerticalScroll_NormalCallBack(GameObject* cell, int index, bool) {
    if (!cell || index < 0 || index >= static_cast<int>(musicList.size())) return;
    const std::string line = musicList[static_cast<std::size_t>(index)];
    if (GameObject* text = cell->FindChild("Text"))
        if (auto* label = text->GetComponent<engine::Text>()) label->text = Fields(line)[0];
    auto* button = cell->GetComponent<engine::Button>();
    if (!button) return;
    // Cells are reused for other rows while scrolling. Without the removal, one press would also
    // run the handlers of rows the cell showed before.
    button->onClick.RemoveAllListeners();
    // The line is captured by value, so the handler keeps the score its row showed even if
    // musicList is replaced later.
    button->onClick.AddListener([this, line] {
        engine::World* world = engine::World::Current();
        // One score at a time.
        if (loading_ || !world || !gameObject()->activeInHierarchy()) return;
        world->StartRoutine(this, OnGetMusic(line));
    });
}

engine::Routine Myweb::OnGetMusic(std::string line) {
    // Set before the download, so "img" refers to the row pressed last even when its score fails
    // to load.
    danqianqupu = line;
    const std::vector<std::string> fields = Fields(line);
    const std::string url = fields.size() >= 2 ? fields[1] : "";
    // Checked before loading_ is set, so this early exit cannot leave the list locked.
    if (!IsWebAddress(url)) {
        Failed("not a web address: " + url);
        co_return;
    }
    loading_ = true;
    engine::WebRequest request;
    request.url = url;
    request.maxBytes = kMaxScoreBytes;
    engine::LoadGuard load(engine::WebLoader::Get(request));
    co_await engine::AwaitLoad{load.get()};
    // Cleared right after the wait and ahead of the error checks, so that each way out below
    // leaves the rows usable again.
    loading_ = false;
    if (!load->error().empty()) {
        Failed(load->error() + " (" + url + ")");
        co_return;
    }
    const auto& bytes = load->bytes();
    const auto text = DecryptDES(HttpHelper::DecodeUtf8(std::string(bytes.begin(), bytes.end())));
    // Every score gets a reader of its own; the keyboard keeps the one it plays until the next.
    auto reader = std::make_shared<Jianpu>();
    // The two failures share one exit and `text` decides which is logged. jp and jianpu are still
    // untouched here, so the previous score survives a bad one.
    if (!text || !reader->LoadJianpu(*text)) {
        engine::Debug::LogError("online list: " + url + (text ? ": " + reader->loadError : " does not descramble"));
        if (!reader->loadErrorShown) InterfaceSound::DialogMessage(Jianpu::kLoadErrorMessage, "确定");
        co_return;
    }
    ScenePublicVar::jp = *text;
    jianpu = std::move(reader);
    play_along_panel::Open(bofangObj, jianpu->xiaojiehao);
    // Last: hiding the list stops its routines.
    gameObject()->SetActive(false);
}

void Myweb::BottonTuch() {
    engine::World* world = engine::World::Current();
    GameObject* pressed = world ? world->eventSystem().currentSelectedGameObject() : nullptr;
    const std::string name = pressed ? pressed->name() : "";
    KeyBoard* kb = KeyBoard::keyBoard;
    if (name == "guanbi") {
        // Hiding the object also ends a download in progress. The panel is hidden separately, and
        // the keyboard then leaves score play and takes keys again.
        gameObject()->SetActive(false);
        if (bofangObj) bofangObj->SetActive(false);
        if (kb) {
            kb->playJianPu = false;
            kb->beginOK = true;
        }
    } else if (name == "img") {
        if (danqianqupu.empty()) return;
        const std::vector<std::string> fields = Fields(danqianqupu);
        // The picture page is the optional third field: "name|address" has two, so the user gets a
        // message instead of a web page.
        if (fields.size() >= 3)
            InterfaceSound::OpenUrl(IConstantInterface::BaseUrl() + "app/velto/musicimg.html?&img=" +
                                    library_text::EscapeComponent(fields[2]));
        else
            InterfaceSound::DialogMessage("本曲还没有图片曲谱，您可以先播放曲谱噢！", "确定");
    } else if (name == "play") {
        play_along_panel::Play(bofangObj, jianpu);
    }
}
