#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "keyboard/ChordKeyNames.h"
#include "practice/Midi.h"

namespace engine {
class Text;
}

class Jianpu;
class Pubuliu;
class BanTanPubuliu;
class BianZou1234;
class Ble;
class TestScrollDemo;

// The keyboard controller: start-up, the 10 ms tick, keys, accompaniment control, play-along,
// recording and the screen shell. Other subsystems reach the one controller through keyBoard.
class KeyBoard : public engine::Component {
public:
    // Key of the keyboard in semitones from C.
    enum DiaoShiType : int { C = 0, jiangD = 1, D = 2, jiangE = 3, E = 4, F = 5, shenF = 6, XXX = 7,
                             B = -1, jiangB = -2, A = -3, jiangA = -4, G = -5 };

    static constexpr int kPianoSlots = 108;
    static constexpr int kChordSlots = 15;
    static constexpr int kBantanSlots = 10;

    static inline KeyBoard* keyBoard = nullptr;
    static inline Pubuliu* pubuliuClass = nullptr;
    static inline BanTanPubuliu* banTanPubuliuClass = nullptr;

    KeyBoard();

    // Scene references.
    engine::GameObject* beginPanel = nullptr;
    engine::GameObject* UI = nullptr;
    engine::GameObject* xieyiobj = nullptr;
    engine::GameObject* scrollViewxieyi = nullptr;
    engine::GameObject* contentxieyi = nullptr;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* bofangObj = nullptr;
    engine::GameObject* chordObj = nullptr;
    engine::GameObject* currentChordObj = nullptr;
    engine::GameObject* diaoBtn = nullptr;
    engine::GameObject* setobj = nullptr;
    engine::GameObject* jiepaibtn = nullptr;
    engine::GameObject* noteobj = nullptr;
    engine::GameObject* keyobj = nullptr;
    engine::GameObject* pianoskeyobj = nullptr;
    engine::GameObject* pianoskeyscroll = nullptr;
    engine::GameObject* setLiduobj = nullptr;
    engine::GameObject* chordsetobj = nullptr;
    engine::Text* gubtn = nullptr;
    engine::GameObject* shoosestyles = nullptr;
    engine::GameObject* shoosesdrum = nullptr;
    engine::GameObject* shooseyinse = nullptr;
    engine::GameObject* jiepaisudu = nullptr;
    // Set in the scene.
    engine::GameObject* keyboardPubuliu = nullptr;
    engine::GameObject* ipadkeyboard = nullptr;
    engine::GameObject* iphonekeyboard = nullptr;
    engine::GameObject* ipadkey1 = nullptr;
    engine::GameObject* ipadkey2 = nullptr;
    engine::GameObject* luzhiObj = nullptr;
    Ble* bleMidi = nullptr;
    TestScrollDemo* testScrollDemo = nullptr;

    // Tempo and meter: paidian is int(60 / onetick / speed / beats + 0.5) in single precision,
    // where beats is 4 in 4/4 and 3 in 3/4 and 6/8; a quarter note lasts paidian x beats ticks.
    float onetick = 0.01f;
    int speed = 70;
    int paizi = 4;
    int paidian = 21;
    bool setsudubyme = false;

    // Playing state.
    bool beginOK = false;
    bool isMusicUI = false;
    bool playMidi = false;
    bool onlybanzou = false;
    bool xunhuan = false;
    bool jiucuo = false;
    bool daojishi = false;
    bool pubuliu = false;
    bool playJianPu = false;
    bool pad = false;
    int keytype = 0;
    int keytypeTemp = 1;
    bool ipadkey1type = true;
    bool hidebtn = false;
    bool openSetobj = false;
    float beisu = 1.0f;
    int changan = 0;
    int diao = C;
    int yidiao = 0;
    int badu = 0;
    int jianpanlidu = 100;
    int bantanlidu = 85;
    int hexianlidu = 60;
    int gulidu = 80;
    int yanyin0 = 1;
    bool yanyin1 = true;
    std::array<int, 2> yuzhiyinseKeytype{0, 22};
    std::array<int, 2> yuzhiyinseBantan{5, 34};
    bool chordDown = false;
    BianZou1234* bianZou1234 = nullptr;
    int jiezouIndex = 2;

    // Chords (see ChordTable.h for the voicings and names).
    std::map<std::string, const std::array<int, 10>*> myChord;
    std::array<int, 10> midiNote{};
    std::array<std::string, 15> chordName0 = DefaultChordKeyNames();
    int lstDiao = C;
    std::string gengyin = "C";
    std::string houzhui;
    std::string sethexiang;

    // Touch slots: the key held at the previous scan and the key collected during this one.
    std::array<std::string, kPianoSlots> keymiditouch;
    std::array<std::string, kPianoSlots> keymiditouchTemp;
    std::array<engine::GameObject*, kPianoSlots> keymiditouchOBJ{};
    std::array<engine::GameObject*, kChordSlots> keychordtouch{};
    std::array<engine::GameObject*, kChordSlots> keychordtouchTemp{};
    std::array<engine::GameObject*, kChordSlots> keychordtouchOBJ{};
    std::array<std::string, kBantanSlots> keybantanlefttouch;
    std::array<std::string, kBantanSlots> keybantanlefttouchTemp;
    std::array<engine::GameObject*, kBantanSlots> keybantanlefttouchOBJ{};

    // Piano notes sounded since the last press in sustain mode 2 (before key and transposition).
    std::vector<int> lastmid;
    // Accompaniment-key notes waiting for a chord: midiNote index to itself.
    std::map<int, int> bantanTemp;

    // Play-along and recording.
    Jianpu* jianpu = nullptr;
    int jiucuoMidi = 0;
    std::vector<int> midiIn;
    bool isLZ = false;
    int lzTick = 0;
    int lastLuziTick = 0;
    std::vector<Midi> lzMidis;
    std::vector<unsigned char> luzhiBytes;
    int lzYueqi = 0;
    bool formResume = false;
    std::string pathFormResume;

    // Engine steps.
    void Awake() override;
    void Start() override;
    void Update() override;

    // Layout and tick.
    void Beging();
    void Drum(const std::string& a);
    void Drum0() { Drum(""); }
    // The host's word that the fingers changed between ticks: the touch scan runs now, under the
    // tick's own conditions, so a press sounds without waiting for the next tick (whose scan then
    // finds nothing new).
    void TouchesChanged();
    void ObjSetActive(engine::GameObject* obj, bool show);

    // Touch keys and note output.
    void GetKey();
    void PianoKeyDown(const std::string& btn_name);
    void PianoKeyUp(const std::string& btn_name);
    // Appends a recording entry at the recording clock's tick.
    void RecordEntry(int midi, bool on, int lidu, int endTime, const std::string& chord);
    void ChordKeyDown(engine::GameObject* chordObj);
    void ChordKeyUp(engine::GameObject* chordObj);
    void BantanKeyDown(const std::string& btn_name, bool comeFromLoom);
    void BantanKeyUp(const std::string& btn_name);
    void SendBanzouke(int chennel, int note_i, int lidu, bool comeFromLoom);
    void SendLastmidiOFF();
    // Returns the key number sent, or -1 when nothing was sent.
    int PlayNote(int chennel, int note, int lidu, bool send2Synth);
    void SetBtnColors(engine::GameObject* obj, bool newcolor);
    int String2Int(const std::string& s);
    void BtnDowm(engine::GameObject* btn);
    void BtnUp(engine::GameObject* btn);
    void DisAllNote();
    void dischennel2();
    void dischennel0();

    // Chords and labels.
    void GetNote(const std::string& chord_);
    void SwitchChord(const std::string& cc);
    std::string GetChordName(const std::string& ss, int lst, int now);
    void SetChordName();
    void SetDiaoBtn();
    void ChordSetMoRen();
    void ChordSet();
    void HouzhuiSet();
    void CloseChordSet();
    // Number of chord keys in the layout shown: 15 on a tablet keyboard, else 12.
    int ChordKeyCount() const;
    // The label of a control: the text of its child "Text" (empty when it has none).
    static std::string LabelOf(engine::GameObject* obj);
    static void SetLabel(engine::GameObject* obj, const std::string& text);

    // Screen shell.
    void SetBanTanKeyBoard();
    void ShowBnatanPhone();
    void ShowBnatanPad();
    void QiehuanPubuliu();
    void ShowObj();
    void FangdaSuoxiao();
    void HideButton();
    void ShowUpdata();
    void XieYiDialog();
    void XieYiDialogBtn();
    void SetXieYiDialog(const std::string& type0);
    void ShowXieyi();
    void RcvMsg(const std::string& str);
    void AutoMidiDivce() {}
    void SetShouDiao() {}
    void SetKeyBtnColors(int midi, bool newcolor);
    void FindPianoStrip();
    // Every toggle label (and play-along option image) of the three layouts shows its state.
    void ShowToggleStates();
    // The piano keys' sustain label: pedal on, notes held to the next press, or off.
    engine::Color PianoSustainColor() const;

    // Hand-offs to work done elsewhere in the keyboard: play-along and the recording's save step.
    void PlayMidi();
    void StopPlay();

private:
    // Key number finally sent for each piano key, chord bass and accompaniment entry, so that a
    // note-off reaches the pitch that was sounded even after octave, key or transposition changed.
    std::array<int, 129> pianoSent_{};
    std::vector<int> lastmidSent_;
    int chordBassSent_ = -1;
    std::array<int, 10> bantanSent_{};
    // Accompaniment-key note-offs waiting for a chord, and the serial that cancels waiting notes.
    std::map<int, int> bantanOffTemp_;
    int bantanSerial_ = 0;

    int FinalNote(int chennel, int note) const;
    int SendFinal(int chennel, int finalNote, int lidu, bool send2Synth);
    int BantanIndex(const std::string& btn_name) const;
    void SoundBantanEntry(int chennel, int i, int lidu);
    void FlushBantanTemp();

public:
    // Score play-along and recording.
    int tickGo = 0;
    int midisI = 0;
    int qishi = 0;
    int jiesu = 0;
    int lastMidiTime = 0;
    int midiCount = 0;
    int errMidi = 0;
    bool errAdded = false;
    bool tandui = true;
    std::string lasthexian = "null";
    engine::GameObject* xiaojieObj = nullptr;
    std::array<engine::GameObject*, 6> guitarKeyObj{};
    engine::GameObject* baocunluzhiObj = nullptr;
    std::string luZhimidisStr;

    void SetJianpu(Jianpu* jp);
    // The same with a reader the keyboard keeps alive until another one is given this way.
    void SetJianpu(std::shared_ptr<Jianpu> jp);
    void StartPlayJianpu(int a, int b);
    void StartPlayJianpu();
    void SetOnlyBanzou(bool only);
    void SetConfig();
    void GetMove(float tt);
    void SetKeyBtnColors(bool newcolor);
    void SetBanTanBtnColors(engine::GameObject* key, bool newcolor);
    void SetBanTanBtnWhite();
    // The wait-mode score: the share of note-ons without a halt, in percent, in single precision.
    static int PracticeScore(int count, int errors);

    // Starts a recording 0.3 s later; refused while play-along runs.
    void StartRecord();
    void CreateRecord();
    // Shows the save panel with its name field focused and its text selected.
    void OpenSavePanel();
    void BaoCunBtn();
    void OpenMyMusic(const std::string& musicname);
    void RicvData(const std::string& base64Data);
    void OnApplicationPause(bool paused) override;
    void CreateRecord2(const std::string& patch);
    static std::vector<unsigned char> GetTimeByte(int ticks);
    // The recording text of entries (times as recorded) with the keyboard values given.
    static std::string RecordText(int diao, int speed, int paizi, int yanyin0, int voice,
                                  const std::array<std::string, 12>& labels, const std::vector<Midi>& entries);
    // Empty when the name may be saved, else the message that says why not.
    static std::string SaveNameProblem(const std::string& name);

    // Hand-off to the settings panel.
    void SetSound(int yinse);

private:
    // The reader of the recording opened last; the keyboard keeps it.
    std::shared_ptr<Jianpu> ownedJianpu_;
    // Keys play-along has lit, with the colour each had before: the key's own.
    struct OwnColor {
        engine::Ref key;
        engine::Color color;
    };
    std::unordered_map<const engine::GameObject*, OwnColor> ownColors_;
    void LightKey(engine::GameObject* key, engine::Color lit);
    // Back to its own colour (nothing for a key that is not lit).
    void UnlightKey(engine::GameObject* key);
    // Every key lit in any layout back to its own colour.
    void UnlightKeys();
    engine::GameObject* GuitarKey(int i);
    void PerformEntry(const Midi& m, bool& matched, bool& counted);
    void OpenHandedOverFile(const std::string& path, bool fromResume);

public:
    // From the start panel: the falling-notes layout after 0.5 s, then `open` after 1 s.
    void OpenInScoreView(std::function<void()> open);
    // The library's hand-off of a file the app is opened with, by its type (set where the scene
    // is built): takes the bytes and the file's name, and answers false for a type it does not
    // take, which then opens as a recording.
    std::function<bool(const std::vector<std::uint8_t>&, const std::string&)> openKnownFile;

    // Settings panel, keyboard voice, choosers and device panel.
    void Setcenter();
    // The settings action of one control name (Setcenter with the selected control's name).
    void SetcenterNamed(const std::string& name);
    void OpenSetcenter();
    // Hides the settings panel of every layout: a score or file handed over from the library
    // plays on the keys, not under the panel that led there.
    void CloseSetcenter();
    void SetYUZHIBtnName(int ii, int jj, const std::string& yinsename);
    // Manual version check: the request runs on a worker thread; the answer comes back through Loom.
    void CheckVersion();
    void VersionAnswer(const std::string& reply);
    long versionConnectTimeoutMs = 5000;
    long versionTotalTimeoutMs = 10000;
    bool versionCheckRunning = false;
    // The recordings list fills this: the list panel's rows from the recordings folder.
    void OpenMyMusicList();

private:
    std::shared_ptr<int> versionToken_ = std::make_shared<int>(0);
    void SettingsAction(const std::string& name);

public:
    // Accompaniment control: the style slots and fills of the player, meter and tempo, the style
    // buttons, downloaded styles and drums, the velocity sliders and the reverb send.
    int jiepaiIndex = 1;
    int drumIndex = 1;
    int hunxiang = 0;
    std::string jiezouleixin1, jiezouleixin2, jiezouleixin3, jiezouleixin4;
    std::array<std::string, 4> morenBianzou44{"default1 4-4 +y", "default2 4-4 +y", "default3 4-4", "default4 4-4 +y"};
    std::array<std::string, 4> morenBianzou34{"default1 3-4", "default2 3-4", "default3 3-4", "default4 3-4"};
    std::array<std::string, 4> morenBianzou68{"default1 6-8", "default2 6-8", "default3 6-8", "default4 6-8"};
    // An entry of drum44 is a built-in name or the path of a chosen ".drum" file.
    std::array<std::string, 2> drum44{"defaultdrum1 4-4", "defaultdrum2 4-4"};
    std::array<std::string, 2> drum34{"defaultdrum1 3-4", "defaultdrum2 3-4"};
    std::array<std::string, 2> drum68{"defaultdrum1 6-8", "defaultdrum2 6-8"};
    std::array<std::string, 2> drum44Temp{"defaultdrum1 4-4", "defaultdrum2 4-4"};
    // Tempo accepted from any source, in quarter notes a minute.
    static constexpr int kSlowestSpeed = 20;
    static constexpr int kFastestSpeed = 300;

    void CreateBianZou();
    // Synthesizer ready: the built-in set of the meter, the drum kit, sustain, a pending file.
    void SoundOK();
    // Loads what each slot held again with the beat in force.
    void ReLoadJieZou();
    // Loads the built-in set of the meter in force.
    void ReLoadJieZou2();
    // Next meter: 4/4, 3/4, 6/8.
    void Setjiepai();
    void SetSpeed();
    void SetSpeedNot();
    void OpenDrum();
    void Setjiezouleixin(const std::string& styleName);
    void SetDrumleixin(const std::string& drumName, int drumNber);
    // A style button: the selected control's name, with recording.
    void Setjiezou();
    // A style button by name (device control messages), without recording.
    void Setjiezou(const std::string& currentObjname);
    void Setjiezou3344();
    void SetDrum3344();
    void SetHexianLidu();
    void SetJianpanLidu();
    void SetBantanLidu();
    void SetGuLidu();
    void SetHunxiang();
    void SendHunxiang();
    // Quarter notes in a bar: 4 in 4/4, 3 in 3/4 and 6/8.
    static int BeatsOf(int meter) { return meter == 6 ? 3 : meter; }
    // paidian for a tempo and meter, in single precision as the scores compute it.
    int PaidianFor(int tempo, int meter) const;
    // A meter of 3, 4 or 6 and a beat (paidian x beats) the player accepts.
    bool CurrentTempoSane() const;
    static bool SaneTempo(int meter, int sub);

private:
    std::shared_ptr<BianZou1234> ownedBianZou_;
    void LoadBuiltInSet();
    void LoadFills(int beat, int beats);
    void StyleButton(const std::string& name, engine::GameObject* control, bool fromScreen);
    std::string& StylePath(int variation);
};
