// An ".evo" score read by Jianpu::LoadEvo and played along on the real keyboard.
#include <gtest/gtest.h>

#include <algorithm>

#include "practice/Jianpu.h"
#include "tests/keyboard/PlayAlongTestSupport.h"
#include "tests/score/EvoBuilder.h"

namespace {

evo::ContainerSpec Quarter(int key, int tick) {
    evo::ContainerSpec c;
    c.tick = tick;
    c.x = tick / 4;
    c.notes = {evo::NoteSpec{key}};
    return c;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace

TEST(EvoPlayAlong, ScorePlaysWithItsKeyMeterVoiceRhythmChordLabelsAndPedal) {
    playalong_test::PlayAlongApp t("bantanboard");
    evo::Score score;
    score.keyByte = 9;  // 8 + two sharps: D
    evo::MeasureSpec m;
    m.numerator = 3;
    m.denominator = 4;
    m.barTicks = 1440;
    m.barLength = 1088;
    m.tempo = 90;
    m.track1 = {evo::Container(Quarter(62, 0)), evo::Container(Quarter(66, 480)), evo::Container(Quarter(69, 960))};
    m.track0 = {evo::Container(Quarter(50, 0))};
    score.measures = {m};
    score.titles = {"键盘音色：25.Acoustic", "节奏：3", "设置和弦：1.D|10.Bm7", "踏板：开"};

    t.reader->LoadEvo(score.Build());
    ASSERT_FALSE(t.reader->midis.empty());
    EXPECT_EQ(t.app.log("SetProgramSelect").back(), "SetProgramSelect 2 0 34");
    t.app.ClearLog();

    t.kb->SetJianpu(t.reader.get());
    t.kb->StartPlayJianpu(0, 0);
    EXPECT_EQ(t.kb->diao, 2);
    EXPECT_EQ(t.kb->paizi, 3);
    EXPECT_EQ(t.kb->paidian, t.reader->paidian);
    EXPECT_EQ(t.kb->jiezouIndex, 3);
    EXPECT_EQ(KeyBoard::LabelOf(t.kb->chordObj->FindChild("chord0")), "D");
    EXPECT_EQ(KeyBoard::LabelOf(t.kb->chordObj->FindChild("chord9")), "Bm7");
    EXPECT_TRUE(Has(t.app.log("SetProgramSelect"), "SetProgramSelect 0 0 24"));
    EXPECT_EQ(t.app.log("SendMidi 176 64").back(), "SendMidi 176 64 127");

    // After the start pause the melody sounds on channel 0 in order, and the first beat strikes an
    // accompaniment key on channel 2.
    t.app.Advance(1.55f);
    ASSERT_TRUE(t.kb->playJianPu);
    t.app.ClearLog();
    std::vector<std::string> notes;
    for (int i = 0; i < 4 * t.reader->onePai && t.kb->playJianPu; ++i) {
        t.app.Ticks(1);
        for (const std::string& line : t.app.log("SendMidi 144")) notes.push_back(line);
        for (const std::string& line : t.app.log("SendMidi 146")) notes.push_back(line);
        t.app.ClearLog();
    }
    std::vector<std::string> melody;
    for (const auto& n : notes)
        if (n.rfind("SendMidi 144", 0) == 0 && n.substr(n.size() - 2) != " 0") melody.push_back(n);
    ASSERT_EQ(melody.size(), 3u);
    // The list holds the melody relative to the key and the keyboard adds the key back, so the
    // score's own pitches sound.
    EXPECT_EQ(melody[0].rfind("SendMidi 144 62 ", 0), 0u) << melody[0];
    EXPECT_EQ(melody[1].rfind("SendMidi 144 66 ", 0), 0u) << melody[1];
    EXPECT_EQ(melody[2].rfind("SendMidi 144 69 ", 0), 0u) << melody[2];
    EXPECT_TRUE(Has(notes, "SendMidi 146"));
    EXPECT_FALSE(t.kb->playJianPu);  // the end marker stopped play-along
}
