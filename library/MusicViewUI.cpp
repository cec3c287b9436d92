// The score page: its reply, comments, favourite, video, picture score, cover and advert.
#include "library/MusicViewUI.h"

#include <filesystem>
#include <fstream>

#include "core/FileWrite.h"
#include "core/HttpHelper.h"
#include "core/IConstantInterface.h"
#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/WebAddress.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/WebLoader.h"
#include "engine/World.h"
#include "keyboard/KeyBoard.h"
#include "library/LibraryText.h"
#include "library/PlayAlongPanel.h"
#include "library/RecyclingListView.h"
#include "library/ShowImg.h"
#include "library/TestScrollDemo.h"
#include "library/WebView.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

// The score's id goes straight after the closing "sid=". The page request, the later comment pages
// (with "&page=N" behind the id) and the comment post share this address.
const char* const kView = "plugin.php?id=velto_down&app=yes&mod=view&sid=";

// A null object or one without a Text is passed over, so callers hand in scene fields and
// FindChild results unchecked.
void SetText(GameObject* o, const std::string& text) {
    if (auto* label = o ? o->GetComponent<engine::Text>() : nullptr) label->text = text;
}

// The tint is set back to white together with the sprite, so a colour left on the Image does not
// carry over to the new picture.
void SetSprite(GameObject* o, std::shared_ptr<engine::Sprite> sprite) {
    if (auto* image = o ? o->GetComponent<engine::Image>() : nullptr) {
        image->sprite = std::move(sprite);
        image->color = engine::Color::white();
    }
}

std::string ReplyText(const std::optional<std::string>& body) { return body ? HttpHelper::DecodeUtf8(*body) : ""; }

}  // namespace

// Looked up afresh at each call and null when the screen, the child or its component is absent;
// callers must test the result.
TestScrollDemo* MusicViewUI::Store() const {
    GameObject* script = UI ? UI->FindChild("DemoScript") : nullptr;
    return script ? script->GetComponent<TestScrollDemo>() : nullptr;
}

ShowImg* MusicViewUI::Pager() const { return showImg ? showImg->GetComponent<ShowImg>() : nullptr; }

std::string MusicViewUI::UrlEncode(const std::string& text) { return library_text::UrlEncode(text); }

void MusicViewUI::ObjSetActive(GameObject* obj, bool show) {
    if (obj) obj->SetActive(show);
}

// The second argument is ignored. The name matters later: OpenMusic refuses styles while it is
// empty, and StoreStyle writes it into the header of a stored style.
void MusicViewUI::Setuseinfo(const std::string& usrName, const std::string&) { usr = usrName; }

void MusicViewUI::HideThis() { gameObject()->SetActive(false); }

// ---- opening ----

void MusicViewUI::ShowMusicView(HttpHelper& http, const std::string& uri) {
    play_along_panel::Reset(bofangObj, jiepaisudu);
    // sid and httpHelper must be set before ShowMusicView2 runs: it ignores its own argument and
    // builds the address from sid, and FetchPage gives up without a helper. Only the helper's
    // address is kept, so the helper must live as long as the page uses it.
    sid = uri;
    httpHelper = &http;
    ShowMusicView2(uri);
    if (webView) webView->LoadUrl(IConstantInterface::BaseUrl() + "source/plugin/velto_down/guanggao/index.html");
}

void MusicViewUI::ResetPage() {
    // Nothing of the score shown before stays: a key the reply lacks shows nothing.
    for (GameObject* label : {title, chakan, xiazi, fenlei}) SetText(label, "");
    // With these emptied, a score whose reply names no download or video cannot act on the ids or
    // address of the one before.
    downurlid.clear();
    downurlsid.clear();
    videoUrl.clear();
    imgUrl.clear();
    for (GameObject* button : {qupuBtn, videoBtn, imgBtn}) ObjSetActive(button, false);
    SetSprite(zhutu, engine::Resources::LoadSprite("Png/piano"));
}

void MusicViewUI::InitComments(int headerHeight, bool moveTop) {
    if (!UI_VerticalScrol) return;
    auto* outer = scrollView ? scrollView->GetComponent<engine::ScrollRect>() : nullptr;
    // The callback holds a bare this, so the list must not ask for rows once the page is gone. It
    // reads pinglun at call time, which is why the vector can be cleared and refilled without a
    // new Init.
    UI_VerticalScrol->Init([this](GameObject* cell, int index, bool isUpdate) { UI_VerticalScroll_NormalCallBack(cell, index, isUpdate); },
                           1, headerHeight, 5, outer, scrollContent);
    UI_VerticalScrol->moveTop = moveTop;
}

void MusicViewUI::ShowMusicView2(const std::string&) {
    // Offline, the method returns before it touches anything, so the page stays as it was and
    // opening_ does not move.
    if (!HttpHelper::TestInternet()) return;
    // Queued work remembers the value it started under. A cover requested while this was 3 finds 4
    // after another score is opened, so it goes into the cache but not onto the page.
    ++opening_;
    page = 1;
    nextPageWanted_ = pagingEnded_ = false;
    gameObject()->SetActive(true);
    if (auto* field = inputFieldpinglun ? inputFieldpinglun->GetComponent<engine::InputField>() : nullptr) field->SetText("");
    // Scrolls the content back to its top; x keeps its value.
    if (scrollContent) scrollContent->transform().anchoredPosition = {scrollContent->transform().anchoredPosition->x, 0};
    ResetPage();
    // Show appends comments rather than replacing them, so the old ones must go before the first
    // page is fetched, or two scores' comments would mix.
    pinglun.clear();
    InitComments(550, true);
    if (UI_VerticalScrol) UI_VerticalScrol->ShowList(0);

    const auto reply = FetchPage(IConstantInterface::BaseUrl() + kView + library_text::EscapeComponent(sid), true);
    // FetchPage has already told the user why, so the page just closes.
    if (!reply) {
        HideThis();
        return;
    }
    Show(*reply);
    // ShowDetail leaves this button alone. It is decided here, after Show has stored the pictures,
    // and only for the first page of a score.
    ObjSetActive(imgBtn, !imgUrl.empty());
}

// Empty in three cases: no helper (silent), a failed request, and a reply that cannot be read.
// With `tell`, the last two each show their own message, so callers add none.
std::optional<PageReply> MusicViewUI::FetchPage(const std::string& url, bool tell) {
    if (!httpHelper) return std::nullopt;
    // The helper is shared with the store and keeps its limit between requests, so each request of
    // this page sets it first.
    httpHelper->maxReplyBytes = kMaxPageReply;
    const auto body = httpHelper->GetAndGetStream(url, contentType, "", true);
    if (!body) {
        engine::Debug::LogWarning("score page: GET " + url + " failed");
        if (tell) InterfaceSound::DialogMessage(TestScrollDemo::kRequestFailed, "确定");
        return std::nullopt;
    }
    std::string why;
    auto reply = score_page_text::ReadPageReply(ReplyText(body), &why);
    if (!reply) {
        engine::Debug::LogWarning("score page: the reply of " + url + " cannot be read: " + why);
        if (tell) InterfaceSound::DialogMessage(kError, "确定");
    }
    return reply;
}

// Comments of the reply are added to those already loaded; a caller that wants a fresh list has to
// clear pinglun first.
bool MusicViewUI::ParserJson(const std::string& json) {
    std::string why;
    const auto reply = score_page_text::ReadPageReply(json, &why);
    if (!reply) {
        engine::Debug::LogWarning("score page: the reply cannot be read: " + why);
        return false;
    }
    Show(*reply);
    return true;
}

void MusicViewUI::Show(const PageReply& reply) {
    // Pictures are replaced while comments are appended: with 10 loaded and 10 more in the reply,
    // the list is told 20, the total and not the number added.
    imgUrl = reply.pictures;
    pinglun.insert(pinglun.end(), reply.comments.begin(), reply.comments.end());
    if (UI_VerticalScrol) UI_VerticalScrol->ShowList(static_cast<int>(pinglun.size()));
    ShowDetail(reply.detail);
}

// A key the reply lacks leaves its label as it is. On opening, ResetPage has blanked them all; on
// a later comment page, the details already shown stay.
void MusicViewUI::ShowDetail(const PageDetail& d) {
    if (d.title) SetText(title, *d.title);
    if (d.view) SetText(chakan, "查看：" + *d.view);
    if (d.down) SetText(xiazi, "");
    if (d.downurlid) downurlid = *d.downurlid;
    if (d.downurlsid) {
        downurlsid = *d.downurlsid;
        ObjSetActive(qupuBtn, !downurlsid.empty());
    }
    if (d.cate) SetText(fenlei, "分类：" + *d.cate);
    if (d.video) {
        std::string url = *d.video, label = "视频";
        // The field may carry a button label behind the address: "X&btnname=Demo" gives the
        // address "X" and the label "Demo", 9 being the length of "&btnname=". Without that part
        // the default label is used. The length test below measures the whole field, before the
        // split.
        if (const std::size_t at = url.find("&btnname="); at != std::string::npos) {
            label = url.substr(at + 9);
            url = url.substr(0, at);
        }
        // Only a web address is ever loaded.
        const bool shown = d.video->size() >= 10 && IsWebAddress(url);
        // A refused address is stored as empty, so OpenVideo reports that there is no video
        // instead of loading it.
        videoUrl = shown ? url : "";
        if (shown && videoBtn) KeyBoard::SetLabel(videoBtn, label);
        ObjSetActive(videoBtn, shown);
    }
    // An absent key keeps the present cover; a key that is there but empty brings the piano
    // picture back through Cover.
    if (d.pic) Cover(d.pic);
}

void MusicViewUI::Cover(const std::optional<std::string>& pic) {
    const std::string value = pic.value_or("");
    std::string uri;
    // Values of up to three characters count as no cover. A full web address is used unchanged, a
    // plain relative path is escaped and put behind the base address, and anything else leaves uri
    // empty and ends at the piano picture.
    if (value.size() > 3) {
        if (IsWebAddress(value)) uri = value;
        else if (library_text::IsPlainRelativePath(value)) uri = IConstantInterface::BaseUrl() + library_text::EscapeForAddress(value);
    }
    if (uri.empty()) SetSprite(zhutu, engine::Resources::LoadSprite("Png/piano"));
    else DownLoadData(uri, "img", zhutu);
}

// ---- comments ----

void MusicViewUI::UI_VerticalScroll_NormalCallBack(GameObject* cell, int index, bool) {
    // The list can still ask for a row after pinglun was cleared, as after a posted comment. This
    // test also guarantees that front() below has an element.
    if (!cell || index < 0 || index >= static_cast<int>(pinglun.size())) return;
    const Pinglun& p = pinglun[static_cast<std::size_t>(index)];
    SetText(cell->FindChild("Text1"), p.author);
    SetText(cell->FindChild("Text2"), p.dateline);
    SetText(cell->FindChild("Text3"), p.message);
    // The last comment loaded came into view: the next page, in the next frame, while the server
    // has more than are loaded.
    const int count = pinglun.front().count, counts = pinglun.front().counts;
    const int loaded = static_cast<int>(pinglun.size());
    // Page size and total are read from the first comment. With count 10 and counts 25, row 9 on
    // page 1 asks for more (10 == 1 * 10, 10 < 25), as does row 19 on page 2. After page 3, 25 is
    // not 3 * 10, so a short page stops the paging by itself.
    if (count > 0 && !pagingEnded_ && !nextPageWanted_ && index + 1 == loaded && loaded == page * count && loaded < counts) {
        nextPageWanted_ = true;
        const engine::World* world = engine::World::Current();
        // Only a request is noted here. Fetching at once would grow pinglun and call ShowList
        // while the list is still inside its own row callback, with `p` referring into the vector.
        nextPageFrame_ = world ? world->frameCount() : 0;
    }
}

void MusicViewUI::Update() {
    const engine::World* world = engine::World::Current();
    // Strictly greater, so an Update later in the same frame does not fetch yet.
    if (nextPageWanted_ && world && world->frameCount() > nextPageFrame_) NextCommentPage();
}

void MusicViewUI::NextCommentPage() {
    // Cleared first, so a failure is not retried in every frame. Offline, pagingEnded_ stays false
    // and the last row can ask again when it is next filled.
    nextPageWanted_ = false;
    if (!HttpHelper::TestInternet()) return;
    const auto reply = FetchPage(IConstantInterface::BaseUrl() + kView + library_text::EscapeComponent(sid) + "&page=" +
                                     std::to_string(page + 1),
                                 true);
    if (!reply) {
        // A failed page ends the paging until the score is opened again; otherwise each return to
        // the last row would bring up the message once more.
        pagingEnded_ = true;
        return;
    }
    // Advanced only after a reply was read, because the row callback compares the number loaded
    // with page * count.
    ++page;
    if (reply->comments.empty()) pagingEnded_ = true;
    // Opening set this to true for a list that starts anew; here rows are added below those being
    // read.
    if (UI_VerticalScrol) UI_VerticalScrol->moveTop = false;
    Show(*reply);
}

void MusicViewUI::PingLun() {
    auto* field = inputFieldpinglun ? inputFieldpinglun->GetComponent<engine::InputField>() : nullptr;
    const std::string text = field ? field->text() : "";
    // The limits count UTF-16 units, not bytes: five Chinese characters are 15 bytes in UTF-8 but
    // 5 units, and pass. A character outside the basic plane counts as 2. Empty text is dropped
    // silently, 1 to 4 units and more than 100 get a message, 5 to 100 are sent.
    const std::size_t length = score_page_text::Utf16Length(text);
    if (length > 100) {
        InterfaceSound::DialogMessage("请小于100字", "确定");
        return;
    }
    if (length == 0) return;
    if (length < 5) {
        InterfaceSound::DialogMessage("内容要大于5个字符。", "确定");
        return;
    }
    if (!HttpHelper::TestInternet() || !httpHelper) return;
    std::string reply;
    try {
        httpHelper->maxReplyBytes = kMaxPageReply;
        reply = httpHelper->PostAndGetHtml(IConstantInterface::BaseUrl() + kView + library_text::EscapeComponent(sid),
                                           "message=" + UrlEncode(text), contentType, "", true);
    } catch (const HttpError& e) {
        // The POST reports failure by throwing, unlike the GET, which returns an empty optional.
        // The field is not cleared on this path, so the typed comment can be sent again.
        engine::Debug::LogWarning(std::string("score page: comment not posted: ") + e.what());
        InterfaceSound::DialogMessage(TestScrollDemo::kRequestFailed, "确定");
        return;
    }
    // The old comments go at once and the list is set up with a taller header (660 instead of 550)
    // until the reload below calls InitComments(550, true).
    pinglun.clear();
    InitComments(660, false);
    InterfaceSound::DialogMessage(reply, "确定");
    if (field) field->SetText("");
    // sid is read when the job runs, not now. If another score is opened or the page is hidden
    // within the half second, the comparison or the activeSelf test drops the reload.
    const int opening = opening_;
    Loom::QueueOnMainThread(
        [this, opening] {
            if (opening == opening_ && gameObject()->activeSelf()) ShowMusicView2(sid);
        },
        0.5f);
}

// ---- favourite, video, pictures ----

void MusicViewUI::ShoucanQupu() {
    if (!HttpHelper::TestInternet() || !httpHelper) return;
    httpHelper->maxReplyBytes = kMaxPageReply;
    const std::string url =
        IConstantInterface::BaseUrl() + "plugin.php?id=velto_down&app=yes&mod=favorites&sid=" + library_text::EscapeComponent(sid);
    const auto body = httpHelper->GetAndGetStream(url, contentType, "", true);
    if (!body) {
        engine::Debug::LogWarning("score page: GET " + url + " failed");
        InterfaceSound::DialogMessage(TestScrollDemo::kRequestFailed, "确定");
        return;
    }
    // The server's text is shown as it came, whatever the outcome it reports; only a request
    // without a body counts as failed here.
    InterfaceSound::DialogMessage(ReplyText(body), "确定");
}

namespace {

// The network test, then whether the score has what was asked for; the message says which failed.
bool Available(bool present, const char* missing) {
    // The network comes first, so an offline user is told about that and not that the score lacks
    // a video or pictures.
    if (!HttpHelper::TestInternet()) {
        InterfaceSound::DialogMessage(MusicViewUI::kNoNetwork, "确定");
        return false;
    }
    if (!present) InterfaceSound::DialogMessage(missing, "确定");
    return present;
}

}  // namespace

void MusicViewUI::OpenVideo() {
    // Available runs before webView is tested, so its messages appear even when there is no web
    // view.
    if (Available(!videoUrl.empty(), "当前乐曲没有视频。") && webView) webView->ShowPage(videoUrl);
}

void MusicViewUI::OpenJianpu() {
    if (!Available(!imgUrl.empty(), "当前乐曲没有图片曲谱。")) return;
    ObjSetActive(showImg, true);
    if (ShowImg* pager = Pager()) pager->ShowImage(imgUrl);
}

void MusicViewUI::GoLogo() {
    InterfaceSound::DialogMessage(kNotLoggedIn, "确定");
    // Without a store, only the message appears and the page closes.
    if (TestScrollDemo* store = Store()) store->ShowLogin();
    HideThis();
}

// ---- the byte download ----

void MusicViewUI::DownLoadData(const std::string& uri, const std::string& config, GameObject* item) {
    if (uri.empty()) return;
    const fs::path folder = fs::path(engine::Application::persistentDataPath) / "img";
    // Only covers are looked up on disk. The file name is derived from the address, so the same
    // address finds the same file again.
    if (config == "img") {
        std::error_code ec;
        const fs::path cache = folder / library_text::CoverFileName(uri);
        // The size is checked before the file is read into memory. On an error file_size returns
        // the largest value of its type, which fails the test, so an unreadable entry is simply
        // downloaded.
        if (fs::is_regular_file(cache, ec) && fs::file_size(cache, ec) <= kMaxCoverBytes) {
            std::ifstream in(cache, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // A cached file that is no picture is fetched again.
            if (engine::Texture::Decode(bytes, kMaxCoverSide)) {
                LoadImg(bytes, item);
                return;
            }
        }
    }
    FPointDown(uri, config, item, folder.string());
}

bool MusicViewUI::FPointDown(const std::string& uri, const std::string& config, GameObject* item, const std::string& imgPATH) {
    // Kinds other than "img" get the larger score limit.
    auto bytes = DownByte(uri, config == "img" ? kMaxCoverBytes : kMaxScoreBytes);
    if (!bytes) {
        engine::Debug::LogWarning("score page: " + uri + " not downloaded");
        // A missing cover is only logged, and the picture on the page stays. A score or package
        // was asked for by the user, so its failure is shown.
        if (config == "score" || config == "ove") InterfaceSound::DialogMessage(kError, "确定");
        return false;
    }
    const int opening = opening_;
    // The bytes are moved into the job and the strings copied, since the caller's are gone by
    // then; this and item are bare pointers and must still exist when it runs. Only covers are
    // tied to the opening: a score is handed on even if another page was opened meanwhile.
    Loom::QueueOnMainThread([this, bytes = std::move(*bytes), uri, config, item, imgPATH, opening] {
        if (config == "score") {
            DataLoad(bytes, uri);
            return;
        }
        if (config == "ove") {
            OpenOve(bytes);
            return;
        }
        // Decoding comes before writing, so bytes that are no picture, or one beyond
        // kMaxCoverSide, never enter the cache.
        if (config != "img" || !engine::Texture::Decode(bytes, kMaxCoverSide)) return;
        const std::string error = WriteFileAtomically(fs::path(imgPATH) / library_text::CoverFileName(uri),
                                                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        // A failed write costs only the cached copy; the cover is still shown from memory.
        if (!error.empty()) engine::Debug::LogWarning("score page: cover cache: " + error);
        // A cover of a page opened since is cached, not shown.
        if (opening == opening_) LoadImg(bytes, item);
    });
    return true;
}

std::optional<std::vector<std::uint8_t>> MusicViewUI::DownByte(const std::string& uri, std::size_t limit) {
    const auto body = HttpHelper::PlainGet(uri, limit, 10000, 60000);
    if (!body) return std::nullopt;
    return std::vector<std::uint8_t>(body->begin(), body->end());
}

void MusicViewUI::LoadImg(const std::vector<std::uint8_t>& data, GameObject* item) {
    // Score downloads pass no item. Data that does not decode leaves the present sprite in place.
    if (!item) return;
    auto texture = engine::Texture::Decode(data, kMaxCoverSide);
    if (!texture) return;
    SetSprite(item, engine::Sprite::FromTexture(std::move(texture), "cover"));
}

// ---- advert ----

void MusicViewUI::Guanggao() {
    // The advert is optional: with no network, helper or reply, the method ends without a message.
    if (!HttpHelper::TestInternet() || !httpHelper) return;
    httpHelper->maxReplyBytes = kMaxPageReply;
    const auto body = httpHelper->GetAndGetStream(IConstantInterface::BaseUrl() + "plugin.php?id=velto_down&app=yes&guanggao=yes",
                                                  contentType, "", true);
    if (!body) return;
    guanggaoStr = library_text::Trim(ReplyText(body));
    // The reply is split at '|': the picture's address first, then the link that OpenGuanggao
    // reads. Without a bar, find returns npos and substr takes the whole text as the picture.
    const std::string picture = library_text::Trim(guanggaoStr.substr(0, guanggaoStr.find('|')));
    engine::World* world = engine::World::Current();
    if (world && gameObject()->activeInHierarchy()) world->StartRoutine(this, OnGetMessage(picture));
}

// The address is taken by value because the routine goes on after Guanggao has returned and its
// local string is gone.
engine::Routine MusicViewUI::OnGetMessage(std::string url) {
    engine::WebRequest request;
    request.url = url;
    request.textureMaxSide = kMaxCoverSide;
    // An address that is not a web address makes no request and leaves the guard empty; the wait
    // is then skipped, and the error branch handles it together with failed loads.
    engine::LoadGuard load(IsWebAddress(url) ? engine::WebLoader::Get(request) : nullptr);
    if (load.get()) co_await engine::AwaitLoad{load.get()};
    if (!load.get() || !load->error().empty()) {
        InterfaceSound::DialogMessage(kError, "确定");
        engine::Debug::LogWarning("php请求错误: 代码为" + (load.get() ? load->error() : "not a web address: " + url));
        co_return;
    }
    SetSprite(GuanggaoObj, engine::Sprite::FromTexture(load->texture(), url));
}

// ---- utilities ----

engine::Routine MusicViewUI::DelayToInvokeDo(std::function<void()> action, float delaySeconds) {
    // The action is a parameter by value, so it survives the wait in the routine's own frame; an
    // empty one is skipped.
    co_await engine::Seconds{delaySeconds};
    if (action) action();
}

int MusicViewUI::toUnsignedInt(std::span<const std::uint8_t> wwwByte, int index, int Length) {
    // The index is compared with the size before the subtraction, which therefore cannot wrap
    // below zero.
    if (Length <= 0 || index < 0 || static_cast<std::size_t>(index) > wwwByte.size() ||
        static_cast<std::size_t>(Length) > wwwByte.size() - static_cast<std::size_t>(index))
        return 0;
    std::uint32_t value = 0;
    // Bytes 01 02 give 1, then 1 * 256 + 2 = 258. Four bytes with the top bit set come out
    // negative: FF FF FF FF is -1.
    for (int k = 0; k < Length; ++k) value = (value << 8) | wwwByte[static_cast<std::size_t>(index + k)];
    return static_cast<int>(value);
}

std::string MusicViewUI::UnicodeToString(const std::string& unicode) { return library_text::UnicodeToString(unicode); }

std::string MusicViewUI::StringToUnicode(const std::string& value) { return library_text::StringToUnicode(value); }

void MusicViewUI::OpenGuanggao() {
    const std::size_t bar = guanggaoStr.find('|');
    if (bar == std::string::npos) return;
    // Takes the text between the first and second bar: in "a.png|b|c" the bars are at 5 and 7, so
    // one character, "b", is taken from position 6. Without a second bar the count becomes huge
    // and substr stops at the end of the text.
    const std::string link = library_text::Trim(guanggaoStr.substr(bar + 1, guanggaoStr.find('|', bar + 1) - bar - 1));
    if (IsWebAddress(link)) InterfaceSound::OpenUrl(link);
    else engine::Debug::LogWarning("score page: advert link \"" + link + "\" is not a web address");
}
