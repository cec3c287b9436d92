// A score package from the local server, fetched by the score page's byte download and handed to
// OpenOve: the keyboard switches to falling notes, the score's notes fall and play; a bad package
// gives the loader's one message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/ScenePublicVar.h"
#include "host/desktop/FontLibrary.h"
#include "host/desktop/ScreenRenderer.h"
#include "practice/Pubuliu.h"
#include "tests/library/ScorePageApp.h"
#include "tests/score/OveReference.h"

namespace {

using namespace library_testing;

const char* const kLoadError = "dialogMessage 加载出错！文件有问题！";

// The package of a fixture as the server's index names it.
std::string PackageOf(PageServer& s, const std::string& fixture) {
    const std::string index = ReadFile(s.server.root() / "site/package/index.txt");
    const std::size_t at = index.find("|" + fixture + "\n");
    return at == std::string::npos ? "" : index.substr(index.rfind('\n', at) + 1, at - index.rfind('\n', at) - 1);
}

// The offsets the seed wrote beside its data, as scripts/run passes them.
void SeededOffsets(PageServer& s) {
    std::istringstream conf(ReadFile(s.server.root() / "velto.conf"));
    for (std::string line; std::getline(conf, line);)
        for (const char* key : {"zipMima", "oveMima"})
            if (line.rfind(std::string(key) + " = ", 0) == 0) Settings::Override(key, line.substr(std::string(key).size() + 3));
}

}  // namespace

TEST(ScorePackageDownload, APackageFromTheServerFallsAndPlays) {
    PageServer s;
    PageApp t(s, [&](StoreApp&) { SeededOffsets(s); });
    const std::string fixture = "note-voices.ove";  // both staves
    const std::string file = PackageOf(s, fixture);
    ASSERT_FALSE(file.empty());
    t.OpenLibrary();
    t.Open("1");
    ASSERT_FALSE(t.kb->pubuliu);
    ASSERT_TRUE(t.page->FPointDown(s.Base() + "package/" + file, "ove", nullptr, ""));
    EXPECT_EQ(s.requests.Count("/package/" + file), 1);
    t.app.StepFrames(1);  // the hand-off switches to the falling-notes layout first
    EXPECT_TRUE(t.kb->pubuliu);
    Pubuliu* view = KeyBoard::pubuliuClass;
    EXPECT_FALSE(view->midiEvents.has_value());
    t.app.Advance(0.55f);
    ASSERT_TRUE(view->midiEvents.has_value());
    EXPECT_EQ(ScenePublicVar::oveData, ovefixtures::ReadBytes(ovefixtures::FixtureDir() / fixture));
    std::size_t noteOns = 0;
    for (const MidiEvent& e : *view->midiEvents) noteOns += e.midiChannelEvent == MidiHelper::MidiChannelEvent::Note_On;
    EXPECT_EQ(noteOns, 22u);
    EXPECT_EQ(view->bars().count(), noteOns);
    EXPECT_GT(view->bars().shown(), 0u);
    t.app.Advance(0.6f);
    EXPECT_FALSE(t.store->UI->activeSelf());
    EXPECT_TRUE(view->playmidiObj->activeSelf());
    EXPECT_TRUE(t.Dialogs().empty());

    // Played straight through: the first note-ons of the score in its first ticks.
    std::vector<std::string> firstNotes;
    for (const MidiEvent& e : *view->midiEvents)
        if (e.midiChannelEvent == MidiHelper::MidiChannelEvent::Note_On && e.deltaTime == view->midiEvents->front().deltaTime)
            firstNotes.push_back("SendMidi 144 " + std::to_string(e.parameter1) + " " + std::to_string(e.parameter2));
    ASSERT_FALSE(firstNotes.empty());
    t.app.Tap("bofang");
    t.app.Advance(1.05f);
    t.app.ClearLog();
    t.app.Ticks(static_cast<int>(view->midiEvents->front().deltaTime) + 1);
    EXPECT_EQ(t.app.log("SendMidi 144"), firstNotes);
    EXPECT_TRUE(view->playing);

    // On the screen: bars of both staves over the keys. VELTO_SCREENSHOTS names a folder for the picture.
    t.app.Ticks(40);
    t.app.StepFrames(1);
    host::desktop::FontLibrary fonts;
    auto renderer = host::desktop::ScreenRenderer::Offscreen(fonts);
    renderer->Render(t.app.world());
    host::desktop::PixelBuffer picture;
    ASSERT_TRUE(renderer->ReadPicture(picture));
    const auto pixelsOf = [&](engine::Color c) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const engine::Color p = picture.At(x, y);
                n += std::fabs(p.r - c.r) + std::fabs(p.g - c.g) + std::fabs(p.b - c.b) < 0.02f;
            }
        return n;
    };
    EXPECT_GT(pixelsOf({174 / 255.0f, 212 / 255.0f, 1, 1}), 500);
    EXPECT_GT(pixelsOf({1, 235 / 255.0f, 4 / 255.0f, 1}), 200);
    if (const char* folder = std::getenv("VELTO_SCREENSHOTS")) {
        EXPECT_TRUE(picture.SavePng(std::string(folder) + "/score-package-falling-notes.png"));
    }

    // A file that is no package: the loader's message alone, and the score stays.
    const std::size_t events = view->midiEvents->size();
    t.app.ClearLog();
    ASSERT_TRUE(t.page->FPointDown(s.Base() + "package/index.txt", "ove", nullptr, ""));
    t.app.StepFrames(1);
    EXPECT_EQ(t.Dialogs(), (std::vector<std::string>{kLoadError}));
    ASSERT_TRUE(view->midiEvents.has_value());
    EXPECT_EQ(view->midiEvents->size(), events);
}
