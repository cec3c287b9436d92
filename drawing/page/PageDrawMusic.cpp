/*
 * Connects the page readers to their drawings: a reader's fields are gathered into a PageScore,
 * drawn, and the measure number is handed back. The install functions set or clear the static
 * hooks that lead a reader here.
 */
#include "drawing/page/PageDrawMusic.h"

#include "drawing/page/NumberedPages.h"
#include "drawing/page/StaffPages.h"
#include "drawing/strip/StripDrawMusic.h"

namespace drawing {

PageScore PageScoreOf(Overture::PagedReader& reader) {
    PageScore s;
    s.LineSpace = reader.LineSpace;
    s.scales = reader.scales;
    s.tracksCount = reader.tracksCount;
    s.pageData = &reader.pageData.vec();
    s.myStaff = &reader.myStaff.vec();
    return s;
}

namespace {
// The draw function works on a local PageScore, so measNO has to be copied back, while pages and
// system records change through its pointers. If draw throws, the reader's measNO stays 1.
template <class Reader>
void DrawPages(Reader& reader, void (*draw)(PageScore&)) {
    PageScore s = PageScoreOf(reader);
    reader.measNO = 1;
    draw(s);
    reader.measNO = s.measNO;
}
}  // namespace

void DrawMusic(Overture::OveParse2& reader) { DrawPages(reader, DrawStaffPages); }
void DrawMusic(Overture::OveParse4& reader) { DrawPages(reader, DrawNumberedPages); }

void InstallPageDrawings(bool install) {
    using Staff = void (*)(Overture::OveParse2&);
    using Numbered = void (*)(Overture::OveParse4&);
    Overture::OveParse2::installedDrawMusic = install ? Staff{&DrawMusic} : nullptr;
    Overture::OveParse4::installedDrawMusic = install ? Numbered{&DrawMusic} : nullptr;
}

void InstallScoreDrawings(bool install) {
    InstallStripDrawings(install);
    InstallPageDrawings(install);
}

}  // namespace drawing
