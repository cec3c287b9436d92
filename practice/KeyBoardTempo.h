#pragma once

// What the score readers take from the keyboard controller: its beat, meter and tempo.
struct KeyBoardTempo {
    int paidian = 21;          // ticks per beat divided by beats per bar
    int paizi = 4;             // beats per bar
    int speed = 70;            // the user's tempo in beats per minute
    bool setsudubyme = false;  // the user's tempo replaces the score's
};

// The running keyboard's values, or the keyboard's defaults when no keyboard runs.
KeyBoardTempo CurrentKeyBoardTempo();
