#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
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
    void ObjSetActive(engine::GameObject* obj, bool show);

    // Touch keys and note output.
    void GetKey();
    void PianoKeyDown(const std::string& btn_name);
    void PianoKeyUp(const std::string& btn_name);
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

    // Hand-offs to work done elsewhere in the keyboard: the accompaniment player, accompaniment
    // control, play-along and the recording's save step fill these in.
    void CreateBianZou();
    void BianZouChordKeyDown(const std::string& chord);
    void BianZouChordKeyUp(const std::string& chord);
    bool BianZouChordOpen() const;
    void BianZouPlayMidi();
    void SoundOK();
    void PlayMidi();
    void StopPlay();

    // Falling notes: the play-along seek the swipe over the bars calls.
    void GetMove(float tt);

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
};
