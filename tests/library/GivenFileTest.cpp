// Files given to the desktop app (on the command line or dropped on the window) that a download
// may be: through the desktop host's checks, then the score page's hand-off.
#include <gtest/gtest.h>

#include <unistd.h>

#include "core/InterfaceSound.h"
#include "core/ScenePublicVar.h"
#include "core/Settings.h"
#include "host/desktop/DesktopHost.h"
#include "library/MusicViewUI.h"
#include "library/ScoreScramble.h"
#include "library/TestScrollDemo.h"
#include "practice/Jianpu.h"
#include "practice/Pubuliu.h"
#include "scenes/AppScene.h"
#include "tests/library/StoreApp.h"

namespace {

using namespace library_testing;

// The app with the desktop host as its activity, opened with a file.
struct GivenApp {
    // Must stay declared before desktop, whose initializer uses app.world().
    testing_support::AppHarness app;
    host::desktop::DesktopHost desktop;
    KeyBoard* kb = nullptr;
    MusicViewUI* page = nullptr;
    explicit GivenApp(const fs::path& file) : desktop(app.world(), Options(file)) {
        // Set before the scene is built and the pause broadcast, so the host is already the
        // activity when the app asks for its file.
        InterfaceSound::SetActivity(&desktop);
        Settings::Override("scramble", "kqxmzpwjrtunysvh");
        scenes::BuildAppScene(app.world());
        app.StepFrames(1);
        app.world().BroadcastPause(false);  // the app comes to the front and reads its file
        kb = KeyBoard::keyBoard;
        page = kb->testScrollDemo->musicViewUI->GetComponent<MusicViewUI>();
    }
    // Runs before the members are destroyed, so the static activity pointer does not outlive
    // desktop.
    ~GivenApp() { InterfaceSound::SetActivity(&app.host()); }
    // Static because the constructor calls it in the initializer list, before the object is
    // complete.
    static host::desktop::DesktopHost::Options Options(const fs::path& file) {
        host::desktop::DesktopHost::Options o;
        o.openedFile = file.string();
        o.sound = false;
        return o;
    }
    // Gives an empty string when no dialog is open.
    std::string Dialog() { return desktop.dialogs().Current().value_or(""); }
};

// A missing object or Text component yields "?", so a failed lookup shows up as a failed
// comparison instead of a crash.
std::string TextOf(const GameObject* o) {
    const auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text.value() : "?";
}

fs::path Put(const fs::path& folder, const std::string& name, const std::string& bytes) {
    const fs::path p = folder / name;
    WriteFile(p, bytes);
    return p;
}

TEST(GivenFile, AScoreOrAMidiFileOpensAsADownloadOfItWouldFromTheStartPanel) {
    // The process id keeps test processes that run side by side out of each other's folder; the
    // other tests here add a suffix of their own.
    const fs::path folder = fs::temp_directory_path() / ("velto-given-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string ode = ReadFile(testing_support::TestFile("practice/fixtures/ode_to_joy.txt"));
    // Scrambled with the same key that GivenApp sets as an override, so the page can turn it back
    // into the score.
    const fs::path velto = Put(folder, "欢乐颂.velto", score_scramble::Scramble(ode, "kqxmzpwjrtunysvh"));
    const fs::path mid = Put(folder, "scale.mid", ReadFile(testing_support::TestFile("keyboard/fixtures/midi/test-c-major-scale.mid")));
    {
        // Each app lives in its own block: it is gone before the next one starts and sets the
        // static keyboard again.
        GivenApp t(velto);
        t.app.Advance(1.2f);
        ASSERT_TRUE(t.page->bofangObj->activeSelf());
        EXPECT_FALSE(t.kb->beginPanel->activeSelf());
        EXPECT_TRUE(t.kb->pubuliu);
        EXPECT_EQ(TextOf(t.page->bofangObj->FindChild("shezhixunhua")), "设置循环，当前曲谱小节总数为：16");
        // Recordings go through "temp.vt", so its absence shows that the score took the other
        // path.
        EXPECT_FALSE(fs::exists(t.app.dataFolder() / "temp.vt"));
    }
    {
        GivenApp t(mid);
        t.app.Advance(1.2f);
        // Checked before the next line dereferences the optional.
        ASSERT_TRUE(KeyBoard::pubuliuClass->midiEvents.has_value());
        EXPECT_FALSE(KeyBoard::pubuliuClass->midiEvents->empty());
        EXPECT_FALSE(t.kb->beginPanel->activeSelf());
        t.app.Advance(1.5f);
        EXPECT_FALSE(t.kb->isMusicUI);
    }
    fs::remove_all(folder);
}

TEST(GivenFile, AStyleIsStoredUnderItsFileNameAndOtherFilesStayRecordings) {
    const fs::path folder = fs::temp_directory_path() / ("velto-given-" + std::to_string(getpid()) + "-b");
    fs::create_directories(folder);
    const std::string styleBytes = ReadFile(fs::path(VELTO_BINARY_DIR) / "assets/style/default1 4-4 +y.mid");
    const fs::path style = Put(folder, "摇滚 4-4 +y.stl", styleBytes);
    {
        GivenApp t(style);
        t.app.Advance(1.2f);
        const fs::path stored = fs::path(ScenePublicVar::stylePath) / "摇滚 4-4 +y.stl";
        ASSERT_TRUE(fs::exists(stored));
        // The stored file is four zero bytes followed by the given bytes unchanged. The count is
        // spelled out because a "\0" literal would convert to an empty string.
        EXPECT_EQ(ReadFile(stored), std::string(4, '\0') + styleBytes);  // nobody logged in: an empty name
        EXPECT_EQ(t.Dialog(), "节奏类型保存成功，请长按变奏一、变奏二、变奏三、变奏四选择！");
        EXPECT_TRUE(t.kb->beginPanel->activeSelf());  // a style leaves the start panel to the player
    }
    {
        // A recording is opened through "temp.vt", as before.
        GivenApp t(testing_support::TestFile("../docs/samples/ode-to-joy.vt"));
        // The 0.2 s is enough for the file to be written, and the score page's play panel must
        // still be closed.
        t.app.Advance(0.2f);
        EXPECT_TRUE(fs::exists(t.app.dataFolder() / "temp.vt"));
        EXPECT_FALSE(t.page->bofangObj->activeSelf());
    }
    {
        // The host's checks come first: a file that is not there is said, and nothing is handed off.
        GivenApp t(folder / "missing.mid");
        t.app.Advance(1.2f);
        // Searches for the phrase, since the dialog may hold more text than that.
        EXPECT_NE(t.Dialog().find("文件不存在"), std::string::npos) << t.Dialog();
        EXPECT_FALSE(t.kb->pubuliu);
        // The file is named .mid, so a hand-off in spite of the failed check could have left
        // events here.
        EXPECT_FALSE(KeyBoard::pubuliuClass->midiEvents.has_value());
    }
    fs::remove_all(folder);
}

TEST(GivenFile, AStyleOrDrumFileThatDoesNotLoadIsRefusedBeforeAnythingIsStored) {
    const fs::path folder = fs::temp_directory_path() / ("velto-given-" + std::to_string(getpid()) + "-c");
    fs::create_directories(folder);
    std::string noise(3000, '\0');
    unsigned seed = 27;
    // A fixed seed gives the same noise on every run. Unsigned overflow wraps by definition, and
    // the shift takes bits 16 to 23 as the byte.
    for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    // Same bytes under both extensions, so the style path and the drum path each have to refuse
    // them.
    for (const char* name : {"噪声 4-4.stl", "噪声.drum"}) {
        SCOPED_TRACE(name);
        GivenApp t(Put(folder, name, noise));
        t.app.Advance(1.2f);
        EXPECT_EQ(t.Dialog(), "加载出错！文件有问题！");
        // is_empty throws on a missing path, so both folders must exist by now as well as hold
        // nothing.
        EXPECT_TRUE(fs::is_empty(ScenePublicVar::stylePath));
        EXPECT_TRUE(fs::is_empty(ScenePublicVar::drumPath));
        // Gives a late "saved" message time to replace the error before the dialog is read again.
        t.app.Advance(1.5f);
        EXPECT_EQ(t.Dialog(), "加载出错！文件有问题！") << "and no word of a file saved";
    }
    fs::remove_all(folder);
}

}  // namespace
