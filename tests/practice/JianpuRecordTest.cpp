/*
 * Feeds recorded performances as text to LoadRecord and checks the entries it builds, the beat
 * lengths it works out and what is left of a broken recording. Recording() joins a head, the
 * shared chord labels and the events with "||"; inside the last two parts "|" separates the items.
 * Describe() turns the entries into strings, so a whole list is compared at once. A text that
 * fails to load shows one message, and the entries read before the fault are kept and closed with
 * an end entry.
 */
#include "JianpuTestSupport.h"

namespace jianpu_test {
namespace {

// The numbers in the labels count from 1, the chord numbers in the entries from 0: Am is label 6
// and comes out as chord5.
const std::string kLabels = "1.C|2.Dm|3.Em|4.F|5.G|6.Am|7.E|8.E7|9.G7|10.D|11.D7|12.C7";

std::string Recording(const std::string& head, const std::string& events) { return head + "||" + kLabels + "||" + events; }

// An event is key, on flag, start, end, velocity, label. Key 0 with a label is a chord change
// whose fifth field is 1 or -1, and key -1 ends the recording.
const std::string kEvents = "60,1,100,150,100,0|0,0,120,0,1,Am|60,0,152,0,0,0|0,0,160,0,-1,Am|-1,0,200,0,0,0";

TEST_F(JianpuTest, RecordingIsReadInFileOrder) {
    Jianpu reader;
    ASSERT_TRUE(reader.LoadRecord(Recording("0||70||4||0||1", kEvents))) << reader.loadError;
    EXPECT_EQ(std::make_tuple(reader.diao, reader.sudu, reader.paizi, reader.taban, reader.jianpangyinse),
              std::make_tuple(0, 70, 4, 0, 1));
    EXPECT_EQ(reader.shezhihexian, kLabels);
    // At 70 beats a minute a beat lasts 6000 / 70 = 85.7 ticks. A quarter of that, 21.4, rounds to
    // 21, and the beat is then 4 x 21 = 84, so it stays a whole number of sub-beats.
    EXPECT_EQ(reader.onePai, 84);
    EXPECT_EQ(reader.paidian, 21);
    EXPECT_EQ(reader.jiezouleixing, 2);
    EXPECT_EQ(Describe(reader.midis),
              (std::vector<std::string>{"on 60 100-150 bar -1 v100", "off 0 120-0 bar -1 chord5 v1",
                                        "off 60 152-0 bar -1", "off 0 160-0 bar -1 chord5 v-1",
                                        "off -1 200-0 bar -1"}));
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(JianpuTest, RecordingBeatRoundsTheSubBeat) {
    Jianpu waltz;
    ASSERT_TRUE(waltz.LoadRecord(Recording("0||70||3||0||1", kEvents)));
    // Here the beat has three parts: 85.7 / 3 = 28.6 rounds up to 29, and 3 x 29 = 87. At tempo 60
    // below, 100 / 3 gives 33 and 99.
    EXPECT_EQ(std::make_pair(waltz.paidian, waltz.onePai), std::make_pair(29, 87));
    Jianpu sixEight;
    ASSERT_TRUE(sixEight.LoadRecord(Recording("0||60||6||0||1", kEvents)));
    EXPECT_EQ(std::make_pair(sixEight.paidian, sixEight.onePai), std::make_pair(33, 99));
}

TEST_F(JianpuTest, RecordingAtTheUsersTempo) {
    KeyBoard keyboard;
    keyboard.setsudubyme = true;
    keyboard.speed = 140;
    KeyBoard::keyBoard = &keyboard;
    Jianpu reader;
    ASSERT_TRUE(reader.LoadRecord(Recording("0||70||4||1||1", "60,1,100,150,100,0|60,0,152,-1,0,0|-1,0,201,0,0,0")));
    EXPECT_EQ(reader.sudu, 140);
    // Played at 140 instead of 70, ticks are halved: 100 to 50, 152 to 76, and 201 to 100 with the
    // fraction dropped. An end of -1 is kept as it is.
    EXPECT_EQ(Describe(reader.midis), (std::vector<std::string>{"on 60 50-75 bar -1 v100", "off 60 76--1 bar -1",
                                                                "off -1 100-0 bar -1"}));
}

TEST_F(JianpuTest, RecordedCommandsAndLabelsOutsideTheList) {
    Jianpu reader;
    ASSERT_TRUE(reader.LoadRecord("-5||70||4||0||1||1.C|2.Dm||0,0,100,0,0,变奏二|0,0,110,0,1,D7|0,0,120,0,1,Dm|"
                                  "0,0,130,0,0,音色：5.乐器|-1,0,140,0,0,0"));
    std::vector<std::string> chords;
    for (const Midi& m : reader.midis) chords.push_back(m.chord);
    // With 0 in the fifth field a text is kept as written. With 1 it is looked up: Dm is found as
    // chord1, while D7, absent from these two labels, gives chord8.
    EXPECT_EQ(chords, (std::vector<std::string>{"变奏二", "chord8", "chord1", "音色：5.乐器", ""}));
}

TEST_F(JianpuTest, SecondRecordingReplacesTheFirst) {
    Jianpu reader;
    ASSERT_TRUE(reader.LoadRecord(Recording("0||70||4||0||1", kEvents)));
    ASSERT_TRUE(reader.LoadRecord(Recording("0||70||4||0||1", "-1,0,300,0,0,0")));
    EXPECT_EQ(Describe(reader.midis), std::vector<std::string>{"off -1 300-0 bar -1"});
}

// A recording read in part plays what was read, closed as a whole one ends: the keys still
// sounding go off and the end entry follows, at the latest tick read.
TEST_F(JianpuTest, APartlyReadRecordingIsClosedAsAWholeOne) {
    // In the first case the fifth entry is unreadable while 60 and 62 still sound. Both go off at
    // 152, two ticks after the latest end of 150, and the end entry takes the same tick.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"60,1,100,150,100,0|62,1,120,0,100,0|64,1,130,140,100,0|64,0,142,0,0,0|62,0,x,0,0,0",
         {"on 60 100-150 bar -1 v100", "on 62 120-150 bar -1 v100", "on 64 130-140 bar -1 v100", "off 64 142-0 bar -1",
          "off 60 152-0 bar -1", "off 62 152-0 bar -1", "off -1 152-0 bar -1"}},
        // An entry out of range ends the reading; a note without its end lasts 20 ticks.
        {"60,1,100,0,100,0|0,0,105,0,1,Dm|300,1,110,0,100,0",
         {"on 60 100-120 bar -1 v100", "off 0 105-0 bar -1 chord1 v1", "off 60 122-0 bar -1", "off -1 122-0 bar -1"}},
        // Read whole but for the end entry.
        {"60,1,100,150,100,0|60,0,152,0,0,0", {"on 60 100-150 bar -1 v100", "off 60 152-0 bar -1", "off -1 152-0 bar -1"}},
    };
    for (const auto& [events, expected] : cases) {
        Jianpu reader;
        reader.LoadRecord(Recording("0||70||4||0||1", events));
        EXPECT_EQ(Describe(reader.midis), expected) << events;
    }
}

struct BadRecording {
    const char* name;
    std::string text;
    std::size_t entries;  // read, and closing the list when it lacks its end entry
};

class JianpuBadRecording : public JianpuTest, public ::testing::WithParamInterface<BadRecording> {};

TEST_P(JianpuBadRecording, ShowsTheLoadErrorAndKeepsWhatWasRead) {
    Jianpu reader;
    EXPECT_FALSE(reader.LoadRecord(GetParam().text));
    EXPECT_FALSE(reader.loadError.empty());
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"dialogMessage 加载出错！文件有问题！"});
    // ShortEvent gives 3: the note read, its added off and the end entry. TrailingBar gives 5
    // because its end entry was already read. If no event was read, nothing is added and the list
    // stays empty.
    EXPECT_EQ(reader.midis.size(), GetParam().entries);
    if (!reader.midis.empty()) {
        EXPECT_EQ(reader.midis.back().midi, -1);
    }
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
std::string BadRecordingName(const ::testing::TestParamInfo<BadRecording>& info) { return info.param.name; }

// Faults in the head or the labels give 0 entries, since they stop the reading before the events.
// The key limits are tried just outside: -6 is refused here, while -5 is read in a test above.
INSTANTIATE_TEST_SUITE_P(
    Cases, JianpuBadRecording,
    ::testing::Values(
        BadRecording{"Empty", "", 0}, BadRecording{"NoEvents", "0||70||4||0||1||" + kLabels, 0},
        BadRecording{"KeyNotANumber", Recording("C||70||4||0||1", kEvents), 0},
        BadRecording{"KeyTooHigh", Recording("7||70||4||0||1", kEvents), 0},
        BadRecording{"KeyTooLow", Recording("-6||70||4||0||1", kEvents), 0},
        BadRecording{"TempoZero", Recording("0||0||4||0||1", kEvents), 0},
        BadRecording{"TempoNegative", Recording("0||-70||4||0||1", kEvents), 0},
        BadRecording{"TempoTooFast", Recording("0||99999||4||0||1", kEvents), 0},
        BadRecording{"MeterFive", Recording("0||70||5||0||1", kEvents), 0},
        BadRecording{"MeterZero", Recording("0||70||0||0||1", kEvents), 0},
        BadRecording{"VoiceZero", Recording("0||70||4||0||0", kEvents), 0},
        BadRecording{"VoiceTooHigh", Recording("0||70||4||0||129", kEvents), 0},
        BadRecording{"LabelsMalformed", "0||70||4||0||1||C|Dm||" + kEvents, 0},
        BadRecording{"TrailingBar", Recording("0||70||4||0||1", kEvents + "|"), 5},
        BadRecording{"ShortEvent", Recording("0||70||4||0||1", "60,1,100,150,100,0|60,0,152"), 3},
        BadRecording{"StartNotANumber", Recording("0||70||4||0||1", "60,1,100,150,100,0|60,0,x,0,0,0"), 3},
        BadRecording{"KeyOutOfRange", Recording("0||70||4||0||1", "300,1,100,150,100,0"), 0},
        BadRecording{"VelocityOutOfRange", Recording("0||70||4||0||1", "60,1,100,150,1000,0"), 0},
        BadRecording{"DoubledBar", Recording("0||70||4||0||1", "60,1,100,150,100,0||60,0,152,0,0,0"), 3}),
    BadRecordingName);

}  // namespace
}  // namespace jianpu_test
