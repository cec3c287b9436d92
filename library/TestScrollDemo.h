#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/HttpHelper.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "library/LibraryText.h"
#include "library/SavedLogin.h"

class RecyclingListView;
class SearchMusic;

// Marks the cell a cover is meant for: the address it was last bound to. A cover that arrives
// goes only to a cell that still exists and is still bound to that address.
class CoverSlot : public engine::Component {
public:
    explicit CoverSlot(std::shared_ptr<std::unordered_set<CoverSlot*>> registry);
    ~CoverSlot() override;
    std::string uri;

private:
    std::shared_ptr<std::unordered_set<CoverSlot*>> registry_;
};

// Runs an action in every frame step from a root object of its own, shown whatever the store shows.
class FramePump : public engine::Component {
public:
    std::function<void()> pump;
    void Update() override {
        if (pump) pump();
    }
};

// Controller of the online library's store screen, on the object "DemoScript" under the screen's
// root: the home panel (recommended list and book strip), the category grid, the score list
// (a book, a category, a search or the favourites), the cover cache with its thread, and the
// account panel with the saved login.
class TestScrollDemo : public engine::Component {
public:
    static constexpr const char* kNoNetwork =
        "没有网络！\n如果已经连接网络，请在系统设置里面找到“维拓琴坊”，准许访问网络。";
    static constexpr const char* kRequestFailed = "连接服务器失败，请稍后再试！";
    static constexpr const char* kAgreement = "请查看用户协议与隐私政策，勾选下方复选框表示同意才能继续！";
    static constexpr const char* kListEnd = "已经到底了！";
    static constexpr std::size_t kMaxReply = 8u << 20;
    static constexpr int kMaxCoverSide = 4096;

    // ---- scene objects ----
    engine::GameObject* UI = nullptr;   // root of the library screen
    engine::GameObject* UI1 = nullptr;  // home panel
    engine::GameObject* UI2 = nullptr;  // category panel
    engine::GameObject* UI3 = nullptr;  // score list panel
    engine::GameObject* SearchUI = nullptr;
    engine::GameObject* thisBookIMG = nullptr;
    engine::GameObject* musicViewUI = nullptr;
    RecyclingListView* UI1_VerticalScroll = nullptr;    // home list
    RecyclingListView* UI1_HorizontalScroll = nullptr;  // book strip
    RecyclingListView* UI2_VerticalScroll = nullptr;    // category grid
    RecyclingListView* UI3_VerticalScroll = nullptr;    // score list
    engine::ScrollRect* ui1ScrollView = nullptr;        // the home panel's outer view
    engine::GameObject* ui1Content = nullptr;
    ::SearchMusic* searchMusic = nullptr;

    // Account panel.
    engine::GameObject* login = nullptr;
    engine::GameObject* loginmsg = nullptr;
    engine::GameObject* loginok = nullptr;
    engine::GameObject* registerformPhone = nullptr;
    engine::GameObject* getpasswordform = nullptr;
    engine::GameObject* zhuxiaoBtn = nullptr;
    engine::InputField* usename = nullptr;
    engine::InputField* mima = nullptr;
    engine::Toggle* toggle2 = nullptr;
    engine::GameObject* loginMengban = nullptr;
    engine::InputField* phoneusename = nullptr;
    engine::InputField* phone = nullptr;
    engine::InputField* phoneregistermima1 = nullptr;
    engine::InputField* phoneregistermima2 = nullptr;
    engine::InputField* phoneYanzhenma = nullptr;
    engine::Toggle* toggle = nullptr;
    engine::GameObject* registerPhoneMengban = nullptr;
    engine::GameObject* registerNameMengban = nullptr;
    engine::InputField* getpasswordphone = nullptr;
    engine::InputField* getpasswordYanzhenma = nullptr;
    engine::InputField* getpasswordmima1 = nullptr;
    engine::InputField* getpasswordmima2 = nullptr;

    // The score page, built apart: opened with the store's client and a score id; told the
    // logged-in name (URL-encoded); closed.
    std::function<void(HttpHelper&, const std::string&)> showMusicView;
    std::function<void(const std::string&)> setScorePageUser;
    std::function<void()> hideScorePage;

    // ---- state ----
    int whichUI = 1, lastWhichUI = 1;
    std::string scyg = "not";
    bool loadOK = false;
    std::string tuijianUrl;
    std::vector<MusicInfo> tuiJianList;
    int tuijianCurrentPage = 1;
    std::string currentBookUrl;
    std::vector<MusicInfo> currentMusicList;
    int fenleiCurrentPage = 1;
    std::vector<ListItemData> booksList;
    int currentBookMusicCount = 0, eacha = 0, fenleiPageCount = 0;
    // The login session lives in this client's cookies; the score page borrows it.
    HttpHelper httpHelper;
    std::string contentType = "application/x-www-form-urlencoded";
    std::string usr, pwd;
    std::string configLoginpath;

    TestScrollDemo();
    ~TestScrollDemo() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The base address, "homeurl" + "/".
    static std::string Base();

    // ---- store ----
    void Jiazai(bool showMeg);
    void InitUI(bool ui1, bool ui2, bool ui3);
    void UI1UI2UI3(int uinber);
    void UI1_VerticalStartScrollView(int nber, bool moveTop);
    void UI1_HorizontalStartScrollView(int nber);
    void YigouShoucan(const std::string& url);
    // Fetches the book list, keeps it as "/book.txt" and shows group 0; false when it failed.
    bool GetBooks0(const std::string& url, bool userAction = false);
    // The same through the engine's web loader, over the frames that follow; a failed load is
    // logged and changes nothing. Nothing starts it.
    engine::Routine GetBooks(std::string url);
    void ParserBookList(const std::string& path);
    // Reads one list page; none when the request failed (already reported).
    std::optional<std::vector<MusicInfo>> OnGetMusic(const std::string& address, bool userAction = false);
    void SearchMusic(const std::string& musicName);
    void ObjSetActive(engine::GameObject* obj, bool show);

    // Conversions nothing calls (library_text has the rule of the first two).
    static std::string UnicodeToString(const std::string& text) { return library_text::UnicodeToString(text); }
    static std::string StringToUnicode(const std::string& text) { return library_text::StringToUnicode(text); }
    // The Length bytes from index in reverse order, the k-th of them shifted left by 8 * (k % 4)
    // bits and summed (big-endian for up to four bytes); 0 for a length under 1 or bytes missing.
    static int toUnsignedInt(std::span<const std::uint8_t> bytes, int index, int Length);

    void UI1_backBtn();
    void ShouYe();
    void UI3_backBtn();
    void UI1_Books();
    void UI1_SearchMusic();
    void ShoucanQupu();
    void ShowUI1UI2UI3();
    void QuPuFenLei();

    // ---- covers ----
    void DownLoadData(const std::string& uri, const std::string& config, engine::GameObject* item);
    // Drops the covers still waiting (the one downloading still hands back, to a cell still bound to it).
    void Flush();
    std::size_t pendingCovers();

    // ---- account ----
    void ShowLogin();
    void HideLogin();
    void Godenglu();
    void GoLoginOK();
    void GoZhuce();
    void GoGetPasswe();
    void OnLogin();
    void OnLogin1(bool shoudong);
    void OnLoginInput();
    void OnRegisterInput();
    void OnLoginInputColor();
    void OnRegisterInputColor();
    void OnZhucemaRegister();
    void OnZhucemaGetpassword();
    void GetYanZhenMa(const std::string& phoneMber);
    void OnZhucePhone();
    void OnZhuce1();
    void OnGetPasswd();
    void OutLogin();
    void OutLogin2(bool userAction = false);
    void Zhuxiao();
    void XieYi();
    void Repeatlogin();
    void GetUSRinfo();
    SavedLogin& savedLogin() { return savedLogin_; }

private:
    enum class Outcome { Ok, Offline, Failed };
    struct Fetched {
        Outcome outcome = Outcome::Failed;
        std::string text;
    };
    // One request through the store's client; a failure is logged, and shown once for a user's action.
    Fetched Get(const std::string& url, bool userAction);
    Fetched Post(const std::string& url, const std::string& body, bool userAction);
    void Failed(const std::string& what, bool userAction);

    // Paging of one list: a fetch pending, the end reached, the end shown; a new list starts a new generation.
    struct Paging {
        int generation = 0;
        bool pending = false;
        bool ended = false;
        bool endShown = false;
        void Restart() {
            ++generation;
            pending = ended = endShown = false;
        }
    };
    std::optional<std::vector<MusicInfo>> OnGetMusic(const std::string& address, bool userAction, ListTotals* totals);
    void LoadMusic(engine::GameObject* cell, int index, bool isUpdate, bool home);
    void NextHomePage();
    void NextListPage(int index, bool isUpdate);
    // A new list in the score list panel: its totals and paging start afresh.
    void StartList(const std::string& url);
    void ShowScoreList(bool flushCovers);
    void OpenEntry(const ItemData& entry, engine::GameObject* cell, bool fromGrid);
    // Keeps a book list that has a first group as "/book.txt" and shows it; false when it did not.
    bool KeepBookList(const std::string& text, bool userAction);
    void SetSprite(engine::GameObject* target, const std::shared_ptr<engine::Sprite>& sprite);
    void ShowPlaceholder(engine::GameObject* item);
    void UpdateInfo();
    void ZhuxiaoSwitch();

    // Cover thread.
    struct CoverJob {
        std::string uri;
        CoverSlot* slot = nullptr;
        std::string imgPATH;
    };
    // What the cover thread hands back: a picture that decodes, or the reason it was dropped.
    struct CoverResult {
        CoverJob job;
        std::vector<std::uint8_t> bytes;
        std::shared_ptr<engine::Texture> texture;
        std::string warning;
    };
    void ThreadDownLoadImg();
    void FPointDown(const CoverJob& job);
    // Main thread: caches the pictures handed back and shows each on a cell still bound to it.
    void DrainCovers();
    static std::optional<std::vector<std::uint8_t>> DownByte(const std::string& uri, std::string* warning);
    void StopCoverThread();

    // Account helpers.
    // Panel 1 with the account panel, without asking the user info.
    void OpenLoginPanel();
    void ShowOnly(engine::GameObject* form);
    void ApplyInputState(bool loginForm);
    std::optional<std::string> FetchFormHash();
    void ForgetLogin();

    Paging homePaging_, listPaging_;
    ListTotals homeTotals_;
    SavedLogin savedLogin_;
    std::optional<std::pair<std::string, std::string>> confirmedLogin_;  // of the last login that succeeded

    std::shared_ptr<std::unordered_set<CoverSlot*>> slots_;
    std::mutex actionsLock_;
    std::condition_variable actionsWake_;
    std::deque<CoverJob> actions;
    std::deque<CoverResult> handedBack_;
    FramePump* pump_ = nullptr;
    std::atomic<bool> imgDowningTiaochu{false};
    bool stopCovers_ = false;
    std::thread coverThread_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
