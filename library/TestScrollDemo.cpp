#include "library/TestScrollDemo.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/FileWrite.h"
#include "core/IConstantInterface.h"
#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/WebLoader.h"
#include "keyboard/KeyBoard.h"
#include "library/RecyclingListView.h"
#include "library/SearchMusic.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

const char* const kPlugin = "plugin.php?id=velto_down&app=yes";
const char* const kBookList = "source/plugin/velto_down/fenlei/book.txt";
const char* const kRecommended = "plugin.php?id=velto_down&a=0&b=0&yy=0&paixu=tj&app=yes";
const char* const kFavourites = "plugin.php?id=velto_down:velto_down_user&p=favorites&app=yes";

void SetLabel(GameObject* parent, const std::string& child, const std::string& text) {
    GameObject* o = parent ? parent->FindChild(child) : nullptr;
    if (auto* label = o ? o->GetComponent<engine::Text>() : nullptr) label->text = text;
}

// Replaces a button's click listeners by one.
void OnClick(GameObject* o, std::function<void()> action) {
    auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

// A file that cannot be opened gives an empty string, not an error.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TestScrollDemo::TestScrollDemo() : slots_(std::make_shared<std::unordered_set<CoverSlot*>>()) {}

// Destroying a std::thread that is still joinable ends the program, so the cover thread has to be
// stopped on this path as well as in OnDestroy.
TestScrollDemo::~TestScrollDemo() { StopCoverThread(); }

std::string TestScrollDemo::Base() { return IConstantInterface::BaseUrl(); }

void TestScrollDemo::Awake() {
    if (!UI) UI = gameObject()->parent();
    tuijianUrl = Base() + kRecommended;
    configLoginpath = (fs::path(engine::Application::persistentDataPath) / "usermsg.txt").string();
    savedLogin_.SetPath(configLoginpath);
    // Assigning over a joinable std::thread would also end the program; the test keeps a repeated
    // Awake from doing so.
    if (!coverThread_.joinable()) coverThread_ = std::thread([this] { ThreadDownLoadImg(); });
    GameObject* pump = GameObject::Create("CoverHandBack");
    pump_ = pump->AddComponent<FramePump>();
    // The lambdas hold only a weak reference to this token. Once OnDestroy resets alive_, they
    // find it expired and leave without touching the component.
    std::weak_ptr<int> alive = alive_;
    pump_->pump = [this, alive] {
        if (!alive.expired()) DrainCovers();
    };
}

// The thread is stopped before the token is reset and the pump taken down. The pump's function
// captures this, so it is cleared before its object is destroyed.
void TestScrollDemo::OnDestroy() {
    StopCoverThread();
    alive_.reset();
    if (pump_) {
        pump_->pump = nullptr;
        if (!pump_->gameObject()->destroyed()) GameObject::Destroy(pump_->gameObject());
        pump_ = nullptr;
    }
}

void TestScrollDemo::Start() {
    std::error_code ec;
    fs::create_directories(fs::path(engine::Application::persistentDataPath) / "img", ec);
    InitUI(true, true, true);
    // The start-up waits a few seconds at most for each request, and asks nothing more of a
    // server that did not pass the test (a real answer to the user-info request).
    const long total = httpHelper.totalTimeoutMs, connect = httpHelper.connectTimeoutMs;
    // The limits are only ever shortened: a total of 30000 becomes 5000, while 2000 stays. The
    // last lines of Start put both values back, so an early return added in between would leave
    // the short limits in force for later requests.
    httpHelper.totalTimeoutMs = std::min(total, 5000L);
    httpHelper.connectTimeoutMs = std::min(connect, 3000L);
    const bool answered = !HttpHelper::Offline() && Get(Base() + kPlugin + "&usrinfo=yes", false).outcome == Outcome::Ok;
    if (answered) Jiazai(false);
    if (login) {
        // The smaller side of the screen less 100, in the units of the panel's canvas.
        const engine::Canvas* canvas = engine::CanvasOf(*login);
        const float k = canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1;
        const float side = static_cast<float>(std::min(engine::Screen::width, engine::Screen::height)) / k;
        // A 1920 by 1080 screen with a canvas scale of 1.5 has a smaller side of 720 units, giving
        // (720 - 100) / 1000 = 0.62. The floor of 0.1 keeps a tiny screen from giving a zero or
        // negative scale.
        const float s = std::max(0.1f, (side - 100) / 1000);
        login->transform().localScale = {s, s, 0};
    }
    ApplyInputState(true);
    ApplyInputState(false);
    ObjSetActive(UI, false);
    if (answered) {
        UpdateInfo();
        ZhuxiaoSwitch();
    } else {
        ObjSetActive(zhuxiaoBtn, false);
    }
    httpHelper.totalTimeoutMs = total;
    httpHelper.connectTimeoutMs = connect;
}

// ---- requests ----

TestScrollDemo::Fetched TestScrollDemo::Get(const std::string& url, bool userAction) {
    // Being offline is an outcome of its own with empty text. It skips Failed, so there is neither
    // a log line nor a dialog, even for a user action.
    if (HttpHelper::Offline()) return {Outcome::Offline, ""};
    // httpHelper is shared, among others with showMusicView, so the reply limit is set before each
    // request and not taken as still in place.
    httpHelper.maxReplyBytes = kMaxReply;
    auto body = httpHelper.GetAndGetStream(url, contentType, "", true);
    if (!body) {
        Failed("GET " + url, userAction);
        return {};
    }
    return {Outcome::Ok, HttpHelper::DecodeUtf8(*body)};
}

TestScrollDemo::Fetched TestScrollDemo::Post(const std::string& url, const std::string& body, bool userAction) {
    if (HttpHelper::Offline()) return {Outcome::Offline, ""};
    httpHelper.maxReplyBytes = kMaxReply;
    // Only HttpError becomes a failed result; any other exception passes on to the caller.
    try {
        return {Outcome::Ok, httpHelper.PostAndGetHtml(url, body, contentType, "", true)};
    } catch (const HttpError&) {
        // The form (passwords among its values) never goes to the log.
        Failed("POST " + url, userAction);
        return {};
    }
}

void TestScrollDemo::Failed(const std::string& what, bool userAction) {
    engine::Debug::LogWarning("library: " + what + " failed");
    if (userAction) InterfaceSound::DialogMessage(kRequestFailed, "确定");
}

// ---- store ----

void TestScrollDemo::Jiazai(bool showMeg) {
    // loadOK is set once a book list has been parsed, so later calls return here without a
    // request.
    if (loadOK) return;
    if (HttpHelper::Offline()) {
        scyg = "not";
        ObjSetActive(UI, false);
        if (showMeg) InterfaceSound::DialogMessage(kNoNetwork, "确定");
        return;
    }
    if (!GetBooks0(Base() + kBookList, showMeg)) return;
    const std::string suffix = ScenePublicVar::IosAndroid();
    // The address is a member and keeps its suffix between calls, so it is added only when
    // missing. The length test comes first because the subtraction in compare would wrap around
    // for a shorter address.
    if (tuijianUrl.size() < suffix.size() || tuijianUrl.compare(tuijianUrl.size() - suffix.size(), suffix.size(), suffix) != 0)
        tuijianUrl += suffix;
    // Local totals keep the home list's numbers apart from those of the score list, and a failed
    // request leaves homeTotals_ as it was.
    ListTotals totals;
    auto rows = OnGetMusic(tuijianUrl, showMeg, &totals);
    if (!rows) return;
    homePaging_.Restart();
    tuijianCurrentPage = 1;
    homeTotals_ = totals;
    tuiJianList = std::move(*rows);
    // 20 rows of a total of 20 end the paging at once. A total of 0 does too, so the first page
    // then counts as the whole list.
    if (tuiJianList.empty() || static_cast<int>(tuiJianList.size()) >= totals.currentBookMusicCount) homePaging_.ended = true;
    UI1_VerticalStartScrollView(static_cast<int>(tuiJianList.size()), false);
    // Automatic login from the saved login; without a kept password the name is only filled in.
    if (auto saved = savedLogin_.Load()) {
        if (usename) usename->SetText(saved->name);
        if (saved->password) {
            if (mima) mima->SetText(*saved->password);
            OnLogin1(false);
        }
    }
}

void TestScrollDemo::InitUI(bool ui1, bool ui2, bool ui3) {
    if (ui1) {
        if (UI1_VerticalScroll)
            UI1_VerticalScroll->Init([this](GameObject* cell, int index, bool isUpdate) { LoadMusic(cell, index, isUpdate, true); },
                                     1, 300, 5, ui1ScrollView, ui1Content);
        if (UI1_HorizontalScroll)
            UI1_HorizontalScroll->Init(
                [this](GameObject* cell, int index, bool) {
                    if (booksList.empty() || index < 0 || index >= static_cast<int>(booksList[0].ItemDataFenLei.size())) return;
                    // The entry is copied because the click listener outlives this call, and
                    // ParserBookList may replace booksList before the click comes.
                    const ItemData entry = booksList[0].ItemDataFenLei[static_cast<std::size_t>(index)];
                    DownLoadData(entry.imgurl.value_or(""), "img", cell);
                    cell->SetName(std::to_string(index));
                    OnClick(cell, [this, entry, cell] { OpenEntry(entry, cell, false); });
                },
                1, 300, 30, ui1ScrollView, ui1Content);
    }
    if (ui2 && UI2_VerticalScroll)
        UI2_VerticalScroll->Init(
            [this](GameObject* cell, int index, bool) {
                if (booksList.size() < 2 || index < 0 || index >= static_cast<int>(booksList[1].ItemDataFenLei.size())) return;
                const ItemData entry = booksList[1].ItemDataFenLei[static_cast<std::size_t>(index)];
                SetLabel(cell, "Text", entry.title.value_or(""));
                DownLoadData(entry.imgurl.value_or(""), "img", cell);
                cell->SetName(std::to_string(index));
                OnClick(cell, [this, entry, cell] { OpenEntry(entry, cell, true); });
            },
            2, 300, 5, nullptr, nullptr);
    if (ui3 && UI3_VerticalScroll)
        UI3_VerticalScroll->Init([this](GameObject* cell, int index, bool isUpdate) { LoadMusic(cell, index, isUpdate, false); }, 1,
                                 300, 5, nullptr, nullptr);
}

void TestScrollDemo::UI1UI2UI3(int uinber) {
    if (uinber >= 1 && uinber <= 3) {
        ObjSetActive(UI1, uinber == 1);
        ObjSetActive(UI2, uinber == 2);
        ObjSetActive(UI3, uinber == 3);
    }
    // The page to go back to changes only on a real switch. Going 1, 2, 3 leaves lastWhichUI at 2,
    // and showing 3 again keeps it at 2.
    if (uinber != whichUI) {
        lastWhichUI = whichUI;
        whichUI = uinber;
    }
}

void TestScrollDemo::UI1_VerticalStartScrollView(int nber, bool moveTop) {
    UI1UI2UI3(1);
    if (!UI1_VerticalScroll) return;
    UI1_VerticalScroll->moveTop = moveTop;
    UI1_VerticalScroll->ShowList(nber);
}

void TestScrollDemo::UI1_HorizontalStartScrollView(int nber) {
    if (UI1_HorizontalScroll) UI1_HorizontalScroll->ShowList(nber);
    // Marks the store as loaded even when there is no horizontal list to fill; GetBooks0 returns
    // this flag as its result.
    loadOK = true;
}

bool TestScrollDemo::GetBooks0(const std::string& url, bool userAction) {
    const Fetched f = Get(url, userAction);
    if (f.outcome != Outcome::Ok) return false;
    return KeepBookList(f.text, userAction);
}

engine::Routine TestScrollDemo::GetBooks(std::string url) {
    engine::WebRequest request;
    request.url = url;
    request.maxBytes = kMaxReply;
    engine::LoadGuard load(engine::WebLoader::Get(request));
    co_await engine::AwaitLoad{load.get()};
    if (!load->error().empty()) {
        engine::Debug::LogWarning("php请求错误: 代码为" + load->error());
        co_return;
    }
    const std::string text = HttpHelper::DecodeUtf8(std::string(load->bytes().begin(), load->bytes().end()));
    engine::Debug::Log("php请求成功" + text);
    KeepBookList(text, false);
}

bool TestScrollDemo::KeepBookList(const std::string& text, bool userAction) {
    // Only a list with a first group replaces the one kept.
    if (library_text::ReadBookList(text, Base(), ScenePublicVar::IosAndroid()).empty()) {
        Failed("book list without a group", userAction);
        return false;
    }
    const fs::path path = fs::path(engine::Application::persistentDataPath) / "book.txt";
    if (const std::string error = WriteFileAtomically(path, text); !error.empty()) {
        Failed("book list: " + error, userAction);
        return false;
    }
    ParserBookList(path.string());
    return loadOK;
}

int TestScrollDemo::toUnsignedInt(std::span<const std::uint8_t> bytes, int index, int Length) {
    if (Length <= 0 || index < 0 || static_cast<std::size_t>(index) > bytes.size() ||
        static_cast<std::size_t>(Length) > bytes.size() - static_cast<std::size_t>(index))
        return 0;
    std::uint32_t sum = 0;
    for (int k = 0; k < Length; ++k)
        sum += static_cast<std::uint32_t>(bytes[static_cast<std::size_t>(index + Length - 1 - k)]) << (8 * (k % 4));
    return static_cast<int>(sum);
}

void TestScrollDemo::ParserBookList(const std::string& path) {
    booksList = library_text::ReadBookList(Read(path), Base(), ScenePublicVar::IosAndroid());
    if (booksList.empty()) return;
    UI1_HorizontalStartScrollView(static_cast<int>(booksList[0].ItemDataFenLei.size()));
}

// The score list's form: it lends its member totals to the three-argument form, copies them back
// and derives the page count. After a failed request the totals come back unchanged.
std::optional<std::vector<MusicInfo>> TestScrollDemo::OnGetMusic(const std::string& address, bool userAction) {
    ListTotals totals{currentBookMusicCount, eacha};
    auto rows = OnGetMusic(address, userAction, &totals);
    currentBookMusicCount = totals.currentBookMusicCount;
    eacha = totals.eacha;
    fenleiPageCount = totals.PageCount();
    return rows;
}

std::optional<std::vector<MusicInfo>> TestScrollDemo::OnGetMusic(const std::string& address, bool userAction,
                                                                 ListTotals* totals) {
    std::string url = address;
    // The added part begins with an ampersand, so the address must already contain a question
    // mark. The search address gets it here; the recommended list already has it.
    if (url.find("app=yes") == std::string::npos) url += "&app=yes";
    const Fetched f = Get(url, userAction);
    // Only a failed request gives none; an offline result goes on to the reader as empty text.
    if (f.outcome == Outcome::Failed) return std::nullopt;
    return library_text::ReadMusicList(f.text, Base(), *totals);
}

// Must run before the first OnGetMusic of a list, which fills the totals cleared here. The old
// rows are gone from this point on, even if the request then fails.
void TestScrollDemo::StartList(const std::string& url) {
    currentBookUrl = url;
    fenleiCurrentPage = 1;
    currentMusicList.clear();
    currentBookMusicCount = eacha = fenleiPageCount = 0;
    listPaging_.Restart();
}

void TestScrollDemo::ShowScoreList(bool) {
    if (!UI3_VerticalScroll) return;
    // Set only around this one call, so a newly opened list starts at the top while pages appended
    // later do not jump back there.
    UI3_VerticalScroll->moveTop = true;
    UI3_VerticalScroll->ShowList(static_cast<int>(currentMusicList.size()));
    UI3_VerticalScroll->moveTop = false;
}

void TestScrollDemo::OpenEntry(const ItemData& entry, GameObject* cell, bool fromGrid) {
    if (!HttpHelper::TestInternet()) return;
    scyg = "not";
    StartList(entry.downurl.value_or(""));
    if (fromGrid) Flush();
    auto rows = OnGetMusic(currentBookUrl, true);
    if (!rows) return;
    currentMusicList = std::move(*rows);
    // StartList set the current page to 1, so a list of one page ends here and no second page is
    // asked for.
    if (currentMusicList.empty() || fenleiCurrentPage >= fenleiPageCount) listPaging_.ended = true;
    UI1UI2UI3(3);
    GameObject* image = cell ? cell->FindChild("Image") : nullptr;
    auto* source = image ? image->GetComponent<engine::Image>() : nullptr;
    // The cover is taken from the cell now and held by shared ownership: when the delayed step
    // below runs, the cell may already show something else.
    std::shared_ptr<engine::Sprite> sprite = source ? source->sprite.value() : nullptr;
    if (!fromGrid) {
        ShowScoreList(false);
        SetSprite(thisBookIMG, sprite);
        return;
    }
    std::weak_ptr<int> alive = alive_;
    const int generation = listPaging_.generation;
    Loom::QueueOnMainThread(
        [this, alive, generation, sprite] {
            // The token is tested first because reading listPaging_ needs a living component. A
            // different generation means that another list was opened during the delay, and this
            // cover would not belong to it.
            if (alive.expired() || generation != listPaging_.generation) return;
            InitUI(false, false, true);
            ShowScoreList(false);
            SetSprite(thisBookIMG, sprite);
        },
        0.1f);
}

void TestScrollDemo::QuPuFenLei() {
    if (UI2_VerticalScroll) UI2_VerticalScroll->ShowList(booksList.size() > 1 ? static_cast<int>(booksList[1].ItemDataFenLei.size()) : 0);
}

// Fills one row for both score lists; home selects the rows, the paging and whether a delete
// button may appear. Filling the last row is what asks for the next page.
void TestScrollDemo::LoadMusic(GameObject* cell, int index, bool isUpdate, bool home) {
    const std::vector<MusicInfo>& list = home ? tuiJianList : currentMusicList;
    if (!cell || index < 0 || index >= static_cast<int>(list.size())) return;
    const MusicInfo row = list[static_cast<std::size_t>(index)];
    SetLabel(cell, "Text1", row.title.value_or(""));
    if (GameObject* del = cell->FindChild("Button")) {
        const bool favourite = !home && scyg == "favorites";
        // Set in both cases, because a cell reused from the favourites would otherwise keep its
        // delete button in another list.
        del->SetActive(favourite);
        if (favourite) {
            SetLabel(del, "Text", "删除");
            // The listener keeps the id and not the index, which may stand for another row by the
            // time of the click. After the deletion the favourites are fetched again, so the rows
            // come from the server.
            const std::string id = row.id.value_or("");
            OnClick(del, [this, id] {
                if (!HttpHelper::TestInternet()) return;
                const Fetched f = Get(Base() + "plugin.php?id=velto_down:velto_down_user&p=favoritesdel&app=yes&sid=" +
                                          library_text::UrlEncode(id),
                                      true);
                if (f.outcome == Outcome::Failed) return;
                ShoucanQupu();
            });
        }
    }
    DownLoadData(row.pic.value_or(""), "img", cell);
    cell->SetName(std::to_string(index));
    const std::string sid = row.sid.value_or("");
    OnClick(cell, [this, sid] {
        if (showMusicView) showMusicView(httpHelper, sid);
        else engine::Debug::Log("library: score " + sid + " chosen; no score page in this build");
    });
    if (index + 1 == static_cast<int>(list.size())) {
        if (home) NextHomePage();
        else NextListPage(index, isUpdate);
    }
}

void TestScrollDemo::NextHomePage() {
    if (homePaging_.ended || homePaging_.pending) return;
    if (tuijianCurrentPage >= homeTotals_.PageCount()) {
        homePaging_.ended = true;
        return;
    }
    homePaging_.pending = true;
    std::weak_ptr<int> alive = alive_;
    const int generation = homePaging_.generation;
    Loom::QueueOnMainThread(
        [this, alive, generation] {
            if (alive.expired() || generation != homePaging_.generation) return;
            homePaging_.pending = false;
            const int page = tuijianCurrentPage + 1;
            auto rows = OnGetMusic(tuijianUrl + "&page=" + std::to_string(page), false, &homeTotals_);
            if (!rows) return;
            tuijianCurrentPage = page;
            if (rows->empty()) homePaging_.ended = true;
            tuiJianList.insert(tuiJianList.end(), rows->begin(), rows->end());
            if (static_cast<int>(tuiJianList.size()) >= homeTotals_.currentBookMusicCount ||
                tuijianCurrentPage >= homeTotals_.PageCount())
                homePaging_.ended = true;
            if (UI1_VerticalScroll) {
                UI1_VerticalScroll->moveTop = false;
                UI1_VerticalScroll->ShowList(static_cast<int>(tuiJianList.size()));
            }
        },
        1.0f, [this, alive, generation] {
            // Dropped by a stop: the next binding of the last row asks again.
            if (!alive.expired() && generation == homePaging_.generation) homePaging_.pending = false;
        });
}

void TestScrollDemo::NextListPage(int index, bool isUpdate) {
    const int rows = static_cast<int>(currentMusicList.size());
    if (listPaging_.ended || (currentBookMusicCount > 0 && rows >= currentBookMusicCount) ||
        fenleiCurrentPage >= fenleiPageCount) {
        listPaging_.ended = true;
        if (isUpdate && !listPaging_.endShown && index + 1 == rows) {
            listPaging_.endShown = true;
            InterfaceSound::DialogMessage(kListEnd, "OK");
        }
        return;
    }
    if (listPaging_.pending || !HttpHelper::TestInternet()) return;
    listPaging_.pending = true;
    std::weak_ptr<int> alive = alive_;
    const int generation = listPaging_.generation;
    Loom::QueueOnMainThread(
        [this, alive, generation] {
            // A page of a list no longer shown is dropped.
            if (alive.expired() || generation != listPaging_.generation) return;
            listPaging_.pending = false;
            const int page = fenleiCurrentPage + 1;
            auto more = OnGetMusic(currentBookUrl + "&page=" + std::to_string(page), false);
            if (!more) return;
            fenleiCurrentPage = page;
            if (more->empty()) listPaging_.ended = true;
            currentMusicList.insert(currentMusicList.end(), more->begin(), more->end());
            if (UI3_VerticalScroll) {
                UI3_VerticalScroll->moveTop = false;
                UI3_VerticalScroll->ShowList(static_cast<int>(currentMusicList.size()));
            }
        },
        1.0f, [this, alive, generation] {
            if (!alive.expired() && generation == listPaging_.generation) listPaging_.pending = false;
        });
}

void TestScrollDemo::YigouShoucan(const std::string& url) {
    if (!HttpHelper::TestInternet()) return;
    const Fetched info = Get(Base() + kPlugin + "&usrinfo=yes", true);
    if (info.outcome == Outcome::Failed) return;
    // The login is checked before StartList, so a user who is not logged in keeps the rows of the
    // current list. A repeated login is only handled on the side, and the list is still fetched.
    if (info.text.find("notlogin") != std::string::npos) {
        InterfaceSound::DialogMessage("您没有登录。", "确定");
        Godenglu();
        OutLogin2();
        ShowLogin();
        return;
    }
    if (info.text.find("repeat login") != std::string::npos) Repeatlogin();
    StartList(url);
    auto rows = OnGetMusic(url, true);
    if (!rows) return;
    currentMusicList = std::move(*rows);
    if (currentMusicList.empty() || fenleiCurrentPage >= fenleiPageCount) listPaging_.ended = true;
    UI1UI2UI3(3);
    ShowScoreList(false);
    ShowPlaceholder(thisBookIMG);
}

void TestScrollDemo::SearchMusic(const std::string& musicName) {
    if (!HttpHelper::TestInternet()) return;
    scyg = "not";
    if (musicName.empty()) return;
    // The words are encoded so that an ampersand typed by the user stays part of the key and does
    // not start a new parameter.
    StartList(Base() + "plugin.php?id=velto_down&key=" + library_text::UrlEncode(musicName));
    auto rows = OnGetMusic(currentBookUrl, true);
    if (!rows) return;
    currentMusicList = std::move(*rows);
    if (currentMusicList.empty() || fenleiCurrentPage >= fenleiPageCount) listPaging_.ended = true;
    Flush();
    UI1UI2UI3(3);
    ShowScoreList(false);
    ShowPlaceholder(thisBookIMG);
    // An empty result still switches to the score page, which then shows no rows behind the
    // message.
    if (currentMusicList.empty()) InterfaceSound::DialogMessage("抱歉，没有找到相关曲谱，换一个关键词再试试！", "OK");
}

void TestScrollDemo::ObjSetActive(GameObject* obj, bool show) {
    if (obj) obj->SetActive(show);
}

void TestScrollDemo::UI1_backBtn() {
    scyg = "not";
    ObjSetActive(UI, false);
    if (KeyBoard::keyBoard) KeyBoard::keyBoard->beginOK = true;
}

void TestScrollDemo::ShouYe() {
    scyg = "not";
    UI1UI2UI3(1);
}

void TestScrollDemo::UI3_backBtn() {
    scyg = "not";
    // Kept in a local because UI1UI2UI3 overwrites lastWhichUI: going back from 3 to 2 sets it to
    // 3, and the test for 2 below would miss.
    const int back = lastWhichUI;
    UI1UI2UI3(back);
    if (back == 2) QuPuFenLei();
}

void TestScrollDemo::UI1_Books() {
    // Until a book list is loaded, a press fetches it, with failures shown to the user, and leaves
    // the page as it is.
    if (!loadOK) {
        GetBooks0(Base() + kBookList, true);
        return;
    }
    scyg = "not";
    UI1UI2UI3(2);
    QuPuFenLei();
}

void TestScrollDemo::UI1_SearchMusic() {
    if (!loadOK) {
        GetBooks0(Base() + kBookList, true);
        return;
    }
    scyg = "not";
    if (searchMusic) searchMusic->Show();
    else ObjSetActive(SearchUI, true);
}

void TestScrollDemo::ShoucanQupu() {
    if (!loadOK) {
        GetBooks0(Base() + kBookList, true);
        return;
    }
    // Set before the list is filled, because LoadMusic reads it to decide whether each row gets a
    // delete button.
    scyg = "favorites";
    YigouShoucan(Base() + kFavourites);
}

void TestScrollDemo::ShowUI1UI2UI3() { UI1UI2UI3(whichUI); }

void TestScrollDemo::SetSprite(GameObject* target, const std::shared_ptr<engine::Sprite>& sprite) {
    // A cell shows its cover in its child "Image"; a picture object is its own image.
    GameObject* o = target && target->FindChild("Image") ? target->FindChild("Image") : target;
    if (auto* image = o ? o->GetComponent<engine::Image>() : nullptr) {
        image->sprite = sprite;
        image->color = engine::Color::white();
    }
}

void TestScrollDemo::ShowPlaceholder(GameObject* item) { SetSprite(item, engine::Resources::LoadSprite("Png/piano")); }

// Reads a version number and, after a bar, an address. From "12|abc|note" it takes 12 and "abc";
// from "12|abc" it takes the same, since the missing second bar makes the length run to the end.
// An empty or failed reply changes nothing.
void TestScrollDemo::UpdateInfo() {
    const Fetched f = Get(Base() + kPlugin + "&updata=yes", false);
    if (f.outcome != Outcome::Ok || library_text::Trim(f.text).empty()) return;
    const std::string text = library_text::Trim(f.text);
    const std::size_t bar = text.find('|');
    const std::string first = library_text::Trim(text.substr(0, bar));
    int version = 0;
    try {
        std::size_t used = 0;
        version = std::stoi(first, &used);
        // stoi stops at the first character that is no digit, so "12x" uses 2 of 3 characters and
        // is refused. Text without a number, or one too large for an int, throws and is refused
        // too.
        if (used != first.size()) return;
    } catch (...) {
        return;
    }
    if (version > ScenePublicVar::banbenhao) ScenePublicVar::updata = true;
    if (bar != std::string::npos) ScenePublicVar::updataurl = library_text::Trim(text.substr(bar + 1, text.find('|', bar + 1) - bar - 1));
}

void TestScrollDemo::ZhuxiaoSwitch() {
    const Fetched f = Get(Base() + kPlugin + "&showzhuxiao=yes", false);
    // The button is shown only for a reply of exactly 1 after trimming; a failed request or any
    // other text hides it.
    ObjSetActive(zhuxiaoBtn, f.outcome == Outcome::Ok && library_text::Trim(f.text) == "1");
}
