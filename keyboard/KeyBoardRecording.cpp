/*
 * Turns the user's playing into a text recording, saves it, and opens recordings again for
 * play-along. StartRecord empties the buffers and raises isLZ, CreateRecord closes the list and
 * builds luZhimidisStr, and BaoCunBtn writes that text under the chosen name. OpenMyMusic reads a
 * recording back and starts it. Files handed over by the system come in through RicvData or
 * OnApplicationPause, are stored as temp.vt and take the same route. CreateRecord2 is a separate
 * output built from the raw bytes in luzhiBytes.
 */
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/FileWrite.h"
#include "core/HandedFile.h"
#include "core/InterfaceSound.h"
#include "core/Loom.h"
#include "core/ScenePublicVar.h"
#include "engine/Application.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "keyboard/KeyBoard.h"
#include "practice/Jianpu.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxNameCharacters = 64;

// Bytes handed over that are too many to be a recording are refused before anything is written.
bool RefusedHandOver(std::size_t size) {
    const std::string problem = HandedBytesProblem(size);
    if (problem.empty()) return false;
    engine::Debug::LogWarning("handed-over file refused: " + std::to_string(size) + " bytes");
    InterfaceSound::DialogMessage(problem);
    return true;
}

std::string SelectedName() {
    engine::World* world = engine::World::Current();
    // The event system's selection tells which button was pressed; without a world or a selection
    // the name is empty and matches no button.
    engine::GameObject* selected = world ? world->eventSystem().currentSelectedGameObject() : nullptr;
    return selected ? selected->name() : "";
}

// Writes bytes to a temporary file beside the target, then renames it over the target, so the
// target is either the old file or the whole new one. Returns the failure, or "".
std::string WriteWhole(const fs::path& target, const void* data, std::size_t size) {
    return WriteFileAtomically(target, std::string_view(static_cast<const char*>(data), size));
}

// Standard Base64 (line breaks and blanks allowed); nothing when the text is not Base64.
std::optional<std::vector<std::uint8_t>> DecodeBase64(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (const char ch : text) {
        if (ch == ' ' || ch == '\r' || ch == '\n' || ch == '\t') continue;
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == '+')
            v = 62;
        else if (ch == '/')
            v = 63;
        else if (ch == '=') {
            ++padding;
            continue;
        } else
            return std::nullopt;
        if (padding > 0) return std::nullopt;  // data after padding
        // Each character adds 6 bits, so four characters fill 24 bits and give three bytes, after
        // which the buffer starts afresh.
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // One leftover character holds just 6 bits, too few for a byte.
    if (count == 1 || padding > 2) return std::nullopt;
    // Padding may be left out, but if present it must complete the last group of four.
    if (padding > 0 && (count + padding) % 4 != 0) return std::nullopt;
    // Two leftover characters hold 12 bits, of which the low 4 are filler: "TQ==" gives 1232, and
    // shifted by 4 that is 77, the letter M. Three hold 18 bits, with 2 of filler, and give two
    // bytes.
    if (count == 2) out.push_back(static_cast<std::uint8_t>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return out;
}

std::size_t Utf8Length(const std::string& s) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the top bits 10 and are not counted, so a Chinese character of
    // three bytes counts as one.
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

// Refuses to start during play-along, as the two exclude each other. The buffers are emptied at
// once, but isLZ rises 0.3 seconds later, together with the closing of the settings panel.
void KeyBoard::StartRecord() {
    if (playJianPu) {
        InterfaceSound::DialogMessage("正在跟弹，不能录音！请先停止跟弹。");
        return;
    }
    lzTick = 0;
    lzMidis.clear();
    luzhiBytes.clear();
    lastLuziTick = 0;
    Loom::QueueOnMainThread(
        [this] {
            isLZ = true;
            ObjSetActive(setobj, false);
            openSetobj = false;
            ShowToggleStates();
        },
        0.3f);
}

// Builds the recording as sections split by "||": key, speed, meter, sustain mode, voice, chord
// labels and entries. Labels are numbered from 1, as in "1.C|2.Dm", the form SetConfig parses.
// Entries are split by "|" and their fields by commas.
std::string KeyBoard::RecordText(int diao, int speed, int paizi, int yanyin0, int voice,
                                 const std::array<std::string, 12>& labels, const std::vector<Midi>& entries) {
    std::ostringstream out;
    out << diao << "||" << speed << "||" << paizi << "||" << yanyin0 << "||" << voice << "||";
    for (std::size_t i = 0; i < labels.size(); ++i) out << (i ? "|" : "") << (i + 1) << "." << labels[i];
    out << "||";
    // Cuts a long silence at the start so that the first entry falls on tick 100. A first start of
    // 460 gives a shift of 360; a first start of 100 or less is left alone.
    const int shift = !entries.empty() && entries.front().starTime > 100 ? entries.front().starTime - 100 : 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Midi& m = entries[i];
        // End times below 2 are kept as they are, so the 0 of the end marker does not turn
        // negative. With a shift of 360, an end of 500 becomes 140.
        const int end = m.endTime >= 2 ? m.endTime - shift : m.endTime;
        out << (i ? "|" : "") << m.midi << "," << (m.noteON ? "1" : "0") << "," << (m.starTime - shift) << "," << end
            << "," << m.lidu << "," << m.chord;
    }
    return out.str();
}

// StopPlay calls this whether or not a recording is running, so the list is closed and the save
// panel opened only if isLZ was set.
void KeyBoard::CreateRecord() {
    const bool running = isLZ;
    if (running) {
        Midi end;
        // PerformEntry stops play-along at pitch -1, so this entry ends the recording when it is
        // played back. Its chord text "0" matches none of the commands there.
        end.midi = -1;
        end.noteON = false;
        end.starTime = lzTick;
        end.endTime = 0;
        end.lidu = 0;
        end.chord = "0";
        lzMidis.push_back(end);
        std::array<std::string, 12> labels;
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i] = chordObj ? LabelOf(chordObj->FindChild("chord" + std::to_string(i))) : "";
        // The text counts voices from 1, which is what SetConfig expects, hence the added 1.
        luZhimidisStr = RecordText(diao, speed, paizi, yanyin0, lzYueqi + 1, labels, lzMidis);
        OpenSavePanel();
    }
    isLZ = false;
    lzTick = 0;
    if (running) ShowToggleStates();
}

void KeyBoard::OpenSavePanel() {
    ObjSetActive(baocunluzhiObj, true);
    // The field keeps the last name given, selected and focused: what is typed replaces it.
    engine::GameObject* field = baocunluzhiObj ? baocunluzhiObj->FindChild("InputField") : nullptr;
    auto* input = field ? field->GetComponent<engine::InputField>() : nullptr;
    engine::World* world = engine::World::Current();
    // Without an input field or a world the panel is still shown, but nothing gets the focus.
    if (!input || !world) return;
    input->SelectAll();
    world->eventSystem().SetSelectedGameObject(field);
}

// Returns the message to show, or an empty string for a usable name. The name becomes part of a
// path in the music folder, so separators and ".." are refused.
std::string KeyBoard::SaveNameProblem(const std::string& name) {
    if (name.empty()) return "请输入名字";
    bool bad = name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
               name.find("..") != std::string::npos;
    // The cast matters: where char is signed, the bytes of Chinese characters would be negative
    // and count as control characters.
    for (const char c : name) bad = bad || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (bad) return "名字不能含有“/”、“\\”、“..”或控制字符";
    // The limit is in characters, so 64 Chinese characters pass although they take 192 bytes.
    if (Utf8Length(name) > kMaxNameCharacters) return "名字太长，最多" + std::to_string(kMaxNameCharacters) + "个字";
    return "";
}

// Serves both buttons of the save panel and tells them apart by name. After a bad name or a failed
// write the panel stays open and luZhimidisStr is kept, so the user can try again.
void KeyBoard::BaoCunBtn() {
    const std::string name = SelectedName();
    if (name == "baocun") {
        engine::GameObject* field = baocunluzhiObj ? baocunluzhiObj->FindChild("InputField") : nullptr;
        auto* input = field ? field->GetComponent<engine::InputField>() : nullptr;
        const std::string text = input ? input->text() : "";
        if (const std::string problem = SaveNameProblem(text); !problem.empty()) {
            InterfaceSound::DialogMessage(problem);
            return;
        }
        // A recording already saved under this name is replaced.
        const fs::path target = fs::path(ScenePublicVar::myMusicPath) / (text + ".vt");
        if (const std::string failure = WriteWhole(target, luZhimidisStr.data(), luZhimidisStr.size()); !failure.empty()) {
            engine::Debug::LogError(failure);
            InterfaceSound::DialogMessage("保存失败！");
            return;
        }
        ObjSetActive(baocunluzhiObj, false);
        InterfaceSound::DialogMessage("已经保存到“我的演奏”");
    } else if (name == "back") {
        ObjSetActive(baocunluzhiObj, false);
    }
}

void KeyBoard::OpenMyMusic(const std::string& musicname) {
    std::error_code ec;
    if (musicname.empty()) return;
    if (!fs::is_regular_file(musicname, ec)) {
        InterfaceSound::DialogMessage("文件不存在");
        return;
    }
    const std::uintmax_t size = fs::file_size(musicname, ec);
    std::string text;
    // The size is checked first, so a file over the limit is not read into memory.
    if (!ec && size <= kMaxHandedFileBytes) {
        std::ifstream in(musicname, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that cannot be opened sets the fail bit without reaching the end, and is reported
        // below as a read error.
        if (!in && !in.eof()) ec = std::make_error_code(std::errc::io_error);
    }
    if (ec || size > kMaxHandedFileBytes) {
        engine::Debug::LogError("cannot read recording " + musicname);
        InterfaceSound::DialogMessage(Jianpu::kLoadErrorMessage);
        return;
    }
    auto reader = std::make_shared<Jianpu>();
    ScenePublicVar::jp = text;
    // The reader shows its own message; what it read before a fault still plays.
    if (!reader->LoadRecord(text) && reader->midis.empty()) return;
    // The owner is stored before the plain pointer is passed on, which keeps the reader alive
    // after this method returns.
    ownedJianpu_ = reader;
    SetJianpu(ownedJianpu_.get());
    // An empty range, so the recording plays without looping.
    StartPlayJianpu(0, 0);
    ScenePublicVar::qupuleixing = 2;
    ObjSetActive(UI, false);
    Loom::QueueOnMainThread(
        [this] {
            ObjSetActive(setobj, false);
            openSetobj = false;
            ObjSetActive(luzhiObj, false);
        },
        0.3f);
}

// Closes the start panel and sets up the score view after half a second, then runs open at one
// second. The piano strip is looked up 0.1 seconds after the setup, and open finds all of this
// already done.
void KeyBoard::OpenInScoreView(std::function<void()> open) {
    Loom2::QueueOnMainThread(
        [this] {
            ObjSetActive(beginPanel, false);
            pubuliu = true;
            Beging();
            beginOK = true;
            Loom::QueueOnMainThread([this] { FindPianoStrip(); }, 0.1f);
        },
        0.5f);
    Loom2::QueueOnMainThread(std::move(open), 1.0f);
}

void KeyBoard::OpenHandedOverFile(const std::string& path, bool fromResume) {
    Loom2::QueueOnMainThread(
        [this, path, fromResume] {
            // The panel is tested when the queued action runs, not when the file arrives. With the
            // panel closed, the recording opens in the current view.
            if (!beginPanel || !beginPanel->activeInHierarchy()) {
                OpenMyMusic(path);
                return;
            }
            if (fromResume) {
                // On return to the app with the start panel showing, the file is not opened here;
                // this flag is set and its path stays in pathFormResume.
                formResume = true;
                return;
            }
            OpenInScoreView([this, path] { OpenMyMusic(path); });
        },
        0.1f);
}

void KeyBoard::RicvData(const std::string& base64Data) {
    const std::optional<std::vector<std::uint8_t>> bytes = DecodeBase64(base64Data);
    if (!bytes) {
        engine::Debug::LogError("handed-over file is not Base64");
        return;
    }
    // Empty data is dropped without a message, while data over the size limit is reported to the
    // user.
    if (bytes->empty() || RefusedHandOver(bytes->size())) return;
    const fs::path path = fs::path(engine::Application::persistentDataPath) / "temp.vt";
    if (const std::string failure = WriteWhole(path, bytes->data(), bytes->size()); !failure.empty()) {
        engine::Debug::LogError(failure);
        return;
    }
    pathFormResume = path.string();
    OpenHandedOverFile(pathFormResume, false);
}

void KeyBoard::OnApplicationPause(bool paused) {
    if (paused) {
        // Leaving the app ends play-along and, through CreateRecord, also a running recording,
        // which is then offered for saving.
        StopPlay();
        return;
    }
    const std::vector<std::uint8_t> bytes = InterfaceSound::OpenFile();
    // No bytes means that no file was handed over, the plain case of returning to the app.
    if (bytes.empty() || RefusedHandOver(bytes.size())) return;
    // A score, MIDI file, style or drum set opens where a download of it would.
    if (openKnownFile && openKnownFile(bytes, InterfaceSound::OpenFileName())) return;
    const fs::path path = fs::path(engine::Application::persistentDataPath) / "temp.vt";
    if (const std::string failure = WriteWhole(path, bytes.data(), bytes.size()); !failure.empty()) {
        engine::Debug::LogError(failure);
        return;
    }
    pathFormResume = path.string();
    OpenHandedOverFile(pathFormResume, true);
}

// Encodes a tick count the way MIDI files store times: 7 bits per byte, high part first, with the
// top bit set on all bytes but the last. 200 becomes 0x81 0x48. Negative counts become 0 and large
// ones are capped at 0x0FFFFFFF, the most that four bytes can hold.
std::vector<unsigned char> KeyBoard::GetTimeByte(int ticks) {
    std::uint32_t value = ticks < 0 ? 0u : static_cast<std::uint32_t>(ticks);
    value = std::min<std::uint32_t>(value, 0x0FFFFFFF);
    std::vector<unsigned char> out{static_cast<unsigned char>(value & 0x7F)};
    while ((value >>= 7) != 0) out.insert(out.begin(), static_cast<unsigned char>(0x80 | (value & 0x7F)));
    return out;
}

// Writes a fixed prefix, a length and the bytes in luzhiBytes to the path given in patch. A failed
// write is logged and not shown to the user.
void KeyBoard::CreateRecord2(const std::string& patch) {
    static constexpr std::array<unsigned char, 61> kPrefix{
        0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x60, 0x4D, 0x54,
        0x72, 0x6B, 0x00, 0x00, 0x00, 0x23, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF,
        0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x03, 0x0B, 0x54, 0x65, 0x6D, 0x70, 0x6F, 0x20, 0x54,
        0x72, 0x61, 0x63, 0x6B, 0xBC, 0x00, 0xFF, 0x2F, 0x00, 0x4D, 0x54, 0x72, 0x6B};
    // These closing bytes are added before the size is taken, because the length must cover them.
    // They stay in luzhiBytes until StartRecord empties it.
    for (unsigned char b : {0x00, 0xFF, 0x2F, 0x00}) luzhiBytes.push_back(b);
    std::vector<unsigned char> file(kPrefix.begin(), kPrefix.end());
    const auto length = static_cast<std::uint32_t>(luzhiBytes.size());
    // The length goes out as four bytes, highest first: 300 becomes 0x00 0x00 0x01 0x2C.
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<unsigned char>(length >> shift));
    file.insert(file.end(), luzhiBytes.begin(), luzhiBytes.end());
    if (const std::string failure = WriteWhole(patch, file.data(), file.size()); !failure.empty())
        engine::Debug::LogError(failure);
}
