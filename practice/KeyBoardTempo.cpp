/*
 * Copies four values of the running keyboard controller, in the member order of KeyBoardTempo.
 */
#include "practice/KeyBoardTempo.h"

#include "keyboard/KeyBoard.h"

KeyBoardTempo CurrentKeyBoardTempo() {
    const KeyBoard* keyboard = KeyBoard::keyBoard;
    if (!keyboard) return {};
    return {keyboard->paidian, keyboard->paizi, keyboard->speed, keyboard->setsudubyme};
}
