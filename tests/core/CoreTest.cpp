/*
 * Checks the shared settings and the sound interface through their static members. Folder paths,
 * the client suffix and voice names come from ScenePublicVar, synth messages are read back from
 * the harness's call log, and the server address is followed through its sources. Because this
 * state is static, the tests reset or clear what they depend on before checking it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "core/IConstantInterface.h"
#include "core/InterfaceSound.h"
#include "core/ScenePublicVar.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "tests/support/AppHarness.h"

TEST(ScenePublicVar, FoldersAreUnderTheDataFolder) {
    testing_support::AppHarness app;
    for (const std::string base : {"/data/app", "/data/app/"}) {
        engine::Application::persistentDataPath = base;
        // Reset builds the folders from the data path, so the path has to be set first. Both
        // spellings of the base must give the same folders, with no doubled slash.
        ScenePublicVar::Reset();
        EXPECT_EQ(ScenePublicVar::stylePath, "/data/app/style");
        EXPECT_EQ(ScenePublicVar::drumPath, "/data/app/drum");
        EXPECT_EQ(ScenePublicVar::myMusicPath, "/data/app/mymusic");
    }
}

TEST(ScenePublicVar, ClientSuffixDropsCheck) {
    ScenePublicVar::Reset();
    // The function's result is the stored suffix without the word "check": "&checkandroid=53"
    // becomes "&android=53".
    EXPECT_EQ(ScenePublicVar::IosAndroid(), "&android=53");
    EXPECT_EQ(ScenePublicVar::iosAndroid, "&checkandroid=53");
}

TEST(ScenePublicVar, TwentyEightVoicesArePlayedWithThePedalAndNoShownNameCarriesTheMark) {
    // These are the numbers shown in the names, counted from 1, so instruments[0] is checked
    // against 1.
    const std::set<int> pedal = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 25, 26, 27, 28, 29,
                                 109, 116, 117, 118, 123, 126, 128};
    // A set drops duplicates, so a number typed twice above would show up here as a smaller size.
    ASSERT_EQ(pedal.size(), 28u);
    for (int i = 0; i < 128; ++i) {
        const std::string& name = ScenePublicVar::instruments[i];
        EXPECT_EQ(ScenePublicVar::PlayedWithPedal(name), pedal.count(i + 1) == 1) << name;
        EXPECT_EQ(ScenePublicVar::ShownName(name).find("|1"), std::string::npos);
        // rfind with position 0 can match only at the start, so this checks that each name begins
        // with its own number and a dot.
        EXPECT_EQ(name.rfind(std::to_string(i + 1) + ".", 0), 0u) << name;
    }
    EXPECT_EQ(ScenePublicVar::ShownName("1.原声钢琴|1"), "1.原声钢琴");
    EXPECT_EQ(ScenePublicVar::ShownName("17.击杆风琴"), "17.击杆风琴");
}

TEST(InterfaceSound, ProgramChangesBecomeVoiceSelections) {
    testing_support::AppHarness app;
    // Program changes come out as channel, third argument, second argument: 0xC9, 0, 128 gives "9
    // 128 0". Other messages pass through with the status in decimal, so 0x90 is 144 and 0xB2 is
    // 178.
    InterfaceSound::SendMessageSynth(0x90, 60, 100);
    InterfaceSound::SendMessageSynth(0xC0, 5, 0);
    InterfaceSound::SendMessageSynth(0xC9, 0, 128);
    InterfaceSound::SendMessageSynth(0xB2, 64, 127);
    EXPECT_EQ(app.log(), (std::vector<std::string>{"SendMidi 144 60 100", "SetProgramSelect 0 0 5",
                                                   "SetProgramSelect 9 128 0", "SendMidi 178 64 127"}));
}

// With no activity to call, the queries fall back to false and an empty text.
TEST(InterfaceSound, WithoutAnActivityNothingHappens) {
    InterfaceSound::SetActivity(nullptr);
    InterfaceSound::SendMessageSynth(0x90, 60, 100);
    EXPECT_FALSE(InterfaceSound::IsPad2());
    EXPECT_TRUE(InterfaceSound::OpenFile().empty());
}

TEST(Settings, ContentServerAddressIsASetting) {
    // Overrides and the environment variable are both cleared first, since either would hide the
    // default address.
    Settings::ClearOverrides();
    ::unsetenv("VELTO_HOMEURL");
    Settings::LoadFile("/nonexistent/velto.conf");
    EXPECT_EQ(IConstantInterface::HOMEURL(), IConstantInterface::DefaultHomeUrl);

    ::setenv("VELTO_HOMEURL", "http://scores.example.org/", 1);
    // The environment replaces the default, and the closing slash of the address is dropped.
    EXPECT_EQ(IConstantInterface::HOMEURL(), "http://scores.example.org");
    // An override wins while the environment variable is still set.
    Settings::Override("homeurl", "http://127.0.0.1:9000");
    EXPECT_EQ(IConstantInterface::HOMEURL(), "http://127.0.0.1:9000");
    ::unsetenv("VELTO_HOMEURL");
    Settings::ClearOverrides();

    // No built-in passwords.
    EXPECT_FALSE(IConstantInterface::zipMima().has_value());
    EXPECT_FALSE(IConstantInterface::oveMima().has_value());
}
