// What the keyboard shows after the library hands it a score or a file: the settings panel the
// library was reached from is gone, and the play-along panel starts from the new score.
#include <gtest/gtest.h>

#include "library/Myweb.h"
#include "tests/library/ScorePageApp.h"

namespace {

using namespace library_testing;

struct HandOffApp : PageApp {
    Myweb* list = nullptr;
    explicit HandOffApp(PageServer& s) : PageApp(s, PageApp::SavedDemoLogin) {
        list = engine::GameObject::Find("Canvas")->FindChild("Myweb")->GetComponent<Myweb>();
    }
    // The library through the settings panel, as the user reaches it, and a score page's download.
    void Download(const std::string& sid) {
        ToLibrary();
        Open(sid);
        app.Tap("qupuBtn");
        app.Advance(2.5f);
    }
    // The online list's row, its score read.
    void FromTheOnlineList(int row) {
        ToLibrary();
        if (page->gameObject()->activeSelf()) app.Tap("HideThis");  // back from the last score page
        app.Tap("onlinelist");
        ASSERT_TRUE(WaitFor([&] { return list->musicList.size() > static_cast<std::size_t>(row); }));
        TapObject(Cell(list->UI_VerticalScrol, row));
        ASSERT_TRUE(WaitFor([&] { return !list->loading(); }));
        app.Advance(0.5f);
    }
    void ToLibrary() {
        kb->StopPlay();
        if (!kb->setobj->activeInHierarchy()) app.Tap("opensetcenter");
        ASSERT_TRUE(kb->setobj->activeInHierarchy());
        app.Tap("jiaochen");
        app.StepFrames(2);
    }
    bool SettingsShown() const {
        for (GameObject* board : {kb->iphonekeyboard, kb->ipadkeyboard, kb->keyboardPubuliu})
            if (board->FindChild("allcontor")->activeInHierarchy()) return true;
        return false;
    }
    void ClosePlayPanels() {
        for (GameObject* panel : {page->bofangObj, list->bofangObj}) panel->SetActive(false);
    }
    static std::string Entry(GameObject* panel, const char* name) {
        return panel->FindChild(name)->GetComponent<engine::InputField>()->text();
    }
};

TEST(HandOff, TheSettingsPanelIsGoneAfterEveryHandOff) {
    PageServer s;
    for (const char* mode : {"duzouboard", "chakanqupu"}) {
        HandOffApp t(s);
        t.app.Tap(mode);
        t.app.Advance(1.2f);
        const std::pair<const char*, std::string> downloads[] = {
            {"velto", "1"}, {"evo", t.Sid(5)}, {"music", t.Sid(9, 0)}, {"mid", t.Sid(6)},
            {"stl", t.Sid(7)}, {"drum", *t.Rows(8).at(0).sid}, {"mid again", t.Sid(6)}};
        for (const auto& [kind, sid] : downloads) {
            t.Download(sid);
            EXPECT_FALSE(t.SettingsShown()) << kind << " from " << mode;
            EXPECT_FALSE(t.kb->openSetobj) << kind << " from " << mode;
            t.ClosePlayPanels();
        }
        t.FromTheOnlineList(0);
        EXPECT_TRUE(t.list->bofangObj->activeSelf());
        EXPECT_FALSE(t.SettingsShown()) << "the online list from " << mode;
        // The settings button opens the panel of the layout shown.
        t.ClosePlayPanels();
        t.app.Tap("opensetcenter");
        EXPECT_TRUE(t.kb->setobj->activeInHierarchy()) << mode;
    }
}

TEST(HandOff, ThePlayAlongPanelStartsFromTheNewScoresOwnRange) {
    PageServer s;
    HandOffApp t(s);
    t.app.Tap("duzouboard");
    t.app.Advance(0.2f);
    t.Download("1");
    GameObject* panel = t.page->bofangObj;
    ASSERT_TRUE(panel->activeSelf());
    panel->FindChild("InputField1")->GetComponent<engine::InputField>()->SetText("2");
    panel->FindChild("InputField2")->GetComponent<engine::InputField>()->SetText("3");
    t.ClosePlayPanels();
    // A recording, which cannot loop, and a numbered-notation score of the online list.
    t.Download(t.Sid(9, 0));
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_EQ(HandOffApp::Entry(panel, "InputField1"), "");
    EXPECT_EQ(HandOffApp::Entry(panel, "InputField2"), "");
    t.ClosePlayPanels();
    GameObject* listPanel = t.list->bofangObj;
    listPanel->FindChild("InputField1")->GetComponent<engine::InputField>()->SetText("2");
    t.FromTheOnlineList(0);
    ASSERT_TRUE(listPanel->activeSelf());
    EXPECT_EQ(HandOffApp::Entry(listPanel, "InputField1"), "");
    // Played straight away, the whole score plays.
    t.kb->xunhuan = true;
    t.app.Tap("play");
    EXPECT_EQ(t.kb->qishi, 0);
    EXPECT_GT(t.kb->jiesu, 0);
}

}  // namespace
