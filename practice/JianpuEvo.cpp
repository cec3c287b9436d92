/*
 * Fills the score reader from an ".evo" score: defaults first, then the conversion, then a copy of
 * its results.
 */
#include "core/InterfaceSound.h"
#include "keyboard/KeyBoard.h"
#include "practice/Jianpu.h"
#include "score/live/GuitarOveParse.h"

void Jianpu::LoadEvo(const std::vector<std::uint8_t>& evo) {
    const int keyboardPaidian = KeyBoard::keyBoard ? KeyBoard::keyBoard->paidian : 21;
    const int keyboardPaizi = KeyBoard::keyBoard ? KeyBoard::keyBoard->paizi : 4;
    xiaojiehao = 0;
    paidian = keyboardPaidian;
    onePai = keyboardPaidian * keyboardPaizi;
    diao = 0;
    paizi = 4;
    jianpangyinse = -1;
    jiezouleixing = 2;
    shezhihexian.assign(1, '0');
    taban = 0;

    // The fields above already hold defaults, so a throw from OveFile leaves those in place, with
    // midis and sudu as they were. With no keyboard, onePai is then 21 x 4 = 84 ticks.
    Overture::GuitarOveParse parse;
    parse.OveFile(evo);

    midis = std::move(parse.midis);
    onePai = parse.onePai;
    paidian = parse.paidian;
    xiaojiehao = parse.xiaojiehao + 1;
    diao = parse.diao;
    paizi = parse.paizi;
    sudu = parse.sudu;
    jianpangyinse = parse.jianpangyinse;
    jiezouleixing = parse.jiezouleixing;
    shezhihexian = parse.shezhihexian;
    taban = parse.taban;
    // Accompaniment keys (channel 2) play program 34.
    InterfaceSound::SendMessageSynth(194, 34, 0);
}
