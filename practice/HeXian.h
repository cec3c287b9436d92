#pragma once

#include <string>

// One chord attachment of a numbered-notation text, addressed either by element number or by
// bar and note.
struct HeXian {
    int index = -1;         // element number; -1 when addressed by bar
    std::string chord;      // chord name
    int xiaojie = -1;       // bar index; -1 when addressed by element
    int xiaojieNoteI = -1;  // note index within the bar; -1 likewise
    int temp = 0;           // xiaojieNoteI + 100 * xiaojie: sort key of bar-addressed attachments
};
