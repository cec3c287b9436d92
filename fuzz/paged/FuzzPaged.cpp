// Any bytes through both page readers and their drawings in a headless score layer: besides
// playable events, a note-on of a load that is true names a page that was read, and its drawing
// stands under its line root with one system record per line.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FullScoreCheck.h"
#include "fuzz/ScoreLayer.h"
#include "score/OveData.h"
#include "score/paged/OveParse2.h"
#include "score/paged/OveParse4.h"

namespace {

using E = Overture::OveEnum;

template <class Reader>
void CheckPages(Reader& reader, bool ok) {
    fuzzcheck::CheckLoad(reader, ok);
    fuzzcheck::CheckDrawn(ok);
    if (!ok) return;
    for (const Overture::MidEvent& e : reader.midiEvList.vec())
        if (e.eventType == 144 && (e.page < 0 || static_cast<std::size_t>(e.page) >= reader.pageData.size()))
            __builtin_trap();
    std::size_t lines = 0;
    for (const Overture::Page& page : reader.pageData.vec()) lines += page.line.size();
    if (reader.myStaff.size() != lines || !Overture::OveData::myStaff.SameListAs(reader.myStaff)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::World& world = fuzzcheck::ScoreLayer();
    const std::vector<std::uint8_t> bytes(data, data + size);
    // Plain, movable and fixed degrees on the staff pages; movable and fixed do on the numbered pages.
    Overture::OveData::jwp = static_cast<E::JwpNote>(size % 3);
    Overture::OveParse2 staff;
    CheckPages(staff, staff.OveFile2(bytes));
    world.Step(1.0f / 60);  // the previous drawing goes, the lines merge

    Overture::OveData::jwp = size % 2 ? E::JwpNote::ShouDiaoJianPu : E::JwpNote::GuDingJianPu;
    Overture::OveParse4 numbered;
    CheckPages(numbered, numbered.OveFile(bytes));
    world.Step(1.0f / 60);
    return 0;
}
