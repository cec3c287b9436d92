// Any reply text: the score page's readers give a result or refuse it; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "library/LibraryText.h"
#include "library/Myweb.h"
#include "library/PlayAlongPanel.h"
#include "library/ScorePageText.h"
#include "library/ScoreScramble.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto page = score_page_text::ReadPageReply(text)) {
        // A reply accepted as a page must hold at least one opening brace.
        if (text.find('{') == std::string::npos) __builtin_trap();
    }
    if (auto target = score_page_text::ReadDownloadReply(text)) {
        // A path taken from an accepted reply must pass the plain relative path test.
        if (!library_text::IsPlainRelativePath(target->path)) __builtin_trap();
    }
    // Whatever the text, the name must be usable as one file name; the empty test comes first
    // because front() needs a character.
    const std::string name = score_page_text::StoredFileName(text, "style-1");
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos || name.front() == '.')
        __builtin_trap();
    library_text::EscapeForAddress(text);
    score_scramble::Descramble(text, "kqxmzpwjrtunysvh");
    Myweb::ReadList(text);
    // One input gives both text arguments: 5 bytes split into 2 and 3, and the number passed stays
    // within 0 to 19.
    const std::size_t half = size / 2;
    play_along_panel::ChooseRange({}, static_cast<int>(size % 20), true, text.substr(0, half), text.substr(half));
    return 0;
}
