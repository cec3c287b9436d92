// Recording: the text, the save panel, the recordings list, replay, delete and share through the
// real scene and the test's own data folder; handed-over files; the MIDI-file form.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "keyboard/MyMusic.h"
#include "keyboard/ToggleColors.h"
#include "tests/keyboard/PlayAlongTestSupport.h"

namespace {

namespace fs = std::filesystem;
using keyboard_test::Line;
using playalong_test::Entry;
using playalong_test::PlayAlongApp;
using playalong_test::ReadText;

// Position in this array gives the number in the name of a chord key's object: index 5 is Am, and
// the key that records Am is "chord5".
const std::array<std::string, 12> kLabels{"C", "Dm", "Em", "F", "G", "Am", "E", "E7", "G7", "D", "D7", "C7"};
// The same twelve labels as one header field of the recording text, numbered from 1 and joined by
// "|". A change to kLabels has to be repeated here, or the exact text comparisons below fail.
const std::string kLabelField = "1.C|2.Dm|3.Em|4.F|5.G|6.Am|7.E|8.E7|9.G7|10.D|11.D7|12.C7";

// Packs three bytes into 24 bits and writes them as four 6-bit indexes into the alphabet. "ABC" is
// 0x414243, which splits into 16, 20, 9, 3 and gives "QUJD".
std::string Base64(const std::string& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size() is unsigned: size() - 2 would wrap round for an input
    // of zero or one byte.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter for the UTF-8 text of a recording: a plain char may be signed, and a
        // byte from 0x80 up would then spread its sign bits over the whole group.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // One byte left over fills two characters and takes two "=": "A" becomes "QQ==". An input
    // whose length is a multiple of three reaches neither branch and gets no padding.
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += std::string{kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        // Two bytes left over give 16 bits, so three characters and one "=": "AB" becomes "QUI=".
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += std::string{kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
    }
    return out;
}

void WriteFile(const fs::path& p, const std::string& text) {
    // An output stream doesn't create folders, so the parent has to exist first; one that is
    // already there is left as it is.
    fs::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk when
    // the caller goes on. Binary mode keeps the bytes unchanged, and an existing file is
    // truncated.
    std::ofstream(p, std::ios::binary) << text;
}

// Starts a recording through the recorder and lets its delayed start run.
void StartRecording(PlayAlongApp& t) {
    t.kb->StartRecord();
    t.app.Advance(0.35f);
    // A failed ASSERT returns from this helper alone; the calling test carries on after it.
    ASSERT_TRUE(t.kb->isLZ);
}

// SetText sets the field's content directly, so it doesn't exercise the selection; the test of the
// preselected name uses TypeText for that.
void TypeName(PlayAlongApp& t, const std::string& name) {
    t.kb->baocunluzhiObj->FindChild("InputField")->GetComponent<engine::InputField>()->SetText(name);
}

// Fixes the text format. The header holds key, speed, beats a bar, sustain mode, instrument and
// chord labels, separated by "||". Each entry is note, on/off, start, end, velocity and chord,
// with "|" between entries. The first note already starts at 100, so no time moves here.
TEST(Recording, TextLayoutOfTheExample) {
    const std::vector<Midi> entries{Entry(60, true, 100, 130, "0", 100), Entry(60, false, 132, 0, "0"),
                                    Entry(-1, false, 400, 0, "0")};
    EXPECT_EQ(KeyBoard::RecordText(0, 70, 4, 0, 1, kLabels, entries),
              "0||70||4||0||1||" + kLabelField + "||60,1,100,130,100,0|60,0,132,0,0,0|-1,0,400,0,0,0");
}

// The first entry starts at 350, so 250 comes off every time: 400 becomes 150, 402 becomes 152 and
// the closing 700 becomes 450. End values of -1, 0 and 1 are markers, not ticks, and have to come
// through unchanged.
TEST(Recording, TimesShiftToStartAtOneHundredAndMarkersStay) {
    const std::vector<Midi> late{Entry(60, true, 350, 400, "0", 100), Entry(60, false, 402, -1, "0"),
                                 Entry(0, false, 500, 0, "变奏二"), Entry(62, true, 600, 1, "0", 100), Entry(-1, false, 700, 0, "0")};
    EXPECT_EQ(KeyBoard::RecordText(-1, 90, 3, 1, 5, kLabels, late),
              "-1||90||3||1||5||" + kLabelField +
                  "||60,1,100,150,100,0|60,0,152,-1,0,0|0,0,250,0,0,变奏二|62,1,350,1,100,0|-1,0,450,0,0,0");
    // Nothing played: the end entry alone, at 100 when the recording ran longer, else at its own tick.
    EXPECT_TRUE(KeyBoard::RecordText(0, 70, 4, 0, 1, kLabels, {Entry(-1, false, 400, 0, "0")}).ends_with("||-1,0,100,0,0,0"));
    EXPECT_TRUE(KeyBoard::RecordText(0, 70, 4, 0, 1, kLabels, {Entry(-1, false, 50, 0, "0")}).ends_with("||-1,0,50,0,0,0"));
}

// Records through the key handlers, stops, reads the text back with LoadRecord and compares entry
// by entry, so writer and reader can't drift apart unnoticed.
TEST(Recording, RoundTripThroughTheReaderIsExact) {
    PlayAlongApp t;
    t.kb->diao = -1;
    t.kb->speed = 90;
    t.kb->paizi = 3;
    t.kb->yanyin0 = 0;
    t.kb->lzYueqi = 24;
    StartRecording(t);
    // Sets the recording clock by hand. No application ticks run between the key events, so each
    // entry gets exactly the tick given here.
    const auto at = [&](int tick) { t.kb->lzTick = tick; };
    at(300);
    t.kb->PianoKeyDown("keymidi60");
    at(303);
    t.kb->PianoKeyDown("keymidi64");
    at(310);
    t.kb->PianoKeyUp("keymidi60");  // short: stretched to 20 ticks
    at(320);
    t.kb->ChordKeyDown(t.kb->chordObj->FindChild("chord5"));
    at(380);
    t.kb->ChordKeyUp(t.kb->chordObj->FindChild("chord5"));
    at(390);
    t.kb->PianoKeyUp("keymidi64");
    t.kb->yanyin0 = 1;
    at(395);
    t.kb->PianoKeyDown("keymidi67");
    at(460);
    t.kb->PianoKeyUp("keymidi67");  // pedal down: the note-off is marked unsent
    // A copy taken before the stop, so that the comparison rests on what the keys recorded. The
    // stop adds the end entry, hence the size + 1 below.
    const std::vector<Midi> recorded = t.kb->lzMidis;
    at(500);
    t.kb->StopPlay();
    ASSERT_TRUE(t.kb->baocunluzhiObj->activeSelf());
    EXPECT_EQ(t.kb->lzTick, 0);
    EXPECT_FALSE(t.kb->isLZ);

    Jianpu reader;
    ASSERT_TRUE(reader.LoadRecord(t.kb->luZhimidisStr)) << reader.loadError;
    EXPECT_EQ(reader.diao, -1);
    EXPECT_EQ(reader.sudu, 90);
    EXPECT_EQ(reader.paizi, 3);
    EXPECT_EQ(reader.taban, 1);  // the sustain mode at the stop
    // The text counts instruments from 1 while lzYueqi counts from 0, so 24 is read back as 25.
    EXPECT_EQ(reader.jianpangyinse, 25);
    EXPECT_EQ(reader.shezhihexian, kLabelField);
    ASSERT_EQ(reader.midis.size(), recorded.size() + 1);
    // The first press is at 300 and has to land on 100.
    const int shift = 200;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        const Midi& r = recorded[i];
        const Midi& m = reader.midis[i];
        EXPECT_EQ(m.midi, r.midi) << i;
        EXPECT_EQ(m.noteON, r.noteON) << i;
        EXPECT_EQ(m.starTime, r.starTime - shift) << i;
        // Ends from 2 up are ticks and move with the start; smaller ones are the markers and stay.
        EXPECT_EQ(m.endTime, r.endTime >= 2 ? r.endTime - shift : r.endTime) << i;
        EXPECT_EQ(m.lidu, r.lidu) << i;
        // The recorder stores the label and the reader returns the name of the chord key: Am is
        // the sixth label, so it comes back as "chord5". The "0" that stands for no chord comes
        // back empty.
        EXPECT_EQ(m.chord, r.chord == "0" ? "" : r.chord == "Am" ? "chord5" : r.chord) << i;
    }
    EXPECT_EQ(reader.midis[0].endTime, 120);  // 300 + 20, less the shift
    EXPECT_EQ(reader.midis.back().midi, -1);
    // The stop at 500, less the shift of 200.
    EXPECT_EQ(reader.midis.back().starTime, 300);
}

// Key 60 is held while eight other keys are pressed and released, so its release has to find a
// press that lies behind all of their entries.
TEST(Recording, EveryReleaseClosesItsOwnPress) {
    PlayAlongApp t;
    StartRecording(t);
    t.kb->lzTick = 10;
    t.kb->PianoKeyDown("keymidi60");
    for (int i = 0; i < 8; ++i) {
        t.kb->lzTick = 20 + i * 10;
        t.kb->PianoKeyDown("keymidi" + std::to_string(62 + i));
        t.kb->PianoKeyUp("keymidi" + std::to_string(62 + i));
    }
    t.kb->lzTick = 200;
    t.kb->PianoKeyUp("keymidi60");
    // A note ends two ticks before its release, here 200 - 2, unless it was so short that it is
    // stretched to 20 ticks.
    EXPECT_EQ(t.kb->lzMidis.front().endTime, 198);
    EXPECT_EQ(t.kb->lzMidis[1].endTime, 40);  // pressed and released at 20: 20 ticks long
}

TEST(Recording, RecordSaveListShareReplayAndDeleteThroughTheScene) {
    PlayAlongApp t;
    StartRecording(t);
    // Puts the first press beyond tick 100, so that the saved times are really shifted.
    t.app.Ticks(250);
    // This and the other times are read from the recorder just before each touch, so the expected
    // text doesn't depend on how many ticks a touch takes.
    const int pressAt = t.kb->lzTick;
    t.Press("keymidi60");
    t.app.Ticks(29);
    const int releaseAt = t.kb->lzTick;
    t.Release();
    const int chordAt = t.kb->lzTick;
    t.Press("chord5");
    const int chordUpAt = t.kb->lzTick;
    t.Release();
    t.app.Ticks(20);
    const int endAt = t.kb->lzTick;
    t.kb->StopPlay();
    ASSERT_TRUE(t.kb->baocunluzhiObj->activeInHierarchy());
    const int s = pressAt - 100;
    const auto n = [](int v) { return std::to_string(v); };
    // With the sustain on, the release of the note carries -1 as its end. Chord entries have note
    // 0 and use the velocity field for the direction: 1 for the press, -1 for the release.
    const std::string text = "0||70||4||1||1||" + kLabelField + "||60,1,100," + n(releaseAt - 2 - s) + ",100,0|60,0," +
                             n(releaseAt - s) + ",-1,0,0|0,0," + n(chordAt - s) + ",0,1,Am|0,0," + n(chordUpAt - s) +
                             ",0,-1,Am|-1,0," + n(endAt - s) + ",0,0,0";
    EXPECT_EQ(t.kb->luZhimidisStr, text);

    // Empty name: asked for one, the panel stays.
    t.app.ClearLog();
    TypeName(t, "");
    t.app.Tap("baocun");
    EXPECT_EQ(t.app.log("dialogMessage"), std::vector<std::string>{"dialogMessage 请输入名字"});
    EXPECT_TRUE(t.kb->baocunluzhiObj->activeSelf());
    // An older recording, made (and last written) before the new one is saved.
    const fs::path folder = ScenePublicVar::myMusicPath;
    fs::create_directories(folder);
    WriteFile(folder / "旧.vt", "0||70||4||0||1||" + kLabelField + "||62,1,100,150,100,0|-1,0,200,0,0,0");
    fs::last_write_time(folder / "旧.vt", fs::file_time_type::clock::now() - std::chrono::seconds(60));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // creation times a step apart
    TypeName(t, "晨曲");
    t.app.Tap("baocun");
    EXPECT_EQ(fs::path(folder).parent_path(), t.app.dataFolder());
    EXPECT_EQ(ReadText(folder / "晨曲.vt"), text);
    EXPECT_FALSE(t.kb->baocunluzhiObj->activeSelf());
    EXPECT_EQ(t.app.log("dialogMessage").back(), "dialogMessage 已经保存到“我的演奏”");
    WriteFile(folder / "notes.txt", "not a recording");

    t.kb->luzhiObj->SetActive(true);
    ASSERT_NE(MyMusic::myMusicFile, nullptr);
    MyMusic::myMusicFile->OpenMyMusic();
    t.app.StepFrames(1);
    // The newest recording comes first, names are shown without ".vt", and notes.txt is not
    // listed.
    EXPECT_EQ(MyMusic::myMusicFile->mybanzou, (std::vector<std::string>{"晨曲", "旧"}));
    engine::GameObject* content = engine::GameObject::Find("luzhicontent");
    ASSERT_NE(content, nullptr);
    // The name of a row is held by its "title" child, so the label lookup on the row itself finds
    // nothing.
    EXPECT_EQ(KeyBoard::LabelOf(content->FindChild("1")), "");
    EXPECT_EQ(content->FindChild("1/title")->GetComponent<engine::Text>()->text, "旧");

    t.app.ClearLog();
    t.app.Tap("luzhicontent/0/share");
    EXPECT_EQ(t.app.log("shareFile"), std::vector<std::string>{"shareFile " + (folder / "晨曲.vt").string()});

    // Replay: the row opens its file for play-along; the note comes at tick 100.
    t.app.Tap("luzhicontent/0");
    EXPECT_EQ(ScenePublicVar::jp, text);
    EXPECT_EQ(ScenePublicVar::qupuleixing, 2);
    t.app.Advance(1.55f);
    EXPECT_FALSE(t.kb->luzhiObj->activeSelf());
    ASSERT_TRUE(t.kb->playJianPu);
    t.app.ClearLog();
    // 101 steps, so that tick 100, where the first note of a saved recording starts, is among
    // them.
    const std::vector<std::string> played = t.Run(101);
    EXPECT_NE(std::find(played.begin(), played.end(), "100: " + Line(144, 60, 100)), played.end());
    t.kb->StopPlay();

    // Delete the older one through its row and the confirmation.
    t.kb->luzhiObj->SetActive(true);
    MyMusic::myMusicFile->OpenMyMusic();
    t.app.StepFrames(1);
    t.app.Tap("luzhicontent/1/shanchu");
    EXPECT_TRUE(MyMusic::myMusicFile->shanchuObj->activeSelf());
    EXPECT_EQ(MyMusic::myMusicFile->shanchuPath, (folder / "旧.vt").string());
    t.app.Tap("shanchuPanel/shanchu");
    EXPECT_FALSE(fs::exists(folder / "旧.vt"));
    EXPECT_TRUE(fs::exists(folder / "晨曲.vt"));
    EXPECT_FALSE(MyMusic::myMusicFile->shanchuObj->activeSelf());
    t.app.StepFrames(1);
    EXPECT_EQ(MyMusic::myMusicFile->mybanzou, std::vector<std::string>{"晨曲"});
}

// Each ".vt" is taken out of the shown name, so "a.vt.b.vt" appears as "a.b". Rebuilding the path
// from that would give "a.b.vt", which doesn't exist; the delete has to use the path kept with the
// row.
TEST(Recording, RowsKeepTheFileTheyWereListedFrom) {
    PlayAlongApp t;
    const fs::path folder = ScenePublicVar::myMusicPath;
    // A name with ".vt" inside: the shown name is not the file name.
    WriteFile(folder / "a.vt.b.vt", "x");
    t.kb->luzhiObj->SetActive(true);
    MyMusic::myMusicFile->OpenMyMusic();
    t.app.StepFrames(1);
    EXPECT_EQ(MyMusic::myMusicFile->mybanzou, std::vector<std::string>{"a.b"});
    t.app.Tap("luzhicontent/0/shanchu");
    t.app.Tap("shanchuPanel/shanchu");
    EXPECT_FALSE(fs::exists(folder / "a.vt.b.vt"));
}

TEST(Recording, SaveNamesAreCheckedAndAFailedWriteKeepsTheOldFile) {
    PlayAlongApp t;
    const fs::path folder = ScenePublicVar::myMusicPath;
    StartRecording(t);
    t.kb->StopPlay();
    // Path separators of both kinds, the parent folder, a control character, and a name one
    // character over the limit of 64.
    for (const std::string& bad : std::vector<std::string>{"../up", "a/b", "a\\b", "..", "tab\tname", std::string(65, 'x')}) {
        t.app.ClearLog();
        TypeName(t, bad);
        t.app.Tap("baocun");
        ASSERT_EQ(t.app.log("dialogMessage").size(), 1u) << bad;
        EXPECT_NE(t.app.log("dialogMessage")[0], "dialogMessage 已经保存到“我的演奏”") << bad;
        EXPECT_TRUE(t.kb->baocunluzhiObj->activeSelf()) << bad;
    }
    // The recordings folder lies directly in the data folder, so this is where "../up" would have
    // ended up.
    EXPECT_FALSE(fs::exists(t.app.dataFolder() / "up.vt"));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(KeyBoard::SaveNameProblem(std::string(64, 'x')).empty());
    EXPECT_TRUE(KeyBoard::SaveNameProblem("练习 1.2").empty());

    // A name that exists is replaced; a write that fails leaves the earlier file whole.
    WriteFile(folder / "mine.vt", "old");
    TypeName(t, "mine");
    t.app.Tap("baocun");
    EXPECT_EQ(ReadText(folder / "mine.vt"), t.kb->luZhimidisStr);
    WriteFile(folder / "mine.vt", "old");
    // A folder in the place of the temporary file makes the write fail before mine.vt is touched.
    fs::create_directories(folder / "mine.vt.tmp");
    // The successful save closed the panel, so it is opened again for the second attempt.
    t.kb->baocunluzhiObj->SetActive(true);
    t.app.ClearLog();
    t.app.Tap("baocun");
    EXPECT_EQ(t.app.log("dialogMessage"), std::vector<std::string>{"dialogMessage 保存失败！"});
    EXPECT_EQ(ReadText(folder / "mine.vt"), "old");
    EXPECT_TRUE(t.kb->baocunluzhiObj->activeSelf());
    t.app.Tap("back");
    EXPECT_FALSE(t.kb->baocunluzhiObj->activeSelf());
}

TEST(Recording, RecordIsRefusedWhilePlayAlongRuns) {
    PlayAlongApp t;
    // The end entry at 500 keeps play-along running during the whole check.
    t.reader->midis = {Entry(60, true, 0), Entry(-1, false, 500)};
    t.Start();
    t.kb->StartRecord();
    EXPECT_EQ(t.app.log("dialogMessage").size(), 1u);
    // A recording starts with a delay, so isLZ would be false right after the call in either case;
    // the ticks give a start that wasn't refused time to show.
    t.app.Ticks(40);
    EXPECT_FALSE(t.kb->isLZ);
}

TEST(Recording, ItsButtonShowsItAndEndsIt) {
    PlayAlongApp t;
    engine::GameObject* record = t.kb->setobj->FindChild("record");
    engine::GameObject* mark = t.kb->iphonekeyboard->FindDescendant("luzhizhong");
    // Looks the colour up on each call, so the same lambda serves for the states during and after
    // the recording.
    const auto label = [&] { return record->FindChild("Text")->GetComponent<engine::Text>()->color.value(); };
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->activeSelf());
    // The button sits in the settings panel, which has to be open to be tapped. Starting the
    // recording closes the panel, so it is opened again before the second tap.
    t.app.Tap("opensetcenter");
    t.app.Tap("record");
    t.app.Advance(0.35f);
    ASSERT_TRUE(t.kb->isLZ);
    EXPECT_FALSE(t.kb->setobj->activeSelf());
    EXPECT_TRUE(mark->activeInHierarchy()) << "the settings button shows it";
    EXPECT_EQ(label(), toggle_colors::kOn);
    t.Press("keymidi60");
    t.Release();
    // Pressed again: the recording ends and is offered for saving.
    t.app.Tap("opensetcenter");
    t.app.Tap("record");
    EXPECT_FALSE(t.kb->isLZ);
    EXPECT_TRUE(t.kb->baocunluzhiObj->activeSelf());
    EXPECT_NE(t.kb->luZhimidisStr.find("||60,1,"), std::string::npos);
    EXPECT_FALSE(mark->activeSelf());
    EXPECT_EQ(label(), toggle_colors::kOff);
}

TEST(Recording, TheSavePanelOpensWithTheLastNameSelectedSoThatTypingReplacesIt) {
    PlayAlongApp t;
    auto* field = t.kb->baocunluzhiObj->FindChild("InputField")->GetComponent<engine::InputField>();
    // The first round fills in "rec1". The second finds that name selected, so typing has to give
    // "pubkeys" and not "rec1pubkeys".
    for (const char* name : {"rec1", "pubkeys"}) {
        StartRecording(t);
        t.Press("keymidi60");
        t.Release();
        t.kb->StopPlay();
        ASSERT_TRUE(t.kb->baocunluzhiObj->activeSelf());
        EXPECT_TRUE(field->focused());
        // Covers both rounds: an empty field has nothing to select, a filled one has to be
        // selected completely.
        EXPECT_EQ(field->allSelected(), !field->text().empty());
        field->TypeText(name);
        t.app.Tap("baocun");
    }
    EXPECT_TRUE(fs::exists(fs::path(ScenePublicVar::myMusicPath) / "rec1.vt"));
    EXPECT_TRUE(fs::exists(fs::path(ScenePublicVar::myMusicPath) / "pubkeys.vt"));
    EXPECT_FALSE(fs::exists(fs::path(ScenePublicVar::myMusicPath) / "rec1pubkeys.vt"));
}

TEST(Recording, CapStopsAndOpensTheSavePanel) {
    PlayAlongApp t;
    StartRecording(t);
    // Moves the clock to the cap instead of running 60000 ticks; the next tick ends the recording.
    // Nothing was played, so the text holds the end entry alone, moved to 100.
    t.kb->lzTick = 60000;
    t.app.Ticks(1);
    EXPECT_FALSE(t.kb->isLZ);
    EXPECT_TRUE(t.kb->baocunluzhiObj->activeSelf());
    EXPECT_TRUE(t.kb->luZhimidisStr.ends_with("||-1,0,100,0,0,0"));
}

// An empty path is ignored silently, while a path without a file behind it brings up a message.
TEST(Recording, OpeningMissingOrBadFiles) {
    PlayAlongApp t;
    t.kb->OpenMyMusic("");
    EXPECT_TRUE(t.app.log("dialogMessage").empty());
    t.kb->OpenMyMusic((t.app.dataFolder() / "none.vt").string());
    EXPECT_EQ(t.app.log("dialogMessage"), std::vector<std::string>{"dialogMessage 文件不存在"});

    // A recording the reader cannot read is not played.
    t.app.ClearLog();
    const fs::path bad = t.app.dataFolder() / "bad.vt";
    // The first entry has three of its six fields.
    WriteFile(bad, "0||70||4||0||1||" + kLabelField + "||60,1,100|-1,0,200,0,0,0");
    t.kb->OpenMyMusic(bad.string());
    EXPECT_EQ(t.app.log("dialogMessage"), std::vector<std::string>{"dialogMessage 加载出错！文件有问题！"});
    // Longer than the start pause, so a score that had been accepted would be playing by now.
    t.app.Advance(2);
    EXPECT_FALSE(t.kb->playJianPu);
    EXPECT_EQ(t.kb->jianpu, nullptr);
}

TEST(Recording, OpenedWithTheLoopOnItPlays) {
    PlayAlongApp t;
    const fs::path file = t.app.dataFolder() / "loop.vt";
    WriteFile(file, "0||70||4||0||1||" + kLabelField + "||60,1,100,150,100,0|60,0,152,0,0,0|-1,0,200,0,0,0");
    t.kb->xunhuan = true;
    t.kb->OpenMyMusic(file.string());
    t.app.Advance(1.55f);
    ASSERT_TRUE(t.kb->playJianPu);
    t.app.ClearLog();
    // Runs past the end entry at 200. With the loop switched on, the opened recording still plays
    // its notes and then stops there.
    const std::vector<std::string> played = t.Run(202);
    EXPECT_NE(std::find(played.begin(), played.end(), "100: " + Line(144, 60, 100)), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "152: " + Line(128, 60, 0)), played.end());
    EXPECT_FALSE(t.kb->playJianPu);  // ended by its end entry
}

// A small complete recording: press at 100, release at 152, end at 200, so the reader has to
// return three entries.
const std::string kHanded = "0||70||4||0||1||" + kLabelField + "||64,1,100,150,100,0|64,0,152,0,0,0|-1,0,200,0,0,0";

// Follows the steps in order: the message is decoded into temp.vt within a frame, the file is
// opened shortly after, and the notes start after the usual start pause.
TEST(Recording, HandedOverBase64FileOpensAsARecording) {
    PlayAlongApp t;
    t.app.host().Send("Main Camera", "RicvData", Base64(kHanded));
    t.app.StepFrames(1);
    const fs::path temp = t.app.dataFolder() / "temp.vt";
    EXPECT_EQ(ReadText(temp), kHanded);
    EXPECT_EQ(t.kb->pathFormResume, temp.string());
    t.app.Advance(0.15f);
    ASSERT_NE(t.kb->jianpu, nullptr);
    EXPECT_EQ(t.kb->jianpu->midis.size(), 3u);
    t.app.Advance(1.55f);
    EXPECT_TRUE(t.kb->playJianPu);
    const std::vector<std::string> played = t.Run(101);
    EXPECT_NE(std::find(played.begin(), played.end(), "100: " + Line(144, 64, 100)), played.end());
}

// Uses the plain KeyboardApp because PlayAlongApp picks a mode in its constructor, while this case
// needs the start panel still up. The panel stays for 0.55 s, is gone 0.1 s later, and the score
// is loaded only after that.
TEST(Recording, HandedOverWhileTheStartPanelShowsOpensInTheFallingNotesLayout) {
    keyboard_test::KeyboardApp t;
    ASSERT_TRUE(t.kb->beginPanel->activeSelf());
    t.app.host().Send("Main Camera", "RicvData", Base64(kHanded));
    t.app.Advance(0.55f);
    EXPECT_TRUE(t.kb->beginPanel->activeSelf());
    t.app.Advance(0.1f);
    EXPECT_FALSE(t.kb->beginPanel->activeSelf());
    EXPECT_TRUE(t.kb->pubuliu);
    EXPECT_TRUE(t.kb->beginOK);
    EXPECT_EQ(t.kb->jianpu, nullptr);
    t.app.Advance(0.5f);
    ASSERT_NE(t.kb->jianpu, nullptr);
}

TEST(Recording, HandedOverTextThatIsNotBase64OrEmptyWritesNothing) {
    PlayAlongApp t;
    // Nothing at all, characters outside the alphabet, padding in the middle, and a length that
    // isn't a multiple of four.
    for (const std::string bad : {"", "@@@@", "QUJD=QUJD", "QUJDR"}) {
        t.app.host().Send("Main Camera", "RicvData", bad);
        t.app.Advance(0.2f);
        EXPECT_FALSE(fs::exists(t.app.dataFolder() / "temp.vt")) << bad;
    }
    EXPECT_EQ(t.kb->jianpu, nullptr);
}

// A pause ends the recording just as a stop does and offers it for saving. A resume looks for a
// file from the host and writes temp.vt only when there are bytes.
TEST(Recording, PauseStopsAndResumeOpensTheFileTheAppWasOpenedWith) {
    PlayAlongApp t;
    StartRecording(t);
    t.app.world().BroadcastPause(true);
    EXPECT_TRUE(t.kb->baocunluzhiObj->activeSelf());
    EXPECT_FALSE(t.kb->isLZ);

    t.app.world().BroadcastPause(false);  // nothing handed over
    EXPECT_FALSE(fs::exists(t.app.dataFolder() / "temp.vt"));
    // These are the raw bytes of the file, unlike the Base64 text that comes with the RicvData
    // message.
    t.app.host().openedFile.assign(kHanded.begin(), kHanded.end());
    t.app.world().BroadcastPause(false);
    EXPECT_EQ(ReadText(t.app.dataFolder() / "temp.vt"), kHanded);
    t.app.Advance(0.15f);
    ASSERT_NE(t.kb->jianpu, nullptr);
}

TEST(Recording, HandedOverBytesBeyondTheRecordingLimitAreRefusedBeforeTheyAreWritten) {
    PlayAlongApp t;
    // 32 MiB plus one byte, the smallest size over the limit.
    t.app.host().openedFile.assign((32u << 20) + 1, '0');
    t.app.world().BroadcastPause(false);
    t.app.Advance(0.15f);
    EXPECT_FALSE(fs::exists(t.app.dataFolder() / "temp.vt"));
    const auto dialogs = t.app.log("dialogMessage");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("文件太大"), std::string::npos);
    EXPECT_EQ(t.kb->jianpu, nullptr);
}

// On this route the start panel isn't closed by itself: the request stays pending in formResume
// and no score is loaded yet.
TEST(Recording, ResumeWhileTheStartPanelShowsWaitsForTheSynthesizer) {
    keyboard_test::KeyboardApp u;
    u.app.host().openedFile.assign(kHanded.begin(), kHanded.end());
    u.app.world().BroadcastPause(false);
    u.app.Advance(0.15f);
    EXPECT_TRUE(u.kb->formResume);
    EXPECT_EQ(u.kb->jianpu, nullptr);
}

TEST(Recording, MidiFileFormAndDeltaTimes) {
    struct Case {
        int ticks;
        std::vector<unsigned char> bytes;
    };
    // MIDI delta times hold seven bits a byte, with the top bit set on all but the last. 7680 is
    // 60 x 128 + 0, so 0x3C with the top bit gives 0xBC, then 0x00. The cases sit on both sides of
    // the steps from one to two and two to three bytes; a negative time is written as zero.
    for (const Case& c : {Case{0, {0x00}}, Case{127, {0x7F}}, Case{128, {0x81, 0x00}}, Case{7680, {0xBC, 0x00}},
                          Case{16383, {0xFF, 0x7F}}, Case{16384, {0x81, 0x80, 0x00}}, Case{-5, {0x00}}})
        EXPECT_EQ(KeyBoard::GetTimeByte(c.ticks), c.bytes) << c.ticks;

    PlayAlongApp t;
    const fs::path file = t.app.dataFolder() / "take.mid";
    t.kb->CreateRecord2(file.string());
    const std::string bytes = ReadText(file);
    // 61 bytes up to and including the second track's "MTrk", then its 4-byte length and one
    // 4-byte end-of-track event.
    ASSERT_EQ(bytes.size(), 61u + 4 + 4);
    // Format 1, two tracks, 0x60 = 96 ticks a quarter note. The length is passed to std::string
    // because the bytes contain zeros, at the first of which a plain literal would end.
    EXPECT_EQ(bytes.substr(0, 14), std::string("MThd\0\0\0\6\0\1\0\2\0\x60", 14));
    // The first track closes with a delta time of 7680 ticks and its end-of-track event; the
    // second track follows directly.
    EXPECT_EQ(bytes.substr(52, 9), std::string("\xBC\0\xFF\x2F\0MTrk", 9));
    EXPECT_EQ(bytes.substr(61), std::string("\0\0\0\4\0\xFF\x2F\0", 8));
    // The second call on the same file leaves two events of four bytes in the track, so its length
    // field has to go from 4 to 8.
    t.kb->CreateRecord2(file.string());  // one more end-of-track per call
    EXPECT_EQ(ReadText(file).substr(61, 4), std::string("\0\0\0\x08", 4));
}

}  // namespace
