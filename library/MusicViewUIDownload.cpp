// The score page's download and its hand-off by file type, and the play-along panel.
#include <filesystem>

#include "core/FileWrite.h"
#include "core/HttpHelper.h"
#include "core/IConstantInterface.h"
#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/BianZou1234.h"
#include "keyboard/ChooseDrum.h"
#include "keyboard/ChooseStyle.h"
#include "keyboard/KeyBoard.h"
#include "library/LibraryText.h"
#include "library/MusicViewUI.h"
#include "library/PlayAlongPanel.h"
#include "library/ScoreScramble.h"
#include "library/TestScrollDemo.h"
#include "practice/Jianpu.h"
#include "practice/Pubuliu.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

constexpr const char* kLoadError = Jianpu::kLoadErrorMessage;

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// A missing object or label reads as empty text, so StoreStyle can ask for the title unchecked.
std::string Text(const GameObject* o) {
    const auto* label = o ? o->GetComponent<engine::Text>() : nullptr;
    return label ? label->text.value() : "";
}

}  // namespace

// Both ids come from the last page shown, where ShowDetail shows the download button only for a
// non-empty downurlsid. OpenMusic reports its own failures, so the result is not used.
void MusicViewUI::Bofang() {
    OpenMusic(IConstantInterface::BaseUrl() + "plugin.php?id=velto_down&app=yes&mod=down&sid=" +
              library_text::EscapeComponent(downurlsid) + "&did=" + library_text::EscapeComponent(downurlid));
}

// Works in two requests: the first returns a short text naming the file, the second fetches the
// file itself through FPointDown. True means the bytes have arrived; DataLoad reads them later and
// reports its own errors.
bool MusicViewUI::OpenMusic(const std::string& uri) {
    const std::string address = uri + ScenePublicVar::IosAndroid();
    if (!HttpHelper::TestInternet()) {
        InterfaceSound::DialogMessage(kNoNetwork, "确定");
        return false;
    }
    if (!httpHelper) return false;
    // This limit is for the text reply only; the file is held to kMaxScoreBytes by FPointDown.
    httpHelper->maxReplyBytes = kMaxPageReply;
    const auto body = httpHelper->GetAndGetStream(address, contentType, "", true);
    if (!body) {
        engine::Debug::LogWarning("score page: GET " + address + " failed");
        InterfaceSound::DialogMessage(TestScrollDemo::kRequestFailed, "确定");
        return false;
    }
    const std::string reply = HttpHelper::DecodeUtf8(*body);
    // The reply can name a style file and still contain "notlogin", so the text is searched as
    // well as usr. Other file types go on to the download without a login test here.
    if (const auto target = score_page_text::ReadDownloadReply(reply)) {
        // Styles are for members: no file request without a login.
        if (target->extension == ".stl" && (Contains(reply, "notlogin") || usr.empty())) {
            GoLogo();
            return false;
        }
        const std::string base = IConstantInterface::BaseUrl();
        return FPointDown(base + library_text::EscapeForAddress(target->path), "score", nullptr, "");
    }
    // Reached when the reply names no file. The two login cases lead to the store or the login
    // screen; other text is shown to the user as the server wrote it, with a hint to update the
    // app.
    if (Contains(reply, "repeat login")) {
        if (TestScrollDemo* store = Store()) store->Repeatlogin();
    } else if (Contains(reply, "notlogin")) {
        GoLogo();
    } else {
        InterfaceSound::DialogMessage(reply + " \r\n更新APP试试。", "确定");
    }
    return false;
}

std::optional<std::string> MusicViewUI::DecryptDES(const std::string& scrambled) {
    const auto table = Settings::Get("scramble");
    // The table is checked before use, and only its absence or bad form is logged here. A text
    // that does not descramble also gives an empty result, which DataLoad logs with the file's
    // name.
    if (!table || !score_scramble::ValidTable(*table)) {
        engine::Debug::LogError("no descrambling table: the setting \"scramble\" is missing or not 16 distinct characters");
        return std::nullopt;
    }
    return score_scramble::Descramble(scrambled, *table);
}

void MusicViewUI::GiveKeysBack() {
    // DataLoad turns beginOK off at its start, so each path that ends without a panel must turn it
    // on again, here or by itself. While the library screen is active it stays off.
    if (KeyBoard* kb = KeyBoard::keyBoard) kb->beginOK = !(UI && UI->activeInHierarchy());
}

std::string MusicViewUI::StoreStyle(const std::vector<std::uint8_t>& data, bool style, const std::string& given) {
    const std::string folder = style ? ScenePublicVar::stylePath : ScenePublicVar::drumPath;
    // The given name wins over the page title; the name made from the kind and sid is passed along
    // as the second choice.
    const std::string name =
        score_page_text::StoredFileName(given.empty() ? Text(title) : given, std::string(style ? "style-" : "drum-") + sid);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path root = fs::weakly_canonical(folder, ec);
    const fs::path target = fs::weakly_canonical(root / (name + (style ? ".stl" : ".drum")), ec);
    // The resolved target must lie directly in the folder. A name such as "a/b" would have the
    // parent "a" below it, and is refused with this text instead of being written.
    if (ec || target.parent_path() != root) return "the file name \"" + name + "\" leaves " + folder;
    std::string bytes;
    if (style) {
        // The name header: a 4-byte big-endian length, then the user's encoded name.
        const auto n = static_cast<std::uint32_t>(usr.size());
        // A name of 5 bytes gives 0 0 0 5, one of 300 bytes gives 0 0 1 44. The style data thus
        // starts at byte 4 + n, and even an empty name writes the four zero bytes. Drum sets get
        // no header.
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((n >> shift) & 0xFF);
        bytes += usr;
    }
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    return WriteFileAtomically(target, bytes);
}

void MusicViewUI::OpenPanel(bool lane, const std::string& label) {
    // Reads the bar number from jianpu, so callers must store the new reader before they call
    // this.
    play_along_panel::Open(bofangObj, jianpu ? jianpu->xiaojiehao : 0, label);
    ObjSetActive(UI, false);
    ObjSetActive(bantanpubuliu, lane);
}

void MusicViewUI::DataLoad(const std::vector<std::uint8_t>& data, const std::string& uri, const std::string& name) {
    KeyBoard* kb = KeyBoard::keyBoard;
    // Without a keyboard there is nothing to play on, and the data is dropped silently.
    if (!kb) return;
    kb->isMusicUI = true;
    kb->playMidi = false;
    // The keys stay off during the hand-off. Failures give them back through GiveKeysBack, a
    // stored style does so after a second, and a score leaves them to the panel or the falling
    // notes.
    kb->beginOK = false;
    // What is handed over plays on the keyboard: the settings panel the library was reached from goes.
    kb->CloseSetcenter();
    // The tick comes back 1.5 s later whatever happens (queued where a stop of play-along cannot drop it).
    Loom2::QueueOnMainThread([kb] { kb->isMusicUI = false; }, 1.5f);

    const std::string_view ext = score_page_text::ExtensionOf(uri);
    // `shown` is true when the reader has already told the user, so the same fault does not bring
    // up two messages.
    const auto loadFailed = [this](const std::string& why, bool shown) {
        engine::Debug::LogError("score hand-off: " + why);
        if (!shown) InterfaceSound::DialogMessage(kLoadError, "确定");
        GiveKeysBack();
    };

    if (ext == ".stl" || ext == ".drum") {
        const bool style = ext == ".stl";
        // Loaded on trial before storing, so a file the keyboard cannot use does not reach the
        // style or drum folder.
        if (!BianZou1234::Loads(data, style, name.empty() ? Text(title) : name))
            return loadFailed(uri + " is not a " + (style ? "style" : "drum fill"), false);
        if (const std::string failure = StoreStyle(data, style, name); !failure.empty()) {
            engine::Debug::LogError("score hand-off: " + failure);
            InterfaceSound::DialogMessage(kError, "确定");
            GiveKeysBack();
            return;
        }
        const char* saved = style ? "节奏类型保存成功，请长按变奏一、变奏二、变奏三、变奏四选择！"
                                  : "节奏类型保存成功，请长按“插入1”、“插入2”选择！";
        // beginOK is set without asking about the library screen, unlike in GiveKeysBack, because
        // that screen is hidden right below, before this job runs.
        Loom::QueueOnMainThread(
            [kb, saved] {
                kb->beginOK = true;
                InterfaceSound::DialogMessage(saved, "确定");
            },
            1.0f);
        ObjSetActive(UI, false);
        // An open chooser lists the new file at once.
        if (GameObject* chooser = GameObject::Find(style ? "shoosestyles" : "shoosesdrum")) {
            if (style) {
                if (auto* c = chooser->GetComponent<ChooseStyle>()) c->GetStylesPath();
            } else if (auto* c = chooser->GetComponent<ChooseDrum>()) {
                c->GetStylesPath();
            }
        }
        return;
    }

    if (ext == ".velto") {
        const auto text = DecryptDES(HttpHelper::DecodeUtf8(std::string(data.begin(), data.end())));
        if (!text) return loadFailed(uri + " does not descramble", false);
        // A new reader is filled first and replaces jianpu only when it succeeds; after a bad file
        // the score loaded before is still there for Playmusic.
        auto reader = std::make_shared<Jianpu>();
        if (!reader->LoadJianpu(*text)) return loadFailed(uri + ": " + reader->loadError, reader->loadErrorShown);
        // qupuleixing tells which source was stored: 0 for numbered-notation text in jp, 1 for the
        // bytes in evo, 2 for a recording's text in jp. The number and its source must change
        // together.
        ScenePublicVar::qupuleixing = 0;
        ScenePublicVar::jp = *text;
        jianpu = std::move(reader);
        OpenPanel(false);
        return;
    }
    if (ext == ".evo") {
        auto reader = std::make_shared<Jianpu>();
        try {
            // This reader reports a bad file by throwing, whereas LoadJianpu and LoadRecord return
            // false and fill loadError.
            reader->LoadEvo(data);
        } catch (const std::exception& e) {
            return loadFailed(uri + ": " + e.what(), false);
        }
        ScenePublicVar::qupuleixing = 1;
        ScenePublicVar::evo = data;
        jianpu = std::move(reader);
        // Of the types opened in the panel, this is the one shown with the accompaniment lane.
        OpenPanel(true);
        return;
    }
    if (ext == ".music") {
        const std::string text = HttpHelper::DecodeUtf8(std::string(data.begin(), data.end()));
        auto reader = std::make_shared<Jianpu>();
        // False does not always end the hand-off: a recording that broke off after some events
        // still has midis and goes on to the panel, while one without any is refused.
        if (!reader->LoadRecord(text)) {
            if (reader->midis.empty()) return loadFailed(uri + ": " + reader->loadError, reader->loadErrorShown);
            // The reader has shown its message; what it read before the fault plays.
            engine::Debug::LogError("score hand-off: " + uri + ": " + reader->loadError);
        }
        ScenePublicVar::qupuleixing = 2;
        ScenePublicVar::jp = text;
        jianpu = std::move(reader);
        OpenPanel(false, "此曲不能设置循环播放！");
        return;
    }
    if (ext == ".mid") {
        // In the falling-notes layout the file loads at once. Otherwise the layout is switched and
        // given half a second, and the job carries its own copy of the data because the caller's
        // reference does not last that long.
        if (kb->pubuliu) {
            Openpubuliu(data);
        } else {
            kb->QiehuanPubuliu();
            Loom2::QueueOnMainThread([this, data] { Openpubuliu(data); }, 0.5f);
        }
        return;
    }
    // A type without a destination (".piano" among them).
    Loom2::QueueOnMainThread(
        [this] {
            // Keys and message come together after the delay; until then beginOK stays off.
            InterfaceSound::DialogMessage("加载出错，更新app试试！", "确定");
            GiveKeysBack();
        },
        1.5f);
}

// True means the hand-off is queued, not that the file could be read. DataLoad runs a tenth of a
// second later, on copies, and shows its own errors.
bool MusicViewUI::OpenGivenFile(const std::vector<std::uint8_t>& data, const std::string& path) {
    const std::string_view ext = score_page_text::ExtensionOf(path);
    if (ext.empty()) return false;
    KeyBoard* kb = KeyBoard::keyBoard;
    // No score page need be open here, so the file's own name stands in for the title: "folk.stl"
    // is stored under "folk".
    const std::string name = fs::path(path).stem().string();
    // Styles and drum sets are only stored, so they go straight to DataLoad even while the start
    // panel is shown.
    const bool score = ext == ".velto" || ext == ".evo" || ext == ".music" || ext == ".mid";
    Loom2::QueueOnMainThread(
        [this, kb, data, path, name, score] {
            // Scores leave the start panel for the score view, as a recording given to the app does.
            if (kb && score && kb->beginPanel && kb->beginPanel->activeInHierarchy())
                kb->OpenInScoreView([this, data, path, name] { DataLoad(data, path, name); });
            else
                DataLoad(data, path, name);
        },
        0.1f);
    return true;
}

void MusicViewUI::Openpubuliu(const std::vector<std::uint8_t>& data) {
    Pubuliu* view = KeyBoard::pubuliuClass;
    if (!view) return;
    view->LoadMID(data);
    // LoadMID's outcome is read from midiEvents, which is null when the file could not be read.
    if (!view->midiEvents) {
        engine::Debug::LogError("score hand-off: the MIDI file cannot be read");
        InterfaceSound::DialogMessage(kLoadError, "确定");
        GiveKeysBack();
        return;
    }
    // Reached only after a successful load, so a bad file leaves the library screen as it is.
    HideForFallingNotes();
}

void MusicViewUI::HideForFallingNotes() {
    Loom2::QueueOnMainThread(
        [this] {
            ObjSetActive(bofangObj, false);
            ObjSetActive(UI, false);
            ObjSetActive(bantanpubuliu, false);
        },
        0.5f);
}

void MusicViewUI::OpenOve(const std::vector<std::uint8_t>& data) {
    KeyBoard* kb = KeyBoard::keyBoard;
    // The bytes are captured by copy because the job may run half a second after this method has
    // returned.
    const auto load = [this, data] {
        Pubuliu* view = KeyBoard::pubuliuClass;
        // A package it refuses, the loader tells the user about itself.
        if (!view || !view->DataLoad(data)) {
            GiveKeysBack();
            return;
        }
        HideForFallingNotes();
    };
    // Without a keyboard there is no layout to switch, so the package goes straight to the loader.
    if (!kb || kb->pubuliu) {
        load();
        return;
    }
    kb->QiehuanPubuliu();
    Loom2::QueueOnMainThread(load, 0.5f);
}

void MusicViewUI::BottonTuch() {
    engine::World* world = engine::World::Current();
    // Both play buttons share this handler and are told apart by the name of the selected object;
    // another name, or no selection, does nothing.
    GameObject* pressed = world ? world->eventSystem().currentSelectedGameObject() : nullptr;
    const std::string name = pressed ? pressed->name() : "";
    KeyBoard* kb = KeyBoard::keyBoard;
    if (!kb || (name != "play" && name != "playbanzou")) return;
    // Must be set before Playmusic starts: "playbanzou" turns onlybanzou on and "play" turns it
    // off again, so the earlier choice does not linger.
    kb->onlybanzou = name == "playbanzou";
    Playmusic();
}

void MusicViewUI::Playmusic() { play_along_panel::Play(bofangObj, jianpu); }

void MusicViewUI::ClosePanel() {
    ObjSetActive(bofangObj, false);
    // OpenPanel hid the library screen, so unless it has been shown again since, this turns the
    // keys back on.
    GiveKeysBack();
}
