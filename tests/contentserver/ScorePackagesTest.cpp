// The seeded score packages: served as plain files, listed in their index, each unpacking with the
// offsets the seed wrote for the app to its own fixture.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/ScenePublicVar.h"
#include "practice/Pubuliu.h"
#include "tests/score/OveReference.h"
#include "tests/support/ContentServerFixture.h"

// The expected result of the whole run is in the last comparison: the index must name the fixtures
// in the very order Version4Files gives them, with none left out or repeated.
TEST(ScorePackages, ServedFilesUnpackToTheirFixturesWithTheWrittenOffsets) {
    testing_support::LocalServer server;
    std::map<std::string, std::string> settings;
    std::ifstream conf(server.root() / "velto.conf");
    // A setting is a line with " = " in it; the value starts three characters after the match. A
    // match also means the line is not empty, so line[0] can be read.
    for (std::string line; std::getline(conf, line);)
        if (const auto eq = line.find(" = "); eq != std::string::npos && line[0] != '#')
            settings[line.substr(0, eq)] = line.substr(eq + 3);
    ASSERT_TRUE(settings.count("zipMima") && settings.count("oveMima"));
    const int zip = std::stoi(settings["zipMima"]), ove = std::stoi(settings["oveMima"]);
    // The offsets are narrowed to one byte below. Without this range check 256 would wrap to 0 and
    // unpack with a different offset.
    ASSERT_TRUE(zip >= 0 && zip < 256 && ove >= 0 && ove < 256);

    httplib::Client http("127.0.0.1", server.port());
    const auto index = http.Get("/package/index.txt");
    ASSERT_TRUE(index && index->status == 200);
    std::istringstream lines(index->body);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        // An index line holds the served file name, a '|' and the fixture name.
        const std::string file = line.substr(0, line.find('|'));
        names.push_back(line.substr(line.find('|') + 1));
        SCOPED_TRACE(line);
        const auto package = http.Get(("/package/" + file).c_str());
        ASSERT_TRUE(package && package->status == 200);
        const std::vector<std::uint8_t> bytes(package->body.begin(), package->body.end());
        std::string why;
        const auto events = Pubuliu::ReadPackage(bytes, static_cast<std::uint8_t>(zip), static_cast<std::uint8_t>(ove), &why);
        ASSERT_TRUE(events) << why;
        // Unpacking leaves the bytes in the static oveData, so the comparison must come before the
        // next package is read. names.back() is the fixture of this same line.
        EXPECT_EQ(ScenePublicVar::oveData, ovefixtures::ReadBytes(ovefixtures::FixtureDir() / names.back()));
    }
    std::vector<std::string> fixtures;
    for (const auto& p : ovefixtures::Version4Files()) fixtures.push_back(p.filename().string());
    EXPECT_EQ(names, fixtures);
}
