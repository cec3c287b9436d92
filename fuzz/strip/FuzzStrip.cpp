// Any bytes through both full-score strip readers and their drawings in a headless score layer:
// besides what every full-score load must leave, a load that is true leaves a drawing under its
// line root.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FullScoreCheck.h"
#include "fuzz/ScoreLayer.h"
#include "score/OveData.h"
#include "score/strip/OveParse.h"
#include "score/strip/OveParse3.h"

namespace {

using E = Overture::OveEnum;

template <class Reader>
void Check(Reader& reader, bool ok) {
    fuzzcheck::CheckLoad(reader, ok);
    fuzzcheck::CheckDrawn(ok);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::World& world = fuzzcheck::ScoreLayer();
    const std::vector<std::uint8_t> bytes(data, data + size);
    // Every notation mode in turn: movable and fixed do on the numbered strip, plain, movable and
    // fixed degrees on the staff strip.
    Overture::OveData::jwp = size % 2 ? E::JwpNote::ShouDiaoJianPu : E::JwpNote::GuDingJianPu;
    Overture::OveParse3 numbered;
    Check(numbered, numbered.OveFile2(bytes));
    world.Step(1.0f / 60);  // the previous drawing goes, the lines merge

    Overture::OveData::jwp = static_cast<E::JwpNote>(size % 3);
    Overture::OveParse staff;
    Check(staff, staff.OveFile(bytes));
    world.Step(1.0f / 60);
    return 0;
}
