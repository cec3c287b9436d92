/*
 * Turns a numbered-notation text or a recording text into midis, one time-ordered list of note-ons
 * and note-offs closed by an entry with midi -1. For notation, ReadJianpu reads the settings
 * first, cuts the note string into tokens in jpmid, hangs chord names on them, and lets PasureMid
 * walk the tokens with a running tick. For recordings, ReadRecord takes settings and finished
 * events from separated fields, and CloseRecord completes a list that lacks its end. Both paths
 * share the beat lengths onePai and paidian, and SetChordName, which needs diao and shezhihexian
 * set beforehand. Helpers report bad text by throwing JianpuError, which LoadJianpu and LoadRecord
 * turn into false and loadError.
 */
#include "practice/Jianpu.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>

#include "core/InterfaceSound.h"
#include "keyboard/ChordKeyNames.h"
#include "practice/KeyBoardTempo.h"

namespace {

// Cuts text at every occurrence of any separator (the first one that matches at a position wins).
std::vector<std::string> Split(std::string_view text, std::initializer_list<std::string_view> separators,
                               bool dropEmpty) {
    // With dropEmpty false, "a||b" cut at "|" gives "a", "", "b", and an empty text gives one
    // empty piece. With dropEmpty true only pieces holding text count, so the index of a piece
    // depends on whether anything stands before the first separator.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t matched = 0;
        for (std::string_view separator : separators) {
            if (!separator.empty() && text.compare(i, separator.size(), separator) == 0) {
                matched = separator.size();
                break;
            }
        }
        if (matched == 0) {
            ++i;
            continue;
        }
        if (!dropEmpty || i > start) pieces.emplace_back(text.substr(start, i - start));
        i += matched;
        start = i;
    }
    if (!dropEmpty || text.size() > start) pieces.emplace_back(text.substr(start));
    return pieces;
}

// Lines at CRLF, LF or CR; empty lines dropped.
std::vector<std::string> SplitLines(std::string_view text) { return Split(text, {"\r\n", "\n", "\r"}, true); }

// Works byte by byte, so the characters to drop must be single-byte ones; the callers pass only
// blanks, tabs and line ends.
std::string Without(std::string_view text, std::string_view characters) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (characters.find(c) == std::string_view::npos) out.push_back(c);
    }
    return out;
}

// The search resumes where the text was cut. The searched text must not be empty, since an empty
// match erases nothing and the loop would not end.
void EraseAll(std::string& text, std::string_view what) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

bool Contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

// A whole decimal int32 with an optional sign.
int ParseInt(std::string_view text, std::string_view what) {
    std::string_view digits = text;
    // std::from_chars takes a minus sign but no plus sign, so the plus is removed first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Comparing end with the end of the text refuses a number with a tail such as "12a"; the error
    // code covers text that is no number and values outside int.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw JianpuError(std::string(what) + " is not a number: \"" + std::string(text) + "\"");
    }
    return value;
}

// A 1-based number of an attachment: small enough for the sort key of bar and note.
int ParseNumber(std::string_view text, std::string_view what) {
    const int value = ParseInt(text, what);
    // The cap keeps 100 * bar + note inside int: at most 100 * 999999 + 999999 = 100999899. Zero
    // passes and becomes -1 in the caller, a number no token carries.
    if (value < 0 || value > 1000000) throw JianpuError(std::string(what) + " out of range: " + std::string(text));
    return value;
}

// Longest play-along time a score may reach (about 124 days of 10 ms ticks).
constexpr int kMaxTick = 1 << 30;

// The reference points into the vector. Where the vector is a temporary from Split, the caller has
// to copy or use the piece within the same statement.
const std::string& Piece(const std::vector<std::string>& pieces, std::size_t index, std::string_view what) {
    if (index >= pieces.size()) throw JianpuError(std::string(what) + " is missing");
    return pieces[index];
}

int ParseVoice(std::string_view text) {
    const int voice = ParseInt(text, "keyboard voice");
    // Text that is no number throws the plain JianpuError, while a number outside 1 to 128 throws
    // the range error, for which LoadJianpu also shows a message.
    if (voice < 1 || voice > 128) throw JianpuRangeError("keyboard voice out of range: " + std::to_string(voice));
    return voice;
}

// Keys from G upward count down from the next C, which keeps the result within -5 to 6. 1000 lies
// outside that span and means the name is unknown.
int KeyOf(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, int>, 12> kKeys{{{"C", 0},
                                                                              {"bD", 1},
                                                                              {"D", 2},
                                                                              {"bE", 3},
                                                                              {"E", 4},
                                                                              {"F", 5},
                                                                              {"#F", 6},
                                                                              {"G", -5},
                                                                              {"bA", -4},
                                                                              {"A", -3},
                                                                              {"bB", -2},
                                                                              {"B", -1}}};
    for (const auto& [keyName, value] : kKeys) {
        if (keyName == name) return value;
    }
    return 1000;
}

// Rule R: the sub-beat from the beat and the meter.
void DeriveSubBeat(int& onePai, int& paidian, int paizi) {
    // Both values are rewritten so that the beat is an exact multiple of the sub-beat. A beat of
    // 86 gives 21 and 84 in four, 28 and 84 in three; in six it is divided by 3 with rounding,
    // giving 29 and 87.
    if (paizi == 6) {
        paidian = static_cast<int>(static_cast<float>(onePai) / 3.0f + 0.5f);
        onePai = 3 * paidian;
    } else {
        paidian = onePai / paizi;
        onePai = paizi * paidian;
    }
}

// Marks that the note string drops before it is read: a brace group holding ":" and the text
// after "$" up to its ")".
std::string StripMarks(std::string_view notes) {
    // "1{x:y}2$ab)3" becomes "12$3". The "$" itself stays because Tokenize counts it as an
    // element, and a brace group without ":" stays because it holds grace notes.
    std::string out;
    out.reserve(notes.size());
    std::size_t p = 0;
    while (p < notes.size()) {
        const char c = notes[p];
        if (c == '{') {
            const std::size_t next = notes.find_first_of(":}", p);
            if (next == std::string_view::npos) throw JianpuError("a \"{\" without its \"}\"");
            if (notes[next] == ':') {
                const std::size_t close = notes.find('}', next);
                if (close == std::string_view::npos) throw JianpuError("a \"{\" without its \"}\"");
                p = close + 1;
                continue;
            }
        } else if (c == '$') {
            const std::size_t close = notes.find(')', p + 1);
            if (close == std::string_view::npos) throw JianpuError("a \"$\" without its \")\"");
            out.push_back('$');
            p = close + 1;
            continue;
        }
        out.push_back(c);
        ++p;
    }
    return out;
}

// A recorded tick at the user's tempo.
int ScaledTick(int tick, float scale) {
    const float scaled = static_cast<float>(tick) / scale;
    // The bounds are the outermost floats inside int, and converting a larger value would be
    // undefined. Written as a negation, the test also refuses NaN.
    if (!(scaled > -2147483520.0f && scaled < 2147483520.0f)) throw JianpuError("tick out of range at this tempo");
    return static_cast<int>(scaled);
}

// A note-off has no length, so both times are the same tick; noteON keeps its default.
Midi NoteOff(int key, int tick, int bar) {
    Midi off;
    off.midi = key;
    off.starTime = tick;
    off.endTime = tick;
    off.xiaojiehao = bar;
    return off;
}

// A scale degree with its marks; a rest has no pitch, so it keeps key 0 whatever its marks.
int KeyOfDegree(char digit, int octave, int accidental) {
    // For example "#5d" is 79 - 12 + 1 = 68. The digits 8 and 9 have no degree and end up as rests
    // too.
    const int key = Jianpu::GetMIDI(digit - '0');
    return key == 0 ? 0 : key + octave + accidental;
}

// Default chord-key labels of the twelve keys, by diao + 5.
const std::optional<std::array<std::string, 15>>& KeyChordNames(int diao) {
    // The table is built once, on the first call, so the returned reference stays valid. A key
    // outside -5 to 6 gets the empty optional instead of an index beyond the array.
    static const std::array<std::optional<std::array<std::string, 15>>, 12> kNames = [] {
        std::array<std::optional<std::array<std::string, 15>>, 12> names;
        for (int d = -5; d <= 6; ++d) names[static_cast<std::size_t>(d + 5)] = DefaultChordKeyNames(d);
        return names;
    }();
    static const std::optional<std::array<std::string, 15>> kNone;
    if (diao < -5 || diao > 6) return kNone;
    return kNames[static_cast<std::size_t>(diao + 5)];
}

// The numbered-notation text cut into its tokens.
void Tokenize(Jianpu& reader, std::string_view notes) {
    // noteCounter numbers the elements of the whole text, and bar lines and "$" take a number too;
    // barNote counts the single notes since the last bar line. Attachments are matched against
    // these two counts, so a change in what advances them moves chords to other notes.
    int noteCounter = 0;
    int barNote = 0;
    bool inGrace = false;
    bool inChord = false;
    bool accidentalPending = false;
    char previous = 0;
    // The counts are stored before the element advances them, so the first note has noteI 0, in
    // line with attachment numbers that are reduced by one.
    auto open = [&] {
        MidiSTR token;
        token.xiaojieI = reader.xiaojiehao;
        token.xiaojieNoteI = barNote;
        token.noteI = noteCounter;
        reader.jpmid.push_back(std::move(token));
    };
    // Marks such as "-", "_" or ")" belong to the newest token, so one standing before any token
    // has no owner and fails the load.
    auto last = [&]() -> std::string& {
        if (reader.jpmid.empty()) throw JianpuError("a mark before the first note");
        return reader.jpmid.back().midstr;
    };
    for (const char c : notes) {
        // Leaving the loop step early keeps the bar line out of the token text and leaves previous
        // untouched, so a "(" just before a bar line still reaches the first note after it.
        if (c == '|') {
            ++reader.xiaojiehao;
            barNote = 0;
            ++noteCounter;
            continue;
        }
        if (c == '$') {
            ++noteCounter;
            continue;
        }
        switch (c) {
        case '{':
            open();
            inGrace = true;
            break;
        case '}': inGrace = false; break;
        case '[':
            // Inside a grace group the bracket opens no token, since the whole group is one token
            // already opened by its brace.
            if (inGrace) {
                inChord = true;
            } else {
                open();
                ++noteCounter;
                inChord = true;
                inGrace = false;
            }
            break;
        case ']': inChord = false; break;
        case '#':
        case 'b':
            if (inGrace) {
                accidentalPending = true;
            } else if (inChord) {
                accidentalPending = true;
                inGrace = false;
            } else {
                // The accidental stands before its digit, so it has to open the token.
                // accidentalPending then stops the digit from opening a second one: "#1" yields
                // one token with both characters.
                open();
                accidentalPending = true;
                inChord = false;
                inGrace = false;
            }
            break;
        default:
            if (c >= '0' && c <= '7') {
                if (inGrace) {
                    accidentalPending = false;
                } else if (inChord) {
                    accidentalPending = false;
                    inGrace = false;
                } else {
                    if (!accidentalPending) open();
                    inChord = false;
                    inGrace = false;
                    ++noteCounter;
                    ++barNote;
                    accidentalPending = false;
                }
            }
            break;
        }
        // A "(" is held back one character, because the note it belongs to has no token yet. In
        // "1(2" the 2 first opens its token and then receives "(2", while the first token stays
        // "1".
        if (previous == '(') last().push_back('(');
        if (c != '(') last().push_back(c);
        previous = c;
    }
}

// A grace group is read together with the note after it.
void JoinGraceGroups(std::vector<MidiSTR>& tokens) {
    std::vector<MidiSTR> joined;
    joined.reserve(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& text = tokens[i].midstr;
        // "{1}" followed by "5" becomes one token "{1}5" that keeps the bar and element numbers of
        // the 5. A group at the very end has no note to join and stays alone.
        if (!text.empty() && text.back() == '}' && i + 1 < tokens.size()) {
            MidiSTR main = std::move(tokens[i + 1]);
            main.midstr = text + main.midstr;
            joined.push_back(std::move(main));
            ++i;
        } else {
            joined.push_back(std::move(tokens[i]));
        }
    }
    tokens = std::move(joined);
}

void ReadAttachments(Jianpu& reader, std::string_view block) {
    for (const std::string& line : SplitLines(block)) {
        if (Contains(line, "AttachText1,{")) continue;
        // "Text@@" also contains "Text@", so the longer form has to be tested first.
        const bool byElement = Contains(line, "Text@@");
        if (!byElement && !Contains(line, "Text@")) continue;
        HeXian attachment;
        // In "Text@@5(AttachText1,Am,{" the second piece is the chord "Am", and the element 5 is
        // stored as index 4.
        attachment.chord = Piece(Split(line, {"AttachText1,", ",{"}, true), 1, "chord of an attachment");
        if (byElement) {
            attachment.index = ParseNumber(Piece(Split(line, {"Text@@", "("}, true), 0, "element of an attachment"),
                                           "element of an attachment") -
                               1;
            reader.heXians.push_back(std::move(attachment));
        } else {
            // "Text@3,2(" gives the place "3,2", stored as bar 2 and note 1 with temp 201. Empty
            // pieces are kept here so that a missing bar is not replaced by the note after it.
            const std::vector<std::string> place =
                Split(Piece(Split(line, {"Text@", "("}, true), 0, "place of an attachment"), {","}, false);
            attachment.xiaojie = ParseNumber(Piece(place, 0, "bar of an attachment"), "bar of an attachment") - 1;
            attachment.xiaojieNoteI =
                ParseNumber(Piece(place, 1, "note of an attachment"), "note of an attachment") - 1;
            attachment.temp = attachment.xiaojieNoteI + 100 * attachment.xiaojie;
            reader.heXians2.push_back(std::move(attachment));
        }
    }
}

template <typename Matches>
void MatchAttachments(std::vector<MidiSTR>& tokens, const std::vector<HeXian>& attachments, Matches matches) {
    // One pass over both lists, so the attachments must be sorted in token order. A token takes at
    // most one attachment, and the cursor waits on an attachment until a token matches it.
    std::size_t cursor = 0;
    for (MidiSTR& token : tokens) {
        if (cursor >= attachments.size()) break;
        if (matches(token, attachments[cursor])) {
            token.chord = attachments[cursor].chord;
            ++cursor;
        }
    }
}

}  // namespace

void Jianpu::Chushihua() {
    const KeyBoardTempo keyboard = CurrentKeyBoardTempo();
    xiaojiehao = 0;
    // The beat comes from the keyboard's current tempo, which therefore stays in force for a score
    // whose text sets none.
    paidian = keyboard.paidian;
    onePai = keyboard.paidian * keyboard.paizi;
    diao = 0;
    paizi = 4;
    jianpangyinse = -1;
    jiezouleixing = 2;
    shezhihexian = "0";
    taban = 0;
    lastLeftLianyinxianmidi = Midi();
    lastmidi = Midi();
}

void Jianpu::Clear() {
    midis.clear();
    jpmid.clear();
    heXians.clear();
    heXians2.clear();
}

bool Jianpu::LoadJianpu(const std::string& jpWordStr) {
    // Read into a fresh reader, so a failed load leaves no half score behind.
    Jianpu next;
    // Chushihua leaves sudu alone, so it must be carried over by hand; otherwise a score without a
    // tempo would fall back to the field's default.
    next.sudu = sudu;
    try {
        next.ReadJianpu(jpWordStr);
    } catch (const JianpuError& error) {
        // The previous score goes too: after a failed load the reader is empty. Exceptions other
        // than JianpuError pass through and leave the old score in place.
        Chushihua();
        Clear();
        loadError = error.what();
        loadErrorShown = dynamic_cast<const JianpuRangeError*>(&error) != nullptr;
        if (loadErrorShown) InterfaceSound::DialogMessage(kLoadErrorMessage, "确定");
        return false;
    }
    *this = std::move(next);
    loadError.clear();
    loadErrorShown = false;
    return true;
}

void Jianpu::ReadJianpu(const std::string& text) {
    Chushihua();
    Clear();

    // Settings come first because note lengths need onePai and chord names need diao and the
    // labels. The block is the second non-empty piece, so some text has to stand before ".Title".
    LoadSet(Piece(Split(text, {".Title", "LinePos"}, true), 1, "settings block (.Title)"));
    // A sub-beat of zero makes the beat zero as well, and notes would have no length. A tempo of
    // 2000 in four gives a beat of 3 and 3 / 4 = 0.
    if (paidian < 1) throw JianpuRangeError("tempo too fast: a sub-beat under one tick");

    const std::string notes =
        Without(Piece(Split(text, {".Voice", ".Words"}, true), 1, "note string (.Voice)"), " \r\n");
    // Only blanks are removed here, unlike in the note string, because ReadAttachments works line
    // by line.
    const std::string attachments =
        Without(Piece(Split(text, {".Attachments", ".Page"}, true), 1, "attachment block (.Attachments)"), " ");

    Tokenize(*this, StripMarks(notes));
    JoinGraceGroups(jpmid);

    ReadAttachments(*this, attachments);
    if (!heXians.empty()) {
        // The chords have to be on the tokens before PasureMid runs, since it copies them into the
        // notes. The stable sort keeps attachments with equal numbers in the order of the text.
        std::stable_sort(heXians.begin(), heXians.end(),
                         [](const HeXian& a, const HeXian& b) { return a.index < b.index; });
        MatchAttachments(jpmid, heXians, [](const MidiSTR& t, const HeXian& h) { return t.noteI == h.index; });
    }
    if (!heXians2.empty()) {
        std::stable_sort(heXians2.begin(), heXians2.end(),
                         [](const HeXian& a, const HeXian& b) { return a.temp < b.temp; });
        MatchAttachments(jpmid, heXians2, [](const MidiSTR& t, const HeXian& h) {
            return t.xiaojieI == h.xiaojie && t.xiaojieNoteI == h.xiaojieNoteI;
        });
    }

    PasureMid();
    if (midis.empty()) throw JianpuError("no notes");

    // At equal ticks a note-off goes first, so a grace note never silences the note it leads to.
    std::stable_sort(midis.begin(), midis.end(), [](const Midi& a, const Midi& b) {
        if (a.starTime != b.starTime) return a.starTime < b.starTime;
        return !a.noteON && b.noteON;
    });
    // After the sort the last entry is normally the final note-off. For a single note from 0 to 84
    // it lies at 82, so the entry with midi 0 starts at 83 and, with a sub-beat of 21, the closing
    // one at 103.
    const int lastEnd = midis.back().endTime;
    Midi end;
    end.midi = 0;
    end.starTime = lastEnd + 1;
    end.xiaojiehao = xiaojiehao;
    midis.push_back(end);
    Midi closing;
    closing.midi = -1;
    closing.starTime = lastEnd + paidian;
    closing.xiaojiehao = xiaojiehao + 1;
    midis.push_back(closing);
}

void Jianpu::LoadSet(const std::string& str) {
    const KeyBoardTempo keyboard = CurrentKeyBoardTempo();
    for (std::string line : SplitLines(Without(str, " "))) {
        if (Contains(line, "KeyAndMeters")) {
            // "KeyAndMeters={1=G,4/4}" gives "G" as its second piece here, and "4/4" as the last
            // piece of the meter split below. An unknown key or meter leaves the value already
            // set.
            const int key = KeyOf(Piece(Split(line, {"1=", ","}, true), 1, "key"));
            if (key != 1000) diao = key;
            const std::vector<std::string> meterPieces = Split(line, {",", "}"}, true);
            const std::string& meter = Piece(meterPieces, meterPieces.empty() ? 0 : meterPieces.size() - 1, "meter");
            if (meter == "4/4" || meter == "2/4") {
                paizi = 4;
            } else if (meter == "3/4") {
                paizi = 3;
            } else if (meter == "6/8") {
                paizi = 6;
            }
            // Needed even without a tempo line, so that the keyboard's beat fits the new meter. At
            // tempo 70 in 6/8 the line order shows: meter first gives a beat of 87, tempo first
            // gives 84.
            DeriveSubBeat(onePai, paidian, paizi);
        } else if (Contains(line, "WordsByAndMusicBy")) {
            EraseAll(line, "WordsByAndMusicBy=");
            // The separator is a backslash followed by the letter n as written in the text, not a
            // line break.
            for (const std::string& item : Split(line, {"\\n"}, true)) {
                if (Contains(item, "键盘音色：")) {
                    jianpangyinse = ParseVoice(Piece(Split(item, {"键盘音色：", "."}, true), 0, "keyboard voice"));
                } else if (Contains(item, "节奏：")) {
                    jiezouleixing = ParseInt(Piece(Split(item, {"节奏：", "."}, true), 0, "rhythm"), "rhythm");
                } else if (Contains(item, "设置和弦：")) {
                    // Cut only at the colon, unlike the items above, because "." separates number
                    // and name inside the labels.
                    shezhihexian = Piece(Split(item, {"："}, true), 1, "chord-key labels");
                    // Called for its check alone: malformed labels fail here, before any note is
                    // read, and the parsed result is kept for SetChordName.
                    if (shezhihexian != "0") ChordLabels();
                } else if (Contains(item, "踏板：")) {
                    taban = Contains(item, "开") ? 1 : 0;
                }
            }
        } else if (Contains(line, "Expression") && !keyboard.setsudubyme) {
            const int tempo = ParseInt(Piece(Split(line, {"J=", "."}, true), 1, "tempo"), "tempo");
            if (tempo <= 0) throw JianpuRangeError("tempo out of range: " + std::to_string(tempo));
            sudu = tempo;
            // A minute has 6000 ticks of 10 ms, so tempo 120 gives a beat of 50, which four
            // sub-beats of 12 then reduce to 48.
            onePai = static_cast<int>(6000.0f / static_cast<float>(sudu) + 0.5f);
            DeriveSubBeat(onePai, paidian, paizi);
        }
    }
}

void Jianpu::PasureMid() {
    // The running tick: each token starts where the one before it ended. Grace notes do not
    // advance it.
    int a = 0;
    for (std::size_t c = 0; c < jpmid.size(); ++c) {
        const std::string token = jpmid[c].midstr;
        const std::size_t brace = token.find('}');
        if (brace == std::string::npos) {
            a = PasureChordMid(token, a, static_cast<int>(c));
            continue;
        }
        // Empty pieces are kept so that parts[1] exists even when nothing follows the brace.
        const std::vector<std::string> parts = Split(token, {"}"}, false);
        std::string main = parts[1];
        // A "(" before the grace group landed in the grace part, but the tie starts at the main
        // note, so it is handed over.
        if (Contains(token, "(")) main.insert(main.begin(), '(');
        const int start = a;
        a = PasureChordMid(main, a, static_cast<int>(c));

        // Grace notes fill the 5-tick slots before the main note, the last one nearest.
        const std::string& grace = parts[0];
        const int bar = jpmid[c].xiaojieI;
        int t = start;
        int octave = 0;
        // Read backwards, an octave mark is met before its digit and the slots fill from the main
        // note outward. For "{12}" before a note at 84, the 2 takes 79 to 84 and the 1 takes 74 to
        // 79.
        for (std::size_t k = grace.size(); k-- > 0;) {
            const char g = grace[k];
            if (g == 'd') {
                octave = -12;
            } else if (g == 'g') {
                octave = 12;
            } else if (IsNumber(g)) {
                const char before = k > 0 ? grace[k - 1] : 0;
                const int accidental = before == '#' ? 1 : before == 'b' ? -1 : 0;
                Midi on;
                on.noteON = true;
                on.midi = KeyOfDegree(g, octave, accidental);
                on.starTime = t - 5;
                on.endTime = t;
                on.xiaojiehao = bar;
                midis.push_back(on);
                midis.push_back(NoteOff(on.midi, t, bar));
                t -= 5;
                octave = 0;
            }
        }
    }
}

int Jianpu::PasureChordMid(const std::string& ns, int startTime, int c) {
    if (c < 0 || static_cast<std::size_t>(c) >= jpmid.size()) throw JianpuError("token out of range");
    // The length is settled for the whole token before any note is made, so all notes of a chord
    // end together. Marks apply in order: with a beat of 84, "5_." is 42 + 21 = 63 and "5--" is
    // 252.
    int d = onePai;
    bool tieStart = false;
    bool tieEnd = false;
    for (const char ch : ns) {
        // Checked before each mark, because a dot on a length of at most kMaxTick still fits in
        // int. Testing startTime against kMaxTick - d below avoids overflow in the same way.
        if (d > kMaxTick) throw JianpuError("note too long");
        if (ch == '-') {
            d += onePai;
        } else if (ch == '_') {
            d /= 2;
        } else if (ch == '.') {
            d += d / 2;
        } else if (ch == ')') {
            tieEnd = true;
        } else if (ch == '(') {
            tieStart = true;
        }
    }
    if (d > kMaxTick || startTime > kMaxTick - d) throw JianpuError("score too long");
    const int end = startTime + d;

    MidiSTR& token = jpmid[static_cast<std::size_t>(c)];
    // An accidental holds for the next digit only. "[1#3d5]" gives 72, then 76 + 1 - 12 = 65, then
    // 79.
    int accidental = 0;
    for (std::size_t i = 0; i < ns.size(); ++i) {
        const char ch = ns[i];
        if (ch == '#') {
            accidental = 1;
            continue;
        }
        if (ch == 'b') {
            accidental = -1;
            continue;
        }
        if (!IsNumber(ch)) continue;
        const char next = i + 1 < ns.size() ? ns[i + 1] : 0;
        const int octave = next == 'd' ? -12 : next == 'g' ? 12 : 0;

        Midi on;
        on.noteON = true;
        on.midi = KeyOfDegree(ch, octave, accidental);
        on.starTime = startTime;
        on.endTime = end;
        on.chord = SetChordName(token.chord);
        on.xiaojiehao = token.xiaojieI;
        on.lianyinxianLeft = tieStart;
        on.lianyinxianRight = tieEnd;
        // Only the first note of a chord carries the chord name; without this, each note of the
        // token would repeat it.
        token.chord.clear();
        // The note a slur ending here started, before this note may start a tie of its own.
        const Midi slurStart = lastLeftLianyinxianmidi;
        if (tieStart) lastLeftLianyinxianmidi = on;
        if (tieEnd && lastmidi.midi != on.midi) {
            // A slur, not a tie: the new note sounds and the note that started the slur gets its note-off.
            on.lianyinxianRight = false;
            midis.push_back(NoteOff(slurStart.midi, slurStart.endTime - 2, slurStart.xiaojiehao));
        }
        lastmidi = on;
        midis.push_back(on);
        // Releasing two ticks early leaves a gap before the same key sounds again. With a beat of
        // 84, "(55)" gets a single note-off at 166, while "(56)" gets one for the 5 at 82, pushed
        // above, and one for the 6 at 166.
        if (!tieStart) midis.push_back(NoteOff(on.midi, end - 2, token.xiaojieI));
        accidental = 0;
    }
    return end;
}

// Degrees 1 to 7 are the C major scale from 72 whatever diao is; 0, a rest, and anything outside
// the table give 0.
int Jianpu::GetMIDI(int m) {
    static constexpr std::array<int, 8> kKeys{0, 72, 74, 76, 77, 79, 81, 83};
    return m >= 0 && m < static_cast<int>(kKeys.size()) ? kKeys[static_cast<std::size_t>(m)] : 0;
}

bool Jianpu::IsNumber(char s) { return s >= '0' && s <= '9'; }

const std::vector<std::pair<int, std::string>>& Jianpu::ChordLabels() const {
    // The parsed labels are reused as long as the text is the same, so a change of shezhihexian
    // needs no reset. The returned reference holds until a call made with a different text.
    if (labelsText_ == shezhihexian && !labels_.empty()) return labels_;
    std::vector<std::pair<int, std::string>> labels;
    for (const std::string& item : Split(shezhihexian, {"|"}, false)) {
        const std::size_t dot = item.find('.');
        if (dot == std::string::npos) throw JianpuError("chord-key label without \".\": \"" + item + "\"");
        const int number = ParseInt(std::string_view(item).substr(0, dot), "chord-key number");
        if (number < 1 || number > 15) throw JianpuError("chord-key number out of range: " + std::to_string(number));
        const std::size_t further = item.find('.', dot + 1);
        // Text after a second dot is dropped: "2.Dm.x" gives number 2 and "Dm".
        labels.emplace_back(number, item.substr(dot + 1, further == std::string::npos ? std::string::npos
                                                                                      : further - dot - 1));
    }
    // Stored only once every item has parsed, so a throw leaves the earlier labels and their text
    // in step.
    labels_ = std::move(labels);
    labelsText_ = shezhihexian;
    return labels_;
}

std::string Jianpu::SetChordName(const std::string& name) const {
    if (name.empty()) return name;
    if (shezhihexian != "0") {
        for (const auto& [number, label] : ChordLabels()) {
            // Labels count from 1 and key names from 0, so with "3.Am" the chord "Am" becomes
            // "chord2". The score's own labels win over the defaults below.
            if (label == name) return "chord" + std::to_string(number - 1);
        }
    }
    if (const auto& names = KeyChordNames(diao)) {
        // Only the first 12 of the 15 default labels take part in the search.
        for (std::size_t key = 0; key < 12; ++key) {
            if ((*names)[key] == name) return "chord" + std::to_string(key);
        }
    }
    return name;
}

bool Jianpu::LoadRecord(const std::string& luzihStr) {
    Chushihua();
    Clear();
    // Unlike LoadJianpu, this reads straight into the current object, so events read before a
    // fault survive. CloseRecord runs on both outcomes and must come after the reading.
    try {
        ReadRecord(luzihStr);
    } catch (const JianpuError& error) {
        loadError = error.what();
        loadErrorShown = true;
        InterfaceSound::DialogMessage(kLoadErrorMessage, "确定");
        CloseRecord();
        return false;
    }
    CloseRecord();
    loadError.clear();
    loadErrorShown = false;
    return true;
}

void Jianpu::CloseRecord() {
    if (midis.empty() || std::any_of(midis.begin(), midis.end(), [](const Midi& m) { return m.midi == -1; })) return;
    // The keys whose note-off was not read, in the order they went down.
    std::vector<std::size_t> sounding;
    long long latest = 0;  // a release is at the note's end + 2
    for (std::size_t i = 0; i < midis.size(); ++i) {
        const Midi& m = midis[i];
        // Computed as long long because adding 2 to an end near the int limit would overflow.
        latest = std::max({latest, static_cast<long long>(m.starTime), m.endTime >= 2 ? m.endTime + 2LL : 0LL});
        if (m.midi <= 0) continue;
        // Any later event on the same key, on or off, settles the earlier one, so a key appears at
        // most once in the list.
        std::erase_if(sounding, [&](std::size_t k) { return midis[k].midi == m.midi; });
        if (m.noteON) sounding.push_back(i);
    }
    // A note never released lasts at least as long as the recorder's shortest.
    for (std::size_t k : sounding)
        if (midis[k].endTime < 2) latest = std::max(latest, midis[k].starTime + 22LL);
    const int end = static_cast<int>(std::min<long long>(latest, std::numeric_limits<int>::max()));
    for (std::size_t k : sounding) {
        // A key pressed at 100 without an end, in a list whose other times reach 110, is released
        // at 122 and gets the end 120. Indices are used rather than references because push_back
        // may move the entries.
        if (midis[k].endTime < 2) midis[k].endTime = end - 2;
        Midi off;
        off.midi = midis[k].midi;
        off.starTime = end;
        midis.push_back(off);
    }
    Midi last;
    last.midi = -1;
    last.starTime = end;
    midis.push_back(last);
}

void Jianpu::ReadRecord(const std::string& text) {
    // Seven fields are expected: key, tempo, meter, sustain mode, voice, labels, events. Empty
    // ones are dropped, so a field left blank would shift those after it; a field without a value
    // is written as "0".
    const std::vector<std::string> pieces = Split(Without(text, " \t\r\n"), {"||"}, true);

    const int key = ParseInt(Piece(pieces, 0, "key"), "key");
    if (key < -5 || key > 6) throw JianpuRangeError("key out of range: " + std::to_string(key));
    diao = key;
    const int tempo = ParseInt(Piece(pieces, 1, "tempo"), "tempo");
    if (tempo <= 0) throw JianpuRangeError("tempo out of range: " + std::to_string(tempo));
    sudu = tempo;
    const int meter = ParseInt(Piece(pieces, 2, "meter"), "meter");
    if (meter != 3 && meter != 4 && meter != 6) throw JianpuRangeError("meter out of range: " + std::to_string(meter));
    paizi = meter;

    const KeyBoardTempo keyboard = CurrentKeyBoardTempo();
    float scale = 1.0f;
    if (keyboard.setsudubyme) {
        if (keyboard.speed <= 0) throw JianpuRangeError("keyboard tempo out of range");
        // Taken before sudu is overwritten. A recording at 60 played at 120 has scale 2, so
        // ScaledTick halves its times.
        scale = static_cast<float>(keyboard.speed) / static_cast<float>(sudu);
        sudu = keyboard.speed;
    }
    const float s = static_cast<float>(sudu);
    if (paizi == 6) {
        // Rounded straight from the tempo, so it can differ from DeriveSubBeat: tempo 70 in three
        // gives 29 and 87 here, but 28 and 84 there.
        paidian = static_cast<int>(6000.0f / s / 3.0f + 0.5f);
        onePai = 3 * paidian;
    } else {
        paidian = static_cast<int>(6000.0f / s / static_cast<float>(paizi) + 0.5f);
        onePai = paizi * paidian;
    }
    if (paidian < 1) throw JianpuRangeError("tempo too fast: a sub-beat under one tick");

    taban = ParseInt(Piece(pieces, 3, "sustain mode"), "sustain mode");
    jianpangyinse = ParseVoice(Piece(pieces, 4, "keyboard voice"));
    shezhihexian = Piece(pieces, 5, "chord-key labels");
    if (shezhihexian != "0") ChordLabels();

    const std::string& events = Piece(pieces, 6, "events");
    // Each event is stored as soon as it is read, which is what keeps the part before a fault. An
    // empty event has fewer than six values and throws.
    for (const std::string& event : Split(events, {"|"}, false)) {
        const std::vector<std::string> values = Split(event, {","}, false);
        if (values.size() < 6) throw JianpuError("event with fewer than six values: \"" + event + "\"");
        Midi entry;
        entry.midi = ParseInt(values[0], "event key");
        // -1 is allowed because it marks the end entry, which CloseRecord looks for.
        if (entry.midi < -1 || entry.midi > 127) throw JianpuError("event key out of range: " + values[0]);
        entry.noteON = values[1] == "1";
        const int start = ParseInt(values[2], "event start");
        const int end = ParseInt(values[3], "event end");
        entry.lidu = ParseInt(values[4], "event velocity");
        if (entry.lidu < -1 || entry.lidu > 127) throw JianpuError("event velocity out of range: " + values[4]);
        entry.starTime = ScaledTick(start, scale);
        // An end below 2 means the release was not recorded and must survive scaling: 1 at scale
        // 0.5 would become 2 and pass for a real end.
        entry.endTime = end < 2 ? end : ScaledTick(end, scale);
        if (values[5] != "0") entry.chord = SetChordName(values[5]);
        midis.push_back(std::move(entry));
    }
    // "||" also separates the fields, so a doubled bar among the events shows up as an eighth
    // piece. Checking last keeps the events before it.
    if (pieces.size() > 7) throw JianpuError("events after a doubled \"|\"");
}
