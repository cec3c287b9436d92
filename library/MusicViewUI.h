#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "library/ScorePageText.h"

class HttpHelper;
class Jianpu;
class RecyclingListView;
class ShowImg;
class TestScrollDemo;
class WebView;

// The score page of the online library, on "Canvas/UI/musicviewui": the page reply of one score
// (title, views, category, cover, video, picture score, download), its comments in a paged list,
// posting a comment, a favourite; the byte download with its next-frame hand-off; the download of
// the score's file and its hand-off by type to the practice views and the choosers, and the
// play-along panel.
class MusicViewUI : public engine::Component {
public:
    static constexpr const char* kError = "发生错误，重新打开试试！";
    static constexpr const char* kNoNetwork = "没有网络。";
    static constexpr const char* kNotLoggedIn = "您没有登录。";
    static constexpr std::size_t kMaxPageReply = 8u << 20;
    static constexpr std::size_t kMaxScoreBytes = 32u << 20;
    static constexpr std::size_t kMaxCoverBytes = 8u << 20;
    static constexpr int kMaxCoverSide = 4096;

    // ---- scene objects ----
    RecyclingListView* UI_VerticalScrol = nullptr;  // the comments
    engine::GameObject* showImg = nullptr;          // the picture pager, with ShowImg
    engine::GameObject* UI = nullptr;               // the library screen; its child "DemoScript" is the store
    engine::GameObject* zhutu = nullptr;            // the cover
    engine::GameObject* title = nullptr;
    engine::GameObject* chakan = nullptr;  // views
    engine::GameObject* xiazi = nullptr;   // downloads
    engine::GameObject* fenlei = nullptr;  // category
    engine::GameObject* inputFieldpinglun = nullptr;
    engine::GameObject* jiepaisudu = nullptr;  // the play-along panel's tempo slider
    engine::GameObject* videoBtn = nullptr;
    engine::GameObject* imgBtn = nullptr;
    engine::GameObject* qupuBtn = nullptr;  // download
    engine::GameObject* GuanggaoObj = nullptr;
    engine::GameObject* bantanpubuliu = nullptr;  // the accompaniment-key lane
    engine::GameObject* bofangObj = nullptr;      // the play-along panel
    engine::GameObject* scrollView = nullptr;     // "ScrollView" of the page, and its "Content"
    engine::GameObject* scrollContent = nullptr;
    WebView* webView = nullptr;  // on "Main Camera"

    // ---- state ----
    HttpHelper* httpHelper = nullptr;  // the store's, lent at each opening: the login goes along
    std::string contentType = "application/x-www-form-urlencoded";
    std::string usr;  // the logged-in name, URL-encoded; "" while nobody is
    std::string sid, downurlid, downurlsid;
    int page = 1;
    std::vector<Pinglun> pinglun;
    std::vector<std::string> imgUrl;
    std::string videoUrl;
    std::shared_ptr<Jianpu> jianpu;
    std::string guanggaoStr;

    void Update() override;

    // ---- entry points ----
    void ShowMusicView(HttpHelper& http, const std::string& uri);
    void Setuseinfo(const std::string& usrName, const std::string& pwd);
    void HideThis();

    // ---- controls ----
    void ShoucanQupu();
    void OpenVideo();
    void OpenJianpu();
    void PingLun();
    void ObjSetActive(engine::GameObject* obj, bool show);
    void OpenGuanggao();
    // The comment field keeps what is typed; the list shows the spaces of comments as no-break spaces.
    void PingLunInputField() {}

    // ---- the page ----
    void ShowMusicView2(const std::string& uri);
    // Reads a page reply and shows it whole, or changes nothing and returns false.
    bool ParserJson(const std::string& json);
    void UI_VerticalScroll_NormalCallBack(engine::GameObject* cell, int index, bool isUpdate);
    void GoLogo();
    static std::string UrlEncode(const std::string& text);

    // ---- the byte download ----
    void DownLoadData(const std::string& uri, const std::string& config, engine::GameObject* item);
    // Downloads in this frame and hands the bytes on in the next (kind "score": by the file's type;
    // "ove": a score package to OpenOve; "img": a cover); false when the download failed.
    bool FPointDown(const std::string& uri, const std::string& config, engine::GameObject* item, const std::string& imgPATH);
    // A plain GET without cookies or User-Agent: the body of a 2xx reply of at most `limit` bytes.
    static std::optional<std::vector<std::uint8_t>> DownByte(const std::string& uri, std::size_t limit = kMaxScoreBytes);
    void LoadImg(const std::vector<std::uint8_t>& data, engine::GameObject* item);
    void Guanggao();
    engine::Routine OnGetMessage(std::string url);

    // ---- utilities nothing calls ----
    // Waits delaySeconds of engine time, then runs the action.
    engine::Routine DelayToInvokeDo(std::function<void()> action, float delaySeconds);
    // The Length bytes from index as one big-endian number (the last four of them count); 0 for
    // no bytes, a length under 1 or bytes missing.
    static int toUnsignedInt(std::span<const std::uint8_t> wwwByte, int index, int Length);
    static std::string UnicodeToString(const std::string& unicode);
    static std::string StringToUnicode(const std::string& value);

    // ---- download and hand-off ----
    void Bofang();
    bool OpenMusic(const std::string& uri);
    // `name` names a stored style or drum set; without one the page's title does.
    void DataLoad(const std::vector<std::uint8_t>& data, const std::string& uri, const std::string& name = "");
    // A file the app is opened with (its checks made): one of a type a download may be goes
    // through the same hand-off, from the start panel into the score view for a score; false for
    // any other type.
    bool OpenGivenFile(const std::vector<std::uint8_t>& data, const std::string& path);
    // The numbered-notation text of a scrambled one; none when it does not descramble or the
    // table (the setting "scramble") is missing.
    static std::optional<std::string> DecryptDES(const std::string& scrambled);
    void Openpubuliu(const std::vector<std::uint8_t>& data);
    // A score package as falling notes, in the falling-notes layout (switched to first, the notes
    // half a second later, as for a MIDI file). Nothing in the app hands one over.
    void OpenOve(const std::vector<std::uint8_t>& data);
    void BottonTuch();
    void Playmusic();
    // The play-along panel's close button: the panel goes, the keys come back.
    void ClosePanel();

private:
    TestScrollDemo* Store() const;
    ShowImg* Pager() const;
    void InitComments(int headerHeight, bool moveTop);
    void ResetPage();
    // A page reply read whole: its pictures, its comments after those shown, its details.
    void Show(const PageReply& reply);
    void ShowDetail(const PageDetail& d);
    void Cover(const std::optional<std::string>& pic);
    std::optional<PageReply> FetchPage(const std::string& url, bool tell);
    void NextCommentPage();
    // Stores a downloaded style or drum set; "" or the failure.
    std::string StoreStyle(const std::vector<std::uint8_t>& data, bool style, const std::string& name);
    // The keyboard after a hand-off that failed: its keys unless the library screen is shown.
    void GiveKeysBack();
    // Half a second after falling notes were loaded: the panel, the library screen and the lane go.
    void HideForFallingNotes();
    // The play-along panel for the score read, with the lane or without it.
    void OpenPanel(bool lane, const std::string& label = "");

    int opening_ = 0;            // each load of the page; later replies of an older one are dropped
    bool nextPageWanted_ = false;
    long nextPageFrame_ = 0;     // the frame in which the last loaded comment came into view
    bool pagingEnded_ = false;
};
