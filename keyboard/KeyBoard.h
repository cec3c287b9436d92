#pragma once

#include "engine/GameObject.h"

class Jianpu;
class Pubuliu;
class BanTanPubuliu;

// The keyboard controller: start-up, the 10 ms tick, keys, accompaniment control, play-along,
// recording and the screen shell. Other subsystems reach the one controller through keyBoard.
class KeyBoard : public engine::Component {
public:
    static inline KeyBoard* keyBoard = nullptr;
    static inline Pubuliu* pubuliuClass = nullptr;
    static inline BanTanPubuliu* banTanPubuliuClass = nullptr;

    // Tempo and meter: paidian is int(60 / onetick / speed / beats + 0.5) in single precision,
    // where beats is 4 in 4/4 and 3 in 3/4 and 6/8; a quarter note lasts paidian x beats ticks.
    float onetick = 0.01f;
    int speed = 70;
    int paizi = 4;
    int paidian = 21;
    bool setsudubyme = false;

    bool beginOK = false;
    bool isMusicUI = false;
    bool playMidi = false;
    bool onlybanzou = false;
    bool xunhuan = false;
    bool jiucuo = false;
    bool pubuliu = false;
    bool playJianPu = false;
    int jianpanlidu = 100;
};
