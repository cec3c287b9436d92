/*
 * Checks the keyboard's style, drum and voice choosers by filling their lists, tapping rows or
 * calling their methods, then comparing rows, labels, files on disk and the app's log. Each test
 * that needs a chooser starts its own app. The style and drum tests first write files into the
 * folders named in ScenePublicVar, because rows appear only once GetStylesPath has read them. Both
 * fills also share the path list ScenePublicVar::style, so the tests check that one chooser's rows
 * don't act on the other's files. The voice tests pick a target first, since the same row then
 * sets a different channel or preset.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ScenePublicVar.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "keyboard/ChooseDrum.h"
#include "keyboard/ChooseStyle.h"
#include "keyboard/ChooseYinse.h"
#include "library/RecyclingListView.h"
#include "tests/keyboard/KeyBoardTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using keyboard_test::KeyboardApp;
using Lines = std::vector<std::string>;

// Files made one after another, each created (and modified) later than the one before.
void MakeFiles(const std::string& folder, const Lines& names) {
    fs::create_directories(folder);
    // Modification times start an hour back and rise by a minute per file, so three files get -60,
    // -59 and -58 minutes. They agree with the creation order without lying in the future.
    auto when = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& name : names) {
        // Lists go by creation time, which the file system keeps to a clock tick (up to 10 ms).
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const fs::path p = fs::path(folder) / name;
        // The temporary stream closes at the end of this statement, so the write is finished
        // before the next line stamps the time.
        std::ofstream(p) << "x";
        fs::last_write_time(p, when);
        when += std::chrono::minutes(1);
    }
}

// The object must have a child named Text with a Text component; the result of neither lookup is
// checked.
std::string Text(GameObject* o) { return o->FindChild("Text")->GetComponent<engine::Text>()->text; }
engine::Color LabelColor(GameObject* o) { return o->FindChild("Text")->GetComponent<engine::Text>()->color; }

// The rows shown: the label of each bound cell, in row order.
Lines Rows(RecyclingListView* list) {
    Lines rows;
    // A cell info can lack an object when its row is not on screen, so long lists give fewer
    // labels here than they have rows.
    for (const auto& info : list->cellInfos())
        if (info.obj && info.obj->activeSelf()) rows.push_back(Text(info.obj));
    return rows;
}
GameObject* Row(RecyclingListView* list, int i) { return list->cellInfos().at(static_cast<std::size_t>(i)).obj; }
// Invokes the row button's handler directly, so the row's place on screen doesn't matter, but the
// row must be bound to an object.
void Delete(RecyclingListView* list, int i) {
    Row(list, i)->FindChild("Button")->GetComponent<engine::Button>()->onClick.Invoke();
}

// The mode must start before the choosers are looked up through kb. The null initializers below
// run before the constructor body, so they don't undo its assignments.
struct ChooserApp : KeyboardApp {
    ChooserApp() {
        StartMode("duzouboard");
        style = kb->shoosestyles->GetComponent<ChooseStyle>();
        drum = kb->shoosesdrum->GetComponent<ChooseDrum>();
    }
    std::string Label(const std::string& name) {
        GameObject* o = kb->shoosestyles->FindDescendant(name);
        return o->GetComponent<engine::Text>()->text;
    }
    ChooseStyle* style = nullptr;
    ChooseDrum* drum = nullptr;
};

TEST(ChooseStyle, ListsNewestFirstChoosesAndDeletes) {
    ChooserApp t;
    // notes.txt is made last and would head the list, so its absence from the rows shows that
    // other endings are filtered out.
    MakeFiles(ScenePublicVar::stylePath, {"Pop 4-4.stl", "Slow-Rock-6-8.stl", "notes.txt"});
    // Pop is a style that loads: an empty header, then a built-in style's file.
    const fs::path pop = fs::path(ScenePublicVar::stylePath) / "Pop 4-4.stl";
    // Rewriting the file changes its modification time, so the old one is kept and put back after
    // the inner block has closed the stream.
    const auto popTime = fs::last_write_time(pop);
    {
        const auto smf = engine::Resources::Load("style/default1 4-4 +y");
        ASSERT_TRUE(smf);
        std::ofstream out(pop, std::ios::binary | std::ios::trunc);
        // The length is given explicitly because the text form of write would stop at the first
        // zero byte.
        out.write("\0\0\0\0", 4);
        out.write(reinterpret_cast<const char*>(smf->data()), static_cast<std::streamsize>(smf->size()));
    }
    fs::last_write_time(pop, popTime);
    t.kb->shoosestyles->SetActive(true);
    t.style->GetStylesPath(6);
    t.style->SetDanqianchord(2, "");
    EXPECT_EQ(Rows(t.style->UI_VerticalScrol), (Lines{"Slow-Rock-6/8", "Pop 4/4"}));
    EXPECT_EQ(t.Label("tishi"), "提示：当前节奏为6/8拍，建议选择6/8拍类型，或者在设置里面更改节拍类型！");
    EXPECT_EQ(t.Label("danqianchord"), "设置变奏");
    EXPECT_EQ(t.style->bianzouMber, 1);
    EXPECT_TRUE(t.style->show);

    // A tap on a row sets the slot's label.
    t.style->SetBianzou(3);
    // Rows are named from zero, so "1" is the second row, the older Pop file.
    t.app.Tap("1");
    EXPECT_EQ(t.Label("danqianchord"), "当前设置变奏三：Pop 4/4");
    EXPECT_EQ(t.kb->jiezouleixin2, pop.string());

    Delete(t.style->UI_VerticalScrol, 0);
    EXPECT_FALSE(fs::exists(fs::path(ScenePublicVar::stylePath) / "Slow-Rock-6-8.stl"));
    EXPECT_EQ(Rows(t.style->UI_VerticalScrol), (Lines{"Pop 4/4"}));
    // The tip stays for 6/8 although only a 4/4 style is left.
    EXPECT_EQ(t.Label("tishi"), "提示：当前节奏为6/8拍，建议选择6/8拍类型，或者在设置里面更改节拍类型！");

    // A download refreshes the list only while the chooser is in use.
    t.style->Hideit();
    EXPECT_FALSE(t.kb->shoosestyles->activeSelf());
    MakeFiles(ScenePublicVar::stylePath, {"Waltz 3-4.stl"});
    t.style->GetStylesPath();
    // Still one path: the call without a meter left the hidden chooser's list alone although a
    // second file exists.
    EXPECT_EQ(t.style->paths.size(), 1u);
    t.kb->shoosestyles->SetActive(true);
    t.style->GetStylesPath(3);
    // This repeated fill must replace the rows, not append to them: two files still give two rows.
    t.style->GetStylesPath();
    EXPECT_EQ(Rows(t.style->UI_VerticalScrol), (Lines{"Waltz 3/4", "Pop 4/4"}));
}

TEST(ChooseStyle, NamesAndNoFiles) {
    // Either slash ends the folder part, and a meter such as 6-8 at the end is shown as 6/8.
    EXPECT_EQ(ChooseStyle::GetName("/data/style/Slow-Rock-6-8.stl"), "Slow-Rock-6/8");
    EXPECT_EQ(ChooseStyle::GetName("C:\\s\\Pop.stl"), "Pop");
    EXPECT_EQ(ChooseStyle::GetName("a.b"), "");
    EXPECT_EQ(ChooseDrum::GetName("/d/x\\Rock.drum"), "Rock");

    ChooserApp t;
    t.kb->shoosestyles->SetActive(true);
    t.style->GetStylesPath(5);
    EXPECT_TRUE(Rows(t.style->UI_VerticalScrol).empty());
    EXPECT_EQ(t.Label("tishi"), "");
    t.style->SetDanqianchord(1, "x.stl");
    EXPECT_EQ(t.Label("danqianchord"), "您还没有下载节奏类型！");
    t.drum->GetStylesPath();
    t.drum->SetDanqianchord(2);
    // With no drum files the requested 2 is not taken; the next test, which has files, gets 2.
    EXPECT_EQ(t.drum->bianzouMber, 1);
    EXPECT_EQ(t.app.log("dialogMessage"),
              (Lines{"dialogMessage 您还没有下载节奏类型，请在“曲谱教程”里面下载节奏类型！",
                     "dialogMessage 您还没有下载鼓类型，请在“曲谱教程”里面下载！"}));
}

TEST(ChooseDrum, KeepsItsOwnRows) {
    ChooserApp t;
    MakeFiles(ScenePublicVar::stylePath, {"Pop 4-4.stl", "Beat 4-4.stl"});
    MakeFiles(ScenePublicVar::drumPath, {"Rock.drum", "Funk.drum"});
    t.kb->shoosestyles->SetActive(true);
    t.style->GetStylesPath(4);
    t.kb->shoosesdrum->SetActive(true);
    t.drum->GetStylesPath();
    t.drum->SetDanqianchord(2);
    EXPECT_EQ(t.drum->bianzouMber, 2);
    EXPECT_EQ(Rows(t.drum->UI_VerticalScrol), (Lines{"Funk", "Rock"}));
    EXPECT_EQ(ScenePublicVar::style.size(), 2u);
    // The shared list now holds drum paths, so its entry 0 is Funk while row 0 of the style list
    // is Beat.
    EXPECT_EQ(fs::path(ScenePublicVar::style[0]).filename(), "Funk.drum");

    // A style row still deletes its own style file, never the drum file of the same row.
    Delete(t.style->UI_VerticalScrol, 0);
    EXPECT_FALSE(fs::exists(fs::path(ScenePublicVar::stylePath) / "Beat 4-4.stl"));
    EXPECT_TRUE(fs::exists(fs::path(ScenePublicVar::drumPath) / "Funk.drum"));
    EXPECT_EQ(Rows(t.style->UI_VerticalScrol), (Lines{"Pop 4/4"}));

    Delete(t.drum->UI_VerticalScrol, 1);
    EXPECT_FALSE(fs::exists(fs::path(ScenePublicVar::drumPath) / "Rock.drum"));
    EXPECT_TRUE(fs::exists(fs::path(ScenePublicVar::stylePath) / "Pop 4-4.stl"));
    EXPECT_EQ(Rows(t.drum->UI_VerticalScrol), (Lines{"Funk"}));

    // A row whose file went elsewhere stays until the next fill; its delete does nothing.
    fs::remove(fs::path(ScenePublicVar::drumPath) / "Funk.drum");
    Delete(t.drum->UI_VerticalScrol, 0);
    EXPECT_EQ(Rows(t.drum->UI_VerticalScrol), (Lines{"Funk"}));
}

TEST(ChooseYinse, VoicesAndTargets) {
    ChooserApp t;
    t.app.Tap("opensetcenter");
    t.app.Tap("setyinse");
    t.kb->SetcenterNamed("back");
    auto* chooser = t.kb->shooseyinse->GetComponent<ChooseYinse>();
    t.app.StepFrames(1);
    const Lines rows = Rows(chooser->UI_VerticalScrol);
    // Stops the test here if too few rows are bound, before the indexing below.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], "1.原声钢琴");
    EXPECT_EQ(rows[1], "2.明亮钢琴");
    EXPECT_EQ(chooser->UI_VerticalScrol->cellInfos().size(), 128u);
    EXPECT_EQ(LabelColor(chooser->jianpan), (engine::Color{1, 0, 0, 1}));

    t.app.ClearLog();
    t.app.Tap("1");
    // Row 1 sends program 1 on channel 0, although its label counts from one and reads 2. The
    // second message is controller 64, the sustain pedal, on the same channel.
    EXPECT_EQ(t.app.log(), (Lines{"SetProgramSelect 0 0 1", keyboard_test::Line(176, 64, 127)}));
    EXPECT_EQ(t.kb->lzYueqi, 1);

    t.app.Tap("bantan");
    EXPECT_EQ(chooser->yinseLeixing, YinseLeixing::bantanyinse);
    EXPECT_EQ(LabelColor(chooser->bantan), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(LabelColor(chooser->jianpan), engine::Color::black());
    t.app.ClearLog();
    chooser->Choose(40);
    EXPECT_EQ(t.app.log(), (Lines{"SetProgramSelect 2 0 40"}));
    // The voice for channel 2 leaves the piano keys' stored voice unchanged.
    EXPECT_EQ(t.kb->lzYueqi, 1);

    // Presets: the piano keys are shown, so an accompaniment-key preset relabels nothing.
    t.app.Tap("yuzhijianpan2");
    chooser->Choose(10);
    // Preset 2 is stored at index 1, and voice 10 is labelled 11.
    EXPECT_EQ(t.kb->yuzhiyinseKeytype[1], 10);
    EXPECT_EQ(KeyBoard::LabelOf(GameObject::Find("yuzhi11")), "11.八音盒");
    const std::string before = KeyBoard::LabelOf(GameObject::Find("yuzhi00"));
    t.app.Tap("yuzhibantan1");
    chooser->Choose(40);
    EXPECT_EQ(t.kb->yuzhiyinseBantan[0], 40);
    EXPECT_EQ(KeyBoard::LabelOf(GameObject::Find("yuzhi00")), before);
    // Two equal lines, one for each preset chosen since the log was cleared.
    EXPECT_EQ(t.app.log("dialogMessage"), (Lines(2, "dialogMessage 预设音色已经设置好！")));

    // An unknown button name keeps the current target.
    chooser->ButtonDinjiNamed("other");
    EXPECT_EQ(chooser->yinseLeixing, YinseLeixing::yuzhibantan1);
    t.app.Tap("closeyinse");
    EXPECT_FALSE(t.kb->shooseyinse->activeSelf());
}

TEST(ChooseYinse, RowsDraggedUnderTheButtonsTakeNoClicks) {
    ChooserApp t;
    t.app.Tap("opensetcenter");
    t.app.Tap("setyinse");
    auto* chooser = t.kb->shooseyinse->GetComponent<ChooseYinse>();
    t.app.StepFrames(1);
    // The list dragged up by a finger: rows now stand above it, under the target buttons.
    const engine::Vec2 from = t.app.CenterOf("list");
    const engine::Rect view = engine::ScreenRectOf(*chooser->UI_VerticalScrol->gameObject());
    const engine::Vec2 to{from.x, from.y + view.height};
    t.app.SetTouches({{0, from, engine::TouchPhase::Began}});
    t.app.StepFrames(1);
    // The finger moves in quarters of the list's height, one frame each, so the list sees a drag
    // and not a single jump.
    for (int i = 1; i <= 4; ++i) {
        t.app.SetTouches({{0, from + (to - from) * (static_cast<float>(i) / 4), engine::TouchPhase::Moved}});
        t.app.StepFrames(1);
    }
    t.app.SetTouches({{0, to, engine::TouchPhase::Ended}});
    t.app.StepFrames(1);
    // Proves that the content really moved more than half a view above the list; otherwise the
    // taps below would test nothing.
    ASSERT_GT(engine::ScreenRectOf(*chooser->UI_VerticalScrol->content()).yMax(), view.yMax() + view.height / 2);

    t.app.ClearLog();
    t.app.Tap("yuzhijianpan2");
    EXPECT_EQ(chooser->yinseLeixing, YinseLeixing::yuzhijianpan2);
    t.app.Tap("closeyinse");
    EXPECT_FALSE(t.kb->shooseyinse->activeSelf());
    EXPECT_EQ(t.app.log(), Lines{}) << "no voice was chosen";
    // Only the target was switched; the preset's voice is untouched.
    EXPECT_EQ(t.kb->yuzhiyinseKeytype[1], 22);
}

}  // namespace
