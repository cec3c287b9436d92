// Score packages through the falling-notes view: the seed's packages of the OVE fixtures unpack to
// the fixture and play each note in the 10 ms slot of its time at the score's tempos; bad packages
// are refused with one message and leave the view as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/ScenePublicVar.h"
#include "core/Settings.h"
#include "engine/UI.h"
#include "practice/Pubuliu.h"
#include "score/OveData.h"
#include "score/strip/OveParse3.h"
#include "tests/practice/PubuliuTestSupport.h"
#include "tests/practice/ZipKit.h"
#include "tests/score/OveReference.h"
#include "tests/score/StripKit.h"
#include "tools/contentserver/ScorePackage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Overture::MidEvent;
using engine::Color;

constexpr std::uint8_t kZip = 83, kOve = 211;
const std::string kLoadError = "dialogMessage 加载出错！文件有问题！";
const std::string kNoOffsets = "dialogMessage 加载出错！没有设置曲谱包的解码值（zipMima、oveMima）。";
constexpr Color kBlue{174 / 255.0f, 212 / 255.0f, 1.0f, 1.0f};
constexpr Color kYellow{1.0f, 235 / 255.0f, 4 / 255.0f, 1.0f};

Bytes Raised(Bytes b, std::uint8_t offset) {
    for (std::uint8_t& x : b) x = static_cast<std::uint8_t>(x + offset);
    return b;
}

Bytes Package(const Bytes& score) { return contentserver::PackScore(score, "score.ove", "测试曲谱", kZip, kOve); }

// A package around `archive`: the length `n`, four header bytes, the archive; scrambled.
Bytes Around(const Bytes& archive, std::uint32_t n = 4) {
    Bytes b = {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
               static_cast<std::uint8_t>(n), 'h', 0, 'i', 0};
    b.insert(b.end(), archive.begin(), archive.end());
    return Raised(b, kZip);
}

// An archive of one stored file holding `score` as a package carries it.
zipkit::Entry File(std::string name, const Bytes& score) { return {std::move(name), Raised(score, kOve)}; }

Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }

bool Played(const MidiEvent& e) { return e.channel >= 0x80 && e.channel < 0xF0; }

struct PackageApp : pubuliu_test::FallingApp {
    PackageApp() {
        Settings::Override("zipMima", std::to_string(kZip));
        Settings::Override("oveMima", std::to_string(kOve));
    }
    // Loads a package and lets the play menu come up.
    bool Load(const Bytes& package) {
        const bool ok = view->DataLoad(package);
        app.Advance(0.65f);
        return ok;
    }
    std::vector<Color> BarColours() const {
        std::vector<Color> out;
        for (engine::GameObject* bar : Bars()) out.push_back(bar->GetComponent<engine::Image>()->color);
        return out;
    }
    std::string LastLogLine() const { return app.engineLog().empty() ? "" : app.engineLog().back(); }
};

// Two measures of 4/4 over two staves: at 60 quarter notes a minute C4 and E4 above C3, then at
// 120 G4; a segno at the start and a fine at the end.
evo::Score TwoTempos() {
    evo::MeasureSpec a, b;
    a.tempos = {{0, 6000}};
    a.repeatCodes = {0};
    a.track0 = {evo::Container(stripkit::Quarter(60)), evo::Container(stripkit::Quarter(64, 480, 20))};
    a.track1 = {evo::Container(stripkit::Quarter(48))};
    b.tempos = {{0, 12000}};
    b.repeatCodes = {7};
    b.track0 = {evo::Container(stripkit::Quarter(67))};
    evo::Score s;
    s.measures = {a, b};
    return s;
}

// The reader's own list for a score, read as the loader reads it.
std::vector<MidEvent> ReadEvents(const Bytes& score, std::vector<Overture::Meas>* measures = nullptr) {
    Overture::OveData::jwp = Overture::OveEnum::JwpNote::ShouDiaoJianPu;
    Overture::OveParse3 reader;
    reader.DrawMusic = nullptr;
    EXPECT_TRUE(reader.OveFile2(score)) << reader.lastError;
    if (measures) *measures = reader.measData;
    return reader.midiEvList.vec();
}

// The slot of a tick, from the score's tempo marks in floating point.
long long ExpectedSlot(const std::vector<MidEvent>& events, int tick) {
    std::vector<std::pair<int, int>> marks;
    for (const MidEvent& e : events)
        if (e.eventType == 255 && e.vaule1 == 81) marks.emplace_back(std::max(0, e.startTime), e.vaule2);
    std::stable_sort(marks.begin(), marks.end(), [](auto& x, auto& y) { return x.first < y.first; });
    tick = std::max(0, tick);
    double ms = 0, bpm = 120;
    int at = 0;
    for (const auto& [t, v] : marks) {
        if (t >= tick) break;
        ms += (t - at) * 60000.0 / (bpm * 480);
        at = t;
        bpm = v;
    }
    ms += (tick - at) * 60000.0 / (bpm * 480);
    return static_cast<long long>(std::floor(ms / 10));
}

MidEvent Ev(int code, int tick, int v1 = 60, int v2 = 100, int track = 0) {
    MidEvent e;
    e.eventType = static_cast<std::uint8_t>(code);
    e.startTime = tick;
    e.vaule1 = v1;
    e.vaule2 = v2;
    e.track = track;
    return e;
}
MidEvent Tempo(int tick, int bpm) { return Ev(255, tick, 81, bpm); }

}  // namespace

TEST(ScorePackage, ToUnsignedIntReadsBigEndian) {
    const Bytes b = {0x00, 0x00, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(Pubuliu::toUnsignedInt(b, 0, 4), 258u);
    EXPECT_EQ(Pubuliu::toUnsignedInt(b, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Pubuliu::toUnsignedInt(b, 3, 2), 0x02FFu);
    EXPECT_EQ(Pubuliu::toUnsignedInt(b, 0, 9), 0xFFFFFF7Fu);  // the low 32 bits
    EXPECT_EQ(Pubuliu::toUnsignedInt(b, 2, 0), 0u);
    EXPECT_EQ(Pubuliu::toUnsignedInt({}, 0, 4), 0u);
    EXPECT_THROW(Pubuliu::toUnsignedInt(b, 6, 4), std::out_of_range);
    EXPECT_THROW(Pubuliu::toUnsignedInt(b, -1, 2), std::out_of_range);
}

// Each event's slot is its time at the tempos in force up to its tick, in 10 ms.
TEST(ScorePackage, SlotsFollowTheTempoMap) {
    struct Case {
        const char* what;
        std::vector<MidEvent> events;
        std::vector<std::uint32_t> slots;
    };
    const Case cases[] = {
        {"120 a minute before any tempo mark; a slot boundary exactly at tick 48",
         {Ev(144, 0), Ev(144, 4), Ev(144, 5), Ev(144, 47), Ev(144, 48), Ev(144, 479), Ev(144, 480), Ev(144, 4800)},
         {0, 0, 0, 4, 5, 49, 50, 500}},
        {"60 from the start", {Tempo(0, 60), Ev(144, 480), Ev(128, 940), Ev(144, 960)}, {0, 100, 195, 200}},
        {"a mark takes effect at its tick, whatever its place among the events of that tick",
         {Ev(144, 0), Ev(144, 960), Tempo(960, 60), Ev(128, 960), Ev(144, 1440)},
         {0, 100, 100, 100, 200}},
        {"before tick 0 is slot 0", {Ev(240, -2), Ev(251, -1, 4, 4), Ev(144, 0)}, {0, 0, 0}},
        {"of two marks at one tick the later counts", {Tempo(0, 60), Tempo(0, 240), Ev(144, 480)}, {0, 0, 25}},
        {"a mark in the middle of a long note", {Ev(144, 0), Tempo(240, 30), Ev(128, 480)}, {0, 25, 125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> slots;
        for (const MidiEvent& e : Pubuliu::ScoreSlots(c.events)) slots.push_back(e.deltaTime);
        EXPECT_EQ(slots, c.slots);
    }
    EXPECT_THROW(Pubuliu::ScoreSlots({Ev(144, 0), Tempo(480, 0)}), std::runtime_error);
    EXPECT_THROW(Pubuliu::ScoreSlots({Tempo(0, -20)}), std::runtime_error);
    // 2^31 ticks at 1 a minute is far past 2^32 slots.
    EXPECT_THROW(Pubuliu::ScoreSlots({Tempo(0, 1), Ev(144, 0x7FFFFFFF)}), std::runtime_error);
}

// Notes and controllers are played on channel 0, notes on track hand + 1; markers, tempos, time
// signatures and values no MIDI data byte can hold stay in their place and are never played.
TEST(ScorePackage, EventsAreMidiOnlyWhereTheyCanBePlayed) {
    const std::vector<MidEvent> events = {Ev(144, 0, 60, 90, 0), Ev(144, 0, 48, 80, 1), Ev(176, 0, 64, 127),
                                          Ev(128, 460, 60, 0, 0), Ev(128, 460, 48, 0, 1), Ev(255, 0, 81, 200),
                                          Ev(251, -1, 1000, 1000), Ev(243, 1917, 0, 200), Ev(138, 1919, 120, 0),
                                          Ev(144, 480, 130, 90), Ev(176, 480, 64, 300), Ev(144, 480, 60, -1)};
    const std::vector<MidiEvent> out = Pubuliu::ScoreSlots(events);
    ASSERT_EQ(out.size(), events.size());
    struct Want {
        int channel, data1, data2, track;
    };
    const Want played[] = {{0x90, 60, 90, 1}, {0x90, 48, 80, 2}, {0xB0, 64, 127, 0}, {0x80, 60, 0, 1}, {0x80, 48, 0, 2}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].channel, played[i].channel);
        EXPECT_EQ(out[i].parameter1, played[i].data1);
        EXPECT_EQ(out[i].parameter2, played[i].data2);
        EXPECT_EQ(out[i].Track(), played[i].track);
    }
    EXPECT_EQ(out[0].midiChannelEvent, MidiHelper::MidiChannelEvent::Note_On);
    EXPECT_EQ(out[3].midiChannelEvent, MidiHelper::MidiChannelEvent::Note_Off);
    const int kept[] = {255, 251, 243, 0xFF, 0xFF, 0xFF, 0xFF};
    for (std::size_t i = 5; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Played(out[i]));
        EXPECT_EQ(out[i].channel, kept[i - 5]);
    }
}

// Every version-4 fixture, packed by the seed's packer: the view holds the fixture, one event per
// score event in the reader's order, each note in its slot; first staff blue, second yellow.
TEST(ScorePackage, EveryFixturePlaysInTheSlotsOfItsTempos) {
    PackageApp t;
    int tempoMarks = 0;
    for (const auto& file : ovefixtures::Version4Files()) {
        SCOPED_TRACE(file.filename().string());
        const Bytes score = ovefixtures::ReadBytes(file);
        ASSERT_TRUE(t.Load(Package(score))) << t.LastLogLine();
        EXPECT_EQ(ScenePublicVar::oveData, score);
        EXPECT_EQ(Overture::OveData::jwp, Overture::OveEnum::JwpNote::ShouDiaoJianPu);
        EXPECT_TRUE(t.view->playmidiObj->activeSelf());
        EXPECT_TRUE(t.kb->beginOK);

        std::vector<Overture::Meas> measures;
        const std::vector<MidEvent> events = ReadEvents(score, &measures);
        // The tempo marks are the reference reading's, measure by measure.
        const auto ref = ovefixtures::ReadReference(file.string() + "-ref.mscx");
        ASSERT_EQ(measures.size(), ref.measures.size());
        for (std::size_t m = 0; m < measures.size(); ++m) {
            std::vector<int> tempos;
            for (const MidEvent& e : events)
                if (e.eventType == 255 && e.startTime >= measures[m].tickBegin &&
                    e.startTime < measures[m].tickBegin + measures[m].measBarTickCount)
                    tempos.push_back(e.vaule2);
            EXPECT_EQ(tempos, ref.measures[m].tempos) << "measure " << m;
            tempoMarks += static_cast<int>(tempos.size());
        }

        const std::vector<MidiEvent>& played = *t.view->midiEvents;
        ASSERT_EQ(played.size(), events.size());
        std::vector<Color> colours;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const MidEvent& e = events[i];
            const MidiEvent& p = played[i];
            const bool note = e.eventType == 144 || e.eventType == 128;
            if (!note && e.eventType != 176) {
                EXPECT_FALSE(Played(p)) << i;
                continue;
            }
            EXPECT_NEAR(static_cast<double>(p.deltaTime), static_cast<double>(ExpectedSlot(events, e.startTime)), 1) << i;
            EXPECT_EQ(p.channel, e.eventType) << i;
            EXPECT_EQ(p.parameter1, e.vaule1) << i;
            if (note) {
                EXPECT_EQ(p.Track(), e.track + 1) << i;
            }
            if (e.eventType == 144 && e.vaule2 > 0 && e.vaule1 >= 21 && e.vaule1 <= 108)
                colours.push_back(e.track == 0 ? kBlue : kYellow);
        }
        EXPECT_EQ(t.BarColours(), colours);
    }
    EXPECT_GT(tempoMarks, 0);
}

// The generated score played straight through: each note at the tick of its slot, the first
// staff's keys lit, nothing but notes and controllers sent (no marker, no fine).
TEST(ScorePackage, PlaysItsNotesAtTheirTicks) {
    PackageApp t;
    ASSERT_TRUE(t.Load(Package(TwoTempos().Build()))) << t.LastLogLine();
    EXPECT_EQ(t.BarColours(), (std::vector<Color>{kBlue, kYellow, kBlue, kBlue}));
    t.Play("bofang");
    auto lit = [&](int key) {
        auto* button = t.view->keyparent->FindChild("keymidi" + std::to_string(key))->GetComponent<engine::Button>();
        return button->colors->normalColor == Color::green();
    };
    t.app.Ticks(1);
    EXPECT_TRUE(t.Sent(0x90, 60, 100));
    EXPECT_TRUE(t.Sent(0x90, 48, 100));
    EXPECT_TRUE(lit(60));
    EXPECT_FALSE(lit(48));
    t.app.Ticks(99);
    EXPECT_FALSE(t.Sent(0x90, 64, 100));  // a beat at 60 is 100 slots
    t.app.Ticks(1);
    EXPECT_TRUE(t.Sent(0x90, 64, 100));
    EXPECT_TRUE(lit(64));
    t.app.Ticks(299);
    EXPECT_FALSE(t.Sent(0x90, 67, 100));
    t.app.Ticks(1);
    EXPECT_TRUE(t.Sent(0x90, 67, 100));  // the second measure at slot 400
    t.app.Ticks(46);
    EXPECT_FALSE(t.Sent(0x80, 67, 0));
    t.app.Ticks(1);
    EXPECT_TRUE(t.Sent(0x80, 67, 0));  // its end 460 ticks later at 120: slot 447
    for (const std::string& line : t.app.log("SendMidi")) {
        std::istringstream in(line.substr(9));
        int status = 0, d1 = 0, d2 = 0;
        in >> status >> d1 >> d2;
        EXPECT_TRUE(status == 0x80 || status == 0x90) << line;
        EXPECT_LE(d1, 127) << line;
        EXPECT_LE(d2, 127) << line;
    }
    // The fine closes the list at slot 599: the end of playback, and it is not sent.
    t.app.Ticks(151);
    EXPECT_TRUE(t.view->playing);
    t.app.Ticks(1);
    t.app.StepFrames(1);
    EXPECT_FALSE(t.view->playing);
    EXPECT_TRUE(t.Bars().empty());
    EXPECT_TRUE(t.app.log("SendMidi 138").empty());
}

// Folder entries are passed over; the first file is the score, the files after it are ignored.
TEST(ScorePackage, TheFirstFileAfterTheFoldersIsTheScore) {
    PackageApp t;
    const Bytes score = TwoTempos().Build();
    ASSERT_TRUE(t.Load(Around(zipkit::Archive({{"scores/", {}}, File("scores/a.ove", score), File("b.ove", Text("x"))}))))
        << t.LastLogLine();
    EXPECT_EQ(ScenePublicVar::oveData, score);
    EXPECT_EQ(t.Bars().size(), 4u);
}

// Every refusal shows the one message and leaves the loaded score in the view, with its bars and menu.
TEST(ScorePackage, BadPackagesAreRefusedAndTheViewKeepsItsScore) {
    PackageApp t;
    const Bytes score = TwoTempos().Build();
    ASSERT_TRUE(t.Load(Package(score)));
    const std::size_t events = t.view->midiEvents->size();
    ASSERT_EQ(t.Bars().size(), 4u);

    evo::Score stopped = TwoTempos();
    stopped.measures[1].tempos = {{0, 40}};  // 0.4 a minute: a tempo of 0
    const Bytes good = Package(score);
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    Bytes big(2000, 7);

    struct Case {
        const char* what;
        Bytes package;
        const char* why;  // in the log line
    };
    const Case cases[] = {
        {"four bytes", Bytes(4, 0), "fewer than 5 bytes"},
        {"a header length of 0xFFFFFFFF", Around(zipkit::Archive({File("a.ove", score)}), 0xFFFFFFFF), "past the end"},
        {"a header length one past the end", Around(Bytes(10, 0), 15), "past the end"},
        {"nothing after the header", Around({}), "no bytes"},
        {"not a zip", Around(Text("this is not a zip archive at all")), "not a readable zip archive"},
        {"an empty zip", Around(zipkit::Archive({})), "holds no file"},
        {"only a folder", Around(zipkit::Archive({{"scores/", {}}})), "holds no file"},
        {"a backslash in the file name", Around(zipkit::Archive({File("scores\\a.ove", score)})), "backslash"},
        {"a declared 4 GB file", Around(zipkit::Archive({{"a.ove", Raised(score, kOve), 0xFFFFFFF0}})), "declares"},
        {"more data than declared", Around(zipkit::Archive({{"a.ove", big, 100}})), "holds more"},
        {"less data than declared", Around(zipkit::Archive({{"a.ove", big, 3000}})), "inconsistent"},
        {"a bad checksum", Around(zipkit::Archive({{"a.ove", Raised(score, kOve), -1, true}})), "CRC"},
        {"a cut archive", cut, "not a readable zip archive"},
        {"a score the reader refuses", Around(zipkit::Archive({File("a.ove", Text("OVSC not a score"))})), "cannot be read"},
        {"a score without measures or events", Package(evo::Score{}.Build()), "no measures"},
        {"a tempo of 0", Package(stopped.Build()), "a tempo of 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.app.ClearLog();
        EXPECT_FALSE(t.Load(c.package));
        EXPECT_EQ(t.app.log("dialogMessage"), std::vector<std::string>{kLoadError});
        EXPECT_NE(t.LastLogLine().find(c.why), std::string::npos) << t.LastLogLine();
        ASSERT_TRUE(t.view->midiEvents.has_value());
        EXPECT_EQ(t.view->midiEvents->size(), events);
        EXPECT_EQ(t.Bars().size(), 4u);
        EXPECT_TRUE(t.view->playmidiObj->activeSelf());
    }
}

// The two offsets are settings without a built-in value; a package is refused without them.
TEST(ScorePackage, WithoutBothOffsetsAPackageIsRefused) {
    PackageApp t;
    const Bytes package = Package(TwoTempos().Build());
    for (const auto& [zip, ove] : std::vector<std::pair<const char*, const char*>>{{"", "211"}, {"83", "256"}, {"x", "211"}}) {
        SCOPED_TRACE(std::string(zip) + "/" + ove);
        Settings::ClearOverrides();
        if (*zip) Settings::Override("zipMima", zip);
        Settings::Override("oveMima", ove);
        t.app.ClearLog();
        EXPECT_FALSE(t.Load(package));
        EXPECT_EQ(t.app.log("dialogMessage"), std::vector<std::string>{kNoOffsets});
        EXPECT_TRUE(t.Bars().empty());
    }
    // Other offsets than the package's: its bytes are no package.
    Settings::Override("zipMima", "84");
    Settings::Override("oveMima", "211");
    t.app.ClearLog();
    EXPECT_FALSE(t.Load(package));
    EXPECT_EQ(t.app.log("dialogMessage"), std::vector<std::string>{kLoadError});
    Settings::Override("zipMima", "83");
    EXPECT_TRUE(t.Load(package));
}
