// Any bytes through both page readers: besides playable events, a note-on of a load that is true
// names a page that was read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FullScoreCheck.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"

namespace {

template <class Reader>
void CheckPages(Reader& reader, bool ok) {
    fuzzcheck::CheckLoad(reader, ok);
    if (!ok) return;
    for (const Overture::MidEvent& e : reader.midiEvList.vec())
        if (e.eventType == 144 && (e.page < 0 || static_cast<std::size_t>(e.page) >= reader.pageData.size()))
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    Overture::OveParse2 staff;
    CheckPages(staff, staff.OveFile2(bytes));
    Overture::OveParse4 numbered;
    CheckPages(numbered, numbered.OveFile(bytes));
    return 0;
}
