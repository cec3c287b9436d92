#pragma once

#include <string>

// One note token of a numbered-notation text.
struct MidiSTR {
    std::string midstr;     // the token's characters
    int xiaojieI = 0;       // bar index
    int xiaojieNoteI = 0;   // index of the note within its bar
    int noteI = 0;          // element number in the whole text
    std::string chord;      // attached chord name; empty for none
};
