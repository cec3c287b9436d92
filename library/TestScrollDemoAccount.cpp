// The account panel of the store: login, registration with an SMS code, a new password, logout,
// removal from the device, and the saved login.
#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "library/RecyclingListView.h"
#include "library/TestScrollDemo.h"

using engine::GameObject;

namespace {

// Both already contain a "?", so callers put Base() in front and add further parameters with "&".
const char* const kPlugin = "plugin.php?id=velto_down&app=yes";
const char* const kSms = "plugin.php?id=tormelax_sms:homesms";

// Characters of a UTF-8 text (code points).
std::size_t Characters(const std::string& s) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so only the first byte of each
    // character counts: "维拓" is six bytes and gives 2, enough for the shortest name OnLogin1
    // accepts.
    std::size_t n = 0;
    for (char ch : s)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

// A missing field reads as empty text, which the length checks of the forms then reject.
std::string TextOf(const engine::InputField* field) { return field ? field->text() : std::string(); }

void SetText(engine::InputField* field, const std::string& text) {
    if (field) field->SetText(text);
}

// A missing checkbox counts as not ticked, so consent is not assumed.
bool Ticked(const engine::Toggle* t) { return t && t->isOn(); }

// "success" as one whole "|"-field of the reply.
bool Succeeded(const std::string& reply) {
    // For "ann|success" the first pass compares "ann", start moves to 4, and the last field
    // matches. "unsuccessful" does not match, because whole fields are compared. In the last field
    // end is npos; substr cuts the oversized length at the end of the text.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = reply.find('|', start);
        if (library_text::Trim(reply.substr(start, end - start)) == "success") return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// Without a "|" find gives npos and the whole reply is the first field.
std::string FirstField(const std::string& reply) { return library_text::Trim(reply.substr(0, reply.find('|'))); }

void Say(const std::string& text) { InterfaceSound::DialogMessage(text, "确定"); }

void Label(GameObject* parent, const char* child, const std::string& text) {
    GameObject* o = parent ? parent->FindChild(child) : nullptr;
    if (auto* label = o ? o->GetComponent<engine::Text>() : nullptr) label->text = text;
}

}  // namespace

// The panel opens first with whatever form it last had. The reply to the user info request may
// then switch it to the logged-in form; "notlogin" leaves it alone.
void TestScrollDemo::ShowLogin() {
    OpenLoginPanel();
    GetUSRinfo();
}

void TestScrollDemo::OpenLoginPanel() {
    UI1UI2UI3(1);
    ObjSetActive(login, true);
}

void TestScrollDemo::HideLogin() { ObjSetActive(login, false); }

void TestScrollDemo::ShowOnly(GameObject* form) {
    // The forms are compared by pointer, so showing one hides the other three. The surrounding
    // login panel is not touched and must be opened separately.
    for (GameObject* f : {loginmsg, loginok, registerformPhone, getpasswordform}) ObjSetActive(f, f == form);
}

void TestScrollDemo::Godenglu() { ShowOnly(loginmsg); }
void TestScrollDemo::GoLoginOK() { ShowOnly(loginok); }
void TestScrollDemo::GoZhuce() { ShowOnly(registerformPhone); }
void TestScrollDemo::GoGetPasswe() { ShowOnly(getpasswordform); }

void TestScrollDemo::OnLogin() {
    // The queued call holds a plain this and may run after the component is gone, so it tests the
    // token before touching a member. The token has to be weak: a shared copy in the queue would
    // keep it from expiring.
    std::weak_ptr<int> alive = alive_;
    Loom::QueueOnMainThread([this, alive] {
        if (!alive.expired()) OnLogin1(true);
    });
}

// With shoudong true the login form's own checkbox must be ticked and a failed request is shown to
// the user. OnZhuce1 passes false, having already checked the consent box of the registration
// form.
void TestScrollDemo::OnLogin1(bool shoudong) {
    if (!HttpHelper::TestInternet()) return;
    if (shoudong && !Ticked(toggle2)) {
        Say(kAgreement);
        return;
    }
    usr = TextOf(usename);
    pwd = TextOf(mima);
    if (Characters(usr) < 2 || Characters(pwd) < 6) {
        Say("用户名或者密码输入有误。");
        return;
    }
    const Fetched f = Post(Base() + kSms + "&act=phonemimalogin&loginsubmit=yes&app=yes",
                           library_text::FormBody({{"phone_login", usr}, {"phone_password", pwd}}), shoudong);
    if (f.outcome != Outcome::Ok) return;
    // A refused login leaves confirmedLogin_ and the session name as they were; the server's text
    // is shown unless it is blank.
    if (!Succeeded(f.text)) {
        if (!library_text::Trim(f.text).empty()) Say(f.text);
        return;
    }
    Label(loginok, "usrname", FirstField(f.text) + "，欢迎回来！");
    // Only this login, with its own name and password, may become the saved login.
    confirmedLogin_ = {usr, pwd};
    // The login is finished by the later user info request, not here: its reply sets isLogo, saves
    // confirmedLogin_ and opens the logged-in form. confirmedLogin_ therefore has to be set before
    // this is queued.
    std::weak_ptr<int> alive = alive_;
    Loom::QueueOnMainThread([this, alive] {
        if (!alive.expired()) GetUSRinfo();
    }, 0.3f);
    // The shared name is kept URL-encoded, the form setScorePageUser expects, while the member usr
    // keeps it as typed.
    ScenePublicVar::usr = library_text::UrlEncode(usr);
    if (setScorePageUser) setScorePageUser(ScenePublicVar::usr);
}

// The reply is sorted by elimination: "notlogin" first, then "repeat login", and any other text
// that is not blank counts as a logged-in user. A new kind of refusal from the server must be
// tested before the last step, or it would be taken for a login.
void TestScrollDemo::GetUSRinfo() {
    const Fetched f = Get(Base() + kPlugin + "&usrinfo=yes", false);
    const std::string reply = library_text::Trim(f.text);
    // Only a real answer counts: no network or a failed request changes nothing.
    if (f.outcome != Outcome::Ok || reply.empty()) return;
    if (reply.find("notlogin") != std::string::npos) {
        ScenePublicVar::isLogo = false;
        return;
    }
    if (reply.find("repeat login") != std::string::npos) {
        ScenePublicVar::isLogo = false;
        Repeatlogin();
        return;
    }
    ScenePublicVar::isLogo = true;
    // A reply such as "A|5" gives the label "用户组：A".
    Label(loginok, "pubi", "用户组：" + FirstField(reply));
    // Empty unless OnLogin1 succeeded since the last logout; in that case the login stored earlier
    // stays as it is.
    if (confirmedLogin_) savedLogin_.Save(confirmedLogin_->first, confirmedLogin_->second);
    GoLoginOK();
}

void TestScrollDemo::ApplyInputState(bool loginForm) {
    // Each form has its own checkbox: toggle2 for login, toggle for registration.
    const bool ticked = Ticked(loginForm ? toggle2 : toggle);
    engine::ColorBlock colors;
    const engine::Color grey = engine::Color::rgb255(200, 200, 200);
    if (ticked) {
        colors.normalColor = engine::Color::white();
        colors.highlightedColor = colors.selectedColor = engine::Color::rgb255(245, 245, 245);
        colors.pressedColor = colors.disabledColor = grey;
    } else {
        // One grey for all five states, so a locked field looks the same whether it is pointed at,
        // selected or disabled.
        colors.normalColor = colors.highlightedColor = colors.selectedColor = colors.pressedColor = colors.disabledColor = grey;
    }
    colors.colorMultiplier = 1;
    colors.fadeDuration = 0;
    const auto apply = [&](engine::InputField* field) {
        if (!field) return;
        field->interactable = ticked;
        field->colors = colors;
    };
    if (loginForm) {
        ObjSetActive(loginMengban, !ticked);
        apply(usename);
    } else {
        ObjSetActive(registerPhoneMengban, !ticked);
        ObjSetActive(registerNameMengban, !ticked);
        apply(phoneusename);
        apply(phone);
    }
}

// Lifts the cover only; whether the field can be edited, and its colours, are set by
// ApplyInputState.
void TestScrollDemo::OnLoginInput() {
    if (Ticked(toggle2)) ObjSetActive(loginMengban, false);
    else Say(kAgreement);
}

void TestScrollDemo::OnRegisterInput() {
    if (!Ticked(toggle)) {
        Say(kAgreement);
        return;
    }
    ObjSetActive(registerPhoneMengban, false);
    ObjSetActive(registerNameMengban, false);
}

void TestScrollDemo::OnLoginInputColor() {
    // The checkbox is read when the queued call runs, not now, so after several quick clicks each
    // call applies the state it finds at that moment.
    std::weak_ptr<int> alive = alive_;
    Loom::QueueOnMainThread([this, alive] {
        if (!alive.expired()) ApplyInputState(true);
    }, 0.1f);
}

void TestScrollDemo::OnRegisterInputColor() {
    std::weak_ptr<int> alive = alive_;
    Loom::QueueOnMainThread([this, alive] {
        if (!alive.expired()) ApplyInputState(false);
    }, 0.1f);
}

void TestScrollDemo::OnZhucemaRegister() {
    // The number is copied now, so editing the field before the queued call runs does not change
    // where the code is sent.
    const std::string number = TextOf(phone);
    std::weak_ptr<int> alive = alive_;
    Loom::QueueOnMainThread([this, alive, number] {
        if (!alive.expired()) GetYanZhenMa(number);
    });
}

void TestScrollDemo::OnZhucemaGetpassword() {
    const std::string number = TextOf(getpasswordphone);
    std::weak_ptr<int> alive = alive_;
    Loom::QueueOnMainThread([this, alive, number] {
        if (!alive.expired()) GetYanZhenMa(number);
    });
}

// The three forms that post a formhash fetch it just before posting, through the same client and
// so in the same session. The request counts as the user's action, so a failure is already shown
// and callers just return on nullopt.
std::optional<std::string> TestScrollDemo::FetchFormHash() {
    const Fetched f = Get(Base() + kPlugin + "&getformhash=yes", true);
    if (f.outcome != Outcome::Ok) return std::nullopt;
    return library_text::Trim(f.text);
}

// Shared by registration and the new password form. Only the length of the number is tested here;
// the server's answer is shown as it comes, whether it sent the code or refused.
void TestScrollDemo::GetYanZhenMa(const std::string& phoneMber) {
    if (!HttpHelper::TestInternet()) return;
    if (Characters(phoneMber) != 11) {
        Say("手机号码错误。");
        return;
    }
    const auto hash = FetchFormHash();
    if (!hash) return;
    const Fetched f = Post(Base() + kSms + "&act=sendseccode&clienttype=web&app=yes",
                           library_text::FormBody({{"formhash", *hash}, {"phone", phoneMber}}), true);
    if (f.outcome == Outcome::Ok) Say(f.text);
}

void TestScrollDemo::OnZhucePhone() {
    std::weak_ptr<int> alive = alive_;
    Loom::QueueOnMainThread([this, alive] {
        if (!alive.expired()) OnZhuce1();
    });
}

// The local checks all come before FetchFormHash, so a mistake in the form costs no request, and
// the first one found is the only one reported.
void TestScrollDemo::OnZhuce1() {
    if (!HttpHelper::TestInternet()) return;
    const std::string name = TextOf(phoneusename), number = TextOf(phone), password = TextOf(phoneregistermima1),
                      repeated = TextOf(phoneregistermima2), code = TextOf(phoneYanzhenma);
    // The encoded name is only used to find a question mark: "an?n" becomes "an%3Fn" and is
    // refused. Both spellings are tested because hex digits may be written in either case. The
    // form itself is posted with the name as typed.
    const std::string encoded = library_text::UrlEncode(name);
    if (encoded.find("%3f") != std::string::npos || encoded.find("%3F") != std::string::npos) {
        Say("用户名有特殊字符，请使用数字或者字母作为用户名。");
        return;
    }
    if (Characters(number) != 11) return Say("手机号码错误。");
    if (Characters(password) < 6) return Say("密码太短，需要6位以上。");
    if (password != repeated) return Say("两次密码不一样。");
    if (!Ticked(toggle)) return Say(kAgreement);
    const auto hash = FetchFormHash();
    if (!hash) return;
    const Fetched f = Post(Base() + kSms + "&act=aloneregister&inajax=1&velto=yes&app=yes",
                           library_text::FormBody({{"formhash", *hash},
                                                   {"tormelax_sms_alone_submit", "true"},
                                                   {"alone_phone_reg", number},
                                                   {"alone_seccode", code},
                                                   {"alone_username", name},
                                                   {"alone_password1", password},
                                                   {"alone_password2", repeated}}),
                           true);
    if (f.outcome != Outcome::Ok) return;
    if (!Succeeded(f.text)) return Say("注册失败。" + f.text);
    // OnLogin1 reads its name and password from these fields, so they must be filled before it is
    // called. The phone number serves as the login name, not the name just chosen.
    SetText(usename, number);
    SetText(mima, password);
    ObjSetActive(loginmsg, true);
    ObjSetActive(loginok, false);
    ObjSetActive(registerformPhone, false);
    OnLogin1(false);
    Say("注册成功，欢迎您！");
}

void TestScrollDemo::OnGetPasswd() {
    if (!HttpHelper::TestInternet()) return;
    const std::string number = TextOf(getpasswordphone), password = TextOf(getpasswordmima1),
                      repeated = TextOf(getpasswordmima2), code = TextOf(getpasswordYanzhenma);
    if (Characters(number) != 11) return Say("手机号码错误。");
    if (Characters(password) < 6) return Say("密码太短，需要6位以上。");
    if (password != repeated) return Say("两次密码不一样。");
    const auto hash = FetchFormHash();
    if (!hash) return;
    const Fetched f = Post(Base() + kSms + "&act=lostpw&lostpwsubmit=yes&infloat=yes&app=yes",
                           library_text::FormBody({{"formhash", *hash},
                                                   {"phone_zhaohui", number},
                                                   {"newpassword", repeated},
                                                   {"seccode", code}}),
                           true);
    if (f.outcome != Outcome::Ok) return;
    if (!Succeeded(f.text)) return Say("设置失败。" + f.text);
    // The login form is filled in and shown, but no login is started: the user still has to press
    // the button.
    SetText(usename, number);
    SetText(mima, repeated);
    Godenglu();
    Say("设置成功。");
}

void TestScrollDemo::OutLogin() {
    std::weak_ptr<int> alive = alive_;
    Loom::QueueOnMainThread([this, alive] {
        if (!alive.expired()) OutLogin2(true);
    });
}

void TestScrollDemo::OutLogin2(bool userAction) {
    // Sent before the cookies are dropped, because the server needs them to know which session to
    // end. The result is not looked at.
    Get(Base() + kPlugin + "&logout=yes", userAction);
    // The session ends here too, whether or not the server heard it.
    httpHelper.SetCC(nullptr);
    Godenglu();
    ScenePublicVar::isLogo = false;
    ScenePublicVar::usr.clear();
    // Without this a later GetUSRinfo could save the login the user has just left.
    confirmedLogin_.reset();
    if (setScorePageUser) setScorePageUser("");
    UI1UI2UI3(1);
    tuiJianList.clear();
    tuijianCurrentPage = 1;
    // List, page number, paging and totals are reset together; the new generation sets the fresh
    // list apart from a page fetch begun for the old one.
    homePaging_.Restart();
    homeTotals_ = {};
    if (auto rows = OnGetMusic(tuijianUrl, false, &homeTotals_)) {
        tuiJianList = std::move(*rows);
        // With a total of 20, a first page of 20 rows ends the list and one of 12 leaves it open.
        // When the request fails this is skipped, so the list is empty but not marked as ended.
        if (tuiJianList.empty() || static_cast<int>(tuiJianList.size()) >= homeTotals_.currentBookMusicCount)
            homePaging_.ended = true;
    }
    InitUI(true, true, true);
    UI1_VerticalStartScrollView(static_cast<int>(tuiJianList.size()), true);
    if (UI1_VerticalScroll) UI1_VerticalScroll->moveTop = false;
    GetBooks0(Base() + "source/plugin/velto_down/fenlei/book.txt", false);
}

// Callers run OutLogin2 first, which clears confirmedLogin_; otherwise the next user info reply
// could write the deleted login back.
void TestScrollDemo::ForgetLogin() {
    savedLogin_.Delete();
    SetText(usename, "");
    SetText(mima, "");
}

void TestScrollDemo::Repeatlogin() {
    // Not a user's action, so a failed logout request is only logged and does not add a second
    // message to the one below. It also selects the login form that OpenLoginPanel then reveals.
    OutLogin2();
    Say("您的账号已在别处登录，如果不是本人操作，请修改密码。");
    ForgetLogin();
    // The panel only: asking the user info again would come back here while the server says the same.
    OpenLoginPanel();
    if (hideScorePage) hideScorePage();
}

void TestScrollDemo::Zhuxiao() {
    Say("您的账号已经注销，感谢您的使用！");
    OutLogin2(true);
    ForgetLogin();
}

void TestScrollDemo::XieYi() { InterfaceSound::OpenUrl(Base() + "app/sarnelxieyi.html"); }
